#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class VDeviceCharset;

// The device's character set lent to the handlers that read or write texts
// with letters (the phonebook's names, the alarm's text): the device goes
// to UCS2 where it offers it, and back to the set it was in once nobody
// borrows it. It keeps what the device is to go back to, who borrows it and
// the tries of each command; the borrowing handler sends the command it
// hands out (one command on the line at a time), and it learns the
// results from every line, as VDeviceCharset learns the set.
class VCharsetSwitch {
public:
    enum TBorrower : unsigned { borrowNames = 1, borrowAlarm = 2 };
    // Commands of one kind (ask the set, ask the list, switch) in a row
    // without an answer, or switches refused, before it does without: the
    // texts then go in the set the device is in.
    static constexpr int Tries = 3;
    // Wait for the answer to an ask or a switch: a device still busy with
    // the command before answers it late, and it is not asked again
    // meanwhile.
    static constexpr uint32_t AnswerMs = 10000;

    explicit VCharsetSwitch(VDeviceCharset& charset) : charset(charset) {}

    // A new connection: nothing lent, nothing tried. What earlier
    // connections left on their ports is kept.
    void reset();
    // The line the engine just wrote (with its CR), and a received line.
    void onCommandSent(std::string_view line);
    void onResponse(std::string_view line);

    // `who` has texts to read or write in UCS2: the command it is to send
    // for that now, "" once the set is settled (in UCS2, or UCS2 not to be
    // had: the texts go in the set the device is in).
    std::string lend(TBorrower who);
    // `who` is done with UCS2.
    void giveBack(TBorrower who);
    // The command that puts the device back in its own set once nobody
    // borrows UCS2; "" when none is due.
    std::string wayBack();
    // The device may have restarted: the asks and the switch have their
    // tries again (the set it is in was forgotten); a borrower still
    // holding UCS2 gets the switch anew.
    void deviceRestarted();
    // The same, only while the set was forgotten (the device may have
    // restarted): every text waits for it, whatever its letters.
    std::string askForgotten();
    // The command that asks which set the device is in, "" once it is
    // known or not to be known.
    std::string askCurrent();
    // The connection is ending: every borrower gives UCS2 back at once,
    // and the command that puts the device back in its own set is handed
    // out ("" when none is due).
    std::string wayBackAtEnd();
    // The connection on `port` ends. A device still in UCS2 lent (its way
    // back could not go: the answer on the line was still coming when the
    // wait for it ended) stays so: noted for this run, not stored.
    void connectionEnded(const std::string& port);
    // The device on `port` answers after the port opened: the command that
    // puts a device an earlier connection left in UCS2 back in its own set,
    // to go before any text; "" when none is owed. Handed out once.
    std::string wayBackOnOpening(const std::string& port);
    // A command handed out went and its final result has not come.
    bool answerAwaited() const { return outstanding != kindNone; }

    // A set to go back to: UCS2 lent now, or given back and not yet left.
    bool restoreDue() const { return !toRestore.empty(); }
    bool lentTo(TBorrower who) const { return (borrowers & who) != 0; }
    // The device refused to switch to UCS2.
    bool ucs2Refused() const { return refused; }

private:
    enum TKind : int { kindNone = -1, kindCurrent, kindOffered, kindSwitch, KindCount };
    std::string handOut(TKind kind, std::string command);

    VDeviceCharset& charset;
    unsigned borrowers = 0;
    std::string toRestore;
    bool refused = false;
    int tries[KindCount] = {0, 0, 0};
    // The command last handed out, and the kind of the one on the line.
    std::string handedOut;
    TKind handedKind = kindNone;
    TKind outstanding = kindNone;
    // Ports whose device a connection left in UCS2, and its own set there.
    std::map<std::string, std::string> leftInUcs2;
};

#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What the device owes and how each of its lines is taken. The container
// passes every line the engine writes and every line it receives through
// here before its broadcasts, so that the end of a command does not rest
// on each handler.
//
// The record is ordered: every command line sent and not yet answered,
// oldest first. A device answers in the order it was sent, however late,
// so each line it sends goes to the oldest entry that can have answered:
//  - an information line to the oldest entry whose command it names (or,
//    without a name, to the oldest whose answer has none); a report of the
//    same name tells itself apart by its form ("+CREG: 1" against the
//    read's "+CREG: 0,1", "^SBC: Undervoltage" against "^SBC: 0,80,120")
//    and answers nothing. A line named as a later entry is the one proof
//    that the device is past the entries before it: they leave;
//  - a final result ("OK", "ERROR", "+CME ERROR: ", "+CMS ERROR: ",
//    "COMMAND NOT SUPPORT") to the oldest entry, a read too (a position
//    with nothing in it answers a bare "OK"); where the device echoes,
//    never to a line whose echo has not come: then it is no owed line's.
//    A call result ("NO CARRIER", "CONNECT", ...) goes only to a dial or
//    an answer;
//  - an echo to the oldest copy of its line not yet echoed: a mark of the
//    line the device has taken, never of what it has finished (a device
//    may echo at once and answer later). Lines before it never echoed the
//    device never got: they leave.
//
// A line given up without its result leaves the record unsure: a result
// that can be that line's is its own, but if the device lost its answer,
// the next line's result would be taken for it. Until a named answer shows
// where the device is (`unsure`), the link watcher holds the handlers back
// and asks a query of its own (`syncQuery`): an extra command where a line
// was lost, never a result given to the wrong line.
//
// The command on the line is the newest entry while its wait lasts. It
// ends on its own final result; on the quiet after the last line of an
// answer the program can count (one for a read or test command, the PDU
// after the header of a read message) or of one that comes in one go (the
// alarms), since some devices never send the final result after it; when
// its handler gives it up; or when the device restarts ("^SYSSTART").
// An entry whose wait is over (given up, ended by quiet, or left without
// its result when the next command went out) stays in the record as late:
// what the device still answers it is its own and ends nothing else, so
// no handler is shown its echo or its final result. The final result of
// an earlier copy of the command on the line (the same line sent again)
// ends that command: the device has answered it, and the copy still in
// the device is late.
//
// A command written while a dial or an answer awaits its result aborts the
// call with its first byte; the rest of it is never answered, so the
// call's result ends it too.
class VCommandGuard {
public:
    // lkLate: the final result of an entry whose wait is over; lkLateEcho:
    // the echo of such an entry (or of a copy sent again since); lkCut: a
    // final result after the device restarted, of a command it lost;
    // lkStray: a final result of no line the device owes (none echoed by a
    // device that echoes). No handler is shown these four.
    enum TLineKind { lkIgnored, lkEcho, lkInfo, lkFinal, lkUnsolicited, lkLate, lkLateEcho, lkCut, lkStray };

    // Quiet after the last line of a whole answer that ends it: below every
    // handler's own wait for an answer (700 ms the shortest), so the value
    // is taken before the handler gives its command up. A device sends the
    // final result right after its line.
    static constexpr uint32_t LineQuietMs = 500;

    // With nothing from the device of what it owes for this long, a command
    // is overdue (the link watcher probes the device, whose answer ends
    // every wait). Far above the pause of a device reading a sparse card
    // between two entries, and above any lateness a busy device shows.
    // Until its answer starts, a command whose handler waits longer for it
    // (a dial, an answer, a network search or a change of registration, a
    // message sent, a long phonebook read, the PIN) gets that wait.
    static constexpr uint32_t FinalResultTimeoutMs = 20000;
    // Such a handler gives its command up (or sends it again) this much
    // before the guard probes the device.
    static constexpr uint32_t HandlerFirstMs = 1000;
    // Entries kept at most: a device owes no more than a few; the oldest
    // beyond them is taken for lost.
    static constexpr size_t MaxOwed = 8;
    // The longest a line the device was seen to answer late is waited for
    // before it goes again, and how many such lines are remembered.
    static constexpr uint32_t MaxAnswerWaitMs = FinalResultTimeoutMs / 2;
    static constexpr size_t MaxAnswerTimes = 16;
    // How long the device may stay silent after this sent line before its
    // answer starts.
    static uint32_t FinalResultLimit(std::string_view sentLine);
    // The information lines the answer of this command line has when the
    // program knows it (1 or 2), 0 when it does not (a listing).
    static int AnswerLines(std::string_view sentLine);
    // The answer of this command line may have information lines: false
    // for a set command that answers only its final result ("AT+CPBS=...").
    static bool AnswersWithLines(std::string_view sentLine);
    // The answer's lines, however many, come in one go from the device's
    // own memory (the alarms): quiet after any of them ends the command.
    static bool AnswerAtOnce(std::string_view sentLine);

    // A new connection: nothing owed.
    void reset(uint32_t now);
    // A line was written (with its CR). Lines starting with "AT" are
    // commands; "AT" after ESC or NUL is the link watcher's probe, owed
    // like a command but never the command on the line; anything else
    // (text after a prompt) leaves the record as it is. `sync`: the query
    // that finds where the device is (syncQuery).
    void sent(uint32_t now, std::string_view line, bool sync = false);
    // A whole received line (with its CR LF): what it is, and which entry
    // it answers. Kept for the handlers' broadcast (lastKind, answerOf).
    TLineKind received(uint32_t now, std::string_view line);
    // The device echoed a command line: its bytes up to the CR, seen as they
    // come (the CR LF after them starts the answer, which may come seconds
    // later). The device has taken that line.
    void echoed(uint32_t now, std::string_view text);
    // A PDU line announced by a message header: a line of the answer.
    void pduLine(uint32_t now);
    // The text after a "> " prompt went out (or was cancelled): the
    // command's answer is awaited from now on.
    void promptEnded(uint32_t now);

    // The answer came whole and the quiet after it has passed.
    bool endDue(uint32_t now) const;
    // The container ends the command with a stand-in final result.
    void endByQuiet(uint32_t now);
    // Its handler gave the command on the line up before any line of its
    // answer came: it ends, and what the device still answers it is late.
    void giveUp();
    // Nothing owed by the device has come for the command's limit.
    bool overdue(uint32_t now) const;
    // The command has a wait of its own beyond the usual one (a dial, a
    // network search, a message sent, a long read, the PIN) and nothing of
    // its answer has come yet within it: the device may be silent meanwhile.
    bool withinOwnWait(uint32_t now) const;
    // The command on the line may be sent again: the device has had it for
    // more than `limit` with nothing of its answer (it echoed it, or, without
    // an echo, came to it), and it works through no other line before it
    // (one it echoed and has not answered; where it echoed this line too,
    // only within the time it takes over a line: past it, that line's
    // answer is taken for lost). A copy the device has not taken yet (a
    // device that echoes only what it takes, busy with an earlier line) is
    // waited for, not sent again: its repeats would pile up in the device.
    // True with nothing on the line.
    bool waitOver(uint32_t limit, uint32_t now) const;

    // A command awaits its end.
    bool onLine() const { return current() != nullptr; }
    // A command awaits its end and lines of its answer have come: the
    // rest of the answer is coming, and nothing may be sent into it.
    bool answering() const;
    // What the line being broadcast is.
    TLineKind lastKind() const { return kind; }
    // The command on the line (or the last one), upper case, without CR.
    const std::string& command() const { return lastCommand; }
    // The sent line (upper case, without CR) that the line being broadcast
    // answers: the command on the line for a line of its own, the earlier
    // line for a line of its late answer (its echo included), "AT" for the
    // probe's; "" for the echo of the command on the line and for an
    // unsolicited line.
    const std::string& answerOf() const { return answered; }
    // The last late result (which no handler is shown): the sent line it
    // answers and the result, without its line end; `count` grows with
    // each, so that a handler sees a new one.
    struct TLate {
        unsigned count = 0;
        std::string of, result;
    };
    const TLate& lastLate() const { return late; }
    // The device echoes the commands (as far as seen).
    bool echoes() const { return echoing == ecOn; }
    // A line given up may still be answered: whose the next bare result
    // is, only a named answer tells (or its own result, once it comes).
    bool unsure() const;
    // The oldest such line is still in its time: the device has had it for
    // less than it was seen to take over a line (a slow device answers it
    // before a query sent now could be answered).
    bool givenUpInTime(uint32_t now) const;
    // A query whose answer names it, to find where the device is while the
    // record is unsure: one no owed line names (its answer would go to
    // that line), one the device has answered so on this connection where
    // there is such, the quickest; "" when none is left.
    std::string syncQuery() const;
    // The line being broadcast is the echo or answer of such a query.
    bool answersSync() const { return syncAnswer; }
    // Such a query is the command on the line.
    bool syncOnLine() const;
    // Lines the device owes (for tests and the terminal's reader).
    size_t owed() const { return queue.size(); }
    // The device may still answer this sent line (upper case, without CR):
    // it is in the record and its result has not come.
    bool owes(std::string_view line) const;
    // A line the device sends when it has started again.
    static bool IsRestartLine(std::string_view line);

    // The extended names a command line carries ("+CPMS", "^SBC", "*ECAM"),
    // upper case; basic commands ("D", "H") carry none.
    static std::vector<std::string> NamesOf(std::string_view commandLine);
    // The extended name an answer line starts with ("+CPMS" of
    // "+CPMS: 1,30"); empty when it starts with none.
    static std::string NameOfLine(std::string_view line);

private:
    // One line sent and not yet answered.
    struct TEntry {
        std::string line;  // upper case, without CR, ESC or NUL
        std::vector<std::string> names;
        bool probe = false;
        // Its wait is over: what comes of it is late.
        bool late = false;
        // Its whole answer came (or a call's result ended it): a final
        // result may still follow, nothing else of it.
        bool ended = false;
        bool echoed = false;
        // The query that finds where the device is.
        bool sync = false;
        // A dial, an answer: ended by a call result.
        bool call = false;
        // A dial, search or send: only lines naming it are its own.
        bool longCommand = false;
        // Written while a dial or an answer awaited its result: its first
        // byte aborts the call, whose result is all that comes.
        bool abortsCall = false;
        // Its answer may have information lines (AnswersWithLines).
        bool withLines = true;
        int infoLines = 0;
        int expectedLines = 0;
        bool atOnce = false;
        uint32_t limit = FinalResultTimeoutMs;
        uint32_t sentAt = 0;
        uint32_t echoAt = 0;
        uint32_t lastLineAt = 0;
        unsigned id = 0;
    };
    using TQueue = std::deque<TEntry>;

    const TEntry* current() const;
    TEntry* current();
    bool whole(const TEntry& e) const;
    bool mayTakeInfo(const TEntry& e, const std::string& name) const;
    // Entries before `it` that are done (ended by the quiet after their
    // answer, or never echoed) leave: the device echoed a later line. One
    // given up whose result has not come stays: the device may echo ahead.
    void dropDone(TQueue::iterator it, uint32_t now);
    // Everything before `it` was skipped by the device.
    TQueue::iterator dropBefore(TQueue::iterator it, uint32_t now);
    TQueue::iterator remove(TQueue::iterator it, uint32_t now);
    TLineKind takeEcho(uint32_t now, std::string_view body);
    TLineKind takeFinal(uint32_t now, std::string_view line);
    TLineKind takeCallResult(uint32_t now, std::string_view line);
    TLineKind takeInfo(uint32_t now, std::string_view line);
    // The device restarted: nothing sent before will be answered.
    void restarted(uint32_t now);
    // How long the device took over a line once it had it: its answer
    // awaited tells the time now, a late copy's only a longer one.
    void learnAnswerTime(const std::string& line, uint32_t took, bool awaited);
    // The time the device was last seen to take over a line, or of late
    // over any (0: quick).
    uint32_t answerTime(const std::string& line) const;
    // Of this line alone (0: quick, or not seen).
    uint32_t lineAnswerTime(const std::string& line) const;

    // Whether the device echoes: unknown until its first answer shows it,
    // and again after a command that may change it (ATE, ATZ, AT&F).
    enum TEchoing { ecUnknown, ecOn, ecOff };
    // The entry a line goes to has told whether the device echoes.
    void learnEchoing(const TEntry& taker);
    // Given up (or left) before its result came, and still to be answered.
    static bool GivenUpOwed(const TEntry& e);
    // The query lines syncQuery chooses from, and which of them the device
    // answered with a named line on this connection.
    static constexpr std::array<const char*, 3> SyncQueries{"AT+CSQ", "AT+CPIN?", "AT+CMEE?"};
    void noteNamedAnswer(const TEntry& taker);

    TQueue queue;
    std::string lastCommand;
    TEchoing echoing = ecUnknown;
    unsigned namedQueries = 0;
    bool syncAnswer = false;
    // "^SYSSTART" came after the last line was sent.
    bool restartCut = false;
    // When the device last sent a line of what it owes, or a command went
    // out: the overdue limit counts from it.
    uint32_t lastOwnAt = 0;
    // When the record last lost an entry: a copy that waited behind it
    // starts its turn then.
    uint32_t headMovedAt = 0;
    unsigned lastId = 0;
    // The entry whose echo's bytes came last: the echo's line, when it
    // ends, is its.
    unsigned lastEchoId = 0;
    // The entry that took the last information line: a PDU line after a
    // message header is its.
    unsigned lastInfoId = 0;
    // Lines the device answered late, with the time it took, newest first,
    // and the time the device takes of late as a whole.
    std::vector<std::pair<std::string, uint32_t>> answerTimes;
    uint32_t deviceAnswerMs = 0;
    std::string answered;
    TLate late;
    TLineKind kind = lkIgnored;
};

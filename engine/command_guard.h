#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The command on the line and how it ends. The container passes every
// command line the engine writes and every line it receives through here
// before its broadcasts, so that the end of a command does not rest on
// each handler:
//  - a final result ends it ("OK", "ERROR", "+CME ERROR: ", "+CMS ERROR: ",
//    "COMMAND NOT SUPPORT", and the call results for a dial or an answer);
//  - an answer whose lines the program can count (one for a read or test
//    command, the PDU after the header of a read message) or that comes in
//    one go (the alarms) is whole once they have come, and quiet after
//    them ends the command as if its final
//    result had come: a final result lost on the line, or one a device
//    never sends (some answer "AT+CPIN?" with "+CPIN: READY" alone), must
//    not leave every handler waiting for it;
//  - any other answer (a listing, whose lines come as a device reads its
//    card slot by slot, seconds apart) ends only on its final result; when
//    nothing of its own has come for the command's limit it is overdue,
//    and the link watcher's probe settles the line;
//  - a command written while a dial or an answer awaits its result aborts
//    the call with its first byte; the rest of it is never answered, so the
//    call's result ends it too (a result the device gives it all the same
//    is its late result, as below);
//  - a final result that comes after its command was ended by quiet, before
//    the next command's echo, is that command's late result: it ends
//    nothing else. So is the answer after the echo of an earlier line
//    (one given up and sent since): the device works through what it was
//    sent, and only the echo of the last line starts its answer. A device that does not echo gives no such mark: there
//    the next command's send closes the wait for the late result. So is
//    the final result after a line named as a command given up since (its
//    wait over, another command sent while it had no result) and not as
//    the command on the line: the device still answers the earlier one;
//  - a command its handler gave up is ended; its answer, should it come,
//    is late like that of one ended by quiet;
//  - "^SYSSTART" (the device started again) ends the command on the line
//    at once: a restarted device lost it, and a final result that comes
//    before the next command is no command's.
// Unsolicited lines (RING, reports, new-message indications) neither end
// a command nor count as its lines.
class VCommandGuard {
public:
    // lkCut: a final result after the device restarted, of a command it
    // lost; like a late one, no handler is shown it.
    enum TLineKind { lkIgnored, lkEcho, lkInfo, lkFinal, lkUnsolicited, lkLate, lkCut };

    // Quiet after the last line of a whole answer that ends it: below every
    // handler's own wait for an answer (700 ms the shortest), so the value
    // is taken before the handler gives its command up. A device sends the
    // final result right after its line.
    static constexpr uint32_t LineQuietMs = 500;

    // With nothing of its own from the device for this long, a command is
    // overdue (the link watcher probes the device, whose answer ends every
    // wait). Far above the pause of a device reading a sparse card between
    // two entries. Until its answer starts, a command whose handler waits
    // longer for it (a dial, an answer, a network search or a change of
    // registration, a message sent, a long phonebook read, the PIN) gets
    // that wait.
    static constexpr uint32_t FinalResultTimeoutMs = 20000;
    // Such a handler gives its command up (or sends it again) this much
    // before the guard probes the device.
    static constexpr uint32_t HandlerFirstMs = 1000;
    // How long the device may stay silent after this sent line before its
    // answer starts.
    static uint32_t FinalResultLimit(std::string_view sentLine);
    // The information lines the answer of this command line has when the
    // program knows it (1 or 2), 0 when it does not (a listing).
    static int AnswerLines(std::string_view sentLine);
    // The answer's lines, however many, come in one go from the device's
    // own memory (the alarms): quiet after any of them ends the command.
    static bool AnswerAtOnce(std::string_view sentLine);

    // A new connection: nothing on the line.
    void reset(uint32_t now);
    // A line was written (with its CR). Only lines starting with "AT" are
    // commands; anything else (a probe after ESC, text after a prompt)
    // leaves the command on the line as it is.
    void sent(uint32_t now, std::string_view line);
    // A whole received line (with its CR LF): what it is to the command on
    // the line. Kept for the handlers' broadcast (lastKind).
    TLineKind received(uint32_t now, std::string_view line);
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
    // Nothing of its own has come for the command's limit.
    bool overdue(uint32_t now) const;
    // The command has a wait of its own beyond the usual one (a dial, a
    // network search, a message sent, a long read, the PIN) and nothing of
    // its answer has come yet within it: the device may be silent meanwhile.
    bool withinOwnWait(uint32_t now) const;

    // A command awaits its end.
    bool onLine() const { return waiting; }
    // A command awaits its end and lines of its answer have come: the
    // rest of the answer is coming, and nothing may be sent into it.
    bool answering() const { return waiting && infoLines > 0; }
    // What the line being broadcast is.
    TLineKind lastKind() const { return kind; }
    // The command on the line (or the last one), upper case, without CR.
    const std::string& command() const { return cmd; }
    // The sent line (upper case, without CR) that the line being broadcast
    // answers: the command on the line for a line of its own (the link
    // watcher's probe, "AT", when one went out after it), the earlier
    // line for its late answer (ended by quiet, or echoed after later
    // lines went out), the echo of such a line included; "" for the echo
    // of the last line and for an unsolicited line.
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
    bool echoes() const { return echoOn; }
    // A line the device sends when it has started again.
    static bool IsRestartLine(std::string_view line);

    // The extended names a command line carries ("+CPMS", "^SBC", "*ECAM"),
    // upper case; basic commands ("D", "H") carry none.
    static std::vector<std::string> NamesOf(std::string_view commandLine);
    // The extended name an answer line starts with ("+CPMS" of
    // "+CPMS: 1,30"); empty when it starts with none.
    static std::string NameOfLine(std::string_view line);

private:
    void finish();
    TLineKind classify(std::string_view line) const;
    bool echoOfEarlierLine(std::string_view line) const;
    // A line not of the command on the line that names a command given up
    // since the last final result: its answer comes late (true).
    bool lateByName(std::string_view body);
    // The device restarted: nothing sent before will be answered.
    void restarted();
    // The command on the line ends without its result: what the device
    // still answers it is late.
    void noteGivenUp();
    // The line the command's own lines answer.
    const std::string& lastSent() const;

    std::string cmd;
    std::vector<std::string> names;
    bool waiting = false;
    // Its information lines so far, and how many its answer has (0: not known).
    int infoLines = 0;
    int expectedLines = 0;
    bool atOnce = false;
    // A dial, search or send: only lines naming it count as its own.
    bool longCommand = false;
    bool callCommand = false;
    // Written while a dial or an answer awaited its result: its first byte
    // aborts the call, whose result ("NO CARRIER") is all that comes.
    bool abortsCall = false;
    bool echoSeen = false;
    bool echoOn = true;
    // The last command was ended by quiet: its final result may still come.
    bool lateDue = false;
    // The lines sent last (upper case, without CR, ESC or NUL before them),
    // the newest at the back; the answer after the echo of one but the
    // newest is that earlier line's.
    static constexpr size_t RecentLines = 8;
    std::vector<std::string> recentSent;
    bool earlierAnswer = false;
    // Commands given up (another sent while they had no result) since the
    // last final result; a line named as one of them makes the final
    // result after it that command's (namedLate). Oldest first.
    std::vector<std::string> givenUp;
    bool namedLate = false;
    // "^SYSSTART" came after the last command was sent.
    bool restartCut = false;
    // The line whose late answer is due (lateDue, earlierAnswer or namedLate).
    std::string lateOf;
    std::string answered;
    TLate late;
    uint32_t lastOwnAt = 0;
    uint32_t limit = FinalResultTimeoutMs;
    TLineKind kind = lkIgnored;
};

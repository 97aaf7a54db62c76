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
//  - after an information line of its own, quiet ends it as if its final
//    result had come, and the value of that line is taken: a final result
//    lost on the line, or one a device never sends (some answer
//    "AT+CPIN?" with "+CPIN: READY" alone), must not leave a handler
//    waiting for it while every other handler waits for that one, nor
//    make the handler give the value up;
//  - when nothing of its own comes at all, it is overdue after a limit
//    that depends on the command, and the link watcher probes the device.
// Unsolicited lines (RING, reports, new-message indications) neither end
// a command nor count as its lines.
class VCommandGuard {
public:
    enum TLineKind { lkIgnored, lkEcho, lkInfo, lkFinal, lkUnsolicited };

    // Quiet after a command's only information line that ends it: below
    // every handler's own wait for an answer (700 ms the shortest), so the
    // value is taken before the handler gives its command up. A device
    // sends the final result right after its line.
    static constexpr uint32_t LineQuietMs = 500;
    // The same after the second line of an answer and later ones: a
    // device reading its card may pause between the lines of a listing
    // (the handlers of listings wait seconds for their answers).
    static constexpr uint32_t ListingQuietMs = 2500;

    // With nothing of its own from the device for this long, a command is
    // overdue (the link watcher probes the device, whose answer ends every
    // wait). Commands that may rightly stay silent longer: a network
    // search takes minutes, a dial rings until it is answered, a message
    // goes out over the network (their handlers give up sooner on their own).
    static constexpr uint32_t FinalResultTimeoutMs = 20000;
    static constexpr uint32_t SearchTimeoutMs = 180000;
    static constexpr uint32_t DialTimeoutMs = 90000;
    static constexpr uint32_t SendTimeoutMs = 60000;
    // How long the device may stay silent after this sent line.
    static uint32_t FinalResultLimit(std::string_view sentLine);

    // A new connection: nothing on the line.
    void reset(uint32_t now);
    // A line was written (with its CR). Only lines starting with "AT" are
    // commands; anything else (a probe after ESC, text after a prompt)
    // leaves the command on the line as it is.
    void sent(uint32_t now, std::string_view line);
    // A whole received line (with its CR LF): what it is to the command on
    // the line. Kept for the handlers' broadcast (lastKind).
    TLineKind received(uint32_t now, std::string_view line);
    // The text after a "> " prompt went out (or was cancelled): the
    // command's answer is awaited from now on.
    void promptEnded(uint32_t now);

    // An information line came and the quiet after it has passed.
    bool endDue(uint32_t now) const;
    // The container ends the command with a stand-in final result.
    void endByQuiet(uint32_t now);
    // The line carries something else now (a data call, a port closed for
    // a reopen): it is not free, whatever command came last.
    void occupied(uint32_t now) { freeAt = now; }
    // Nothing of its own has come for the command's limit.
    bool overdue(uint32_t now) const;

    // A command awaits its end.
    bool onLine() const { return waiting; }
    // When the last command ended (or the connection started).
    uint32_t freeSince() const { return freeAt; }
    // What the line being broadcast is.
    TLineKind lastKind() const { return kind; }
    // The command on the line (or the last one), upper case, without CR.
    const std::string& command() const { return cmd; }

    // The extended names a command line carries ("+CPMS", "^SBC", "*ECAM"),
    // upper case; basic commands ("D", "H") carry none.
    static std::vector<std::string> NamesOf(std::string_view commandLine);
    // The extended name an answer line starts with ("+CPMS" of
    // "+CPMS: 1,30"); empty when it starts with none.
    static std::string NameOfLine(std::string_view line);

private:
    void finish(uint32_t now);

    std::string cmd;
    std::vector<std::string> names;
    bool waiting = false;
    // Its information lines so far.
    int infoLines = 0;
    // A dial, search or send: only lines naming it count as its own.
    bool longCommand = false;
    bool callCommand = false;
    uint32_t lastOwnAt = 0;
    uint32_t freeAt = 0;
    uint32_t limit = FinalResultTimeoutMs;
    TLineKind kind = lkIgnored;
};

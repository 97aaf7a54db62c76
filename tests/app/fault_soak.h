#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/modemsim/transcript.h"

// The whole program against a misbehaving device: the real main window
// (offscreen) on a simulated device whose fault switches are drawn from a
// seed (lost, late and refused final results, a memory that does not
// switch, empty slots, messages announced and gone, RING without a
// number, one dial answered NO ANSWER, one data call whose carrier drops
// silently; and, each for good or for a span, a command never answered, a
// flood of one report, answers seconds late, a reset that forgets the
// PIN), a second simulated station that takes files, and a scripted user
// who once a minute sends an SMS, edits a phonebook entry, dials and hangs
// up, and queues a small file for the second station, and who answers Yes
// to the reset and PIN questions. The report says what the device was
// asked (the worst repeat of a command with and without the status polls,
// the data calls and those that carried no file), how long each handler
// was out of ready, how each user action ended, and the memory the
// process held.
//
// Needs a QApplication; changes HOME, XDG_CONFIG_HOME and the tick
// offset while it runs.
namespace Soak {

struct TSoakOptions {
    uint32_t seed = 1;
    // Device time the scripted user acts in, and after it the time every
    // action started is given to end.
    int64_t actingMs = 90000;
    int64_t drainMs = 60000;
    // Device and program on one clock that runs ahead while nothing is on
    // its way (false: the wall clock).
    bool deviceTime = true;
    // Where the device's transcript goes as it is let go ("": nowhere).
    std::string transcriptFile;
    // Progress lines while it runs (null: none).
    std::function<void(const std::string&)> progress;
};

// How long each handler was out of ready. While a data call holds the
// line no command can go: that time counts only for the handlers of the
// call (calls, remote station, file sender and receiver).
struct THandlerStat {
    std::string name;
    int outOfReady = 0;       // stretches out of ready longer than kNotableMs
    int64_t longestMs = 0;    // the longest stretch out of ready, the lasting faults' apart
    int64_t longestAtMs = 0;  // where it began, counted from the user's start
    // The longest stretch through a lasting fault: from its start until
    // every handler is ready again after its end (after the reset, until
    // the whole start ran anew and the card's phonebook is read).
    int64_t longestInLastingMs = 0;
    bool readyAtEnd = false;
};

struct TActionStat {
    std::string kind;
    int done = 0, failed = 0, hanging = 0;
    int64_t longestMs = 0;           // from the action to its end, done or failed, the lasting faults' apart
    int64_t longestInLastingMs = 0;  // the same of those under way through a lasting fault
    std::vector<std::string> notes;    // how each failed one showed at its end, each hanging one now
};

struct TSoakReport {
    uint32_t seed = 0;
    bool started = false;  // the window reached "ready" on the faulty device
    std::string startError;
    int64_t deviceMs = 0, hostMs = 0;
    size_t commands = 0;
    ModemSim::TTranscript::TBurst worst;           // the most any command but the polls came in 30 s
    ModemSim::TTranscript::TBurst worstWithPolls;  // the same, the status polls counted too
    int dataCalls = 0, emptyDataCalls = 0;         // data calls made, and those that carried no file
    int cutShortDataCalls = 0;                     // lost their carrier before a file could go
    std::string lastingFaults;                     // what was drawn, and when each began
    std::vector<THandlerStat> handlers;
    std::vector<TActionStat> actions;
    int faultsFired = 0;
    int messageBoxes = 0;
    int resetQuestions = 0, pinQuestions = 0;  // answered Yes
    // A refused PIN (a refusal the device drew by chance) asks whether to
    // enter another: Yes, and the options that open are confirmed with
    // the PIN the user knows.
    int badPinQuestions = 0, optionsConfirmed = 0;
    std::vector<std::string> otherBoxes;       // the texts of the others, answered No
    long rssStartKb = 0, rssEndKb = 0;
    int64_t settleMs = 0;  // after the drain, until every handler was ready and every action ended (bounded)

    int Hanging() const;
    std::string ToText() const;
    // The soak's goals this run missed, each as a line; empty when all held.
    std::vector<std::string> Misses() const;
};

// A stretch out of ready shorter than this is a command on its way, not a
// fall out of ready worth counting.
constexpr int64_t kNotableMs = 2000;

// The goals. Out of ready at most this long, and every action ended within
// this long; but through a lasting fault longer, until all is ready again
// after it: answers seconds late slow everything down, and after the reset
// the whole start runs again, the phonebook last, after the files and
// messages waiting. No command but the status polls more often than this
// in any 30 s.
constexpr int64_t kOutOfReadyMs = 60000;
constexpr int64_t kActionMs = 90000;
constexpr int64_t kInLastingMs = 180000;
constexpr int kMostIn30s = 6;

TSoakReport RunFaultSoak(const TSoakOptions& options);

// The process's resident set in KiB (0 where /proc cannot tell).
long ResidentKb();

}  // namespace Soak

#pragma once
#include <cstdint>
#include <fstream>
#include <utility>
#include <vector>

#include "tests/engine/data_calls.h"
#include "tests/modemsim/transcript.h"

namespace Soak {

// What the soak's device was asked, kept compactly by device time as its
// transcript is let go: the command lines (for the worst repeat, with and
// without the status polls), the fault switches that fired, and the data
// calls the program made (and which of them carried no file).
class TCommandLog {
public:
    TCommandLog();

    // Writes the entries as text lines, each after `prefix`.
    static void Dump(const std::vector<ModemSim::TTranscriptEntry>& entries, std::ofstream* dump, const char* prefix);
    // Takes what the transcript holds, writes it to `dump`, and counts the
    // fault switches that fired into `faults`.
    void Take(ModemSim::TTranscript& transcript, int& faults, std::ofstream* dump);
    // The command line sent most often in any `windowMs`: the status polls
    // apart, or all of them.
    ModemSim::TTranscript::TBurst Worst(int64_t windowMs, bool withPolls) const;
    // The run is over: a data call still up counts too.
    void Finish() { dataCalls_.Finish(); }

    size_t Count() const { return count_; }
    // Device times at which a command went unanswered by a fault for good
    // since the last call: each is a lasting fault anew.
    std::vector<int64_t> TakeNeverAnswered() { return std::exchange(neverAnswered_, {}); }
    const TDataCalls& DataCalls() const { return dataCalls_; }

private:
    // The device time of the entry being kept: the clock of `commands_`.
    int64_t at_ = 0;
    ModemSim::TTranscript commands_;
    TDataCalls dataCalls_;
    size_t count_ = 0;
    std::vector<int64_t> neverAnswered_;
};

}  // namespace Soak

/*
 * Keeps a compact record of the device transcript as it is drained: all of the drained entries go
 * to the optional dump and the data-call tracker. Commands are replayed into a second transcript
 * whose clock reads at_, so each keeps its original device time for the repeat counts.
 */
#include "tests/app/fault_soak_log.h"

#include <cstdio>

namespace Soak {

// The clock lambda returns at_, which Take sets just before each Add.
TCommandLog::TCommandLog() : commands_([this] { return at_; }) {}

void TCommandLog::Dump(const std::vector<ModemSim::TTranscriptEntry>& entries, std::ofstream* dump,
                       const char* prefix)
{
    if (!dump || !dump->is_open())
        return;
    for (const auto& e : entries) {
        // Indexed by the entry's direction enum; five kinds in its order.
        static const char* const kinds[] = {"<-  ", "->  ", "CMD ", "DROP", "EV  "};
        char ms[32];
        // Device milliseconds printed as seconds with three decimals.
        std::snprintf(ms, sizeof ms, "%10.3f ", e.ms / 1000.0);
        *dump << prefix << ms << kinds[int(e.direction)] << " " << ModemSim::TTranscript::Escape(e.data) << "\n";
    }
}

void TCommandLog::Take(ModemSim::TTranscript& transcript, int& faults, std::ofstream* dump)
{
    const std::vector<ModemSim::TTranscriptEntry> entries = transcript.Take();
    Dump(entries, dump, "");
    dataCalls_.Feed(entries);
    for (const auto& e : entries) {
        // "fault <switch>: <command>" when one fired, not when one was set.
        if (e.direction == ModemSim::TDirection::Event && e.data.rfind("fault ", 0) == 0 &&
            e.data.rfind("fault switch", 0) != 0) {
            ++faults;
            // Only the lasting faults leave a command without any answer.
            if (e.data.find(" noanswer: ") != std::string::npos)
                neverAnswered_.push_back(e.ms);
        }
        if (e.direction != ModemSim::TDirection::Command)
            continue;
        ++count_;
        // Must precede Add so the inner transcript stamps this command with its own device time.
        at_ = e.ms;
        commands_.Add(e.direction, e.data);
    }
}

ModemSim::TTranscript::TBurst TCommandLog::Worst(int64_t windowMs, bool withPolls) const
{
    return withPolls ? commands_.MostRepeated(windowMs)
                     : commands_.MostRepeated(windowMs, ModemSim::TTranscript::NotStatusPoll);
}

}  // namespace Soak

// The fault soak's report as text, and the process's resident set.
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "tests/app/fault_soak.h"

namespace Soak {

// Sum of hanging actions over every kind; Misses treats any nonzero as a miss.
int TSoakReport::Hanging() const
{
    int n = 0;
    for (const auto& a : actions)
        n += a.hanging;
    return n;
}

std::string TSoakReport::ToText() const
{
    std::ostringstream out;
    // Integer division truncates: 89999 ms shows as 89 s.
    out << "fault soak, seed " << seed << ": " << deviceMs / 1000 << " s of device time in " << hostMs / 1000
        << " s\n";
    if (!started)
        out << "  did not start: " << startError << "\n";
    out << "  commands sent: " << commands << ", fault switches fired: " << faultsFired
        << ", message boxes: " << messageBoxes << " (Yes to " << resetQuestions << " reset and " << pinQuestions
        << " PIN questions, " << badPinQuestions
        << " wrong-PIN questions; options confirmed " << optionsConfirmed << " times)\n";
    for (const auto& box : otherBoxes)
        out << "    answered No: " << box << "\n";
    out << "  lasting faults: " << lastingFaults << "\n";
    // Counts of any one command within a 30 s window, once without and once with the status polls.
    out << "  most of one command in 30 s: " << worst.count << " x " << worst.command << " (from "
        << worst.atMs / 1000 << " s) the status polls apart, " << worstWithPolls.count << " x "
        << worstWithPolls.command << " (from " << worstWithPolls.atMs / 1000 << " s) with them\n";
    out << "  data calls: " << dataCalls << ", of them without a file: " << emptyDataCalls
        << " (cut short by a lost carrier before a file: " << cutShortDataCalls << ")\n";
    out << "  handlers (falls out of ready longer than " << kNotableMs / 1000
        << " s, longest time out, longest through a lasting fault until all were ready again; the time a data "
           "call held the line apart but for the handlers of the call):\n";
    // Times here are printed as fractional seconds, unlike the truncated totals above.
    for (const auto& h : handlers)
        out << "    " << h.name << ": " << h.outOfReady << ", " << h.longestMs / 1000.0 << " s (from "
            << h.longestAtMs / 1000 << " s), "
            << h.longestInLastingMs / 1000.0 << " s" << (h.readyAtEnd ? "" : ", NOT READY at the end") << "\n";
    out << "  user actions (done / failed with their state shown / hanging, longest to its end, longest through "
           "a lasting fault):\n";
    for (const auto& a : actions) {
        out << "    " << a.kind << ": " << a.done << " / " << a.failed << " / " << a.hanging << ", "
            << a.longestMs / 1000.0 << " s, " << a.longestInLastingMs / 1000.0 << " s\n";
        for (const auto& note : a.notes)
            out << "      " << note << "\n";
    }
    out << "  every handler ready and every action ended " << settleMs / 1000.0 << " s after the drain\n";
    // The difference can be negative if the resident set shrank.
    out << "  RSS: " << rssStartKb << " KiB at the start, " << rssEndKb << " KiB at the end ("
        << (rssEndKb - rssStartKb) << " KiB)\n";
    return out.str();
}

std::vector<std::string> TSoakReport::Misses() const
{
    std::vector<std::string> out;
    // Adds the line only when the check failed, so the result stays empty when every goal held.
    auto miss = [&](bool missed, const std::string& what) {
        if (missed)
            out.push_back(what);
    };
    miss(!started, "did not start: " + startError);
    // Only the count without the status polls is held to kMostIn30s; the one with them is reported
    // but never a miss. Limits use a strict greater-than, so exactly 6 passes.
    miss(worst.count > kMostIn30s, std::to_string(worst.count) + " x " + worst.command + " in 30 s");
    miss(emptyDataCalls > 0, std::to_string(emptyDataCalls) + " data calls without a file");
    miss(Hanging() > 0, std::to_string(Hanging()) + " actions hanging");
    for (const auto& a : actions) {
        // Each kind is checked separately against both limits: 90000 ms normally, 180000 ms for
        // actions under way through a lasting fault.
        miss(a.longestMs > kActionMs, a.kind + " took " + std::to_string(a.longestMs / 1000) + " s");
        miss(a.longestInLastingMs > kInLastingMs,
             a.kind + " took " + std::to_string(a.longestInLastingMs / 1000) + " s through a lasting fault");
    }
    for (const auto& h : handlers) {
        miss(!h.readyAtEnd, h.name + " not ready at the end");
        // A handler fails on ending not ready, on any stretch over 60000 ms outside lasting
        // faults, or over 180000 ms through one.
        miss(h.longestMs > kOutOfReadyMs, h.name + " out of ready " + std::to_string(h.longestMs / 1000) + " s");
        miss(h.longestInLastingMs > kInLastingMs,
             h.name + " out of ready " + std::to_string(h.longestInLastingMs / 1000) + " s through a lasting fault");
    }
    return out;
}

long ResidentKb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    // The second field of /proc/self/statm is the resident size in pages; an unreadable or absent
    // file gives 0.
    if (!(statm >> pages >> resident))
        return 0;
    // Pages times page size in KiB: with 4096-byte pages, 1000 pages give 4000 KiB.
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace Soak

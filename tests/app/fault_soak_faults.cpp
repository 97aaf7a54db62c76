/*
 * Draws four lasting faults from the seed, one per quarter of the acting time, and sets each off
 * on the simulated device once its time comes. The constructor fixes every start, span and the
 * switch or script line that makes each fault. Fire is then called repeatedly as device time
 * advances. ToText and Spans read the same list afterwards, for the report and for judging
 * stretches out of ready.
 */
#include "tests/app/fault_soak_faults.h"

#include <algorithm>
#include <array>
#include <random>

#include "tests/modemsim/modem_sim.h"

namespace Soak {

const std::vector<std::string>& TLastingFaults::NeverAnsweredChoices()
{
    static const std::vector<std::string> choices = {"+CCLK?", "+CALA?", "^SBC?", "+CPAS", "+CMGR="};
    return choices;
}

TLastingFaults::TLastingFaults(uint32_t seed, int64_t actingMs)
{
    // Its own generator: the other draws of the soak stay as they were.
    std::mt19937 random(seed ^ 0x4C415354u);
    std::array<int, 4> order = {0, 1, 2, 3};
    std::shuffle(order.begin(), order.end(), random);
    // With actingMs 90000, part is 22500, so slot 2 starts somewhere in 45000..56249.
    const int64_t part = actingMs / 4;
    for (size_t slot = 0; slot < order.size(); ++slot) {
        TFault f;
        f.atMs = int64_t(slot) * part + int64_t(random() % uint32_t(std::max<int64_t>(part / 2, 1)));
        // The time left in the fault's own part. For atMs 50000: 50000 % 22500 = 5000, so room is
        // 17500, and a flood there lasts 17500 ms ("for 17 s").
        const int64_t room = part - f.atMs % part;
        switch (order[slot]) {
        case 0: {
            const auto& choices = NeverAnsweredChoices();
            const std::string command = choices[random() % choices.size()];
            f.what = command + " never answered";
            f.fault = command + " noanswer";
            break;
        }
        case 1: {
            const int64_t span = std::min(FloodMs, room);
            f.spanMs = span;
            f.what = "+CREG: 1 every " + std::to_string(FloodEveryMs) + " ms for " + std::to_string(span / 1000) + " s";
            f.script = "at 0 repeat " + std::to_string(FloodEveryMs) + " " + std::to_string(span) + " +CREG: 1";
            break;
        }
        case 2: {
            // 20000 plus up to 20000 more, cut to the room left so the lag ends before the next
            // part's fault.
            const int64_t span =
                std::min(room, LagLeastMs + int64_t(random() % uint32_t(LagMostMs - LagLeastMs + 1)));
            f.spanMs = span;
            f.what = "every answer 3-8 s late for " + std::to_string(span / 1000) + " s";
            f.fault = "* lag 3000-8000 for " + std::to_string(span);
            break;
        }
        // The reset, like the never-answered command, keeps spanMs 0 and so is an instant in
        // Spans.
        default:
            f.what = "reset";
            f.script = "at 0 reset 0";
            f.reset = true;
            break;
        }
        faults.push_back(f);
    }
}

void TLastingFaults::Fire(int64_t sinceStartMs, ModemSim::TModemSim& sim)
{
    for (TFault& f : faults) {
        // Each fault goes off at most once; several can go off in one call if time jumped past
        // them.
        if (f.fired || sinceStartMs < f.atMs)
            continue;
        f.fired = true;
        if (!f.fault.empty())
            sim.AddFault(f.fault);
        else
            sim.RunScriptLine(f.script);
    }
}

std::string TLastingFaults::ToText() const
{
    std::string out;
    for (const TFault& f : faults)
        out += (out.empty() ? "" : ", ") + f.what + " at " + std::to_string(f.atMs / 1000) + " s" +
               (f.fired ? "" : " (not reached)");
    return out;
}

std::vector<TLastingFaults::TSpan> TLastingFaults::Spans() const
{
    std::vector<TSpan> spans;
    // Unfired faults have no span; toMs equals fromMs for those with spanMs 0.
    for (const TFault& f : faults)
        if (f.fired)
            spans.push_back({f.atMs, f.atMs + f.spanMs, f.reset});
    return spans;
}

}  // namespace Soak

#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ModemSim {
class TModemSim;
}

namespace Soak {

// The lasting faults of the soak's device, drawn from the seed: one command
// echoed and never answered from some time on, for good; one registration
// report repeated every 20 ms for up to 30 s (a modem at the edge of two
// cells); every answer 3-8 s late for a span; and a reset that forgets the
// PIN and the settings. The acting time is cut into four parts, and each
// fault starts in the first half of a part of its own, in an order drawn
// from the seed, so that one ends before the next begins (the command never
// answered stays).
class TLastingFaults {
public:
    // Commands that may go unanswered for good: the program gives each up
    // and goes on, and none of them is needed to be ready.
    static const std::vector<std::string>& NeverAnsweredChoices();
    // How long the flood of reports lasts at most, and how often one comes.
    static constexpr int64_t FloodMs = 30000;
    static constexpr int FloodEveryMs = 20;
    // How long answers come late, at least and at most.
    static constexpr int64_t LagLeastMs = 20000;
    static constexpr int64_t LagMostMs = 40000;

    TLastingFaults(uint32_t seed, int64_t actingMs);

    // Sets off on the device what is due `sinceStartMs` into the acting time.
    void Fire(int64_t sinceStartMs, ModemSim::TModemSim& sim);
    // What was drawn, and when each began ("noanswer +CCLK? at 40 s, ...").
    std::string ToText() const;
    // A fault that went off, counted from the start of the acting time:
    // from when to when it lasted (the reset and the command never
    // answered: an instant; the latter stays, but is given up at once).
    struct TSpan {
        int64_t fromMs = 0, toMs = 0;
        bool reset = false;
    };
    std::vector<TSpan> Spans() const;

private:
    struct TFault {
        int64_t atMs = 0;
        int64_t spanMs = 0;
        std::string what;    // for the report
        std::string fault;   // a fault switch to set, or
        std::string script;  // a script line to run
        bool fired = false;
        bool reset = false;
    };
    std::vector<TFault> faults;
};

}  // namespace Soak

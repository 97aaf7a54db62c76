// The set-up on a device with one status poll answered late: device time
// from the port's opening until the messages are listed (the message
// indications set before), as a ratio to the same device answering at
// once. The echo comes at once ("lag") or only when the device takes the
// line ("late"). Device time runs ahead while nothing is on its way, so a
// run takes seconds. Run by hand: build-dir/bench/late_poll_setup_bench
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "engine/main_window_link.h"
#include "platform/tick.h"
#include "tests/engine/engine_on_sim.h"

namespace {

struct TCase {
    const char* profile;
    const char* fault;  // "" for a device that answers at once
};

const TCase kCases[] = {
    {"tc35", ""},
    {"tc35", "^SBC? late 5000"},
    {"tc35", "^SBC? lag 5000"},
    {"gm22", ""},
    {"gm22", "+CBC late 5000"},
    {"tc35", "+CSQ late 5000"},
    {"tc35", "+CSQ lag 2000-6000"},
    {"tc35", "+CALA? late 5000"},
};

// Device ms until the first listing of the messages; -1 when it never
// came within ten minutes.
int64_t SetUpMs(const TCase& c)
{
    Platform::SetTickOffset(0);
    ModemSim::TProfile profile = ModemSim::TProfile::Builtin(c.profile);
    if (*c.fault)
        profile.faults.push_back(c.fault);
    EngineTest::TEngineOnSim rig(EngineTest::TEngineOnSim::OnDeviceTime(profile));
    rig.skipIdleTime = true;
    rig.window.checked[VMainWindowLink::CheckTestSignal] = true;
    if (!rig.Boot())
        return -1;
    const auto listedAt = [&]() -> int64_t {
        for (const auto& e : rig.Sim().Transcript().Entries())
            if (e.direction == ModemSim::TDirection::Command && e.data.rfind("AT+CMGL", 0) == 0)
                return e.ms;
        return -1;
    };
    rig.RunUntil([&] { return listedAt() >= 0 || rig.Sim().NowMs() > 600000; }, 300000);
    return listedAt();
}

void BM_SetUpWithOnePollLate(benchmark::State& state)
{
    const TCase& c = kCases[state.range(0)];
    const TCase quick{c.profile, ""};
    int64_t ms = -1, quickMs = -1;
    for (auto _ : state) {
        ms = SetUpMs(c);
        quickMs = *c.fault ? SetUpMs(quick) : ms;
    }
    state.SetLabel(std::string(c.profile) + (*c.fault ? std::string(", ") + c.fault : ", at once"));
    state.counters["setup_s"] = double(ms) / 1000.0;
    state.counters["quick_s"] = double(quickMs) / 1000.0;
    state.counters["ratio"] = ms > 0 && quickMs > 0 ? double(ms) / double(quickMs) : -1.0;
}
BENCHMARK(BM_SetUpWithOnePollLate)->DenseRange(0, int(std::size(kCases)) - 1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

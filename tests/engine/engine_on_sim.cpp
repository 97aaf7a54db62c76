/*
 * Sets up a test rig: it starts a simulated modem, opens the serial component on the simulator's
 * pseudo-terminal, and runs an engine over that port. Every received byte goes to the engine, and
 * each line the engine completes is collected. Boot makes the engine, so RunUntil pumps events
 * without ticking until Boot has run. RunUntil, RunFor, RunForDeviceTime and RunBoth all share one
 * loop, which pumps Qt events, ticks engines every 10 ms and can skip idle device time.
 */
#include "tests/engine/engine_on_sim.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>

#include "platform/tick.h"
#include "tests/support/device_time.h"
#include "tests/support/phonebook_pause.h"

namespace EngineTest {

// The statics keep argc and argv alive for as long as the application object that was built from
// them; only the first call constructs it.
QCoreApplication& CoreApp()
{
    static int argc = 1;
    static char name[] = "zelvitor-engine-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

TEngineOnSim::TEngineOnSim(ModemSim::TProfile profile)
{
    CoreApp();
    sim = std::make_unique<ModemSim::TModemSim>(std::move(profile));
}

TEngineOnSim::TEngineOnSim(ModemSim::TSimOptions options)
{
    CoreApp();
    sim = std::make_unique<ModemSim::TModemSim>(std::move(options));
}

TEngineOnSim::~TEngineOnSim()
{
    // Teardown runs in reverse order of use: first the engine, which holds the port's address,
    // then the port, then the simulator whose pseudo-terminal the port reads.
    engine.reset();
    port.StopComm();
    sim->Stop();
}

bool TEngineOnSim::Boot(std::string* error)
{
    if (!sim->Start(error))
        return false;
    if (useTestPort) {
        testPorts = std::make_unique<Serial::TTestPortFactory>(sim->ModemLines());
        port.SetPortFactory(testPorts->Factory());
    }
    if (beforeOpen)
        beforeOpen(*sim);
    port.SetCommPort(sim->PtyPath());
    port.SetBaudRate(TBaudRate::__19200);
    // The tick is read once per chunk. When receivedByte returns true, pending holds one finished
    // line: it is recorded, handed to lineTaken, then cleared. Bytes that arrive before the engine
    // exists only pile up in pending.
    port.SetReceiveDataEvent([this](VTixCommunicationComponent*, const char* buffer, uint16_t length) {
        const uint32_t now = Platform::GetTickCount();
        for (uint16_t i = 0; i < length; ++i) {
            const uint8_t b = uint8_t(buffer[i]);
            received += char(b);
            pending += char(b);
            if (engine && engine->receivedByte(now, b)) {
                completed.push_back(pending);
                if (lineTaken)
                    lineTaken(pending);
                pending.clear();
            }
        }
    });
    if (!port.StartComm()) {
        if (error)
            *error = "the port did not open: " + sim->PtyPath();
        return false;
    }
    engine = std::make_unique<VUniSET>(&port, &window);
    engine->start();
    return true;
}

namespace {

// Runs the event loop, and every 10 ms the tick of each rig's engine given
// (the phonebook pause passed where the rig asks for it), until cond holds
// or the time-out passes; returns cond().
bool RunTicking(const std::vector<TEngineOnSim*>& rigs, const std::function<bool()>& cond, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // Starting at -10 makes the first pass tick at once, since 0 - (-10) = 10.
    qint64 lastTick = -10;
    TestSupport::TClockSkipper skipper;
    // Idle time is skipped only when every rig asks for it, and never with no rigs.
    const bool skip = !rigs.empty() && std::all_of(rigs.begin(), rigs.end(), [](TEngineOnSim* r) { return r->skipIdleTime; });
    while (!cond()) {
        if (timer.elapsed() > timeoutMs)
            return cond();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (timer.elapsed() - lastTick >= 10) {
            lastTick = timer.elapsed();
            for (TEngineOnSim* rig : rigs) {
                if (rig->passPhonebookPause)
                    TestSupport::PassPhonebookPause(rig->Engine().getHandlers());
                rig->Engine().tick(Platform::GetTickCount());
            }
            if (skip) {
                // Only the first two rigs' simulators are handed to the skipper.
                if (rigs.size() == 1)
                    skipper.Skip({&rigs[0]->Sim()});
                else
                    skipper.Skip({&rigs[0]->Sim(), &rigs[1]->Sim()});
            }
        }
        QThread::msleep(1);
    }
    return true;
}

}  // namespace

bool TEngineOnSim::RunUntil(const std::function<bool()>& cond, int timeoutMs, bool ticking)
{
    std::vector<TEngineOnSim*> rigs;
    if (ticking && engine)
        rigs.push_back(this);
    return RunTicking(rigs, cond, timeoutMs);
}

void TEngineOnSim::RunFor(int ms, bool ticking)
{
    QElapsedTimer timer;
    timer.start();
    // The extra 1000 ms leaves room, so the elapsed-time condition rather than the time-out ends
    // the run.
    RunUntil([&] { return timer.elapsed() >= ms; }, ms + 1000, ticking);
}

ModemSim::TSimOptions TEngineOnSim::OnDeviceTime(ModemSim::TProfile profile)
{
    ModemSim::TSimOptions options;
    options.profile = std::move(profile);
    options.clock = TestSupport::DeviceClock();
    return options;
}

bool TEngineOnSim::RunForDeviceTime(int64_t ms)
{
    // For example, ms = 60000 gives a host-time limit of 30000 + 20000 = 50000 ms.
    const int64_t end = sim->NowMs() + ms;
    // Bounded in host time: even a clock that never runs ahead ends.
    return RunUntil([&] { return sim->NowMs() >= end; }, static_cast<int>(ms / 2 + 20000));
}

bool RunBoth(TEngineOnSim& a, TEngineOnSim& b, const std::function<bool()>& cond, int timeoutMs)
{
    return RunTicking({&a, &b}, cond, timeoutMs);
}

}  // namespace EngineTest

/*
 * Builds a second station from a simulated device, a serial port opened on the simulator's path
 * and an engine that reads from that port. Open starts the simulator first, since the port needs
 * its path, and then opens the port; it creates and starts the engine only once the port is open.
 * Every received byte goes to the engine with the current tick count. Tick dereferences the
 * engine, so it may only follow a successful Open. The destructor takes the three down in reverse
 * order.
 */
#include "tests/app/fault_soak_station.h"

#include "engine/main_window_link.h"
#include "engine/perif_calls.h"
#include "engine/perif_modem.h"
#include "platform/tick.h"

namespace Soak {

TStation::TStation(ModemSim::TSimOptions options, const std::string& inbox)
    : sim(std::make_unique<ModemSim::TModemSim>(std::move(options)))
{
    // The window answers yes to any question and offers 0000 as the PIN; the inbox path becomes
    // its temporary folder.
    window.defaultAnswer = VMainWindowLink::IDYES;
    window.texts[VMainWindowLink::EditPIN] = "0000";
    window.tempDir = inbox;
}

TStation::~TStation()
{
    // The engine goes first because it holds pointers to the port and the window; the port then
    // closes before the simulator it is opened on.
    engine.reset();
    port.StopComm();
    sim->Stop();
}

bool TStation::Open(std::string& error)
{
    if (!sim->Start(&error))
        return false;
    port.SetCommPort(sim->PtyPath());
    port.SetBaudRate(TBaudRate::__19200);
    port.SetReceiveDataEvent([this](VTixCommunicationComponent*, const char* buffer, uint16_t length) {
        const uint32_t now = Platform::GetTickCount();
        // The engine is re-checked on every byte, so bytes that arrive before the engine exists or
        // after it is reset are dropped.
        for (uint16_t i = 0; i < length && engine; ++i)
            engine->receivedByte(now, uint8_t(buffer[i]));
    });
    if (!port.StartComm()) {
        error = "the station's port did not open";
        return false;
    }
    engine = std::make_unique<VUniSET>(&port, &window);
    engine->start();
    return true;
}

void TStation::Tick(uint32_t now)
{
    VPerifCalls& calls = engine->getHandlers().calls();
    for (int i = 0; i < VPerifCalls::RowCount; ++i)
        if (calls.row(i).state == 6)
            calls.setAnswerPending(true);
    engine->tick(now);
    // What the recording window keeps is of no use here and would grow.
    window.calls.clear();
    window.terminal.clear();
    window.messages.clear();
}

}  // namespace Soak

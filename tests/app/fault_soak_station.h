#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/uniset.h"
#include "serial/vtscomm32.h"
#include "tests/engine/recording_window.h"
#include "tests/modemsim/modem_sim.h"

namespace Soak {

// The soak's second station: an engine on its own simulated device that
// answers every call and takes every file, with a recording window whose
// records are let go on every tick (a long run would grow them).
class TStation {
public:
    TStation(ModemSim::TSimOptions options, const std::string& inbox);
    ~TStation();
    bool Open(std::string& error);
    // The station's user answers every call.
    void Tick(uint32_t now);

    std::unique_ptr<ModemSim::TModemSim> sim;
    TVTSComm32 port;
    TRecordingWindow window;
    std::unique_ptr<VUniSET> engine;
};

}  // namespace Soak

#pragma once
#include <string>
#include <vector>

#include "tests/modemsim/command_registry.h"
#include "tests/modemsim/profile.h"

// Device profiles of real phones and modems (the "devices" of
// tests/data/dialects/real-answers.json): each builds on a plain profile
// and gives the answers recorded from the device byte for byte, holds the
// device's SMS and phonebook memories and starts in its character set.
// What a profile does not name is answered as its plain profile does.
//
//   zelvitor-modemsim -p siemens-mc35i
namespace ModemSim {

// "alcatel-s320", "huawei-e173", "nokia", "samsung-sgh", "siemens-mc35i",
// "sony-ericsson-w660i".
std::vector<std::string> ReplayProfileNames();
bool IsReplayProfile(const std::string& name);
// Throws std::invalid_argument for another name, std::runtime_error when
// the recorded answers cannot be read.
TProfile ReplayProfile(const std::string& name);

// Puts the recorded answers of `profile` in front of the command families:
// a command whose form was recorded is answered as recorded, phonebook
// reads give the recorded lines of their places, the rest as before.
void RegisterRecordedAnswers(TCommandRegistry& registry, const TProfile& profile);

}  // namespace ModemSim

/*
 * Counts data calls in a transcript and whether each carried a file. Feed walks entries in order:
 * a data dial opens a call, the device's CONNECT marks it connected, the program's bytes are
 * searched for the Offer header, and a new dial, hang-up or end event closes it. close tallies the
 * call and resets every per-call flag, so Finish must follow the last entries.
 */
#include "tests/engine/data_calls.h"

#include "tests/modemsim/at_command.h"

namespace {

// The start of a file Offer frame: the header of a 3-byte payload, type 0x40.
const std::string kOffer("\x80\x03\xB0\xA0\x40", 5);

}  // namespace

void TDataCalls::close()
{
    // A dial that never connected counts as no call.
    if (open && connected) {
        ++calls;
        if (!offered && carrierLost)
            ++cutShort;
        else if (!offered)
            emptyAt.push_back(dialMs);
    }
    open = false;
    connected = false;
    offered = false;
    carrierLost = false;
    tail.clear();
}

void TDataCalls::Feed(const std::vector<ModemSim::TTranscriptEntry>& entries)
{
    using ModemSim::TDirection;
    for (const auto& e : entries) {
        switch (e.direction) {
        case TDirection::Command: {
            const std::string command = ModemSim::UpperAscii(e.data);
            if (command.rfind("ATD", 0) == 0) {
                close();
                // A bare "ATD" or a voice dial ending in ';' opens nothing.
                open = command.size() > 3 && command.back() != ';';
                dialMs = e.ms;
            } else if (command == "ATH" || command == "AT+CHUP") {
                close();
            }
            break;
        }
        case TDirection::Sent:
            if (open && e.data.find("CONNECT") != std::string::npos)
                connected = true;
            break;
        case TDirection::Received:
            if (open && connected && !offered) {
                tail += e.data;
                offered = tail.find(kOffer) != std::string::npos;
                // Keeping the last five bytes finds a header split across pieces, e.g. two bytes
                // then three.
                if (tail.size() > kOffer.size())
                    tail.erase(0, tail.size() - kOffer.size());
            }
            break;
        case TDirection::Event:
            // Set before close, which reads it to count the call as cut short.
            if (e.data == "carrier lost")
                carrierLost = true;
            if (e.data == "call ended" || e.data == "carrier lost")
                close();
            break;
        default:
            break;
        }
    }
}

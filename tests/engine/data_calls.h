#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/modemsim/transcript.h"

// The data calls a program dialled, read from its device's transcript: a
// data dial (ATD without ";") that connected is one call until the next
// dial, a hang-up or the call's end; it carried a file when the program
// wrote a file Offer frame during it. A data call costs by the minute, so
// one that carried no file is money for nothing; one whose carrier was
// lost before an Offer could go was cut short, which the program cannot
// help.
//
// Takes the entries piece by piece, as a long run lets its transcript go.
class TDataCalls {
public:
    void Feed(const std::vector<ModemSim::TTranscriptEntry>& entries);
    // The call still up at the end counts too.
    void Finish() { close(); }

    int Calls() const { return calls; }
    int Empty() const { return int(emptyAt.size()); }
    int CutShort() const { return cutShort; }
    // Device times of the dials of the calls that carried no file.
    const std::vector<int64_t>& EmptyAt() const { return emptyAt; }

private:
    void close();

    int calls = 0;
    int cutShort = 0;
    std::vector<int64_t> emptyAt;
    bool open = false;
    bool connected = false;
    bool offered = false;
    bool carrierLost = false;
    int64_t dialMs = 0;
    // The last bytes the program wrote in the call: a frame may come in pieces.
    std::string tail;
};

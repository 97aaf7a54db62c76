// A call costs by the second: the user's Hang Up goes before every request
// still waiting to be sent, here an SMS asked for with the click; a
// command already on the line gets its answer first, and a handler that
// only thinks one of its commands is on the line holds nothing back. On
// device time, with a send whose result takes seconds, over the real
// serial component.
#include <gtest/gtest.h>

#include <string>

#include "engine/perif_calls.h"
#include "engine/perif_modem.h"
#include "platform/tick.h"
#include "tests/engine/linked_stations.h"
#include "tests/engine/smss_device_rig.h"

using namespace SmssDevice;
using ModemSim::TDirection;

namespace {

// Where the click is measured to.
constexpr int64_t kHangUpWithinMs = 2000;

struct HangUpFirst : TSmsOnDevice {
    VPerifCalls& calls() { return rig->Engine().getHandlers().calls(); }
    // The device time of the first command line from entry `from` on that
    // begins with `prefix`; -1 none.
    int64_t commandAt(const std::string& prefix, size_t from)
    {
        const auto entries = transcript().Entries();
        for (size_t i = from; i < entries.size(); ++i)
            if (entries[i].direction == TDirection::Command && entries[i].data.rfind(prefix, 0) == 0)
                return entries[i].ms;
        return -1;
    }
    // The device time at which bytes with `text` left the device, from entry `from` on; -1 none.
    int64_t sentAt(const std::string& text, size_t from)
    {
        const auto entries = transcript().Entries();
        for (size_t i = from; i < entries.size(); ++i)
            if (entries[i].direction == TDirection::Sent && entries[i].data.find(text) != std::string::npos)
                return entries[i].ms;
        return -1;
    }
    // A voice call from another number, answered by the user.
    void talking()
    {
        rig->Sim().RunScriptLine("at 0 ring +420601000009 voice");
        ASSERT_TRUE(until([&] { return calls().row(0).state == 6; })) << dump();
        calls().setAnswerPending(true);
        ASSERT_TRUE(until([&] { return calls().row(0).state == 3 && !calls().isBusy(); })) << dump();
        ASSERT_NO_FATAL_FAILURE(run(3000));
    }
};

TEST_F(HangUpFirst, HangUpGoesBeforeAnSmsThatWaitsToBeSent)
{
    struct TCase {
        const char* what;
        // A command on the line at the click, answered 1 s late ("" for none).
        const char* onTheLine;
        // The late echo of a listing the device never answers: the SMS
        // handler counts a command as its own for its 10 s, but none is on
        // the line.
        bool staleEcho;
    };
    const TCase cases[] = {
        {"the line free at the click", "", false},
        {"a signal read on the line, answered 1 s late", "AT+CSQ", false},
        {"a listing's late echo, never answered", "", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        ModemSim::TProfile p = ModemSim::TProfile::Builtin("tc35");
        // The message takes the network 3 s.
        p.faults = {"+CMGS= late 3000 x1"};
        ASSERT_NO_FATAL_FAILURE(boot(p));
        ASSERT_NO_FATAL_FAILURE(listed());
        ASSERT_NO_FATAL_FAILURE(talking());

        const size_t from = transcript().Size();
        if (c.staleEcho) {
            rig->Sim().RunScriptLine("at 0 bytes 41 54 2B 43 4D 47 4C 3D 34 0D 0D 0A");
            ASSERT_TRUE(until([&] { return sms().getPending() == VPerifSMSs::pdCmglAll; })) << dump();
        }
        if (*c.onTheLine) {
            rig->Sim().AddFault("+CSQ late 1000 x1");
            rig->Engine().sendLine(Platform::GetTickCount(), c.onTheLine, -1);
            ASSERT_TRUE(until([&] { return commandAt(c.onTheLine, from) >= 0; })) << dump();
        }
        // The SMS page's Send and the Hang Up button, one after the other.
        VTixSMSRecord* message = draft("Ahoj");
        sms().wantSendWrite(message, true);
        const int64_t click = rig->Sim().NowMs();
        calls().markForHangup();
        calls().setAnswerPending(false);
        ASSERT_TRUE(until([&] { return EngineTest::RowsFree(*rig) && deviceSent().size() == 1 && !sms().getMySMS(); }))
            << dump();
        ASSERT_NO_FATAL_FAILURE(run(10000));

        const int64_t hangUp = commandAt("ATH", from);
        const int64_t send = commandAt("AT+CMGS=", from);
        ASSERT_GE(hangUp, 0) << dump();
        EXPECT_LE(hangUp - click, kHangUpWithinMs) << dump();
        EXPECT_LT(hangUp, send) << dump();
        if (*c.onTheLine) {
            // Not before the command on the line got its answer.
            const int64_t answered = sentAt("+CSQ: ", from);
            ASSERT_GE(answered, 0) << dump();
            EXPECT_GE(hangUp, answered) << dump();
        }
        // One hang-up, one send, and the message went.
        EXPECT_EQ(count("ATH"), 1) << dump();
        EXPECT_EQ(count("AT+CMGS=18"), 1) << dump();
        expectNothingInFlight();
        expectNoFlood();
        rig.reset();
    }
}

}  // namespace

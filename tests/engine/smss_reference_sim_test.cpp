// A send whose final result is lost on a device of device time: when the
// device gave the message's reference ("+CMGS: n", "+CMSS: n") the message
// went out, so the request ends sent, after a short wait for its OK or
// when another handler's line ends the wait, and nothing sends it again;
// a send that got neither reference nor result stays failed.
#include <gtest/gtest.h>

#include <string>

#include "engine/perif_calls.h"
#include "engine/perif_modem.h"
#include "platform/tick.h"
#include "tests/engine/smss_device_rig.h"

using namespace SmssDevice;

namespace {

struct SmsReference : TSmsOnDevice {
    // The last record of the list with that text (the draft, or the device
    // copy that took its place).
    VTixSMSRecord* withText(const std::string& text)
    {
        for (int i = list().getSMSCount() - 1; i >= 0; --i)
            if (list().getSMS(i)->GetText() == text)
                return list().getSMS(i);
        return nullptr;
    }
};

TEST_F(SmsReference, TheReferenceWithoutItsOkLeavesTheMessageSentAndItGoesOnce)
{
    struct TCase {
        const char* what;
        const char* fault;
        bool fromMemory;  // the stored message 3 goes with AT+CMSS=3
        bool dialMeanwhile;  // a dial's line ends the wait before its time-out
        VTixSMS_textSMSstates end;
    };
    const TCase cases[] = {
        {"+CMGS: n, the OK lost, the time-out ends it", "+CMGS= nofinal x1", false, false, VTixSMS_stateSIMSent},
        {"+CMGS: n, the OK lost, a dial ends it", "+CMGS= nofinal x1", false, true, VTixSMS_stateSIMSent},
        {"+CMSS: n, the OK lost", "+CMSS= nofinal x1", true, false, VTixSMS_stateSIMSent},
        {"neither: the whole answer after the time-out", "+CMGS= late 45000 x1", false, false,
         VTixSMS_stateSendFailed},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        ModemSim::TProfile p = ModemSim::TProfile::Builtin("tc35");
        p.faults = {c.fault, "D answer NO ANSWER after 6000 x1"};
        ASSERT_NO_FATAL_FAILURE(boot(p));
        ASSERT_NO_FATAL_FAILURE(listed());
        const std::string command = c.fromMemory ? "AT+CMSS=3" : "AT+CMGS=18";
        const std::string text = c.fromMemory ? at("SM", 3)->GetText() : "Ahoj";
        VTixSMSRecord* request = c.fromMemory ? at("SM", 3) : draft(text);
        const int programBefore = programRows();
        sms().wantSendWrite(request, true);
        ASSERT_TRUE(until([&] { return deviceSent().size() == 1; })) << dump();
        const int64_t wentAt = rig->Sim().NowMs();
        if (c.dialMeanwhile) {
            // The reference has reached the program: the dial comes before
            // the OK's short wait is over.
            const std::string reference = c.fromMemory ? "+CMSS: " : "+CMGS: ";
            ASSERT_TRUE(until([&] { return rig->received.find(reference) != std::string::npos; })) << dump();
            EXPECT_EQ(withText(text)->GetState(), VTixSMS_stateBeingSent);
            rig->Engine().getHandlers().calls().dial(Platform::GetTickCount(), true, "+420601000002");
        }
        // With the reference the wait for the OK is short: the message shows
        // sent at once, not after the send's 40 s.
        ASSERT_TRUE(until([&] {
            const VTixSMSRecord* r = c.fromMemory ? at("SM", 3) : withText(text);
            return r && r->GetState() != VTixSMS_stateBeingSent && !sms().getMySMS();
        })) << dump();
        if (c.end == VTixSMS_stateSIMSent)
            EXPECT_LE(rig->Sim().NowMs() - wentAt, int64_t(VPerifSMSs::ReferenceOkWaitMs) + 1000) << dump();
        // Long past the send's time-out, and a minute more.
        ASSERT_NO_FATAL_FAILURE(run(VPerifSMSs::SendTimeoutMs + 60000));

        VTixSMSRecord* shown = c.fromMemory ? at("SM", 3) : withText(text);
        ASSERT_NE(shown, nullptr) << dump();
        EXPECT_EQ(int(shown->GetState()), int(c.end)) << dump();
        EXPECT_EQ(count(command), 1) << dump();
        EXPECT_EQ(deviceSent().size(), 1u);
        // A send from "PC" leaves one row: the draft, or the copy in its place.
        EXPECT_EQ(programRows(), programBefore);
        EXPECT_EQ(sms().getMySMS(), nullptr);
        expectNothingInFlight();
        expectNoFlood();
        ASSERT_NO_FATAL_FAILURE(expectSendGoesOut("Nazdar"));
        EXPECT_EQ(count(command), 1) << dump();
        rig.reset();
    }
}

}  // namespace

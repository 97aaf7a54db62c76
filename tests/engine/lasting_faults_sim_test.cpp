// A device that keeps one fault for good, or for a long span: a command it
// echoes and never answers, a flood of one unsolicited report, every
// answer seconds late, a reset that forgets the PIN. Each run lasts two
// and a half minutes of device time with the signal polled every 15 s: no
// command goes more than 6 times in any 30 s (the polls included), the
// other values are still read at the end, and a message that arrives
// during the fault is read. And a device that goes silent: switched off
// and on, or mute for a while, and the waits that are no silence.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "engine/main_window_link.h"
#include "engine/perif_active.h"
#include "engine/perif_cbc.h"
#include "engine/perif_cops.h"
#include "engine/perif_cpin.h"
#include "engine/perif_csq.h"
#include "engine/perif_modem.h"
#include "engine/perif_phonebook.h"
#include "engine/perif_power.h"
#include "phonebook/phonebook.h"
#include "phonebook/phonebook_record.h"
#include "phonebook/phonebook_storage.h"
#include "platform/tick.h"
#include "tests/engine/start_up_commands.h"
#include "tests/engine/smss_device_rig.h"

using ModemSim::TDirection;
using ModemSim::TTranscript;
using W = VMainWindowLink;

namespace {

constexpr int64_t kRunMs = 150000;
// When the message arrives, counted from the start of the simulator.
constexpr int64_t kDeliverMs = 60000;

struct LastingFault : SmssDevice::TSmsOnDevice {
    // Starts the tc35 (or `p`) with the signal polled every 15 s; a
    // message arrives at kDeliverMs.
    void start(ModemSim::TProfile p)
    {
        ASSERT_NO_FATAL_FAILURE(boot(std::move(p)));
        rig->window.checked[W::CheckTestSignal] = true;
        rig->Sim().RunScriptLine("at " + std::to_string(kDeliverMs) + " deliver " + SmssDevice::kCau);
    }
    VPerifModem& m() { return rig->Engine().getHandlers(); }
    void TearDown() override
    {
        if (getenv("LF_DUMP") && rig)
            std::cerr << dump();
        SmssDevice::TSmsOnDevice::TearDown();
    }

    // No command line, the polls included, more than 6 times in any 30 s.
    void expectNoRepeat()
    {
        const TTranscript::TBurst burst = transcript().MostRepeated(30000);
        EXPECT_LE(burst.count, 6) << burst.command << " " << burst.count << " times from " << burst.atMs
                                  << " ms\n"
                                  << dump();
    }
    // The device sent a line starting with `answer` after `fromMs`.
    bool answeredAfter(const std::string& answer, int64_t fromMs)
    {
        for (const auto& e : transcript().Entries())
            if (e.ms >= fromMs && e.direction == TDirection::Sent && e.data.find(answer) != std::string::npos)
                return true;
        return false;
    }
    // The message delivered during the fault is in the list, read from the
    // device.
    void expectDeliveredRead()
    {
        bool found = false;
        for (int i = 0; i < list().getSMSCount(); ++i) {
            VTixSMSRecord* sms = list().getSMS(i);
            found = found || (sms->GetStorage() == "SM" && sms->GetText() == "Cau");
        }
        EXPECT_TRUE(found) << smsState() << "\n" << dump();
    }
    std::string smsState()
    {
        std::string out = "sms pending " + std::to_string(sms().getPending()) + ", mem1 " + sms().getMem(0) +
                          ", failures " + std::to_string(sms().getFailures()) + ", rows:";
        for (int i = 0; i < list().getSMSCount(); ++i) {
            VTixSMSRecord* r = list().getSMS(i);
            out += " " + r->GetStorage() + "/" + std::to_string(r->GetIndex()) + ":" + std::to_string(int(r->GetState()));
        }
        return out;
    }
    std::string busy()
    {
        std::string out = "watcher " + std::to_string(m().active().getState()) + ", busy:";
        for (int i = 0; i < VPerifModem::HandlerCount; ++i)
            if (m().handlerAt(i)->isBusy())
                out += " " + std::to_string(i);
        return out;
    }
};

ModemSim::TProfile Tc35With(const std::string& fault)
{
    ModemSim::TProfile p = ModemSim::TProfile::Builtin("tc35");
    p.faults.push_back(fault);
    return p;
}

// ---- 1. One command echoed and never answered ------------------------------

struct NeverAnswered : LastingFault, ::testing::WithParamInterface<const char*> {};

TEST_P(NeverAnswered, IsGivenUpAndEveryOtherHandlerGoesOn)
{
    const std::string command = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(Tc35With(command + " noanswer")));
    ASSERT_NO_FATAL_FAILURE(run(kRunMs));

    expectNoRepeat();
    // The polls of other values are still answered in the last 30 s.
    const int64_t lastPart = rig->Sim().NowMs() - 30000;
    if (command == "+CSQ")
        EXPECT_TRUE(answeredAfter("^SBC: ", lastPart)) << busy() << "\n" << dump();
    else
        EXPECT_TRUE(answeredAfter("+CSQ: ", lastPart)) << busy() << "\n" << dump();
    expectDeliveredRead();
    expectNothingInFlight();
}

INSTANTIATE_TEST_SUITE_P(EveryStartUpCommand, NeverAnswered, ::testing::ValuesIn([] {
                             std::vector<const char*> c = StartUpCommands();
                             c.insert(c.end(), {"+CPBR=?", "+CMGL="});
                             return c;
                         }()),
                         CommandTestName);

// ---- 3. A flood of one unsolicited report ----------------------------------

TEST_F(LastingFault, AFloodOfRegistrationReportsIsMergedAndTheMessageIsRead)
{
    ASSERT_NO_FATAL_FAILURE(start(ModemSim::TProfile::Builtin("tc35")));
    rig->Sim().RunScriptLine("at 45000 repeat 20 30000 +CREG: 1");
    ASSERT_NO_FATAL_FAILURE(run(kRunMs));

    expectNoRepeat();
    // During the flood the signal is still read, but seldom.
    int reads = 0;
    for (const auto& e : transcript().Entries())
        reads += e.direction == TDirection::Command && e.data == "AT+CSQ" && e.ms >= 45000 && e.ms < 75000;
    EXPECT_GE(reads, 1);
    EXPECT_TRUE(answeredAfter("+CSQ: ", rig->Sim().NowMs() - 30000)) << dump();
    expectDeliveredRead();
    // Read while the flood went on, not at the next listing.
    int64_t readAt = -1;
    for (const auto& e : transcript().Entries())
        if (e.direction == TDirection::Command && e.data.rfind("AT+CMGR=", 0) == 0 && readAt < 0)
            readAt = e.ms;
    EXPECT_GE(readAt, kDeliverMs);
    EXPECT_LT(readAt, 75000) << dump();
}

TEST_F(LastingFault, AFloodTogetherWithANeverAnsweredOperatorLeavesNoSilence)
{
    ASSERT_NO_FATAL_FAILURE(start(Tc35With("+COPS? noanswer")));
    rig->Sim().RunScriptLine("at 45000 repeat 20 30000 +CREG: 1");
    ASSERT_NO_FATAL_FAILURE(run(kRunMs));

    expectNoRepeat();
    // Never 30 s in which nothing at all is sent.
    int64_t last = -1, longest = 0;
    for (const auto& e : transcript().Entries())
        if (e.direction == TDirection::Command) {
            if (last >= 0)
                longest = std::max(longest, e.ms - last);
            last = e.ms;
        }
    EXPECT_LT(longest, 30000) << dump();
    expectDeliveredRead();
}

// ---- 4. Every answer seconds late ------------------------------------------

TEST_F(LastingFault, AnswersSecondsLateSlowTheProgramDownButTheValuesCome)
{
    ASSERT_NO_FATAL_FAILURE(start(Tc35With("* lag 3000-8000")));
    ASSERT_NO_FATAL_FAILURE(run(kRunMs));

    expectNoRepeat();
    int rssi = -1, ber = -1;
    m().csq().getValues(rssi, ber);
    EXPECT_NE(rssi, -1) << dump();
    EXPECT_TRUE(m().cops().hasOperator()) << "operator " << m().cops().getCurrentIndex() << " mode "
                                          << m().cops().getMode() << " format " << m().cops().getFormat()
                                          << " names " << m().cops().getNamesKnown() << "\n"
                                          << dump();
    expectDeliveredRead();
}

TEST_F(LastingFault, LateAnswersForASpanThenTheDeviceIsQuickAgain)
{
    ASSERT_NO_FATAL_FAILURE(start(ModemSim::TProfile::Builtin("tc35")));
    rig->Sim().RunScriptLine("at 40000 fault * lag 3000-8000 for 40000");
    ASSERT_NO_FATAL_FAILURE(run(kRunMs));

    expectNoRepeat();
    EXPECT_TRUE(answeredAfter("+CSQ: ", rig->Sim().NowMs() - 30000)) << dump();
    EXPECT_TRUE(m().cops().hasOperator()) << dump();
    expectDeliveredRead();
}

// ---- 5. A device that resets and forgets its PIN ---------------------------

TEST_F(LastingFault, AResetIsNoticedAndTheWholeStartRunsAgainWithThePin)
{
    ModemSim::TProfile p = ModemSim::TProfile::Builtin("tc35");
    p.sim = ModemSim::TSimCard::Pin;
    p.pin = "2468";
    p.pinLocksAll = true;
    ASSERT_NO_FATAL_FAILURE(start(p));
    rig->window.texts[W::EditPIN] = "2468";
    rig->Engine().getHandlers().cpin().setPIN("2468");
    // Yes to the PIN, to the reset question, and to the PIN again.
    rig->window.answers = {W::IDYES, W::IDYES, W::IDYES};
    rig->Sim().RunScriptLine("at 70000 reset 0");
    ASSERT_NO_FATAL_FAILURE(run(kRunMs));

    expectNoRepeat();
    EXPECT_EQ(count("AT+CPIN=\"2468\""), 2) << dump();
    int64_t pinAgain = -1;
    for (const auto& e : transcript().Entries())
        if (e.direction == TDirection::Command && e.data == "AT+CPIN=\"2468\"" && e.ms > 70000)
            pinAgain = e.ms;
    ASSERT_GT(pinAgain, 70000) << dump();
    EXPECT_LT(pinAgain, 70000 + 60000) << dump();
    // Operator, signal and phonebook read again within 60 s of the reset.
    auto after = [&](const std::string& command) {
        for (const auto& e : transcript().Entries())
            if (e.direction == TDirection::Command && e.data == command && e.ms > pinAgain)
                return e.ms;
        return int64_t(-1);
    };
    EXPECT_GT(after("AT+COPS?"), 0);
    EXPECT_LT(after("AT+COPS?"), 130000);
    EXPECT_GT(after("AT+CSQ"), 0);
    EXPECT_LT(after("AT+CSQ"), 130000);
    EXPECT_GT(after("AT+CPBR=1,250"), 0) << dump();
    EXPECT_LT(after("AT+CPBR=1,250"), 130000) << dump();
    EXPECT_TRUE(m().cops().hasOperator());
    EXPECT_TRUE(m().cpin().isReady());
}

// ---- 6. A device that goes silent -----------------------------------------

struct GoneSilent : LastingFault {
    int64_t now() { return rig->Sim().NowMs(); }
    // The tc35 (or `p`), the signal polled, the start over.
    void ready(ModemSim::TProfile p = ModemSim::TProfile::Builtin("tc35"))
    {
        ASSERT_NO_FATAL_FAILURE(boot(std::move(p)));
        rig->window.checked[W::CheckTestSignal] = true;
        ASSERT_TRUE(until([&] { return rig->Engine().getState() == 0; })) << busy() << "\n" << dump();
    }
    // Runs `ms` of device time: when the engine first showed the device
    // as not answering, -1 never.
    int64_t notAnsweringIn(int64_t ms)
    {
        const int64_t end = now() + ms;
        int64_t seen = -1;
        until([&] {
            if (seen < 0 && rig->Engine().getState() == 3)
                seen = now();
            return now() >= end;
        }, int(ms / 2 + 20000));
        return seen;
    }
    int resetQuestions()
    {
        const std::string text = rig->window.getLangText(
            "Texts", "DeviceReseted", "Za\xF8\xEDzen\xED se z\xF8" "ejm\xEC vyresetovalo. Znovu nastavit?");
        int n = 0;
        for (const auto& box : rig->window.messages)
            n += box.text == text;
        return n;
    }
    // The device ran a command starting with `prefix` after `fromMs`: when first, -1 never.
    int64_t firstAfter(const std::string& prefix, int64_t fromMs)
    {
        for (const auto& e : transcript().Entries())
            if (e.direction == TDirection::Command && e.data.rfind(prefix, 0) == 0 && e.ms > fromMs)
                return e.ms;
        return -1;
    }
    int countAfter(const std::string& command, int64_t fromMs)
    {
        int n = 0;
        for (const auto& e : transcript().Entries())
            n += e.direction == TDirection::Command && e.data == command && e.ms > fromMs;
        return n;
    }
    // ESC "AT" probes that reached the (switched-off) device after `fromMs`.
    int probesAfter(int64_t fromMs)
    {
        int n = 0;
        for (const auto& e : transcript().Entries())
            n += e.direction == TDirection::Received && e.ms > fromMs && e.data.find("\x1B" "AT\r") != std::string::npos;
        return n;
    }
    std::u16string deviceText(int index)
    {
        std::u16string text;
        rig->Sim().WithDevice([&](ModemSim::TDevice& d) {
            const auto& entries = d.phonebook.Find("SM")->entries;
            const auto it = entries.find(index);
            if (it != entries.end())
                text = it->second.text;
        });
        return text;
    }
    void setPower(ModemSim::TPowerState power)
    {
        rig->Sim().WithDevice([&](ModemSim::TDevice& d) { d.power = power; });
    }
};

TEST_F(GoneSilent, SwitchedOffItIsNotAnsweringAndSwitchedOnItIsSetUpAgainWithWhatWaited)
{
    ASSERT_NO_FATAL_FAILURE(ready());
    rig->window.defaultAnswer = W::IDYES;
    const int64_t offAt = now() + 1000;
    rig->Sim().RunScriptLine("at 1000 poweroff");
    const int64_t silentAt = notAnsweringIn(61000);
    ASSERT_GT(silentAt, offAt) << busy() << "\n" << dump();
    EXPECT_GE(probesAfter(silentAt), 3) << dump();
    // Signal, operator and battery no longer shown as current.
    EXPECT_EQ(rig->window.progress[W::GaugeSigStr], 0);
    EXPECT_FALSE(m().cops().hasOperator());
    EXPECT_EQ(rig->window.progress[W::ProgressBatt], -1);
    EXPECT_FALSE(m().active().isChecking()) << "shown as not answering, not as connecting";

    // Made while it does not answer: a phonebook edit and a message to send.
    VTixPhoneBookRecord* entry = m().phonebook().getPhonebook().storageByName("SM")->getRecord(2);
    entry->setEditedText("Pavel");
    entry->markPending(false);
    VTixSMSRecord* message = draft("Ahoj");
    sms().wantSendWrite(message, true);
    const size_t sentBefore = deviceSent().size();

    const int64_t onAt = now() + 5000;
    rig->Sim().RunScriptLine("at 5000 poweron");
    ASSERT_TRUE(until([&] { return resetQuestions() > 0 || now() > onAt + 60000; })) << dump();
    ASSERT_EQ(resetQuestions(), 1) << dump();
    EXPECT_GT(firstAfter("AT+CMEE?", onAt), 0);
    // Set up as at a first connection, in the time a start takes.
    for (const char* command : {"AT+CMEE=2", "AT+CREG=", "AT+CNMI=", "AT+CPMS=", "AT+CPBR="})
        ASSERT_TRUE(until([&] { return firstAfter(command, onAt) > 0 || now() > onAt + 60000; }));
    for (const char* command : {"AT+CMEE=2", "AT+CREG=", "AT+CNMI=", "AT+CPMS=", "AT+CPBR="}) {
        EXPECT_GT(firstAfter(command, onAt), 0) << command << "\n" << dump();
        EXPECT_LT(firstAfter(command, onAt), onAt + 60000) << command;
    }
    EXPECT_TRUE(until([&] { return deviceText(2) == u"Pavel" && deviceSent().size() > sentBefore; }))
        << busy() << "\n" << dump();
    rig->Sim().RunScriptLine(std::string("at 1000 deliver ") + SmssDevice::kCau);
    EXPECT_TRUE(until([&] {
        for (int i = 0; i < list().getSMSCount(); ++i)
            if (list().getSMS(i)->GetText() == "Cau")
                return true;
        return false;
    })) << smsState() << "\n" << dump();
}

TEST_F(GoneSilent, AMuteDeviceThatKeptItsSetUpIsCheckedAndGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(ready());
    setPower(ModemSim::TPowerState::Off);
    ASSERT_GT(notAnsweringIn(61000), 0) << dump();
    const int64_t backAt = now();
    setPower(ModemSim::TPowerState::On);
    ASSERT_NO_FATAL_FAILURE(run(40000));
    EXPECT_EQ(resetQuestions(), 0);
    EXPECT_EQ(countAfter("AT+CMEE?", backAt), 1) << dump();
    EXPECT_EQ(firstAfter("AT+CMEE=", backAt), -1) << "set up again";
    EXPECT_TRUE(answeredAfter("+CSQ: ", now() - 20000)) << dump();
    EXPECT_TRUE(m().cops().hasOperator());
    EXPECT_NE(rig->Engine().getState(), 3);
}

// Long waits and the user's own silence are no silence of the device.
struct TQuietCase {
    const char* name;
    const char* fault;    // a fault switch of the profile, "" none
    const char* typed;    // a command line typed once ready (echo off), "" none
    int wantedPower;      // the power mode the user picks once ready, 0 none
    int64_t watchMs;
    bool pin = false;
};

struct NoSilence : GoneSilent, ::testing::WithParamInterface<TQuietCase> {};

TEST_P(NoSilence, IsNeverShownAsNotAnswering)
{
    const TQuietCase& c = GetParam();
    ModemSim::TProfile p = ModemSim::TProfile::Builtin("tc35");
    if (*c.fault)
        p.faults.push_back(c.fault);
    if (c.pin) {
        p.sim = ModemSim::TSimCard::Pin;
        p.pin = "2468";
        ASSERT_NO_FATAL_FAILURE(boot(p));
        rig->window.texts[W::EditPIN] = "2468";
        m().cpin().setPIN("2468");
        rig->window.defaultAnswer = W::IDYES;
        // Not answering until the first answer: the start.
        ASSERT_TRUE(until([&] { return m().active().isAnswering() && rig->Engine().getState() < 3; })) << dump();
    } else {
        ASSERT_NO_FATAL_FAILURE(ready(p));
    }
    if (*c.typed) {
        // Without the echo nothing comes from the device until the answer.
        rig->Engine().sendLine(Platform::GetTickCount(), "ATE0", -1);
        ASSERT_TRUE(until([&] { return !rig->Engine().getHandlers().guard().onLine(); })) << dump();
        ASSERT_TRUE(until([&] { return rig->Engine().getState() == 0; })) << dump();
        rig->Engine().sendLine(Platform::GetTickCount(), c.typed, -1);
    }
    if (c.wantedPower)
        m().power().setWantedMode(c.wantedPower);
    EXPECT_EQ(notAnsweringIn(c.watchMs), -1) << busy() << "\n" << dump();
}

INSTANTIATE_TEST_SUITE_P(
    Waits, NoSilence,
    ::testing::Values(TQuietCase{"PinAnswered34sLate", "+CPIN= late 34000 x1", "", 0, 60000, true},
                      TQuietCase{"PhonebookReadOf250", "+CPBR= late 60000 x1", "", 0, 90000},
                      TQuietCase{"Dial120s", "D noanswer x1", "ATD+420777000111;", 0, 115000},
                      TQuietCase{"OperatorSearch40s", "+COPS=? late 35000 x1", "AT+COPS=?", 0, 45000},
                      TQuietCase{"Sleep", "", "", 3, 60000},
                      TQuietCase{"PowerDown", "", "", 5, 60000}),
    [](const ::testing::TestParamInfo<TQuietCase>& info) { return std::string(info.param.name); });

}  // namespace

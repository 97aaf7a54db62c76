// A device that keeps one fault for good, or for a long span: a command it
// echoes and never answers, a flood of one unsolicited report, every
// answer seconds late, a reset that forgets the PIN. Each run lasts two
// and a half minutes of device time with the signal polled every 15 s: no
// command goes more than 6 times in any 30 s (the polls included), the
// other values are still read at the end, and a message that arrives
// during the fault is read. And a device gone silent, and waits that are no silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iostream>
#include <string>

#include "engine/main_window_link.h"
#include "engine/perif_active.h"
#include "engine/perif_cala.h"
#include "engine/perif_cops.h"
#include "engine/perif_cpin.h"
#include "engine/perif_csq.h"
#include "engine/perif_modem.h"
#include "engine/perif_phonebook.h"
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
    // UCS2 lent for its text goes back with the command given up: within 10 s of giving up (its third send in
    // UCS2 and RepeatMs); the device in its own set, the phonebook (unless its own command fails) is ready.
    int64_t thirdAt = -1, sends = -1;
    const int64_t back = VPerifCALA::RepeatMs + 10000;
    for (const auto& e : transcript().Entries())
        if (e.direction == TDirection::Command && e.data.starts_with("AT+CSCS=")) {
            EXPECT_TRUE(thirdAt < 0 || e.ms <= thirdAt + back) << e.ms << "\n" << dump();
            sends = e.data == "AT+CSCS=\"UCS2\"" ? 0 : -1, thirdAt = -1;
        } else if (e.direction == TDirection::Command && sends >= 0 && e.data.starts_with("AT" + command) && ++sends == 3)
            thirdAt = e.ms;
    std::string set;
    const auto settled = [&] {
        rig->Sim().WithDevice([&](ModemSim::TDevice& d) { set = d.charset; });
        return set != "UCS2" && (command.starts_with("+CPB") || m().phonebook().isReady());
    };
    const int64_t limit = rig->Sim().NowMs() + 3 * VPerifCALA::RepeatMs + 10000;
    EXPECT_TRUE(until([&] { return settled() || rig->Sim().NowMs() > limit; }) && settled()) << set << "\n" << dump();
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

// One command at a time, each waited for as long as the device takes: the
// start takes the sum of its answers' times (some 50 commands, 3-8 s each:
// the messages are listed after about 270 s), three times the usual run.
TEST_F(LastingFault, AnswersSecondsLateSlowTheProgramDownButTheValuesCome)
{
    ASSERT_NO_FATAL_FAILURE(start(Tc35With("* lag 3000-8000")));
    ASSERT_NO_FATAL_FAILURE(run(3 * kRunMs));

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

// One poll answered seconds late, with the echo at once (lag) or only when
// the device takes the line (late): it costs its own lateness and no more.
// The indications are set within 20 s of a quick device and the messages are
// listed; until the indications are set the line is never quieter than the
// lateness and 5 s.
struct TLatePoll {
    const char* name;
    const char* profile;
    const char* fault;
    int64_t lateMs;  // the most the answer is late
};
void PrintTo(const TLatePoll& c, std::ostream* out) { *out << c.name; }
struct OnePollLate : LastingFault, ::testing::WithParamInterface<TLatePoll> {
    int64_t firstCommand(const std::string& prefix)
    {
        for (const auto& e : transcript().Entries())
            if (e.direction == TDirection::Command && e.data.starts_with(prefix))
                return e.ms;
        return -1;
    }
};

TEST_P(OnePollLate, CostsItsOwnLatenessAndNoMore)
{
    const TLatePoll& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(ModemSim::TProfile::Builtin(c.profile)));
    ASSERT_TRUE(until([&] { return firstCommand("AT+CMGL") >= 0; })) << dump();
    const int64_t quickAt = firstCommand("AT+CNMI=");
    rig.reset();
    ModemSim::TProfile p = ModemSim::TProfile::Builtin(c.profile);
    p.faults.push_back(c.fault);
    ASSERT_NO_FATAL_FAILURE(start(p));
    ASSERT_NO_FATAL_FAILURE(run(kRunMs));

    expectNoRepeat();
    const int64_t setAt = firstCommand("AT+CNMI="), listedAt = firstCommand("AT+CMGL");
    EXPECT_TRUE(setAt > 0 && setAt <= quickAt + 20000) << setAt << " against " << quickAt << "\n" << dump();
    EXPECT_GT(listedAt, 0) << dump();
    int64_t last = -1, longest = 0;
    for (const auto& e : transcript().Entries())
        if (e.ms <= setAt && (e.direction == TDirection::Command || e.direction == TDirection::Sent)) {
            longest = last < 0 ? 0 : std::max(longest, e.ms - last);
            last = e.ms;
        }
    EXPECT_LE(longest, c.lateMs + 5000) << dump();
    expectDeliveredRead();
}

INSTANTIATE_TEST_SUITE_P(
    Polls, OnePollLate,
    ::testing::ValuesIn(std::vector<TLatePoll>{
        {"SbcLag", "tc35", "^SBC? lag 5000", 5000},        {"SbcLate", "tc35", "^SBC? late 5000", 5000},
        {"SbcLagSpread", "tc35", "^SBC? lag 2000-6000", 6000}, {"SbcLateSpread", "tc35", "^SBC? late 2000-6000", 6000},
        {"CbcLag", "gm22", "+CBC lag 5000", 5000},         {"CbcLate", "gm22", "+CBC late 5000", 5000},
        {"CbcLagSpread", "gm22", "+CBC lag 2000-6000", 6000}, {"CbcLateSpread", "gm22", "+CBC late 2000-6000", 6000},
        {"CsqLag", "tc35", "+CSQ lag 5000", 5000},         {"CsqLate", "tc35", "+CSQ late 5000", 5000},
        {"CsqLagSpread", "tc35", "+CSQ lag 2000-6000", 6000}, {"CsqLateSpread", "tc35", "+CSQ late 2000-6000", 6000},
        {"CclkLag", "tc35", "+CCLK? lag 5000", 5000},      {"CclkLate", "tc35", "+CCLK? late 5000", 5000},
        {"CclkLagSpread", "tc35", "+CCLK? lag 2000-6000", 6000},
        {"CclkLateSpread", "tc35", "+CCLK? late 2000-6000", 6000},
        {"CalaLag", "tc35", "+CALA? lag 5000", 5000},      {"CalaLate", "tc35", "+CALA? late 5000", 5000},
        {"CalaLagSpread", "tc35", "+CALA? lag 2000-6000", 6000},
        {"CalaLateSpread", "tc35", "+CALA? late 2000-6000", 6000},
        {"LimitsLag", "tc35", "+CPBW=? lag 5000", 5000},   {"LimitsLate", "tc35", "+CPBW=? late 5000", 5000},
        {"LimitsLagSpread", "tc35", "+CPBW=? lag 2000-6000", 6000},
        {"LimitsLateSpread", "tc35", "+CPBW=? late 2000-6000", 6000}}),
    [](const auto& info) { return std::string(info.param.name); });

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
    // Booted with the signal polled, until the start is over (`ready`) or the device first answered.
    void begin(ModemSim::TProfile p, bool ready = true)
    {
        ASSERT_NO_FATAL_FAILURE(boot(std::move(p)));
        rig->window.checked[W::CheckTestSignal] = true;
        rig->window.defaultAnswer = W::IDYES;  // a reset, or the PIN, asked about
        const auto started = [&](int state) { return ready ? state == 0 : m().active().isAnswering() && state < 3; };
        ASSERT_TRUE(until([&] { return started(rig->Engine().getState()); })) << busy() << dump();
    }
    // Runs `ms` of device time: when the device was first shown as not answering, -1 never.
    int64_t notAnsweringIn(int64_t ms)
    {
        int64_t end = now() + ms, seen = -1;
        until([&] {
            seen = seen < 0 && rig->Engine().getState() == 3 ? now() : seen;
            return now() >= end;
        }, int(ms / 2 + 20000));
        return seen;
    }
    // The first time after `fromMs` the device ran a command starting with `prefix` (-1: never).
    int64_t firstAfter(const std::string& prefix, int64_t fromMs)
    {
        for (const auto& e : transcript().Entries())
            if (e.direction == TDirection::Command && e.ms > fromMs && e.data.starts_with(prefix))
                return e.ms;
        return -1;
    }
    // Lines starting with `prefix` after `fromMs`: commands run, or bytes the device got.
    int countAfter(const std::string& prefix, int64_t fromMs, TDirection d = TDirection::Command)
    {
        const auto all = transcript().Entries();
        return int(std::count_if(all.begin(), all.end(),
                                 [&](const auto& e) { return e.direction == d && e.ms > fromMs && e.data.starts_with(prefix); }));
    }
};

// Mute a while with its set-up kept: checked once, goes on. Switched off and on: set up again with what waited.
TEST_F(GoneSilent, MuteItIsCheckedOnceAndSwitchedOffAndOnItIsSetUpAgainWithWhatWaited)
{
    ASSERT_NO_FATAL_FAILURE(begin(ModemSim::TProfile::Builtin("tc35")));
    rig->Sim().WithDevice([](ModemSim::TDevice& d) { d.power = ModemSim::TPowerState::Off; });
    ASSERT_GT(notAnsweringIn(61000), 0) << dump();
    const int64_t backAt = now();
    rig->Sim().WithDevice([](ModemSim::TDevice& d) { d.power = ModemSim::TPowerState::On; });
    ASSERT_NO_FATAL_FAILURE(run(40000));
    EXPECT_TRUE(rig->window.messages.empty());
    EXPECT_EQ(countAfter("AT+CMEE", backAt), 1) << dump();
    EXPECT_TRUE(answeredAfter("+CSQ: ", now() - 20000) && m().cops().hasOperator()) << dump();
    const int64_t offAt = now() + 1000;
    rig->Sim().RunScriptLine("at 1000 poweroff");
    const int64_t silentAt = notAnsweringIn(61000);
    ASSERT_GT(silentAt, offAt) << busy() << "\n" << dump();
    EXPECT_GE(countAfter("AT\r", silentAt, TDirection::Received), 3) << "probing";
    EXPECT_TRUE(rig->window.progress[W::GaugeSigStr] == 0 && rig->window.progress[W::ProgressBatt] == -1 &&
                !m().cops().hasOperator());
    // Made while it does not answer: a phonebook edit and a message to send.
    VTixPhoneBookRecord* entry = m().phonebook().getPhonebook().storageByName("SM")->getRecord(2);
    entry->setEditedText("Pavel");
    entry->markPending(false);
    sms().wantSendWrite(draft("Ahoj"), true);
    const int64_t onAt = now() + 5000;
    rig->Sim().RunScriptLine("at 5000 poweron");
    ASSERT_TRUE(until([&] { return countAfter("AT+CPBW=2,", onAt) > 0 && countAfter("AT+CMGS=", onAt) > 0; })) << dump();
    EXPECT_LT(now() - onAt, 60000);
    EXPECT_EQ(rig->window.messages.size(), 1u) << "the reset question";
    EXPECT_EQ(countAfter("AT+CMEE?", onAt), 1);
    for (const char* command : {"AT+CMEE=2", "AT+CREG=", "AT+CNMI=", "AT+CPMS=", "AT+CPBR="})
        EXPECT_GT(countAfter(command, onAt), 0) << command;
}

// A device that restarts without going quiet (a power dip: its set-up gone, its card asking for the PIN), announced
// by "^SYSSTART" or not, with coded errors or refusing them, its check refused once as it starts: asked about within
// its time; on Yes set up again with the configured PIN sent once and the messages listed again, meanwhile never
// shown "ready" with the old values. Left idle first, it is checked once a minute and nothing changes; a No is not
// asked again every minute, and the card still gets its PIN. After a No a second dip is found by the minute's check
// of the card, asked about again, and never shown "ready" while the card is locked.
struct TDip {
    const char* name;
    bool announced;
    const char* fault;
    int64_t withinMs, idleMs;
    int answer;
    bool secondDip = false;
    // A message sent or stored ("AT+CMGS=", "AT+CMGW=") refused after the dip, which comes again before the set-up,
    // or answered just before it ("+CMGS: ", "+CMS ERROR: 322" of a full memory): its PDU goes once, dips or not.
    const char* sms = "";
};
void PrintTo(const TDip& dip, std::ostream* out) { *out << dip.name; }
struct Restarted : GoneSilent, ::testing::WithParamInterface<TDip> {};

TEST_P(Restarted, IsFoundAndTheCardGetsItsPinOnce)
{
    const TDip& c = GetParam();
    ModemSim::TProfile p = ModemSim::TProfile::Builtin("tc35");
    p.sim = ModemSim::TSimCard::Pin;
    p.pin = "2468";
    p.siemensUrcs = c.announced;
    if (*c.fault)
        p.faults.push_back(c.fault);
    const bool send = std::string_view(c.sms).find("CMGS") != std::string_view::npos, before = *c.sms == '+';
    p.smsMemories = {{"SM", std::string_view(c.sms).ends_with("322") ? 3 : 30}};  // 322: its three messages fill it
    ASSERT_NO_FATAL_FAILURE(boot(p));
    m().cpin().setPIN("2468");
    rig->window.checked[W::CheckTestSignal] = true;
    rig->window.answers = {W::IDYES, c.answer, c.answer};  // the PIN, then the resets (Yes to the PIN again)
    rig->window.defaultAnswer = W::IDYES;
    ASSERT_TRUE(until([&] { return m().cpin().isReady() && countAfter("AT+CMGL", 0) > 0 && !m().isBusy(); })) << dump();
    if (c.idleMs > 0) {
        const int64_t readyAt = now();
        ASSERT_NO_FATAL_FAILURE(run(c.idleMs));
        const int checks = countAfter("AT+CMEE?", readyAt);
        EXPECT_TRUE(checks >= 2 && checks <= 4 && rig->window.messages.size() == 1u) << checks << dump();
        EXPECT_EQ(countAfter("AT+CSCS?", readyAt), 0);
    }
    const int64_t onAt = now() + 3000;
    rig->Sim().RunScriptLine("at 3000 poweron");
    VTixSMSRecord* asked = *c.sms ? draft("Ahoj") : nullptr;
    if (asked) {
        ASSERT_NO_FATAL_FAILURE(run(before ? 2000 : 3500));
        sms().wantSendWrite(asked, send);
        ASSERT_TRUE(until([&] { return answeredAfter(before ? c.sms : "+CMS ERROR: 311", onAt - 3000); })) << dump();
        if (!before)
            rig->Sim().RunScriptLine("at 1000 poweron");
    }
    // Once the card is known locked, until its PIN: never "ready", no operator.
    bool staleShown = false;
    int64_t askedAt = -1;
    ASSERT_TRUE(until([&] {
        askedAt = askedAt < 0 && rig->window.messages.size() > 1 ? now() : askedAt;
        const bool pinSent = countAfter("AT+CPIN=", onAt) > 0;
        staleShown = staleShown || (!m().cpin().isReady() && !pinSent &&
                                    (rig->Engine().getState() == 0 || m().cops().hasOperator()));
        return pinSent && m().cpin().isReady() && !m().guard().onLine() &&
               (c.answer == W::IDNO || countAfter("AT+CMGL", firstAfter("AT+CPIN=", onAt)) > 0);
    }, 120000)) << busy() << dump();
    // Found by its sign or by the check of an idle minute.
    EXPECT_TRUE(askedAt > 0 && askedAt - onAt < c.withinMs) << askedAt << dump();
    EXPECT_FALSE(staleShown) << dump();
    EXPECT_FALSE(answeredAfter("+CMS ERROR", firstAfter("AT+CPIN=", onAt))) << dump();
    ASSERT_NO_FATAL_FAILURE(run(c.answer == W::IDNO && !c.secondDip ? 190000 : 0));
    EXPECT_EQ(countAfter("AT+CPIN=\"2468\"", onAt), 1) << dump();
    EXPECT_EQ(rig->window.messages.size(), c.answer == W::IDNO ? 2u : 3u) << "the PIN, the reset, the PIN again";
    if (!c.secondDip)
        return;
    const int64_t secondAt = now() + 40000;
    rig->Sim().RunScriptLine("at 40000 poweron");
    ASSERT_TRUE(until([&] {
        const bool locked = answeredAfter("+CPIN: SIM PIN", secondAt) && countAfter("AT+CPIN=", secondAt) == 0;
        staleShown = staleShown || (locked && rig->Engine().getState() == 0);
        return countAfter("AT+CPIN=", secondAt) > 0 && m().cpin().isReady();
    }, 150000)) << dump();
    EXPECT_LT(firstAfter("AT+CPIN?", secondAt) - secondAt, 70000) << dump();
    EXPECT_FALSE(staleShown) << dump();
    EXPECT_EQ(rig->window.messages.size(), c.answer == W::IDNO ? 3u : 5u) << "the reset asked again";
    ASSERT_NO_FATAL_FAILURE(run(asked ? 30000 : 0));
    EXPECT_EQ(countAfter("0011000C9124707721436500", 0, TDirection::Received), asked ? 1 : 0) << "PDUs\n" << dump();
    EXPECT_TRUE(!send || asked->GetState() == VTixSMS_stateSIMSent) << dump();
}

INSTANTIATE_TEST_SUITE_P(PowerDips, Restarted,
                         ::testing::Values(TDip{"Announced", true, "", 10000, 0, W::IDYES},
                                           TDip{"AnnouncedRefusedOnce", true, "+CMEE? answer ERROR x1", 5000, 0,
                                                W::IDYES},
                                           TDip{"Silent", false, "", 70000, 0, W::IDYES},
                                           TDip{"SilentNoCodedErrors", false, "+CMEE= answer ERROR", 70000, 0, W::IDYES},
                                           TDip{"AfterIdleMinutesNo", false, "", 70000, 190000, W::IDNO},
                                           TDip{"SecondDipAfterNo", false, "", 70000, 0, W::IDNO, true},
                                           TDip{"SendRefused", false, "", 70000, 0, W::IDYES, true, "AT+CMGS="},
                                           TDip{"SendRefusedBatteryLate", false, "^SBC? late 2000-6000 30%", 70000, 0,
                                                W::IDYES, true, "AT+CMGS="},
                                           TDip{"StoreRefusedPollsLate", false, "+CSQ late 2000-6000 30%", 70000, 0,
                                                W::IDYES, true, "AT+CMGW="},
                                           TDip{"SentBefore", false, "+CMGS= nofinal", 70000, 0, W::IDYES, true,
                                                "+CMGS: "},
                                           TDip{"StoreFullBefore", false, "", 70000, 0, W::IDYES, true,
                                                "+CMS ERROR: 322"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Long waits are no silence: a fault of the start, or a command typed once ready with the echo off; watched so many ms.
struct NoSilence : GoneSilent, ::testing::WithParamInterface<std::array<std::string, 3>> {};

TEST_P(NoSilence, IsNeverShownAsNotAnswering)
{
    const auto& [fault, typed, watchMs] = GetParam();
    ModemSim::TProfile p = Tc35With(fault);
    p.pin = "2468";
    p.sim = fault.starts_with("+CPIN") ? ModemSim::TSimCard::Pin : p.sim;
    ASSERT_NO_FATAL_FAILURE(begin(p, !typed.empty()));
    m().cpin().setPIN("2468");
    if (!typed.empty()) {
        rig->Engine().sendLine(Platform::GetTickCount(), "ATE0", -1);
        ASSERT_TRUE(until([&] { return !m().guard().onLine() && rig->Engine().getState() == 0; })) << dump();
        rig->Engine().sendLine(Platform::GetTickCount(), typed.c_str(), -1);
    }
    EXPECT_EQ(notAnsweringIn(std::stoi(watchMs)), -1) << busy() << "\n" << dump();
}

INSTANTIATE_TEST_SUITE_P(Waits, NoSilence,
                         ::testing::ValuesIn(std::vector<std::array<std::string, 3>>{
                             {"+CPIN= late 34000 x1", "", "60000"}, {"+CPBR= late 60000 x1", "", "90000"},
                             {"D noanswer x1", "ATD+420777000111;", "115000"}, {"+COPS=? late 35000 x1", "AT+COPS=?", "45000"}}));

}  // namespace

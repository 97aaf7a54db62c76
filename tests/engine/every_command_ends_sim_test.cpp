// Every command the program sends in a start and in one pass of the daily
// actions, its final result lost once and lost every time (its information
// line still sent), on device time through the real serial component: the
// command ends all the same, every handler is ready again within a bound,
// no command floods the device, the polls go on, a message announced
// afterwards is read, and the value its information line carried is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/command_guard.h"
#include "engine/handler_text.h"
#include "engine/main_window_link.h"
#include "engine/perif_active.h"
#include "engine/perif_cala.h"
#include "engine/perif_calls.h"
#include "engine/perif_cbc.h"
#include "engine/perif_cclk.h"
#include "engine/perif_cgmi.h"
#include "engine/perif_cgmm.h"
#include "engine/perif_cmee.h"
#include "engine/perif_cops.h"
#include "engine/perif_cpin.h"
#include "engine/perif_creg.h"
#include "engine/perif_csq.h"
#include "engine/perif_modem.h"
#include "engine/perif_phonebook.h"
#include "engine/unanswered_limit.h"
#include "engine/perif_power.h"
#include "foundation/tixutils_datetime.h"
#include "platform/tick.h"
#include "phonebook/phonebook.h"
#include "phonebook/phonebook_record.h"
#include "phonebook/phonebook_storage.h"
#include "tests/engine/smss_device_rig.h"
#include "tests/modemsim/at_command.h"

using ModemSim::TDirection;
using ModemSim::TTranscript;
using W = VMainWindowLink;

namespace {

// Ready again after a lost final result within this long; through a
// command that never gets one, within this long after each loss (a command
// given up is asked again after its handler's pause, and what follows it
// takes seconds).
constexpr int64_t kReadyAgainOnceMs = 30000;
constexpr int64_t kReadyAgainLastingMs = TUnansweredLimit::PauseMs + 10000;
// A message announced after the daily pass is read within this long.
constexpr int64_t kReadAfterMs = 60000;
// A start without faults is ready within this long (some seventy
// commands at the device's pace and a pause of ten seconds before the
// phonebook: 45 s, and the load of a full test run on top); a start with a
// lost final result within this and the bound above.
constexpr int64_t kCleanStartMs = 50000;
// A listing whose final result never comes ends only when the link
// watcher's probe settles the line after its quiet: a start reads three
// phonebook memories so.
constexpr int64_t kListingSettleMs = 3 * (int64_t(VCommandGuard::FinalResultTimeoutMs) + 2000);

struct TSweep;
using TShown = std::function<bool(TSweep&)>;

// One command as a fault switch names it, and what shows that the value
// of its information line (or, without one, its action) was taken; for a
// command without one whose result never comes, what shows that its
// action ended all the same (given up, and shown so), where that differs.
struct TCommand {
    const char* form;
    TShown shown;
    TShown endedWithoutResult = nullptr;
    // A listing: its lost final results settle after its own quiet.
    bool listing = false;
};

struct TSweep : SmssDevice::TSmsOnDevice {
    VPerifModem& m() { return rig->Engine().getHandlers(); }
    VTixPhoneBookStorage* sm() { return m().phonebook().getPhonebook().storageByName("SM"); }
    int64_t now() { return rig->Sim().NowMs(); }

    // Runs until `done` or `ms` of device time passed; false on the latter.
    bool runUntil(const std::function<bool()>& done, int64_t ms)
    {
        const int64_t end = now() + ms;
        rig->RunUntil([&] { return done() || now() >= end; }, 120000);
        return done();
    }

    // What failed on the way, for the message of a failing check.
    std::string why;
    // Device times of the commands whose final result the switch dropped.
    std::vector<int64_t> drops()
    {
        std::vector<int64_t> out;
        for (const auto& e : transcript().Entries())
            if (e.direction == TDirection::Event && e.data.find("final result dropped by a fault switch") != std::string::npos)
                out.push_back(e.ms);
        return out;
    }
    // The engine's own "ready" (every handler ready, none busy) at each
    // sample, to tell how long it took to come back after each drop.
    std::vector<std::pair<int64_t, bool>> samples;
    void sample() { samples.emplace_back(now(), rig->Engine().getState() == 0); }

    // When the engine was first ready (-1: never).
    int64_t firstReady()
    {
        for (const auto& [t, ready] : samples)
            if (ready)
                return t;
        return -1;
    }
    // The longest stretch from a drop after the start until the engine was
    // ready again.
    int64_t longestRecovery()
    {
        int64_t longest = 0;
        const int64_t started = firstReady();
        for (int64_t drop : drops()) {
            if (started < 0 || drop < started)
                continue;
            int64_t back = -1;
            for (const auto& [t, ready] : samples)
                if (t > drop && ready) {
                    back = t;
                    break;
                }
            longest = std::max(longest, (back < 0 ? now() : back) - drop);
        }
        return longest;
    }

    // ---- the daily pass, each action run until it ends -----------------

    // Messages of the device's memory with this text in the list.
    int messages(const std::string& text)
    {
        int n = 0;
        for (int i = 0; i < list().getSMSCount(); ++i) {
            VTixSMSRecord* r = list().getSMS(i);
            n += r->GetStorage() == "SM" && r->GetText() == text;
        }
        return n;
    }
    bool messageRead(const std::string& text) { return messages(text) > 0; }
    bool inState(const std::string& text, int state)
    {
        for (int i = 0; i < list().getSMSCount(); ++i)
            if (list().getSMS(i)->GetText() == text && list().getSMS(i)->GetState() == state)
                return true;
        return false;
    }
    void deliver(const char* pdu) { rig->Sim().RunScriptLine("at 0 deliver " + std::string(pdu)); }

    void dailyPass()
    {
        auto step = [&](const char* what, const std::function<bool()>& done) {
            if (!runUntil([&] { sample(); return done(); }, 60000))
                why += std::string(what) + " did not end; ";
        };
        // An announced message is read.
        deliver(SmssDevice::kCau);
        step("read", [&] { return messageRead("Cau"); });
        // A message stored, one sent.
        // (The draft's record may give way to the stored copy: it is looked up by its text.)
        sms().wantWrite(draft("Ulozit"));
        step("store", [&] { return !sms().isBusy() && !inState("Ulozit", VTixSMS_stateBeingStored); });
        VTixSMSRecord* sent = draft("Ahoj");
        sms().wantSendWrite(sent, true);
        step("send", [&] { return !sms().getSendInProgress() && !sms().getMySMS() && !sms().isBusy(); });
        // The message read is deleted.
        if (VTixSMSRecord* gone = nullptr; [&] {
                for (int i = 0; i < list().getSMSCount(); ++i)
                    if (list().getSMS(i)->GetStorage() == "SM" && list().getSMS(i)->GetText() == "Cau")
                        gone = list().getSMS(i);
                return gone != nullptr;
            }()) {
            list().wantDelete(gone);
            step("delete", [&] { return !inState("Cau", VTixSMS_state_Deleting); });
        }
        // A phonebook entry written.
        if (VTixPhoneBookStorage* s = sm()) {
            VTixPhoneBookRecord& entry = *s->getRecord(2);
            entry.setEditedNumber("603555222");
            entry.setEditedText("Petr Novy");
            entry.markPending(false);
            step("phonebook write", [&] { return m().phonebook().isReady() && !m().phonebook().isBusy(); });
        }
        // A call dialled and hung up.
        m().calls().dial(Platform::GetTickCount(), true, "+420777123456");
        // (An unknown number rings for two seconds.)
        runUntil([&] { sample(); return false; }, 1000);
        m().calls().markForHangup();
        step("hang up", [&] { return m().calls().isSettled() && !m().calls().isBusy(); });
        // The clock and the alarm written.
        const std::string clock = "AT+CCLK=\"" + HandlerText::GsmDateTimeText(Tixutils::Now()) + "\"";
        rig->Engine().sendLine(Platform::GetTickCount(), clock.c_str(), -1);
        step("clock write", [&] { return !m().cclk().isBusy(); });
        m().cala().setRelative(3600, true);
        m().cala().requestWrite();
        step("alarm write", [&] { return !m().cala().isBusy() && m().cala().isResolved(); });
    }
};

bool PhonebookRead(TSweep& s)
{
    VTixPhoneBookStorage* sm = s.sm();
    return sm && sm->getRecord(1)->deviceNumber() == "+420602123456";
}

bool SmsSettled(TSweep& s)
{
    return s.sms().isInitialised() && !s.sms().getMem(0).empty();
}

const TCommand kCommands[] = {
    // The start, in its order.
    {"AT", [](TSweep& s) { return s.m().active().isSettled(); }},
    {"+CFUN=?", [](TSweep& s) { return s.m().power().isFullPower(); }},
    {"^SMSO=?", [](TSweep& s) { return s.m().power().isFullPower(); }},
    {"+CMEE=", [](TSweep& s) { return s.m().cmee().getMode() == 2; },
     [](TSweep& s) { return s.m().cmee().isResolved(); }},
    {"+CGMI", [](TSweep& s) { return s.m().cgmi().getCode() == 0x1000; }},
    {"+CGMM", [](TSweep& s) { return s.m().cgmm().isIdentified(); }},
    {"+CPIN?", [](TSweep& s) { return s.m().cpin().isReady(); }},
    {"+COPS?", [](TSweep& s) { return s.m().cops().hasOperator(); }},
    {"+CSQ",
     [](TSweep& s) {
         int rssi = -1, ber = -1;
         s.m().csq().getValues(rssi, ber);
         return rssi == 21;
     }},
    {"+COPS=", [](TSweep& s) { return s.m().cops().hasOperator(); }},
    {"+CCLK=?", [](TSweep& s) { return s.m().cclk().isResolved(); }},
    {"+CREG=", [](TSweep& s) { return s.m().creg().getMode() == 1 && s.m().creg().isRegistered(); }},
    {"+CREG?", [](TSweep& s) { return s.m().creg().getStat() == 1; }},
    {"+CCLK?", [](TSweep& s) { return s.m().cclk().getState() == 2; }},
    {"+CALA=?", [](TSweep& s) { return s.m().cala().isResolved(); }},
    {"+CALA?", [](TSweep& s) { return s.m().cala().isResolved(); }},
    {"+CBC=?", [](TSweep& s) { return s.m().cbc().getCharge() == 80; }},
    {"^SBC=?", [](TSweep& s) { return s.m().cbc().getCharge() == 80; }},
    {"^SBC?", [](TSweep& s) { return s.m().cbc().getCharge() == 80; }},
    {"+CLIP=", [](TSweep& s) { return s.m().calls().isSettled(); }},
    {"+CPAS", [](TSweep& s) { return s.m().calls().isSettled(); }},
    {"+CSCA?", [](TSweep& s) { return s.sms().getScaKnown() != 0; }},
    {"+CNMI=?", SmsSettled},
    {"+CNMI=", SmsSettled},
    {"+CPMS=?", SmsSettled},
    {"+CPMS?", SmsSettled},
    {"+CPMS=", SmsSettled},
    // The card holds two messages "hello" from the start, and one more
    // arrives after the daily pass.
    {"+CMGL=", [](TSweep& s) { return s.messages("hello") == 3; }},
    {"+CPBS=?", PhonebookRead},
    {"+CPBS?", PhonebookRead},
    {"+CPBS=", PhonebookRead},
    {"+CPBR=?", PhonebookRead},
    // Names are read in UCS2, which the TC35 offers.
    {"+CSCS=?", PhonebookRead},
    {"+CSCS?", PhonebookRead},
    {"+CSCS=", PhonebookRead},
    {"+CPBR=", PhonebookRead, nullptr, true},
    // The daily pass.
    {"+CMGR=", [](TSweep& s) { return s.messages("hello") == 3; }},
    {"+CMGW=", [](TSweep& s) { return s.sms().isInitialised(); }},
    {"+CMGS=", [](TSweep& s) { return !s.deviceSent().empty(); }},
    {"+CMGD=", [](TSweep& s) { return !s.messageRead("Cau"); }},
    {"+CPBW=?", [](TSweep& s) { return s.sm()->getRecord(2)->getDeviceText() == "Petr Novy"; }},
    {"+CPBW=", [](TSweep& s) { return s.sm()->getRecord(2)->getDeviceText() == "Petr Novy"; },
     [](TSweep& s) { return s.sm()->getRecord(2)->isGivenUp(); }},
    {"D", [](TSweep& s) { return s.m().calls().isSettled(); }},
    {"H", [](TSweep& s) { return s.m().calls().isSettled(); }},
    {"+CCLK=", [](TSweep& s) { return s.m().cclk().isResolved(); }},
    {"+CALA=", [](TSweep& s) { return s.m().cala().isResolved(); }},
};

struct TCase {
    const TCommand* command;
    bool lasting;
};

// The command in the test's listing, not the bytes of the pointer (they change from run to run).
void PrintTo(const TCase& c, std::ostream* os)
{
    *os << c.command->form << (c.lasting ? " always" : " once");
}

std::string CaseName(const ::testing::TestParamInfo<TCase>& info)
{
    std::string name = info.param.lasting ? "Always_" : "Once_";
    for (const char* c = info.param.command->form; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : *c == '?' ? 'Q' : *c == '=' ? 'E' : '_';
    return name;
}

std::vector<TCase> AllCases()
{
    std::vector<TCase> out;
    for (const TCommand& c : kCommands)
        for (bool lasting : {false, true})
            out.push_back({&c, lasting});
    return out;
}

struct EveryCommandEnds : TSweep, ::testing::WithParamInterface<TCase> {};

TEST_P(EveryCommandEnds, WithItsFinalResultLost)
{
    const TCommand& c = *GetParam().command;
    const bool lasting = GetParam().lasting;
    ModemSim::TProfile p = TwoMemories();
    p.faults = {std::string(c.form) + (lasting ? " nofinal" : " nofinal x1")};
    ASSERT_NO_FATAL_FAILURE(boot(p));
    rig->window.checked[W::CheckTestSignal] = true;

    const int64_t settle = lasting && c.listing ? kListingSettleMs : 0;
    ASSERT_TRUE(runUntil([&] { sample(); return rig->Engine().getState() == 0 && PhonebookRead(*this); },
                         120000 + settle))
        << "not ready: " << rig->Engine().getMissing() << "\n" << dump();
    dailyPass();
    // A message announced afterwards is read.
    const int before = messages("hello");
    deliver(SmssDevice::kHello);
    const int64_t announced = now();
    EXPECT_TRUE(runUntil([&] { sample(); return messages("hello") > before; }, kReadAfterMs)) << why << "\n" << dump();
    EXPECT_LE(now() - announced, kReadAfterMs);
    // A minute more: the polls go on, every handler is ready at the end.
    runUntil([&] { sample(); return false; }, 60000);
    runUntil([&] { sample(); return rig->Engine().getState() == 0; }, kReadyAgainLastingMs);

    EXPECT_TRUE(why.empty()) << why << "\n" << dump();
    EXPECT_FALSE(drops().empty()) << "the fault never fired\n" << dump();
    const int64_t bound = (lasting ? kReadyAgainLastingMs : kReadyAgainOnceMs) + settle;
    EXPECT_LE(firstReady(), kCleanStartMs + bound) << dump();
    EXPECT_LE(longestRecovery(), bound) << dump();
    const TTranscript::TBurst burst = transcript().MostRepeated(30000);
    EXPECT_LE(burst.count, 6) << burst.command << " at " << burst.atMs << "\n" << dump();
    // The signal and the battery are still polled in the last half minute.
    int polls = 0;
    for (const auto& e : transcript().Entries())
        polls += e.direction == TDirection::Command && e.ms >= now() - 30000 &&
                 (e.data == "AT+CSQ" || e.data == "AT^SBC?");
    EXPECT_GE(polls, 2) << dump();
    const TShown& shown = lasting && c.endedWithoutResult ? c.endedWithoutResult : c.shown;
    EXPECT_TRUE(shown(*this)) << c.form << " not shown\n" << dump();
    EXPECT_EQ(rig->Engine().getState(), 0) << rig->Engine().getMissing();
}

INSTANTIATE_TEST_SUITE_P(StartAndDailyPass, EveryCommandEnds, ::testing::ValuesIn(AllCases()), CaseName);

// ---- A card read slot by slot ------------------------------------------

// Whether every command line the program sent went out only once the one
// before had its final result, and no final result came unasked; "" when so.
std::string UnpairedCommands(const TTranscript& t)
{
    int owed = 0;
    for (const auto& e : t.Entries()) {
        if (e.direction == TDirection::Received) {
            const size_t at = e.data.find_first_not_of(std::string("\x1B\0", 2));
            if (at == std::string::npos || e.data.find('\r') == std::string::npos ||
                !HandlerText::StartsIC(std::string_view(e.data).substr(at), "AT"))
                continue;
            if (owed++ > 0)
                return "sent into an answer still coming at " + std::to_string(e.ms) + ": " + e.data;
        } else if (e.direction == TDirection::Sent) {
            for (const char* final : {"\r\nOK\r\n", "\r\nERROR\r\n", "+CME ERROR", "+CMS ERROR"})
                for (size_t p = e.data.find(final); p != std::string::npos; p = e.data.find(final, p + 1))
                    if (--owed < 0)
                        return "a final result of no command at " + std::to_string(e.ms);
        }
    }
    return "";
}

// The slow card's switch: a phonebook slot and a message slot; the second
// leaves more than five seconds between two lines of either listing.
struct SlowCard : TSweep, ::testing::WithParamInterface<const char*> {};

// A sparse card read slot by slot: entries at 1, 2, 120 and 249 of 250,
// messages at 1 and 15 of 20. Both listings are read to their ends, each
// entry and message shown once, and nothing goes between a command and its
// final result.
TEST_P(SlowCard, ListingsAreReadWholeAndNothingGoesIntoThem)
{
    ModemSim::TProfile p = ModemSim::TProfile::Builtin("tc35");
    p.phonebooks.memories[0].entries = {{1, {"420602123456", 145, u"Jan"}},  {2, {"603555111", 129, u"Petr"}},
                                        {120, {"603555120", 129, u"Eva"}},   {249, {"603555249", 129, u"Posledni"}}};
    p.smsMemories = {{"SM", 20}};
    p.smsMessages = {{"SM", 1, 1, SmssDevice::kHello}, {"SM", 15, 1, SmssDevice::kCau}};
    p.faults = {GetParam()};
    ASSERT_NO_FATAL_FAILURE(boot(p));
    auto entries = [&] {
        int n = 0;
        for (int index : {1, 2, 120, 249})
            n += sm() && sm()->findRecord(index, false) && !sm()->findRecord(index, false)->deviceNumber().empty();
        return n;
    };
    ASSERT_TRUE(runUntil([&] { return rig->Engine().getState() == 0 && entries() == 4; }, 120000)) << dump();
    runUntil([] { return false; }, 30000);

    EXPECT_EQ(sm()->findRecord(249, false)->getDeviceText(), "Posledni");
    EXPECT_EQ(messages("hello"), 1) << dump();
    EXPECT_EQ(messages("Cau"), 1) << dump();
    EXPECT_EQ(count("AT+CPBR=1,250"), 1) << dump();
    EXPECT_EQ(count("AT+CMGL=4"), 1) << dump();
    EXPECT_EQ(UnpairedCommands(transcript()), "") << dump();
    EXPECT_EQ(rig->Engine().getState(), 0) << rig->Engine().getMissing();
}

INSTANTIATE_TEST_SUITE_P(SparseCard, SlowCard, ::testing::Values("* slowcard 40 350", "* slowcard 45 400"),
                         [](const auto& i) { return i.index ? "FiveSecondsBetweenLines" : "SecondsBetweenLines"; });

// The table above holds every command a start and the daily pass send.
TEST_F(TSweep, TheTableHoldsEveryCommandTheProgramSends)
{
    ASSERT_NO_FATAL_FAILURE(boot(TwoMemories()));
    rig->window.checked[W::CheckTestSignal] = true;
    ASSERT_TRUE(runUntil([&] { return rig->Engine().getState() == 0 && PhonebookRead(*this); }, 120000)) << dump();
    EXPECT_LE(now(), kCleanStartMs) << dump();
    dailyPass();
    EXPECT_TRUE(why.empty()) << why;
    deliver(SmssDevice::kHello);
    ASSERT_TRUE(runUntil([&] { return messages("hello") == 3; }, kReadAfterMs));
    std::vector<std::string> missing;
    for (const std::string& line : transcript().Commands()) {
        std::vector<ModemSim::TAtCommand> cmds;
        const std::string key = ModemSim::CommandKey(line);
        if (!ModemSim::SplitCommandLine(key, cmds))
            continue;
        std::vector<std::string> forms;
        for (const auto& cmd : cmds)
            forms.push_back(cmd.FormKey());
        if (cmds.empty())
            forms.push_back("AT");
        for (const std::string& form : forms)
            if (std::none_of(std::begin(kCommands), std::end(kCommands),
                             [&](const TCommand& c) { return form == c.form; }) &&
                std::find(missing.begin(), missing.end(), form) == missing.end())
                missing.push_back(form);
    }
    EXPECT_TRUE(missing.empty()) << [&] {
        std::string out;
        for (const auto& f : missing)
            out += f + " ";
        return out;
    }();
}

}  // namespace

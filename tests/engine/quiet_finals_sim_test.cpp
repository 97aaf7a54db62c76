// Devices that leave out final results or forget their settings while
// other commands still answer, on device time through the real serial
// component:
//  - a modem that answers "AT+CPIN?" with its "+CPIN: " line and never an
//    OK (or one three seconds late), with its card locked and unlocked: the
//    PIN goes out on Yes, and the operator, the signal, the messages and
//    the phonebook are read, each command once;
//  - a reset after which the battery still answers and the rest answers a
//    plain "ERROR": the reset question comes within a minute, and after
//    Yes the start runs again with the PIN;
//  - no question for a plain "ERROR" to a command the device never took,
//    nor on a device that refused coded errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/main_window_link.h"
#include "engine/perif_active.h"
#include "engine/perif_cmee.h"
#include "engine/perif_cops.h"
#include "engine/perif_cpin.h"
#include "engine/perif_csq.h"
#include "engine/perif_modem.h"
#include "engine/perif_phonebook.h"
#include "phonebook/phonebook.h"
#include "phonebook/phonebook_record.h"
#include "phonebook/phonebook_storage.h"
#include "platform/tick.h"
#include "tests/engine/smss_device_rig.h"

using ModemSim::TDirection;
using ModemSim::TTranscript;
using W = VMainWindowLink;

namespace {

const char* const kPin = "2468";

struct QuietFinals : SmssDevice::TSmsOnDevice {
    VPerifModem& m() { return rig->Engine().getHandlers(); }
    int64_t now() { return rig->Sim().NowMs(); }
    void start(ModemSim::TProfile p)
    {
        ASSERT_NO_FATAL_FAILURE(boot(std::move(p)));
        rig->window.checked[W::CheckTestSignal] = true;
        rig->window.texts[W::EditPIN] = kPin;
        m().cpin().setPIN(kPin);
    }
    static ModemSim::TProfile Locked()
    {
        ModemSim::TProfile p = ModemSim::TProfile::Builtin("tc35");
        p.sim = ModemSim::TSimCard::Pin;
        p.pin = kPin;
        p.pinLocksAll = true;
        return p;
    }
    int questions(const std::string& key, const char* czech)
    {
        const std::string text = rig->window.getLangText("Texts", key, czech);
        int n = 0;
        for (const auto& box : rig->window.messages)
            n += box.text.rfind(text, 0) == 0;
        return n;
    }
    int resetQuestions()
    {
        return questions("DeviceReseted", "Za\xF8\xEDzen\xED se z\xF8" "ejm\xEC vyresetovalo. Znovu nastavit?");
    }
    // The first time after `fromMs` that the device ran `command` (-1: never).
    int64_t firstAfter(const std::string& command, int64_t fromMs)
    {
        for (const auto& e : transcript().Entries())
            if (e.direction == TDirection::Command && e.data == command && e.ms > fromMs)
                return e.ms;
        return -1;
    }
    bool phonebookRead()
    {
        VTixPhoneBookStorage* sm = m().phonebook().getPhonebook().storageByName("SM");
        return sm && sm->getRecord(1)->deviceNumber() == "+420602123456";
    }
    std::string state()
    {
        std::string out = "reopen " + std::to_string(rig->Engine().isReopenPending()) + " port " + std::to_string(int(rig->Port().ConnectionState())) + " engine " + std::to_string(rig->Engine().getState()) + " missing " +
                          rig->Engine().getMissing() + " watcher " + std::to_string(m().active().getState()) +
                          " cpin step " + std::to_string(m().cpin().getStep()) + " busy:";
        for (int i = 0; i < VPerifModem::HandlerCount; ++i)
            if (m().handlerAt(i)->isBusy())
                out += " " + std::to_string(i);
        for (const auto& box : rig->window.messages)
            out += "\nbox: " + box.text;
        return out + "\n";
    }
    void expectAtMostSixIn30s()
    {
        const TTranscript::TBurst burst = transcript().MostRepeated(30000);
        EXPECT_LE(burst.count, 6) << burst.command << " at " << burst.atMs << "\n" << dump();
    }
};

// ---- A device that never ends "+CPIN: " with a final result ----------------

// The card locked or not, and the command whose final result goes astray
// (and how the device reads its card).
struct TPinCase {
    bool locked;
    const char* fault;
    const char* card;
    const char* name;
};

void PrintTo(const TPinCase& c, std::ostream* os) { *os << (c.locked ? "locked, " : "unlocked, ") << c.fault; }

struct PinWithoutFinal : QuietFinals, ::testing::WithParamInterface<TPinCase> {};

TEST_P(PinWithoutFinal, ThePinGoesOutAndEverythingIsRead)
{
    const bool locked = GetParam().locked;
    ModemSim::TProfile p = locked ? Locked() : ModemSim::TProfile::Builtin("tc35");
    p.faults = {GetParam().fault};
    if (*GetParam().card)
        p.faults.push_back(GetParam().card);
    ASSERT_NO_FATAL_FAILURE(start(p));
    rig->window.answers = {W::IDYES};  // the PIN question
    ASSERT_TRUE(rig->RunUntil([&] { return rig->Engine().getState() == 0 && phonebookRead(); }, 60000))
        << state() << dump();
    run(60000);

    EXPECT_EQ(count("AT+CPIN=\"2468\""), locked ? 1 : 0) << dump();
    EXPECT_EQ(questions("QueryPIN1", "Chcete nyn\xED vlo\x9Eit PIN"), locked ? 1 : 0);
    EXPECT_TRUE(m().cpin().isReady());
    EXPECT_TRUE(m().cops().hasOperator());
    int rssi = -1, ber = -1;
    m().csq().getValues(rssi, ber);
    EXPECT_EQ(rssi, 21);
    EXPECT_EQ(count("AT+CMGL=4"), 1);
    EXPECT_NE(at("SM", 1), nullptr);
    EXPECT_TRUE(phonebookRead());
    VTixPhoneBookStorage* sm = m().phonebook().getPhonebook().storageByName("SM");
    EXPECT_EQ(sm ? sm->getRecord(250)->getDeviceText() : "", "Posledni");
    expectAtMostSixIn30s();
    // A final result that comes after the quiet ended its command ends
    // nothing else: no command of the start after it is left without its
    // answer and sent again.
    const std::string faulted(GetParam().fault);
    const int64_t from = firstAfter("AT" + faulted.substr(0, faulted.find(' ')), 0);
    std::vector<std::string> after;
    for (const auto& e : transcript().Entries())
        if (e.direction == TDirection::Command && e.ms > from && e.ms < from + 8000)
            after.push_back(e.data);
    EXPECT_FALSE(after.empty()) << dump();
    EXPECT_EQ(std::adjacent_find(after.begin(), after.end()), after.end()) << dump();
}

INSTANTIATE_TEST_SUITE_P(LockedAndUnlocked, PinWithoutFinal,
                         ::testing::Values(TPinCase{true, "+CPIN? nofinal", "", "Locked"},
                                           TPinCase{false, "+CPIN? nofinal", "", "Unlocked"},
                                           // The read after it would end on the late result before its first entry.
                                           TPinCase{false, "+CPBR=? latefinal 3000", "* slowcard", "FinalThreeSecondsLate"}),
                         [](const ::testing::TestParamInfo<TPinCase>& i) { return i.param.name; });

// ---- A reset while the battery still answers --------------------------------

TEST_F(QuietFinals, AResetIsAskedAboutWhileTheBatteryStillAnswers)
{
    ASSERT_NO_FATAL_FAILURE(start(Locked()));
    rig->window.defaultAnswer = W::IDYES;  // the PIN, the reset, the PIN again
    ASSERT_TRUE(rig->RunUntil([&] { return rig->Engine().getState() == 0 && phonebookRead(); }, 60000)) << dump();
    const int64_t resetAt = now() + 1000;
    rig->Sim().RunScriptLine("at 1000 reset 0 keep ^SBC,+CBC");
    ASSERT_TRUE(rig->RunUntil([&] { return resetQuestions() > 0 || now() > resetAt + 90000; }, 60000)) << dump();
    ASSERT_EQ(resetQuestions(), 1) << dump();
    EXPECT_LT(now() - resetAt, 60000) << dump();
    // After Yes the start runs again: the PIN, then operator, signal and
    // phonebook within a minute.
    const int64_t askedAt = now();
    ASSERT_TRUE(rig->RunUntil(
                    [&] {
                        return count("AT+CPIN=\"2468\"") == 2 && m().cpin().isReady() && m().cops().hasOperator() &&
                               phonebookRead();
                    },
                    60000))
        << state() << dump();
    const int64_t pinAgain = firstAfter("AT+CPIN=\"2468\"", resetAt);
    ASSERT_GT(pinAgain, resetAt) << state() << dump();
    for (const char* command : {"AT+COPS?", "AT+CSQ", "AT+CPBR=1,250"}) {
        const int64_t t = firstAfter(command, pinAgain);
        EXPECT_GT(t, 0) << command << "\n" << dump();
        EXPECT_LT(t - askedAt, 60000) << command << "\n" << dump();
    }
    run(60000);
    EXPECT_EQ(resetQuestions(), 1);
    EXPECT_GT(firstAfter("AT^SBC?", resetAt), resetAt) << dump();
    expectAtMostSixIn30s();
}

TEST_F(QuietFinals, NoResetQuestionForACommandTheDeviceNeverTook)
{
    ASSERT_NO_FATAL_FAILURE(start(ModemSim::TProfile::Builtin("tc35")));
    ASSERT_TRUE(rig->RunUntil([&] { return rig->Engine().getState() == 0 && phonebookRead(); }, 60000)) << dump();
    ASSERT_EQ(m().cmee().getMode(), 2);
    // Typed in the terminal, twice: the device has no such command.
    for (int i = 0; i < 2; ++i) {
        rig->Engine().sendLine(Platform::GetTickCount(), "AT+CXYZ?", -1);
        run(20000);
    }
    EXPECT_EQ(count("AT+CXYZ?"), 2);
    // Only the check of an idle minute, none after the refusals.
    const int64_t checked = firstAfter("AT+CMEE?", 0);
    EXPECT_TRUE(checked < 0 || checked >= int64_t(VPerifActive::IdleCheckMs) - 1000) << dump();
    EXPECT_EQ(resetQuestions(), 0);
}

TEST_F(QuietFinals, NoResetQuestionOnADeviceThatRefusedCodedErrors)
{
    ModemSim::TProfile p = ModemSim::TProfile::Builtin("tc35");
    p.faults = {"+CMEE= answer ERROR"};
    ASSERT_NO_FATAL_FAILURE(start(p));
    ASSERT_TRUE(rig->RunUntil([&] { return phonebookRead(); }, 60000)) << dump();
    // The signal poll refused now and then, plainly: a device without coded
    // errors says so to every refusal.
    rig->Sim().AddFault("+CSQ answer ERROR x3");
    run(90000);
    EXPECT_LT(m().cmee().getMode(), 0);
    // Only the check of an idle minute, none after the refusals.
    const int64_t checked = firstAfter("AT+CMEE?", 0);
    EXPECT_TRUE(checked < 0 || checked >= int64_t(VPerifActive::IdleCheckMs) - 1000) << dump();
    EXPECT_EQ(resetQuestions(), 0);
}

TEST_F(QuietFinals, APassingRefusalIsCheckedOnceAndAsksNothing)
{
    ASSERT_NO_FATAL_FAILURE(start(ModemSim::TProfile::Builtin("tc35")));
    ASSERT_TRUE(rig->RunUntil([&] { return rig->Engine().getState() == 0 && phonebookRead(); }, 60000)) << dump();
    // The signal worked, then is refused plainly twice in a row: the error
    // mode is asked, still set, and no question comes.
    rig->Sim().AddFault("+CSQ answer ERROR x2");
    run(60000);
    EXPECT_EQ(count("AT+CMEE?"), 1) << dump();
    EXPECT_EQ(m().cmee().getMode(), 2);
    EXPECT_EQ(resetQuestions(), 0);
}

}  // namespace

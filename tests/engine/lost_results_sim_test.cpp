// Final results that never come: the link watcher probes the device again
// after its time-out instead of holding every handler back for good.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/command_guard.h"
#include "engine/handler_text.h"
#include "engine/main_window_link.h"
#include "engine/perif_active.h"
#include "engine/perif_cala.h"
#include "engine/perif_calls.h"
#include "engine/perif_cops.h"
#include "engine/perif_modem.h"
#include "engine/perif_phonebook.h"
#include "engine/perif_power.h"
#include "engine/perif_smss.h"
#include "phonebook/phonebook.h"
#include "phonebook/phonebook_storage.h"
#include "platform/tick.h"
#include "tests/engine/start_up_commands.h"
#include "tests/engine/engine_on_sim.h"

using EngineTest::TEngineOnSim;
using ModemSim::TDirection;

namespace {

struct LostResults : ::testing::Test {
    std::unique_ptr<TEngineOnSim> rig;
    std::vector<std::string> takenBy;
    void TearDown() override
    {
        rig.reset();
        Platform::SetTickOffset(0);
    }
    void boot(ModemSim::TProfile profile)
    {
        Platform::SetTickOffset(0);
        rig = std::make_unique<TEngineOnSim>(TEngineOnSim::OnDeviceTime(std::move(profile)));
        rig->skipIdleTime = true;
        // The sent line the guard gave each final result the engine took.
        rig->lineTaken = [this](const std::string& line) {
            if (line == "OK\r\n" || HandlerText::IsErrorResult(line))
                takenBy.push_back(rig->Engine().getHandlers().guard().answerOf());
        };
        std::string error;
        ASSERT_TRUE(rig->Boot(&error)) << error;
    }
    const ModemSim::TTranscript& transcript() { return rig->Sim().Transcript(); }
    // The finals the engine took that the guard gave another line than the device answered ("" none): it
    // answers in order, each final the oldest owed one's (none for a line a fault left without it).
    std::string misplaced()
    {
        std::vector<std::string> owed;
        for (const auto& e : transcript().Entries())
            if (e.direction == TDirection::Command)
                owed.push_back(HandlerText::UpperAscii(e.data));
            else if (e.direction == TDirection::Event && !owed.empty() &&
                     (e.data.find("noanswer") != std::string::npos ||
                      e.data.find("final result dropped") != std::string::npos))
                owed.back().clear();
        std::erase(owed, "");
        std::string out;
        for (size_t k = 0; k < takenBy.size() && k < owed.size(); ++k)
            if (takenBy[k] != owed[k])
                out += owed[k] + " taken for '" + takenBy[k] + "'\n";
        return out.empty() ? out : out + transcript().ToText();
    }
    // Which handlers wait for an answer, and the watcher's state.
    std::string busyHandlers()
    {
        VPerifModem& h = rig->Engine().getHandlers();
        std::string out = "link watcher state " + std::to_string(h.active().getState()) +
                          (h.power().isFullPower() ? ", full power" : ", not full power") + "; busy:";
        for (int i = 0; i < VPerifModem::HandlerCount; ++i)
            if (h.handlerAt(i)->isBusy())
                out += " " + std::to_string(i);
        return out + "\n";
    }
    // Runs until `done` holds (false after `timeoutMs` of host time);
    // `most` gets the longest stretch the link watcher held the line (a
    // command awaiting its final result).
    bool runWatchingHolds(const std::function<bool()>& done, int timeoutMs, int64_t& most)
    {
        const VPerifActive& active = rig->Engine().getHandlers().active();
        int64_t heldFrom = -1;
        most = 0;
        return rig->RunUntil(
            [&] {
                const int64_t now = rig->Sim().NowMs();
                if (active.getState() == 3) {
                    if (heldFrom < 0)
                        heldFrom = now;
                    most = std::max(most, now - heldFrom);
                } else
                    heldFrom = -1;
                return done();
            },
            timeoutMs);
    }
};

}  // namespace

TEST(CommandLimits, LongCommandsMayTakeLonger)
{
    struct Case {
        const char* line;
        uint32_t limit;
    };
    // The handler that sent it gives it up (or sends it again) first.
    constexpr uint32_t first = VCommandGuard::HandlerFirstMs;
    const Case cases[] = {
        {"AT+COPS=?\r", VPerifCOPS::SearchMs + first},     {"at+cops=?\r", VPerifCOPS::SearchMs + first},
        {"AT+COPS=1,2,\"23003\"\r", VPerifCOPS::SearchMs + first}, {"AT+COPS=0\r", VPerifCOPS::SearchMs + first},
        {"AT+COPS=4,0,\"O2\"\r", VPerifCOPS::SearchMs + first}, {"AT+COPS=3,2\r", VCommandGuard::FinalResultTimeoutMs},
        {"ATD+420777;\r", VPerifCalls::DialWait + first},  {"ATA\r", VPerifCalls::AnswerWait + first},
        {"AT+CMGS=23\r", VPerifSMSs::SendTimeoutMs + first}, {"AT+CMSS=4\r", VPerifSMSs::SendTimeoutMs + first},
        {"AT+CMGW=23\r", VPerifSMSs::SendTimeoutMs + first}, {"AT+COPS?\r", VCommandGuard::FinalResultTimeoutMs},
        {"AT+CPBR=1,250\r", 76000 + first},                {"AT+CPBR=7\r", VCommandGuard::FinalResultTimeoutMs},
        {"AT\r", VCommandGuard::FinalResultTimeoutMs},      {"", VCommandGuard::FinalResultTimeoutMs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VCommandGuard::FinalResultLimit(c.line), c.limit) << c.line;
    EXPECT_GT(VCommandGuard::FinalResultTimeoutMs, 10000u);  // above the handlers' own command waits
}

// Each command of the start-up loses its final result once: the start-up
// still reaches the phonebook, and no line stays held past the watcher's
// time-out.
struct LostResultOf : LostResults, ::testing::WithParamInterface<const char*> {};

TEST_P(LostResultOf, StartUpStillReachesThePhonebook)
{
    ModemSim::TProfile p = ModemSim::TProfile::Builtin("tc35");
    p.faults.push_back(std::string(GetParam()) + " nofinal x1");
    boot(p);
    int64_t most = 0;
    ASSERT_TRUE(runWatchingHolds([&] { return transcript().WaitForCommand("AT+CPBR=1,250", 0) >= 0; }, 60000, most))
        << busyHandlers() << transcript().ToText();
    ASSERT_TRUE(transcript().WaitForEvent("final result dropped by a fault switch", 0)) << transcript().ToText();
    // Ended by the handler's own wait (the longest, the SMS handler's) or by
    // the quiet after a whole answer; the watcher's time-out is for a device
    // that has gone.
    EXPECT_LE(most, int64_t(VPerifSMSs::CommandTimeoutMs) + 1000) << transcript().ToText();
    const auto burst = transcript().MostRepeated(30000, ModemSim::TTranscript::NotStatusPoll);
    EXPECT_LE(burst.count, 6) << burst.command;
}

INSTANTIATE_TEST_SUITE_P(EveryStartUpCommand, LostResultOf, ::testing::ValuesIn(StartUpCommands()), CommandTestName);

TEST_F(LostResults, ADeviceThatDropsEveryTwentiethResultNeverHoldsTheEngineLong)
{
    ModemSim::TProfile p = ModemSim::TProfile::Builtin("tc35");
    p.faults.push_back("* nofinal 5%");
    p.faultSeed = 11;
    boot(p);
    // Nothing holds the line longer than the watcher's time-out and a tick.
    const int64_t end = rig->Sim().NowMs() + 180000;
    int64_t most = 0;
    ASSERT_TRUE(runWatchingHolds([&] { return rig->Sim().NowMs() >= end; }, 110000, most));
    EXPECT_LE(most, int64_t(VCommandGuard::FinalResultTimeoutMs) + 1000) << transcript().ToText();
    EXPECT_TRUE(transcript().WaitForEvent("final result dropped by a fault switch", 0));
    // And the start-up reached the phonebook's memories.
    EXPECT_GE(transcript().WaitForCommand("AT+CPBS?", 0), 0) << transcript().ToText();
}

// The battery read given up and answered with a bare OK late: the OK is the read's, and the refusal of the line
// after it counts (asked again).
TEST_F(LostResults, ALateBareOkIsTheReadsAndTheNextRefusalCounts)
{
    ModemSim::TProfile p = ModemSim::TProfile::Builtin("tc35");
    p.faults = {"^SBC? answer OK after 1500 x3", "+CLIP= answer ERROR x1"};
    boot(p);
    rig->window.checked[VMainWindowLink::CheckTestSignal] = true;
    const auto clips = [&] { return std::ranges::count(transcript().Commands(), std::string("AT+CLIP=1")); };
    EXPECT_TRUE(rig->RunUntil([&] { return clips() >= 2; }, 60000)) << transcript().ToText();
    EXPECT_EQ(misplaced(), "");
}

// One answer of a poll dropped, and of echoed set commands (the alarm's written in UCS2, whose way back follows at
// once), then ten minutes of polls and writes: every final to its own line, none sent four times in a row.
TEST_F(LostResults, DroppedAnswersShiftNoLaterResult)
{
    ModemSim::TProfile p = ModemSim::TProfile::Builtin("tc35");
    p.faults = {"+CSQ noanswer x1", "+CLIP= noanswer x1", "+CALA= noanswer x1"};
    boot(p);
    rig->window.checked[VMainWindowLink::CheckTestSignal] = true;
    VPerifModem& m = rig->Engine().getHandlers();
    ASSERT_TRUE(rig->RunUntil([&] { return m.phonebook().isReady() && rig->Engine().getState() == 0; }, 60000));
    VTixPhoneBookRecord& entry = *m.phonebook().getPhonebook().storageByName("SM")->getRecord(2);
    for (int minute = 0; minute < 10; ++minute) {
        entry.setEditedNumber("60355500" + std::to_string(minute)), entry.setEditedText("Petr"), entry.markPending(false);
        rig->window.texts[VMainWindowLink::EditCALAtext] = "Vst\xE1vej";
        m.cala().setRelative(3600 + minute, true);
        m.cala().requestWrite();
        ASSERT_TRUE(rig->RunForDeviceTime(60000));
    }
    EXPECT_EQ(misplaced(), "");
    const std::vector<std::string> c = transcript().Commands();
    for (size_t i = 3; i < c.size(); ++i)
        EXPECT_FALSE(c[i] == c[i - 1] && c[i] == c[i - 2] && c[i] == c[i - 3]) << c[i] << " four times in a row";
    EXPECT_EQ(entry.getDeviceText(), "Petr");
}

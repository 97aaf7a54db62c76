// The battery and charger handler, line by line with chosen ticks.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/perif_cbc.h"
#include "tests/engine/status_stubs.h"
#include "tests/support/code_pages.h"

using W = VMainWindowLink;

namespace {

using TestSupport::Cz;

// Fixture with only the battery handler on the rig; t starts 10 ms after rig.t0 and moves forward
// with each exchange.
struct Cbc : ::testing::Test {
    TStatusRig rig{{VPerifModem::hCBC}};
    VPerifCBC& cbc = rig.modem.cbc();
    uint32_t t = rig.t0 + 10;

    // Moves t on by 10 ms and polls what the engine sends. If a command went out, it is answered
    // 10 ms later with the info lines and the final result. Returns the command, or an empty
    // string if nothing went out, so later offsets count from the last answer.
    std::string exchange(const std::vector<std::string>& info, const std::string& final = "OK")
    {
        t += 10;
        const std::string cmd = rig.pollSent(t);
        if (!cmd.empty())
            rig.answer(t += 10, cmd, info, final);
        return cmd;
    }
};

}  // namespace

TEST_F(Cbc, StandardRangesAndARead)
{
    EXPECT_FALSE(rig.window.enabled[W::GroupCBC]);
    EXPECT_EQ(rig.window.fontColors[W::GroupCBC], clGrayText);
    // The standard probe gives charge max 100 and a consumption max of 0, since no third range is
    // given. This moves the state to 1 and enables the group.
    EXPECT_EQ(exchange({"+CBC: (0-3),(0-100)"}), "AT+CBC=?");
    EXPECT_EQ(cbc.getState(), 1);
    EXPECT_EQ(cbc.getChargeMax(), 100);
    EXPECT_EQ(cbc.getConsumptionMax(), 0);
    EXPECT_TRUE(rig.window.enabled[W::GroupCBC]);
    EXPECT_EQ(rig.window.fontColors[W::GroupCBC], clWindowText);
    EXPECT_EQ(exchange({"+CBC: 0,75"}), "AT+CBC");
    // The read "0,75" gives charger state 1, with the not-connected text and image 1.
    EXPECT_EQ(cbc.getChargerState(), 1);
    EXPECT_EQ(cbc.getCharge(), 75);
    EXPECT_EQ(rig.window.texts[W::LabelCBCCharger], Cz("Nepřipojen"));
    EXPECT_EQ(rig.window.hints[W::ImageCBC], Cz("Nepřipojen"));
    EXPECT_EQ(rig.window.imageIndex[W::ImageCBC], 1);
    EXPECT_EQ(rig.window.progress[W::ProgressBatt], 75);
    EXPECT_TRUE(rig.window.enabled[W::ProgressBatt]);
    EXPECT_FALSE(rig.window.enabled[W::ProgressConsumption]);
    // Read once; without the refresh check box never again.
    for (uint32_t dt = 0; dt < 60000; dt += 1000)
        EXPECT_EQ(rig.pollSent(t + dt), "");
}

TEST_F(Cbc, SiemensFallbackWithConsumption)
{
    // An ERROR to the standard probe moves the state to 2, which makes the handler try the ^SBC
    // probe next.
    EXPECT_EQ(exchange({}, "ERROR"), "AT+CBC=?");
    EXPECT_EQ(cbc.getState(), 2);
    EXPECT_EQ(exchange({"^SBC: (0-5),(0-100),(0-5000)"}), "AT^SBC=?");
    EXPECT_EQ(cbc.getState(), 3);
    // The third range, 0-5000, becomes the consumption bar's maximum.
    EXPECT_EQ(rig.window.maxValues[W::ProgressConsumption], 5000);
    EXPECT_EQ(exchange({"^SBC: 2,60,120"}), "AT^SBC?");
    // Charging: the charge is not shown.
    EXPECT_EQ(rig.window.texts[W::LabelCBCCharger], Cz("Nabíjí se"));
    EXPECT_EQ(cbc.getCharge(), -1);
    EXPECT_FALSE(rig.window.enabled[W::ProgressBatt]);
    EXPECT_EQ(rig.window.fontColors[W::LabelBattery], clInactiveCaption);
    EXPECT_EQ(cbc.getConsumption(), 120);
    EXPECT_TRUE(rig.window.enabled[W::ProgressConsumption]);
    EXPECT_EQ(rig.window.progress[W::ProgressConsumption], 120);
}

TEST_F(Cbc, NoBatteryInformation)
{
    EXPECT_EQ(exchange({}, "ERROR"), "AT+CBC=?");
    // A +CME ERROR counts as a refusal just as ERROR does; with both probes refused the state is
    // 4.
    EXPECT_EQ(exchange({}, "+CME ERROR: 4"), "AT^SBC=?");
    EXPECT_EQ(cbc.getState(), 4);
    EXPECT_FALSE(rig.window.enabled[W::GroupCBC]);
    // Polled every 700 ms for 30 s: once the state is 4, nothing more is ever sent.
    for (uint32_t dt = 0; dt < 30000; dt += 700)
        EXPECT_EQ(rig.pollSent(t + dt), "");
}

TEST_F(Cbc, ChargeScaledToItsRange)
{
    exchange({"+CBC: (0-5),(0-5)"});
    exchange({"+CBC: 0,3"});
    // The reading is scaled to the range: 3 of 0-5 gives 3 * 100 / 5 = 60.
    EXPECT_EQ(cbc.getCharge(), 60);
    // Above the range: the previous value stays.
    rig.engine.sendLine(t, "AT+CBC", -1);
    rig.answer(t + 10, "AT+CBC", {"+CBC: 0,6"});
    EXPECT_EQ(cbc.getCharge(), 60);
    // Not in full power: unknown.
    rig.status.powerMode = 7;
    rig.engine.sendLine(t + 20, "AT+CBC", -1);
    rig.answer(t + 30, "AT+CBC", {"+CBC: 3,5"});
    EXPECT_EQ(cbc.getChargerState(), 4);
    EXPECT_EQ(cbc.getCharge(), -1);
}

TEST_F(Cbc, HugeNumbersStayInRange)
{
    exchange({"+CBC: (0-3),(0-2147483647)"});
    // The upper bound is taken in full, as INT_MAX.
    EXPECT_EQ(cbc.getChargeMax(), INT_MAX);
    exchange({"+CBC: 0,2147483647"});
    // INT_MAX of a 0-INT_MAX range scales to 100, so the scaling does not overflow 32 bits.
    EXPECT_EQ(cbc.getCharge(), 100);
    rig.engine.sendLine(t, "AT+CBC", -1);
    rig.answer(t + 10, "AT+CBC", {"+CBC: 99,-2147483648"});
    EXPECT_EQ(cbc.getChargerState(), 1);  // 99 is no charger status
    // A negative reading far below the range must not come out as a positive charge.
    EXPECT_LE(cbc.getCharge(), 0);
}

TEST_F(Cbc, EmptyFirstTokenLeavesNoRanges)
{
    exchange({"+CBC: ,(0-100)"});
    // With an empty first token, neither range is kept, not even the 0-100 that follows it.
    EXPECT_EQ(cbc.getChargeMax(), 0);
    exchange({"+CBC: 0,50"});
    // With no charge range, a reading stays unknown (-1) instead of being scaled.
    EXPECT_EQ(cbc.getCharge(), -1);
}

TEST_F(Cbc, LanguageChangeTranslatesWithoutAsking)
{
    exchange({"+CBC: (0-3),(0-100)"});
    // Charger code 3 is shown as state 4, the charged text.
    exchange({"+CBC: 3,100"});
    EXPECT_EQ(rig.window.texts[W::LabelCBCCharger], "Nabito");
    rig.window.langTexts["Texts/ChargerState_4"] = "Charged";
    // showCharger takes the state's text again from the language table and updates both label and
    // hint, with nothing sent to the device.
    cbc.showCharger();
    EXPECT_EQ(rig.window.texts[W::LabelCBCCharger], "Charged");
    EXPECT_EQ(rig.window.hints[W::ImageCBC], "Charged");
    EXPECT_TRUE(rig.sent().empty());
}

TEST_F(Cbc, RefreshEvery15sWhileChecked)
{
    exchange({"+CBC: (0-3),(0-100)"});
    exchange({"+CBC: 0,75"});
    const uint32_t readAt = t;
    rig.window.checked[W::CheckTestSignal] = true;
    // The refresh waits for more than 15000 ms after the last answer: nothing at exactly 15000,
    // the read at 15001.
    EXPECT_EQ(rig.pollSent(readAt + 15000), "");
    EXPECT_EQ(rig.pollSent(readAt + 15001), "AT+CBC");
}

TEST_F(Cbc, ReadErrorBacksOff)
{
    exchange({"+CBC: (0-3),(0-100)"});
    EXPECT_EQ(exchange({}, "ERROR"), "AT+CBC");
    // After a failed read, the next read waits for more than 2000 ms.
    for (uint32_t dt = 10; dt <= 2000; dt += 10)
        ASSERT_EQ(rig.pollSent(t + dt), "") << dt;
    EXPECT_EQ(rig.pollSent(t + 2001), "AT+CBC");
}

TEST_F(Cbc, DoesNotWaitForTheSim)
{
    rig.status.simReady = false;
    rig.status.fullPower = false;
    // The probe goes out even before the SIM is ready and before full power.
    EXPECT_EQ(rig.pollSent(t), "AT+CBC=?");
    rig.answer(t + 10, "AT+CBC=?", {"+CBC: (0-3),(0-100)"});
    rig.status.steady = false;
    // The read, unlike the probe, waits until the status is steady.
    EXPECT_EQ(rig.pollSent(t + 20), "");
}

TEST_F(Cbc, TypedCommandsAreRecognised)
{
    rig.engine.sendLine(t, "at^sbc=?", -1);
    EXPECT_TRUE(cbc.isBusy());
    rig.line(t + 10, "ERROR\r\n");
    EXPECT_FALSE(cbc.isBusy());
    // The ERROR answers a probe sent while the state was still 0, so the state stays at 0.
    EXPECT_EQ(cbc.getState(), 0);  // a probe error counts only in its own state
    rig.engine.sendLine(t + 20, "AT+CBC?", -1);
    EXPECT_TRUE(cbc.isBusy());
    rig.line(t + 30, "OK\r\n");
    rig.engine.sendLine(t + 40, "AT+CBCX", -1);
    // A longer command name is not taken as this handler's, so the handler does not become busy.
    EXPECT_FALSE(cbc.isBusy());
}

TEST_F(Cbc, UnansweredCommandRepeatedAfter700ms)
{
    EXPECT_EQ(rig.pollSent(t), "AT+CBC=?");
    EXPECT_EQ(rig.pollSent(t + 700), "");
    // An unanswered command is sent again only after more than 700 ms.
    EXPECT_EQ(rig.pollSent(t + 701), "AT+CBC=?");
}

// A read the device echoes late and never answers (here only its echo
// comes) is read again after the wait, not held until the next refresh
// (without the refresh check box: for good) while every other handler
// waits for it.
TEST_F(Cbc, AReadWithoutItsResultIsReadAgainAfter700ms)
{
    exchange({"+CBC: (0-3),(0-100)"});
    exchange({"+CBC: 0,75"});
    // Only the echo arrives, which keeps the handler busy without giving a result.
    rig.line(t += 10, "AT+CBC\r\r\n");
    ASSERT_TRUE(cbc.isBusy());
    // The same read is sent again 701 ms after the echo.
    EXPECT_EQ(rig.pollSent(t + 701), "AT+CBC");
    rig.answer(t += 711, "AT+CBC", {"+CBC: 0,70"});
    EXPECT_FALSE(cbc.isBusy());
    EXPECT_EQ(cbc.getCharge(), 70);
}

TEST_F(Cbc, RestartShowsNothingKnown)
{
    exchange({"+CBC: (0-3),(0-100)"});
    exchange({"+CBC: 0,75"});
    ASSERT_TRUE(rig.window.enabled[W::ProgressBatt]);
    // A restart drops the state to 0 and puts every battery control back to unknown.
    rig.engine.restart(t + 10);
    EXPECT_EQ(cbc.getState(), 0);
    EXPECT_FALSE(rig.window.enabled[W::GroupCBC]);
    EXPECT_FALSE(rig.window.enabled[W::ProgressBatt]);
    EXPECT_EQ(rig.window.progress[W::ProgressBatt], -1);
    EXPECT_EQ(rig.window.texts[W::LabelCBCCharger], Cz("Neznámý stav"));
    EXPECT_EQ(rig.window.imageIndex[W::ImageCBC], 0);
    // And probes again.
    EXPECT_EQ(rig.pollSent(t + 20), "AT+CBC=?");
}

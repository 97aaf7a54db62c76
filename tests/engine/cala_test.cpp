// The alarm handler, line by line with chosen ticks and a pinned PC clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/perif_cala.h"
#include "tests/engine/status_stubs.h"

using W = VMainWindowLink;

namespace {

// The pinned PC clock reads 09:36:00 on 8 December 2002, and every expected alarm time and
// duration below is counted from it. For example, 12:00:00 lies 8640 s ahead.
const double PcNow = DateTimeOf(2002, 12, 8, 9, 36, 0);

// Each test drives a rig that holds only the alarm handler, with the PC clock pinned. The tick `t`
// starts 10 after the rig's start and only moves forward.
struct Cala : ::testing::Test {
    TStatusRig rig{std::initializer_list<int>{VPerifModem::hCALA}, PcNow};
    VPerifCALA& cala = rig.modem.cala();
    uint32_t t = rig.t0 + 10;

    // A device without UCS2, its sets known: the alarm is read and written in the set it is in.
    void SetUp() override
    {
        // The charset handler is told the device offers GSM and IRA only, so the alarm text
        // travels as plain characters rather than hex.
        rig.modem.charset().onCommandSent("AT+CSCS=?\r");
        rig.modem.charset().onResponse("+CSCS: (\"GSM\",\"IRA\")\r\n");
        rig.modem.charset().onResponse("OK\r\n");
    }

    // Probe and read; the read answered with `info` lines.
    void probeAndRead(const std::vector<std::string>& info)
    {
        // The first poll sends the range query. State 1 after its answer means the query is done
        // and the read is still to come.
        ASSERT_EQ(rig.pollSent(t), "AT+CALA=?");
        rig.answer(t + 10, "AT+CALA=?", {"+CALA: (0),(0),(0-16)"});
        ASSERT_EQ(cala.getState(), 1);
        ASSERT_EQ(rig.pollSent(t + 20), "AT+CALA?");
        rig.answer(t + 30, "AT+CALA?", info);
        // Leaving `t` at the read's answer makes later polls and results follow it in order.
        t += 30;
    }
    // Moves `t` on by 10 and returns what that poll sends. The result is an empty string when no
    // write is queued or the request was dropped.
    std::string write()
    {
        t += 10;
        return rig.pollSent(t);
    }
};

}  // namespace

// An all-zero device date is shown as 1.1.2000 0:00:00. That lies far before the pinned now, so
// the duration comes out well below -1 s.
TEST_F(Cala, NoAlarmShowsFirstOfJanuary2000)
{
    EXPECT_FALSE(cala.isResolved());
    EXPECT_FALSE(rig.window.enabled[W::GroupCALA]);
    probeAndRead({"+CALA: \"00/00/00,00:00:00\",0,0,\"\""});
    EXPECT_EQ(cala.getState(), 2);
    EXPECT_TRUE(cala.isResolved());
    EXPECT_EQ(rig.window.texts[W::EditCALAtime], "1.1.2000 0:00:00");
    EXPECT_EQ(rig.window.texts[W::EditCALAtext], "");
    EXPECT_TRUE(rig.window.enabled[W::GroupCALA]);
    EXPECT_TRUE(rig.window.enabled[W::BtnCALAWrite]);
    EXPECT_EQ(rig.window.fontColors[W::GroupCALA], clWindowText);
    EXPECT_FALSE(cala.relativeLeads());
    EXPECT_LT(cala.getRelSeconds(), -1);
}

// A read answered by OK alone, with no +CALA line, settles in state 2 just like an empty alarm.
TEST_F(Cala, BareOkIsNoAlarmAndSettles)
{
    probeAndRead({});
    EXPECT_EQ(cala.getState(), 2);
    EXPECT_TRUE(cala.isResolved());
    EXPECT_EQ(rig.window.texts[W::EditCALAtime], "1.1.2000 0:00:00");
    // Settled: no further reads.
    for (uint32_t dt = 10; dt < 10000; dt += 100)
        EXPECT_EQ(rig.pollSent(t + dt), "");
}

TEST_F(Cala, AlarmWithTextIsShownAndMarked)
{
    // Only the first of the two +CALA lines becomes the alarm shown.
    probeAndRead({"+CALA: \"02/12/08,12:00:00\",0,0,\"Wake up\"", "+CALA: \"02/12/09,07:00:00\",1,0,\"x\""});
    EXPECT_EQ(rig.window.texts[W::EditCALAtime], "8.12.2002 12:00:00");
    EXPECT_EQ(rig.window.texts[W::EditCALAtext], "Wake up");
    EXPECT_EQ(cala.getAlarmText(), "Wake up");
    EXPECT_TRUE(cala.isSameText("Wake up"));
    EXPECT_TRUE(cala.isDeviceText("Wake up"));
    EXPECT_FALSE(cala.isSameText("wake up"));
    EXPECT_GE(rig.window.calaTextChanges, 1);
    // 12:00:00 - 09:36:00 in the duration edit.
    EXPECT_EQ(cala.getRelSeconds(), 8640);
    // 8640 s is 2 h 24 m, and a zero seconds part is left out of the text.
    EXPECT_EQ(rig.window.texts[W::EditCALAofs], "2h 24m");
}

TEST_F(Cala, RelativeZeroIsWrittenOneSecondAfterDeviceNow)
{
    rig.status.clockOffset = 100;  // the device clock is 100 s ahead
    probeAndRead({"+CALA: \"00/00/00,00:00:00\",0,0,\"\""});
    cala.setRelative(0, true);
    EXPECT_TRUE(cala.relativeLeads());
    EXPECT_EQ(rig.window.texts[W::EditCALAofs], "0s");
    cala.requestWrite();
    // 09:36:00 plus the 100 s offset gives the device's now, 09:37:40. A zero duration is written
    // one second later, at 09:37:41.
    EXPECT_EQ(write(), "AT+CALA=\"02/12/08,09:37:41\",0,0");
    EXPECT_TRUE(cala.isBusy());
    EXPECT_TRUE(cala.isWriteRequested());
    rig.result(t + 10, "OK");
    EXPECT_FALSE(cala.isWriteRequested());
    // Once OK arrives, the time edit leads again and shows the time just written.
    EXPECT_FALSE(cala.relativeLeads());
    EXPECT_EQ(rig.window.texts[W::EditCALAtime], "8.12.2002 9:37:41");
}

TEST_F(Cala, ChangedTextIsWrittenWithoutQuotesOrControls)
{
    probeAndRead({"+CALA: \"00/00/00,00:00:00\",0,0,\"\""});
    cala.setRelative(3600, true);
    // The quotes, the CR and the 0x1A byte are all stripped from the text that is sent, which
    // leaves "Tea now".
    rig.window.texts[W::EditCALAtext] = "Tea \"now\"\r\x1A";
    cala.requestWrite();
    EXPECT_EQ(write(), "AT+CALA=\"02/12/08,10:36:00\",0,0,\"Tea now\"");
    const int marks = rig.window.calaTextChanges;
    rig.result(t + 10, "OK");
    EXPECT_EQ(cala.getAlarmText(), "Tea now");
    // The OK adds exactly one text-change mark.
    EXPECT_EQ(rig.window.calaTextChanges, marks + 1);
    // Unchanged now, and written all the same: a device may clear a text left out.
    rig.window.texts[W::EditCALAtext] = "Tea now";
    // 09:36:00 plus 60 s gives 09:37:00.
    cala.setRelative(60, true);
    cala.requestWrite();
    EXPECT_EQ(write(), "AT+CALA=\"02/12/08,09:37:00\",0,0,\"Tea now\"");
}

// A device left in UCS2 (the phonebook reads names in it) gives and takes
// the text as hex.
TEST_F(Cala, TextOfADeviceInUcs2IsReadAndWrittenInIt)
{
    // The device is now reported to be in UCS2, so text is read and written as four hex digits per
    // character.
    rig.modem.charset().onCommandSent("AT+CSCS?\r");
    rig.modem.charset().onResponse("+CSCS: \"UCS2\"\r\n");
    probeAndRead({"+CALA: \"02/12/08,12:00:00\",0,0,\"00420075006400ED006B\""});
    EXPECT_EQ(rig.window.texts[W::EditCALAtext], "Bud\xEDk");
    rig.window.texts[W::EditCALAtext] = "\xC8" "aj";
    cala.requestWrite();
    // Three characters become twelve hex digits. The alarm time is still the one read, because no
    // duration was set.
    EXPECT_EQ(write(), "AT+CALA=\"02/12/08,12:00:00\",0,0,\"010C0061006A\"");
    rig.result(t + 10, "OK");
    EXPECT_TRUE(cala.isSameText("\xC8" "aj"));
}

TEST_F(Cala, AReadAlarmIsWrittenBackAsItWasWhereverNowStandsInItsSecond)
{
    // The whole seconds left to 12:00:00 drop the fraction of now: at
    // 09:36:00.4 they are 8639, but the alarm stays at 12:00:00.
    for (const double fraction : {0.0, 0.004, 0.4, 0.996}) {
        // A fraction of a second is added as a fraction of a day, the unit this clock value uses.
        rig.setPcNow(PcNow + fraction / 86400.0);
        probeAndRead({"+CALA: \"02/12/08,12:00:00\",0,0,\"A\""});
        rig.tick(t += 300);
        EXPECT_FALSE(cala.relativeLeads());
        // Only when now sits exactly on the second do the whole seconds come to 8640. Any fraction
        // truncates the count to 8639.
        EXPECT_EQ(cala.getRelSeconds(), fraction == 0.0 ? 8640 : 8639) << fraction;
        // Moving 2 ms later before the write still lands inside the same second for each fraction
        // tried, up to 0.998.
        rig.setPcNow(PcNow + (fraction + 0.002) / 86400.0);
        cala.requestWrite();
        EXPECT_EQ(write(), "AT+CALA=\"02/12/08,12:00:00\",0,0,\"A\"") << fraction;
        rig.result(t + 10, "OK");
        EXPECT_EQ(rig.window.texts[W::EditCALAtime], "8.12.2002 12:00:00") << fraction;
        // Restarting sends the handler back to probing, so the next pass starts with the range
        // query again.
        cala.restart(t += 20);
        rig.tick(t += 10);
    }
}

TEST_F(Cala, TheTimeEditEnteredAfterADurationWritesTheTimeItShows)
{
    rig.setPcNow(PcNow + 0.3 / 86400.0);
    probeAndRead({"+CALA: \"02/12/08,12:00:00\",0,0,\"A\""});
    // Two hours from now as a duration; the time edit follows.
    cala.setRelative(7200, true);
    rig.tick(t += 300);
    EXPECT_EQ(rig.window.texts[W::EditCALAtime], "8.12.2002 11:36:00");
    // The user goes back to the time edit and writes what it shows.
    cala.setRelativeLeads(false);
    // The write uses the time the edit shows, not 7200 s past this later now.
    rig.setPcNow(PcNow + 0.7 / 86400.0);
    cala.requestWrite();
    EXPECT_EQ(write(), "AT+CALA=\"02/12/08,11:36:00\",0,0,\"A\"");
}

TEST_F(Cala, CancelWritesADayInThePastOnlyWithTheTextUnchanged)
{
    probeAndRead({"+CALA: \"02/12/08,12:00:00\",0,0,\"A\""});
    cala.setRelative(-86400, true);  // "-1d"
    EXPECT_EQ(rig.window.texts[W::EditCALAofs], "-1d");
    cala.requestWrite();
    // -86400 s from the pinned now is 09:36:00 on the 7th.
    EXPECT_EQ(write(), "AT+CALA=\"02/12/07,09:36:00\",0,0,\"A\"");
    rig.result(t + 10, "OK");

    rig.window.texts[W::EditCALAtext] = "B";
    cala.setRelative(-86400, true);
    cala.requestWrite();
    // With a past time and a changed text, nothing is sent and the request is dropped.
    EXPECT_EQ(write(), "");
    EXPECT_FALSE(cala.isWriteRequested());
}

TEST_F(Cala, NothingToWriteDropsTheRequest)
{
    probeAndRead({"+CALA: \"00/00/00,00:00:00\",0,0,\"\""});
    // A duration of one second in the past, with an empty alarm, leaves nothing to write.
    cala.setRelative(-1, true);
    cala.requestWrite();
    EXPECT_EQ(write(), "");
    EXPECT_FALSE(cala.isWriteRequested());
}

TEST_F(Cala, RefusedWriteIsReadBackNotRepeated)
{
    probeAndRead({"+CALA: \"00/00/00,00:00:00\",0,0,\"\""});
    cala.setRelative(60, true);
    cala.requestWrite();
    ASSERT_NE(write(), "");
    // A refused write is not retried. The request is dropped and a single read follows.
    rig.result(t + 10, "+CME ERROR: 24");
    EXPECT_FALSE(cala.isWriteRequested());
    EXPECT_EQ(rig.pollSent(t + 20), "AT+CALA?");
    rig.answer(t += 30, "AT+CALA?", {"+CALA: \"00/00/00,00:00:00\",0,0,\"\""});
    for (uint32_t dt = 20; dt < 10000; dt += 100)
        EXPECT_EQ(rig.pollSent(t + dt), "");
    // Said beside the device's alarm until the next write.
    EXPECT_EQ(rig.window.texts[W::LabelCALArefusal], "Za\xF8\xEDzen\xED alarm odm\xEDtlo: +CME ERROR: 24");
    EXPECT_TRUE(rig.window.visible[W::LabelCALArefusal]);
    cala.requestWrite();
    // Moving 10 s ahead is enough to show the handler is not waiting out a refusal before the next
    // write goes.
    t += 10000;
    ASSERT_NE(write(), "");
    EXPECT_TRUE(rig.window.texts[W::LabelCALArefusal].empty() && !rig.window.visible[W::LabelCALArefusal]);
}

TEST_F(Cala, EditsFollowEachOtherWithoutNeedlessRewrites)
{
    probeAndRead({"+CALA: \"00/00/00,00:00:00\",0,0,\"\""});
    // Relative leads: the time edit runs with the clock.
    cala.setRelative(90, true);
    // 09:36:00 plus 90 s gives 09:37:30.
    rig.tick(t + 300);
    EXPECT_EQ(rig.window.texts[W::EditCALAtime], "8.12.2002 9:37:30");
    rig.window.clearCalls();
    for (int i = 1; i <= 10; ++i)
        rig.tick(t + 300 + 10 * i);
    EXPECT_EQ(rig.window.countCalls("setEditText"), 0);
    // Five PC seconds later the time edit becomes 09:37:35, and it is set just once.
    rig.setPcNow(PcNow + 5.0 / 86400);
    rig.tick(t + 500);
    EXPECT_EQ(rig.window.texts[W::EditCALAtime], "8.12.2002 9:37:35");
    EXPECT_EQ(rig.window.countCalls("setEditText"), 1);

    // The time edit leads (the user typed a day-month-year time).
    cala.setRelativeLeads(false);
    rig.window.texts[W::EditCALAtime] = "8.12.2002 10:00:05";
    rig.tick(t + 600);
    // The PC's now is 09:36:05 here, and 10:00:05 lies 1440 s (24 m) after it.
    EXPECT_EQ(cala.getRelSeconds(), 1440);
    EXPECT_EQ(rig.window.texts[W::EditCALAofs], "24m");
    EXPECT_FALSE(cala.updatingEdits());
    // Slashes read day first as well (a text the window did not report is
    // read when the shown second ends).
    rig.window.texts[W::EditCALAtime] = "09/12/2002 09:36:05";
    rig.tick(t + 700);
    EXPECT_EQ(cala.getRelSeconds(), 1440);
    // When read day first, 09/12/2002 09:36:05 is exactly one day after now, 86400 s. The text is
    // only picked up once the shown second has ended.
    rig.tick(t + 1610);
    EXPECT_EQ(cala.getRelSeconds(), 86400);
}

TEST_F(Cala, IdleTicksNeitherParseNorFormat)
{
    probeAndRead({"+CALA: \"00/00/00,00:00:00\",0,0,\"\""});
    // The time edit leads: its text is read when the shown second ends
    // (the window reports a typed text at once), not on every tick.
    cala.setRelativeLeads(false);
    rig.window.texts[W::EditCALAtime] = "8.12.2002 10:00:05";
    rig.tick(t + 1300);
    // 10:00:05 minus 09:36:00 gives 1445 s.
    EXPECT_EQ(cala.getRelSeconds(), 1445);
    rig.window.clearCalls();
    const int dates = rig.window.dateTextCount;
    for (int i = 1; i <= 20; ++i)
        rig.tick(t + 1300 + 10 * i);
    EXPECT_EQ(rig.window.countCalls("setEditText"), 0);
    EXPECT_EQ(rig.window.dateTextCount, dates);
    // A text nobody reported waits for the end of the second; a new second
    // of the clock is shown then as well.
    rig.window.texts[W::EditCALAtime] = "8.12.2002 10:00:35";
    rig.tick(t + 1600);
    EXPECT_EQ(cala.getRelSeconds(), 1445);
    rig.tick(t + 2310);
    // 10:00:35 gives 1475 s. The text is read at t+2310, not at t+1600.
    EXPECT_EQ(cala.getRelSeconds(), 1475);
    rig.setPcNow(PcNow + 10.0 / 86400);
    rig.tick(t + 3320);
    // Ten PC seconds later the same target lies 1465 s away, shown as 24m 25s.
    EXPECT_EQ(cala.getRelSeconds(), 1465);
    EXPECT_EQ(rig.window.texts[W::EditCALAofs], "24m 25s");

    // The duration leads: the time text is made once per second.
    cala.setRelative(60, true);
    const int made = rig.window.dateTextCount;
    for (int i = 1; i <= 20; ++i)
        rig.tick(t + 3400 + 10 * i);
    EXPECT_EQ(rig.window.dateTextCount, made);
    // With the PC's now at 09:36:10, a 60 s duration shows 09:37:10. The ticks in between make no
    // new date text.
    EXPECT_EQ(rig.window.texts[W::EditCALAtime], "8.12.2002 9:37:10");
    rig.setPcNow(PcNow + 11.0 / 86400);
    rig.tick(t + 4700);
    EXPECT_EQ(rig.window.texts[W::EditCALAtime], "8.12.2002 9:37:11");
}

TEST_F(Cala, SettersFromTheWindowDoNotRewriteTheirEdit)
{
    probeAndRead({"+CALA: \"00/00/00,00:00:00\",0,0,\"\""});
    rig.window.texts[W::EditCALAtime] = "8.12.2002 9:40:00";
    rig.window.clearCalls();
    // Passing false means the value came from the window, so the time edit is left untouched.
    // 09:40:00 minus 09:36:00 gives 240 s, shown as "4m".
    cala.setAbsolute(DateTimeOf(2002, 12, 8, 9, 40, 0), false);
    EXPECT_EQ(rig.window.countCalls("setEditText EditCALAtime"), 0);
    EXPECT_EQ(cala.getRelSeconds(), 240);
    EXPECT_EQ(rig.window.texts[W::EditCALAofs], "4m");
    EXPECT_FALSE(cala.relativeLeads());
}

TEST_F(Cala, UnusableReadAndReadErrorBackOff)
{
    ASSERT_EQ(rig.pollSent(t), "AT+CALA=?");
    rig.answer(t + 10, "AT+CALA=?", {});
    ASSERT_EQ(rig.pollSent(t + 20), "AT+CALA?");
    // An empty range answer still leads on to the read. An unparsable read line keeps the handler
    // in state 1.
    rig.answer(t + 30, "AT+CALA?", {"+CALA: \"garbage\""});
    EXPECT_EQ(cala.getState(), 1);
    for (uint32_t dt = 40; dt <= 2030; dt += 10)
        ASSERT_EQ(rig.pollSent(t + dt), "") << dt;
    // After the bad read, nothing is sent for about 2 s, and then the read goes again.
    EXPECT_EQ(rig.pollSent(t + 2031), "AT+CALA?");
    rig.answer(t + 2040, "AT+CALA?", {}, "ERROR");
    EXPECT_EQ(rig.pollSent(t + 2040 + 4000), "");
    // After the ERROR result the wait grows to about 4 s.
    EXPECT_EQ(rig.pollSent(t + 2040 + 4001), "AT+CALA?");
}

TEST_F(Cala, DeviceWithoutAlarm)
{
    ASSERT_EQ(rig.pollSent(t), "AT+CALA=?");
    rig.answer(t + 10, "AT+CALA=?", {}, "ERROR");
    // An ERROR to the range query leaves state 3, a resolved handler with the group greyed. Write
    // requests send nothing after that.
    EXPECT_EQ(cala.getState(), 3);
    EXPECT_TRUE(cala.isResolved());
    EXPECT_FALSE(rig.window.enabled[W::EditCALAtext]);
    EXPECT_EQ(rig.window.fontColors[W::GroupCALA], clGrayText);
    cala.requestWrite();
    EXPECT_EQ(rig.pollSent(t + 5000), "");
}

TEST_F(Cala, WaitsForTheClockProbe)
{
    rig.status.clockResolved = false;
    // No probe goes out until the clock handler is resolved and the device is at full power.
    EXPECT_EQ(rig.pollSent(t), "");
    rig.status.clockResolved = true;
    rig.status.fullPower = false;
    EXPECT_EQ(rig.pollSent(t), "");
    rig.status.fullPower = true;
    EXPECT_EQ(rig.pollSent(t), "AT+CALA=?");
}

TEST_F(Cala, TypedSetCommandIsRecognised)
{
    probeAndRead({"+CALA: \"00/00/00,00:00:00\",0,0,\"\""});
    // A set command the user types, even in lower case, is recognised. On OK its time and text
    // become the alarm.
    rig.engine.sendLine(t + 10, "at+cala=\"02/12/24,18:00:00\",0,0,\"Xmas\"", -1);
    EXPECT_EQ(cala.getPendingKind(), VPerifCALA::pendSet);
    rig.result(t + 20, "OK");
    EXPECT_EQ(cala.getAlarmText(), "Xmas");
    EXPECT_EQ(rig.window.texts[W::EditCALAtime], "24.12.2002 18:00:00");
}

TEST_F(Cala, ReadAgainTakesTheFirstLine)
{
    probeAndRead({"+CALA: \"02/12/08,12:00:00\",0,0,\"A\""});
    rig.engine.sendLine(t + 10, "AT+CALA?", -1);
    // A typed read puts the handler back in state 1 but keeps the group enabled, and only the
    // first line is taken from the answer.
    EXPECT_EQ(cala.getState(), 1);
    EXPECT_TRUE(rig.window.enabled[W::GroupCALA]);  // the group stays
    rig.answer(t + 20, "AT+CALA?", {"+CALA: \"02/12/08,13:00:00\",0,0,\"B\"",
                                    "+CALA: \"02/12/08,14:00:00\",0,0,\"C\""});
    EXPECT_EQ(cala.getState(), 2);
    EXPECT_EQ(rig.window.texts[W::EditCALAtime], "8.12.2002 13:00:00");
    EXPECT_EQ(cala.getAlarmText(), "B");
}

// The device clock and alarm: +CCLK round trip, time zones, +CALA set,
// read, cancel by a past time, and the alarm firing on a virtual clock.
#include "tests/simulator/sim_fixture.h"

using ModemSim::TDateTime;
using ModemSim::TProfile;

namespace {

// Milliseconds in one day; kDay / 24 is one hour of virtual time.
constexpr int64_t kDay = 86400000;

// Calendar fields with a full four-digit year are turned into milliseconds through DateTimeToMs,
// the same scale TManualTime and Advance use.
int64_t At(int y, int mo, int d, int h, int mi, int s)
{
    return ModemSim::DateTimeToMs(TDateTime{y, mo, d, h, mi, s});
}

}  // namespace

// The device runs on a manual time source, so tests move time with Advance instead of sleeping;
// the fixture keeps its own pointer to the source, so a test can advance it after boot.
class Clock : public SimFixture {
protected:
    // The default host time, 2002-12-08 10:37:20, is what AT+CCLK? reads back before any set; echo
    // is then switched off, so later answers start with CR LF.
    void Start(TProfile p, int64_t hostNow = At(2002, 12, 8, 10, 37, 20))
    {
        time = std::make_shared<ModemSim::TManualTime>(hostNow);
        ModemSim::TSimOptions options;
        options.profile = std::move(p);
        // The device gets the same TManualTime object the fixture holds, so each Advance on time
        // moves the device clock and its alarm.
        options.time = time;
        Boot(std::move(options));
        ASSERT_EQ(Ask("ATE0"), "ATE0\r\r\nOK\r\n");
    }
    std::shared_ptr<ModemSim::TManualTime> time;
};

TEST_F(Clock, ReadSetAndReadBack)
{
    Start(TProfile::Builtin("tc35"));
    EXPECT_EQ(Ask("AT+CCLK=?"), "\r\nOK\r\n");
    EXPECT_EQ(Ask("AT+CCLK?"), "\r\n+CCLK: \"02/12/08,10:37:20\"\r\n\r\nOK\r\n");
    EXPECT_EQ(Ask("AT+CCLK=\"03/01/31,23:59:58\""), "\r\nOK\r\n");
    EXPECT_EQ(Ask("AT+CCLK?"), "\r\n+CCLK: \"03/01/31,23:59:58\"\r\n\r\nOK\r\n");
    // The device clock runs on with the host clock.
    time->Advance(3000);
    // 23:59:58 plus 3 s gives 00:00:01 the next day, and January has 31 days, so the date rolls
    // over to 03/02/01.
    EXPECT_EQ(Ask("AT+CCLK?"), "\r\n+CCLK: \"03/02/01,00:00:01\"\r\n\r\nOK\r\n");
}

TEST_F(Clock, BadTimesAreRefused)
{
    Start(TProfile::Builtin("tc35"));
    // Each is refused: month 13, 30 February 2002, hour 24, a space for the comma, no quotes, an
    // empty string, no form at all, and a zone suffix, which this device does not keep.
    for (const char* bad : {"AT+CCLK=\"02/13/01,00:00:00\"", "AT+CCLK=\"02/02/30,00:00:00\"",
                            "AT+CCLK=\"02/12/08,24:00:00\"", "AT+CCLK=\"02/12/08 10:00:00\"",
                            "AT+CCLK=02/12/08,10:00:00", "AT+CCLK=\"\"", "AT+CCLK",
                            "AT+CCLK=\"02/12/08,10:37:20+04\""})
        EXPECT_EQ(Ask(bad), "\r\nERROR\r\n") << bad;
    // 2004 is a leap year, so 29 February is accepted.
    EXPECT_EQ(Ask("AT+CCLK=\"04/02/29,12:00:00\""), "\r\nOK\r\n");  // a leap day
    EXPECT_EQ(Ask("AT+CCLK?"), "\r\n+CCLK: \"04/02/29,12:00:00\"\r\n\r\nOK\r\n");
}

TEST_F(Clock, TimeZoneOnDevicesThatKeepOne)
{
    Start(TProfile::Builtin("wavecom"));
    // Devices with this profile report a zone after the time, here "+04" from the start.
    EXPECT_EQ(Ask("AT+CCLK?"), "\r\n+CCLK: \"02/12/08,10:37:20+04\"\r\n\r\nOK\r\n");
    EXPECT_EQ(Ask("AT+CCLK=\"02/12/08,11:00:00-08\""), "\r\nOK\r\n");
    EXPECT_EQ(Ask("AT+CCLK?"), "\r\n+CCLK: \"02/12/08,11:00:00-08\"\r\n\r\nOK\r\n");
    EXPECT_EQ(Ask("AT+CCLK=\"02/12/08,11:00:00\""), "\r\nOK\r\n");  // zone kept
    EXPECT_EQ(Ask("AT+CCLK?"), "\r\n+CCLK: \"02/12/08,11:00:00-08\"\r\n\r\nOK\r\n");
}

TEST_F(Clock, DevicesWithoutClockOrAlarm)
{
    TProfile p = TProfile::Builtin("gm22");
    // With the gm22 profile and the test form forced to ERROR, all four clock and alarm forms
    // below answer ERROR.
    p.cclkTest = "ERROR";
    Start(p);
    EXPECT_EQ(Ask("AT+CCLK=?"), "\r\nERROR\r\n");
    EXPECT_EQ(Ask("AT+CCLK?"), "\r\nERROR\r\n");
    EXPECT_EQ(Ask("AT+CALA=?"), "\r\nERROR\r\n");
    EXPECT_EQ(Ask("AT+CALA?"), "\r\nERROR\r\n");
}

TEST_F(Clock, AlarmSetReadCancel)
{
    Start(TProfile::Builtin("tc35"));
    EXPECT_EQ(Ask("AT+CALA=?"), "\r\n+CALA: (0),(0),(0-16)\r\n\r\nOK\r\n");
    // An all-zero time with an empty text is how an unset alarm reads.
    EXPECT_EQ(Ask("AT+CALA?"), "\r\n+CALA: \"00/00/00,00:00:00\",0,0,\"\"\r\n\r\nOK\r\n");
    EXPECT_EQ(Ask("AT+CALA=\"02/12/08,11:00:00\",0,0,\"Wake up\""), "\r\nOK\r\n");
    EXPECT_EQ(Ask("AT+CALA?"), "\r\n+CALA: \"02/12/08,11:00:00\",0,0,\"Wake up\"\r\n\r\nOK\r\n");
    // Like the TC35, a write without a text clears it.
    EXPECT_EQ(Ask("AT+CALA=\"02/12/08,11:00:00\",0,0"), "\r\nOK\r\n");
    EXPECT_EQ(Ask("AT+CALA?"), "\r\n+CALA: \"02/12/08,11:00:00\",0,0,\"\"\r\n\r\nOK\r\n");
    // A time in the past is how the alarm is cancelled.
    EXPECT_EQ(Ask("AT+CALA=\"02/12/07,10:37:20\",0,0"), "\r\nOK\r\n");
    EXPECT_EQ(Ask("AT+CALA?"), "\r\n+CALA: \"00/00/00,00:00:00\",0,0,\"\"\r\n\r\nOK\r\n");
    // The text has 23 letters, more than the 16 that fit.
    EXPECT_EQ(Ask("AT+CALA=\"02/12/08,11:00:00\",0,0,\"far too long alarm text\""), "\r\nERROR\r\n");
    EXPECT_EQ(Ask("AT+CALA=\"02/12/08\""), "\r\nERROR\r\n");
    // In UCS2 the limit counts letters, not hex digits: 16 fit, 17 do not.
    ASSERT_EQ(Ask("AT+CSCS=\"UCS2\""), "\r\nOK\r\n");
    // Sixty '3' digits are 15 UCS2 letters of four hex digits each; "0021" makes 16, and a second
    // "0021" below makes 17.
    const std::string alarm = "AT+CALA=\"02/12/08,11:00:00\",0,0,\"" + std::string(60, '3') + "0021";
    EXPECT_EQ(Ask(alarm + "\""), "\r\nOK\r\n");
    EXPECT_EQ(Ask(alarm + "0021\""), "\r\nERROR\r\n");
}

TEST_F(Clock, AlarmFiresWhenTheDeviceTimePassesIt)
{
    Start(TProfile::Builtin("tc35"));
    // The alarm is in device time: set the clock an hour ahead first.
    ASSERT_EQ(Ask("AT+CCLK=\"02/12/08,11:37:20\""), "\r\nOK\r\n");
    // The alarm is 40 s ahead of device time: after 30 s nothing fires, and the next 10 s reach
    // 11:38:00.
    ASSERT_EQ(Ask("AT+CALA=\"02/12/08,11:38:00\",0,0,\"Ring\""), "\r\nOK\r\n");
    time->Advance(30000);
    client.ReadFor(500);
    EXPECT_EQ(client.Take(), "");
    time->Advance(10000);
    ASSERT_TRUE(client.WaitFor("\r\n+CALA: Ring\r\n", 5000));
    // Once fired, the alarm reads as unset.
    EXPECT_EQ(Ask("AT+CALA?"), "\r\n+CALA: \"00/00/00,00:00:00\",0,0,\"\"\r\n\r\nOK\r\n");
}

TEST_F(Clock, AlarmWakesAPoweredDownDeviceIntoAlarmMode)
{
    Start(TProfile::Builtin("tc35"));
    ASSERT_EQ(Ask("AT+CALA=\"02/12/08,10:40:00\",0,0,\"Hi\""), "\r\nOK\r\n");
    ASSERT_EQ(Ask("AT^SMSO"), "\r\n^SMSO: MS OFF\r\n\r\nOK\r\n");
    ASSERT_TRUE(sim->Transcript().WaitForEvent("power off", 5000));
    // Powered off, the device drops DSR and CTS.
    EXPECT_EQ(sim->ModemLines().DeviceLines() & (Serial::MS_DSR_ON | Serial::MS_CTS_ON), 0u);
    client.Command("AT");
    client.ReadFor(300);
    EXPECT_EQ(client.Take(), "");  // off: nothing answers
    // One hour passes 10:40:00, so the alarm wakes the device, which reports ^SYSSTART ALARM MODE
    // before +CALA.
    time->Advance(kDay / 24);
    ASSERT_TRUE(client.WaitFor("\r\n+CALA: Hi\r\n", 5000));
    EXPECT_EQ(client.Take(), "\r\n^SYSSTART ALARM MODE\r\n\r\n+CALA: Hi\r\n");
    // The woken device echoes again, so ATE0 comes back echoed.
    ASSERT_EQ(Ask("ATE0"), "ATE0\r\r\nOK\r\n");
    // Only clock, alarm and power commands work now.
    EXPECT_EQ(Ask("AT+CCLK?"), "\r\n+CCLK: \"02/12/08,11:37:20\"\r\n\r\nOK\r\n");
    EXPECT_EQ(Ask("AT+CFUN=?"), "\r\n+CFUN: (0,1,5,6,7,8),(0,1)\r\n\r\nOK\r\n");
    EXPECT_EQ(Ask("AT^SMSO=?"), "\r\nOK\r\n");
    EXPECT_EQ(Ask("AT+CPIN=?"), "\r\nERROR\r\n");
    EXPECT_EQ(Ask("AT+CSQ"), "\r\nERROR\r\n");
    // Full power again.
    client.Command("AT+CFUN=1");
    // AT+CFUN=1 restarts the device, and the restart ends with ^SYSSTART.
    ASSERT_TRUE(client.WaitFor("^SYSSTART\r\n", 5000));
    client.Take();
    // Echo is on again after the restart.
    EXPECT_EQ(Ask("AT+CREG?"), "AT+CREG?\r\r\n+CREG: 0,1\r\n\r\nOK\r\n");
}

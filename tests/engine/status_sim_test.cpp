// The operator, signal, clock, alarm and battery handlers against the
// simulated device over the real serial component. The start-up handlers
// are stand-ins here (answering, full power, SIM ready): these tests are
// about the five handlers and what they send and read.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/device_charset.h"
#include "engine/perif_cala.h"
#include "engine/perif_phonebook.h"
#include "engine/perif_cbc.h"
#include "engine/perif_cclk.h"
#include "engine/perif_cops.h"
#include "engine/perif_csq.h"
#include "foundation/tixutils_datetime.h"
#include "platform/tick.h"
#include "tests/engine/engine_on_sim.h"
#include "tests/engine/status_stubs.h"
#include "tests/support/code_pages.h"

using EngineTest::TEngineOnSim;
using W = VMainWindowLink;

namespace {

using TestSupport::Cz;

bool StartsWith(const std::string& s, const std::string& prefix)
{
    // compare() takes at most prefix.size() characters of s from position 0, so an s shorter than
    // the prefix compares unequal and gives false, while an empty prefix matches every string; the
    // transcript filters below depend on this.
    return s.compare(0, prefix.size(), prefix) == 0;
}

// A device clock frozen at 8 Dec 2002 10:37:20; the PC at 10:00:00.
const ModemSim::TDateTime DeviceTime{2002, 12, 8, 10, 37, 20};
// The PC is 37 min 20 s behind the frozen device clock, so every test booted with a frozen clock
// expects a device offset of 37*60+20 = 2240 seconds.
const double PcTime = DateTimeOf(2002, 12, 8, 10, 0, 0);

// A device alarm an hour ahead with `text` on it.
std::function<void(ModemSim::TDevice&)> AlarmOf(std::string text)
{
    // The comma operator runs the three assignments in order; the alarm lands 3 600 000 ms after
    // the device's own clock, not the PC's.
    return [text](ModemSim::TDevice& d) { d.alarmSet = true, d.alarmMs = d.Clock().NowMs() + 3600000, d.alarmText = text; };
}

// Each test builds a new rig, so device state and transcript start empty every time; `status` is
// the object the stubbed handlers report into.
struct StatusOnSim : ::testing::Test {
    TStubStatus status;
    std::unique_ptr<TEngineOnSim> rig;

    void TearDown() override
    {
        // The rig is destroyed before the PC clock override is cleared, and clearing it keeps a
        // later test from inheriting the frozen PC time.
        rig.reset();
        Tixutils::SetNowFunction(nullptr);
    }
    // Boots the simulator and the engine; `before` runs on the device
    // before the handlers' first tick.
    void boot(const std::string& profile, bool frozenClock = false,
              const std::function<void(ModemSim::TDevice&)>& before = nullptr,
              const std::function<void(ModemSim::TProfile&)>& tweak = nullptr,
              std::initializer_list<int> real = {VPerifModem::hCOPS, VPerifModem::hCSQ, VPerifModem::hCCLK,
                                                 VPerifModem::hCALA, VPerifModem::hCBC})
    {
        ModemSim::TSimOptions options;
        options.profile = ModemSim::TProfile::Builtin(profile);
        // The profile is tweaked before it is moved into the rig, because the simulator takes its
        // own copy at construction.
        if (tweak)
            tweak(options.profile);
        // Both clocks are frozen together: the device reads a manual time and the engine's "now"
        // returns PcTime. This keeps the offsets and alarm times checked below exact.
        if (frozenClock) {
            options.time = std::make_shared<ModemSim::TManualTime>(ModemSim::DateTimeToMs(DeviceTime));
            Tixutils::SetNowFunction([] { return PcTime; });
        }
        rig = std::make_unique<TEngineOnSim>(std::move(options));
        std::string error;
        ASSERT_TRUE(rig->Boot(&error)) << error;
        // `before` runs after Boot but before the handlers are installed and restarted, so their
        // first queries already see the altered device.
        if (before)
            rig->Sim().WithDevice(before);
        // Only the handlers listed in `real` stay real; the rest are replaced by stubs reporting
        // into `status`.
        InstallStatusStubs(rig->Engine(), status, real);
        rig->Engine().restart(Platform::GetTickCount());
    }
    // The alarm set `seconds` ahead with `text` and written, until `done` too; the command sent.
    std::string writeAlarm(const std::string& text, int seconds, const std::function<bool()>& done = [] { return true; })
    {
        // The text goes into the edit the handler reads, and it must be there before requestWrite
        // so that this write picks it up.
        rig->window.texts[W::EditCALAtext] = text;
        m().cala().setRelative(seconds, true);
        m().cala().requestWrite();
        // The write counts as finished when the request flag clears and the caller's extra
        // condition holds, for example the charset having been restored.
        EXPECT_TRUE(rig->RunUntil([&] { return !m().cala().isWriteRequested() && done(); }, 30000)) << dump();
        // Returns the newest AT+CALA=" command, or "" when none was sent, so a missing write fails
        // the ends_with checks instead of throwing.
        return commands("AT+CALA=\"").empty() ? "" : commands("AT+CALA=\"").back();
    }
    VPerifModem& m() { return rig->Engine().getHandlers(); }
    std::vector<std::string> commands(const std::string& prefix)
    {
        std::vector<std::string> out;
        // The transcript keeps the send order, so the filtered list can be compared with an exact
        // expected sequence.
        for (const auto& c : rig->Sim().Transcript().Commands())
            if (StartsWith(c, prefix))
                out.push_back(c);
        return out;
    }
    std::string dump() { return rig->Sim().Transcript().ToText(); }
};

using V = std::vector<std::string>;

}  // namespace

TEST_F(StatusOnSim, OperatorNamesListAndManualSelection)
{
    // The device starts in numeric format.
    boot("tc35", false, [](ModemSim::TDevice& d) { d.copsFormat = 2; });
    VPerifCOPS& cops = m().cops();
    // Quiet means settled and idle, with either nothing to restore (-1) or the device's own format
    // already set again; without the last part the wait could end between reads.
    auto quiet = [&] {
        const int restore = cops.getFormatToRestore();
        return cops.isSettled() && !cops.isBusy() && (restore == -1 || restore == cops.getFormat());
    };
    ASSERT_TRUE(rig->RunUntil(quiet, 20000)) << dump();
    // The handler reads in the device's format 2, then switches to long (0) and short (1) names,
    // reading after each, and finally puts format 2 back.
    EXPECT_EQ(commands("AT+COPS"),
              (V{"AT+COPS?", "AT+COPS=3,0", "AT+COPS?", "AT+COPS=3,1", "AT+COPS?", "AT+COPS=3,2"}));
    // Sent holds what the device answered, which shows each format was really reported.
    const std::string answers = rig->Sim().Transcript().Stream(ModemSim::TDirection::Sent);
    EXPECT_NE(answers.find("+COPS: 0,2,\"23001\"\r\n"), std::string::npos);
    EXPECT_NE(answers.find("+COPS: 0,0,\"T-Mobile CZ\"\r\n"), std::string::npos);
    EXPECT_NE(answers.find("+COPS: 0,1,\"TMO CZ\"\r\n"), std::string::npos);
    ASSERT_EQ(cops.operatorCount(), 1);
    EXPECT_EQ(cops.operatorAt(0)->name(), "T-Mobile CZ");
    EXPECT_EQ(cops.operatorAt(0)->shortName, "TMO CZ");
    EXPECT_EQ(cops.operatorAt(0)->numericName, "23001");
    // The combo item pairs the long name with the numeric code read as an integer, here 23001.
    EXPECT_EQ(rig->window.comboItems.at(0), std::make_pair(std::string("T-Mobile CZ"), 23001));
    int format = -1;
    rig->Sim().WithDevice([&](ModemSim::TDevice& d) { format = d.copsFormat; });
    EXPECT_EQ(format, 2);  // the device's own format is back

    // The query button: the list arrives seconds later.
    const uint32_t asked = Platform::GetTickCount();
    rig->Engine().sendLine(asked, "AT+COPS=?", -1);
    ASSERT_TRUE(rig->RunUntil([&] { return cops.operatorCount() == 3; }, 20000)) << dump();
    // The simulated network scan needs at least 2 s, so the list cannot come from a cached answer.
    EXPECT_GE(Platform::GetTickCount() - asked, 2000u);
    EXPECT_EQ(cops.operatorAt(1)->name(), "Vodafone CZ");
    EXPECT_EQ(cops.operatorAt(2)->status, 3);
    ASSERT_TRUE(rig->RunUntil([&] { return !cops.isBusy(); }, 5000));

    // The user picks the second operator, which the device takes 5 s over.
    rig->Sim().AddFault("+COPS=1* late 4000");
    cops.requestSelect(1);
    ASSERT_TRUE(rig->RunUntil([&] { return cops.getCurrentIndex() == 1 && cops.isSettled(); }, 20000))
        << dump();
    // The manual pick uses format 2 and the numeric code of list entry 1.
    EXPECT_EQ(commands("AT+COPS=1"), V{"AT+COPS=1,2,\"23003\""});
    // Nothing went to the device until its OK.
    using E = ModemSim::TTranscriptEntry;
    const std::vector<E> e = rig->Sim().Transcript().Entries();
    const auto pick = std::find_if(e.begin(), e.end(), [](const E& x) {
        return x.direction == ModemSim::TDirection::Command && StartsWith(x.data, "AT+COPS=1");
    });
    // The search for OK starts at the pick, so an earlier OK cannot match.
    const auto ok = std::find_if(pick, e.end(), [](const E& x) { return x.data.find("OK\r\n") != std::string::npos; });
    ASSERT_NE(ok, e.end()) << dump();
    EXPECT_GE(ok->ms - pick->ms, 4900);
    // No line went from the engine to the device between the pick and its OK, which means the
    // engine waited for the answer.
    EXPECT_TRUE(std::none_of(pick + 1, ok, [](const E& x) { return x.direction == ModemSim::TDirection::Received; }));
    EXPECT_EQ(cops.currentName(), "Vodafone CZ");
    EXPECT_EQ(rig->window.comboIndex, 1);
    std::string current;
    rig->Sim().WithDevice([&](ModemSim::TDevice& d) { current = d.currentOperator; });
    EXPECT_EQ(current, "23003");
    // A refused pick (a forbidden network): the operator the device reports.
    const size_t reads = commands("AT+COPS?").size();
    cops.requestSelect(2);
    ASSERT_TRUE(rig->RunUntil([&] { return commands("AT+COPS?").size() > reads && cops.isSettled(); }, 20000));
    // The refused pick was still sent, and the handler keeps the operator the device reports
    // afterwards, index 1.
    EXPECT_EQ(commands("AT+COPS=1").size(), 2u);
    EXPECT_EQ(cops.currentName(), "Vodafone CZ");
    EXPECT_EQ(rig->window.comboIndex, 1);
}

TEST_F(StatusOnSim, OperatorRecoversFromDeregisteredMode)
{
    boot("tc35", false, [](ModemSim::TDevice& d) {
        d.copsMode = 2;
        // The device starts in mode 2 with no operator registered.
        d.Deregister();
    });
    VPerifCOPS& cops = m().cops();
    ASSERT_TRUE(rig->RunUntil([&] { return cops.hasOperator() && cops.isSettled(); }, 20000)) << dump();
    // The switch to automatic takes the device a second: it is waited for.
    const V cmds = commands("AT+COPS");
    ASSERT_GE(cmds.size(), 3u);
    // Only the first three commands are checked: read, switch to automatic with format 2, and a
    // read after the switch has been waited out.
    EXPECT_EQ(V(cmds.begin(), cmds.begin() + 3), (V{"AT+COPS?", "AT+COPS=0,2", "AT+COPS?"}));
    EXPECT_NE(rig->Sim().Transcript().Stream(ModemSim::TDirection::Sent).find("+COPS: 2\r\n"),
              std::string::npos);
    EXPECT_EQ(cops.getMode(), 0);
    EXPECT_EQ(cops.currentName(), "T-Mobile CZ");
}

TEST_F(StatusOnSim, SignalKeepsRssiAndBer99)
{
    boot("tc35");
    rig->Sim().SetSignal(15, 99);
    VPerifCSQ& csq = m().csq();
    // ber 99 means the quality is unknown; it is kept as 99 rather than dropped or clamped.
    ASSERT_TRUE(rig->RunUntil([&] { return csq.isKnown(); }, 10000)) << dump();
    int rssi = 0, ber = 0;
    csq.getValues(rssi, ber);
    EXPECT_EQ(rssi, 15);
    EXPECT_EQ(ber, 99);
    EXPECT_NE(rig->Sim().Transcript().Stream(ModemSim::TDirection::Sent).find("+CSQ: 15,99\r\n"),
              std::string::npos);
    // The display shows the strength and hides the quality it cannot show.
    EXPECT_EQ(rig->window.hints[W::GaugeSigStr], Cz("Síla signálu:") + " -83 dBm");
    EXPECT_FALSE(rig->window.visible[W::GaugeSigQual]);
}

TEST_F(StatusOnSim, ClockWithZoneSuffixAndTheNextWrite)
{
    boot("wavecom", true);
    VPerifCCLK& cclk = m().cclk();
    // The handler is waited on until it reaches state 2 and is idle after its test and read
    // commands.
    ASSERT_TRUE(rig->RunUntil([&] { return cclk.getState() == 2 && !cclk.isBusy(); }, 10000)) << dump();
    EXPECT_EQ(commands("AT+CCLK"), (V{"AT+CCLK=?", "AT+CCLK?"}));
    EXPECT_EQ(cclk.getOffset(), 37 * 60 + 20);
    // The zone suffix from the wavecom reply is kept so that the next write can carry it.
    EXPECT_EQ(cclk.getZoneSuffix(), "+04");
    // The edits are filled a little after the read, so the display gets time to refresh.
    rig->RunFor(300);
    EXPECT_EQ(rig->window.texts[W::EditCCLKtime], "8.12.2002 10:37:20");
    EXPECT_EQ(rig->window.texts[W::EditCCLKofs], "37m 20s");

    // The write button: PC time plus the offset edit's duration, with the
    // device's zone suffix.
    rig->window.texts[W::EditCCLKofs] = "1h";
    // The line is built as the write button would: PC 10:00:00 plus the "1h" offset edit gives
    // 11:00:00, with the "+04" suffix added.
    const std::string line = "AT+CCLK=\"02/12/08,11:00:00" + cclk.getZoneSuffix() + "\"";
    rig->Engine().sendLine(Platform::GetTickCount(), line.c_str(), -1);
    ASSERT_TRUE(rig->RunUntil([&] { return !cclk.isBusy(); }, 5000));
    EXPECT_EQ(commands("AT+CCLK=\"").back(), "AT+CCLK=\"02/12/08,11:00:00+04\"");
    EXPECT_TRUE(rig->Sim().Transcript().WaitForEvent("clock set to 02/12/08,11:00:00+04", 1000));
    // Once written, the offset is recomputed: device 11:00:00 minus PC 10:00:00 = 3600 s.
    EXPECT_EQ(cclk.getOffset(), 3600);
    EXPECT_EQ(rig->window.texts[W::EditCCLKofs], "1h");
}

TEST_F(StatusOnSim, AlarmRelativeZeroIsDeviceNowPlusOneSecond)
{
    boot("tc35", true);
    VPerifCALA& cala = m().cala();
    ASSERT_TRUE(rig->RunUntil([&] { return cala.getState() == 2 && !cala.isBusy(); }, 10000)) << dump();
    EXPECT_EQ(m().cclk().getOffset(), 37 * 60 + 20);
    EXPECT_EQ(rig->window.texts[W::EditCALAtime], "1.1.2000 0:00:00");
    // Relative 0 is PC time plus the 2240 s offset, which is the device's 10:37:20, plus one
    // second: 10:37:21.
    cala.setRelative(0, true);
    cala.requestWrite();
    ASSERT_TRUE(rig->RunUntil([&] { return !cala.isWriteRequested(); }, 5000)) << dump();
    EXPECT_EQ(commands("AT+CALA=\"").back(), "AT+CALA=\"02/12/08,10:37:21\",0,0");
    bool set = false;
    int64_t at = 0;
    rig->Sim().WithDevice([&](ModemSim::TDevice& d) {
        set = d.alarmSet;
        at = d.alarmMs;
    });
    EXPECT_TRUE(set);
    // The device stores the alarm as its own time plus 1000 ms.
    EXPECT_EQ(at, ModemSim::DateTimeToMs(DeviceTime) + 1000);
}

TEST_F(StatusOnSim, BatteryFallsBackToTheSiemensCommand)
{
    boot("tc35", false, [](ModemSim::TDevice& d) {
        d.chargerStatus = 0;
        d.batteryLevel = 64;
        d.consumption = 250;
    });
    VPerifCBC& cbc = m().cbc();
    ASSERT_TRUE(rig->RunUntil([&] { return cbc.getCharge() >= 0 && !cbc.isBusy(); }, 10000)) << dump();
    // The standard battery command is only tested; once it fails, the handler moves on to the ^SBC
    // test and read.
    EXPECT_EQ(commands("AT+CBC"), V{"AT+CBC=?"});
    EXPECT_EQ(commands("AT^SBC"), (V{"AT^SBC=?", "AT^SBC?"}));
    EXPECT_EQ(cbc.getState(), 3);
    EXPECT_EQ(cbc.getCharge(), 64);
    EXPECT_EQ(cbc.getConsumption(), 250);
    // The consumption gauge's maximum is set to 5000, so the 250 reading fits well within range.
    EXPECT_EQ(rig->window.maxValues[W::ProgressConsumption], 5000);
    EXPECT_EQ(rig->window.texts[W::LabelCBCCharger], Cz("Nepřipojen"));
}

TEST_F(StatusOnSim, AlarmTextKeepsItsLettersInUcs2OrGoesFoldedToSevenBits)
{
    // "Vstávej, žluťouč" on a TC35 in IRA, and on a device without UCS2.
    const std::string typed = "Vst\xE1vej, \x9Elu\x9Do" "u\xE8";
    for (const bool offersUcs2 : {true, false}) {
        SCOPED_TRACE(offersUcs2);
        ModemSim::TSimOptions options;
        options.profile = ModemSim::TProfile::Builtin("tc35");
        // This answer leaves UCS2 out of the charset list, which forces the folded seven-bit text.
        if (!offersUcs2)
            options.profile.cscsTest = "+CSCS: (\"GSM\",\"IRA\")";
        // Reassigning rig destroys the previous pass's engine and simulator before the next one
        // boots.
        rig = std::make_unique<TEngineOnSim>(std::move(options));
        std::string error;
        ASSERT_TRUE(rig->Boot(&error)) << error;
        InstallStatusStubs(rig->Engine(), status, {VPerifModem::hCCLK, VPerifModem::hCALA, VPerifModem::hPhonebook});
        rig->Engine().restart(Platform::GetTickCount());
        VPerifCALA& cala = m().cala();
        ASSERT_TRUE(rig->RunUntil([&] { return cala.getState() == 2 && !cala.isBusy(); }, 10000)) << dump();
        rig->window.texts[W::EditCALAtext] = typed;
        cala.setRelative(3600, true);
        cala.requestWrite();
        // Waiting for the phonebook to be ready and the handlers to be idle lets the charset
        // switch back to IRA before the device is inspected.
        ASSERT_TRUE(rig->RunUntil([&] { return !cala.isWriteRequested() && m().phonebook().isReady() && !m().isBusy(); },
                                  30000))
            << dump();
        // With UCS2 the device holds the accented letters; without it, they arrive folded to plain
        // ASCII.
        const std::string held = offersUcs2 ? "Vst\u00E1vej, \u017Elu\u0165ou\u010D" : "Vstavej, zlutouc";
        rig->Sim().WithDevice([&](ModemSim::TDevice& d) {
            EXPECT_EQ(d.alarmText, held);
            EXPECT_EQ(d.charset, "IRA") << "put back";
        });
        // When the text was folded, the edit is updated to what the device actually holds.
        EXPECT_EQ(rig->window.texts[W::EditCALAtext], offersUcs2 ? typed : "Vstavej, zlutouc");
        // Exactly one AT+CALA=" write is sent, so the charset switch did not cause a repeated
        // write.
        EXPECT_EQ(commands("AT+CALA=\"").size(), 1u);
    }
}

// The device keeps a text left out of a write: an emptied text goes as "".
TEST_F(StatusOnSim, AlarmLettersAreReadInUcs2AtTheStartAndAfterAReconnectAndAnEmptiedTextGoesEmpty)
{
    // "Vstávej Ďábel", which the TC35 holds before the program starts.
    const std::string text = "Vst\xE1vej \xCF\xE1" "bel";
    // With calaKeepsText set, the device keeps its old alarm text whenever a write leaves the text
    // out.
    boot("tc35", false, AlarmOf("Vst\u00E1vej \u010E\u00E1bel"), [](ModemSim::TProfile& p) { p.calaKeepsText = true; });
    // Settled also requires that no charset restore is pending, because the letters are read and
    // written in UCS2.
    auto settled = [&] { return m().cala().getState() == 2 && !m().isBusy() && !m().charsetSwitch().restoreDue(); };
    ASSERT_TRUE(rig->RunUntil(settled, 30000)) << dump();
    EXPECT_EQ(rig->window.texts[W::EditCALAtext], text);
    // The text goes out as UCS2 hex from VDeviceCharset::EncodeUcs2.
    EXPECT_TRUE(writeAlarm(text, 7200, settled).ends_with(",0,0,\"" + VDeviceCharset::EncodeUcs2(text) + "\"")) << dump();
    rig->window.texts[W::EditCALAtext] = "";
    // The edit is emptied first, so seeing the letters again proves they were reread after the
    // reconnect.
    rig->Engine().reopenPort(Platform::GetTickCount(), 200, false);
    // A second AT+CALA? shows that the alarm was read again after the port reopened.
    ASSERT_TRUE(rig->RunUntil([&] { return commands("AT+CALA?").size() == 2 && settled(); }, 30000)) << dump();
    EXPECT_EQ(rig->window.texts[W::EditCALAtext], text) << "read again after a reconnect";
    rig->Sim().WithDevice([&](ModemSim::TDevice& d) { EXPECT_EQ(d.charset, "IRA") << "put back"; });
    // The emptied text is sent as an explicit "", because a device that keeps omitted text would
    // otherwise hold on to the old letters.
    EXPECT_TRUE(writeAlarm("", 3600, settled).ends_with(",0,0,\"\"")) << "not left out\n" << dump();
    rig->Sim().WithDevice([](ModemSim::TDevice& d) { EXPECT_EQ(d.alarmText, ""); });
}

TEST_F(StatusOnSim, AlarmLettersGoOutWhileThePhonebookPausesAfterUnansweredCommands)
{
    // The link watcher's own: it finds where the device is after the lines given up.
    boot("tc35", false, nullptr, [](ModemSim::TProfile& p) { p.faults.push_back("+CPBS=? noanswer"); },
         {VPerifModem::hActive, VPerifModem::hCCLK, VPerifModem::hCALA, VPerifModem::hPhonebook});
    // Three unanswered AT+CPBS=? lines are the point at which the phonebook pauses.
    ASSERT_TRUE(rig->RunUntil([&] { return commands("AT+CPBS=?").size() == 3 && m().cala().getState() == 2; }, 30000));
    ASSERT_TRUE(rig->RunUntil([&] { return !m().isBusy(); }, 5000)) << dump();
    const uint32_t asked = Platform::GetTickCount();
    // The expected hex is the UCS2 encoding of the typed text.
    EXPECT_TRUE(writeAlarm("Vst\xE1vej", 3600).ends_with(",0,0,\"00560073007400E100760065006A\"")) << dump();
    // The alarm write finishes within 5 s, without waiting for the phonebook to resume.
    EXPECT_LT(Platform::GetTickCount() - asked, 5000u);
}

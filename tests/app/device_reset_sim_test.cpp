// A device that resets while the window runs: its card asks for the PIN
// again and every command fails. The window asks whether to set the
// device up again; on Yes the General page drops the operator and the
// signal of before at once, shows nothing stale while the start runs
// again, and shows the device's values once they are read anew.
#include <QComboBox>
#include <QLabel>

#include "app/form_main_controls.h"
#include "engine/perif_cops.h"
#include "engine/perif_cpin.h"
#include "engine/perif_csq.h"
#include "engine/uniset.h"
#include "platform/qt/qt_text.h"
#include "tests/app/main_window_fixture.h"
#include "widgets/gauge.h"

using namespace MainWindowTest;
using Platform::FromQString;

namespace {

struct DeviceReset : TMainWindowFixture {
    VPerifModem& m() { return w().uniset->getHandlers(); }
    std::string OperatorShown()
    {
        const int i = w().ComboOperator->currentIndex();
        return i < 0 ? std::string() : FromQString(w().ComboOperator->itemText(i));
    }
    int SignalShown() { return w().GaugeSigStr->Progress(); }
    int Count(const std::string& command)
    {
        int n = 0;
        for (const auto& c : sim->Transcript().Commands())
            n += c == command;
        return n;
    }
};

}  // namespace

// Reset with every command failing, or its power dipped ("^SYSSTART", its set-up gone).
struct DeviceResetBy : DeviceReset, ::testing::WithParamInterface<const char*> {};

TEST_P(DeviceResetBy, TheGeneralPageShowsNoStaleOperatorOrSignalWhileTheStartRunsAgain)
{
    ModemSim::TProfile p = ModemSim::TProfile::Builtin("tc35");
    p.sim = ModemSim::TSimCard::Pin;
    p.pin = "2468";
    p.pinLocksAll = true;
    StartSim(p, false, true);
    // Yes to every question: the PIN, the reset, the PIN again.
    defaultAnswer = MsgBox::IDYES;
    const std::string cfg = home + "/project/device.cfg";
    WriteFile(cfg, "[General]\r\nCommPort=" + sim->PtyPath() + "\r\nUserAdvanced=1\r\n[Project]\r\nPIN=2468\r\nTestSignal=1\r\n");
    Make(false);
    w().SetCommandLine({"-x", cfg});
    w().VTSComm321->SetCommPort(sim->PtyPath());
    w().resize(640, 600);
    w().show();
    w().VTixAppInfo1->SetInhibitApplRunning(false);
    ASSERT_TRUE(RunUntilOnDeviceTime([&] { return w().initDone; }, 10000));
    w().PageControl1->setCurrentWidget(w().SheetGeneral);
    ASSERT_TRUE(RunUntilOnDeviceTime([&] { return !OperatorShown().empty() && SignalShown() > 0; }, 60000))
        << sim->Transcript().ToText();
    const std::string before = OperatorShown();
    ASSERT_EQ(Count("AT+CPIN=\"2468\""), 1) << sim->Transcript().ToText();

    const int64_t resetAt = sim->NowMs() + 100;
    sim->RunScriptLine("at " + std::to_string(resetAt) + " " + GetParam());
    ASSERT_TRUE(RunUntilOnDeviceTime([&] { return BoxesWith(Cz("vyresetovalo")) > 0; }, 60000))
        << sim->Transcript().ToText();
    // From the reopen until the operator is read again: nothing of before.
    bool staleOperator = false, staleSignal = false;
    std::string seen;
    ASSERT_TRUE(RunUntilOnDeviceTime(
                    [&] {
                        if (Count("AT+CPIN=\"2468\"") < 2 || !m().cops().hasOperator()) {
                            staleOperator = staleOperator || !OperatorShown().empty();
                            staleSignal = staleSignal || SignalShown() > 0;
                            if (staleOperator && seen.empty())
                                seen = OperatorShown();
                            return false;
                        }
                        return true;
                    },
                    90000))
        << sim->Transcript().ToText();
    EXPECT_FALSE(staleOperator) << seen;
    EXPECT_FALSE(staleSignal);
    EXPECT_GE(BoxesWith("PIN"), 2) << "the PIN asked for again";
    // Within a minute of the reset the values are the device's again.
    ASSERT_TRUE(RunUntilOnDeviceTime([&] { return OperatorShown() == before && SignalShown() > 0; }, 60000))
        << sim->Transcript().ToText();
    EXPECT_LT(sim->NowMs() - resetAt, 60000);
    EXPECT_EQ(FromQString(w().LabelComm->text()), Cz("Připojeno"));
}

INSTANTIATE_TEST_SUITE_P(Actions, DeviceResetBy, ::testing::Values("reset 0", "poweron"),
                         [](const auto& info) { return std::string(info.param[0] == 'r' ? "Reset" : "PowerDip"); });

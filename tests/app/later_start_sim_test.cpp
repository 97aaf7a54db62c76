// A later start on the same settings: the real main window started twice
// in one home against a device whose card asks for its PIN. The first
// start remembers the configuration file that holds the PIN; the second
// one asks for it, sends it when the user agrees and goes on to the
// network, and a close after a look at the options asks nothing. And one
// after a session ended (SIGTERM) during a question.
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTimer>

#include "app/form_options.h"
#include "app/program.h"
#include "app/radio_group.h"
#include "engine/perif_cpin.h"
#include "engine/perif_csq.h"
#include "engine/uniset.h"
#include "tests/app/main_window_fixture.h"

using namespace MainWindowTest;
using Platform::FromQString;

namespace {

struct LaterStart : TMainWindowFixture {
    std::string cfg() const { return home + "/Documents/Tix/Zelvitor/Zelvitor.cfg"; }
    std::string Panel(int i) { return FromQString(w().StatusPanels[size_t(i)]->text()); }
    int Count(const std::string& command)
    {
        int n = 0;
        for (const auto& c : sim->Transcript().Commands())
            n += c == command;
        return n;
    }
    // The program as the user starts it: the remembered configuration,
    // nothing on the command line; "Yes" to the PIN question, "No" to
    // anything else.
    void StartProgram()
    {
        boxes.clear();
        Make(false);
        window->VTixAppInfo1->SetMessageBoxResponder(
            [this](const std::string&, const std::string& text, unsigned flags) {
                boxes.push_back({text, flags});
                return text.find("PIN") != std::string::npos ? MsgBox::IDYES : MsgBox::IDNO;
            });
        w().resize(760, 600);
        TMainWindowFixture::StartProgram(sim->PtyPath());
    }
};

}  // namespace

TEST_F(LaterStart, AsksForTheSavedPinSendsItAndAsksNothingAtAnUnchangedClose)
{
    StartSim(ModemSim::TProfile::Load(ZELVITOR_SOURCE_DIR "/tests/modemsim/profiles/tc35-locked.txt"));
    WriteFile(cfg(), "[General]\r\nCommPort=" + sim->PtyPath() + "\r\n[Project]\r\nPIN=2468\r\n");

    // First start: no settings yet, the options show; the PIN goes out.
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(w().firstRun);
    ASSERT_TRUE(RunUntil([&] { return w().uniset->getHandlers().cpin().isReady(); }, 30000))
        << sim->Transcript().ToText();
    EXPECT_EQ(BoxesWith(Cz("Chcete nyní vložit PIN 2468?")), 1);
    FormOptions->BtnOK->click();
    ASSERT_NO_FATAL_FAILURE(CloseProgram());
    QSettings registry(QSettings::IniFormat, QSettings::UserScope, "Tix", "Zelvitor");
    ASSERT_EQ(registry.value("Options/ConfigFile").toString().toStdString(), cfg());

    // The device starts anew: its card asks for the PIN again.
    sim->Reset(0);
    const int pinsBefore = Count("AT+CPIN=\"2468\"");
    ASSERT_EQ(pinsBefore, 1) << sim->Transcript().ToText();

    // Second start: the saved PIN is asked about, and sent.
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    EXPECT_FALSE(w().firstRun);
    ASSERT_TRUE(RunUntil([&] { return BoxesWith("PIN") > 0; }, 30000))
        << "no PIN question\n" << sim->Transcript().ToText();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Cz("Chcete nyní vložit PIN 2468?"));
    EXPECT_EQ(boxes[0].flags & 0xFFu, unsigned(MsgBox::MB_YESNOCANCEL | MsgBox::MB_ICONEXCLAMATION));
    ASSERT_TRUE(RunUntil([&] { return Count("AT+CPIN=\"2468\"") == pinsBefore + 1; }, 10000))
        << sim->Transcript().ToText();
    // On to the network: operator and signal read and shown.
    ASSERT_NO_FATAL_FAILURE(WaitUntilReady());
    EXPECT_GT(Count("AT+COPS?"), 0);
    EXPECT_GT(Count("AT+CSQ"), 0);
    EXPECT_NE(Panel(2).find("T-Mobile CZ"), std::string::npos) << Panel(2);
    int rssi = -1, ber = -1;
    w().uniset->getHandlers().csq().getValues(rssi, ber);
    EXPECT_EQ(rssi, 14);
    EXPECT_FALSE(FormOptions->isVisible()) << "the options never opened by themselves";
    EXPECT_EQ(FromQString(FormOptions->EditPIN->text()), "2468");

    // A look at the options and a close: nothing changed, nothing asked.
    w().MenuOptClick();
    RunFor(100);
    ASSERT_TRUE(FormOptions->isVisible());
    EXPECT_EQ(FromQString(FormOptions->EditPIN->text()), "2468");
    FormOptions->BtnCancel->click();
    RunFor(100);
    EXPECT_FALSE(FormOptions->isVisible());
    ASSERT_NO_FATAL_FAILURE(CloseProgram());
    EXPECT_EQ(boxes.size(), 1u) << boxes.back().text;
    EXPECT_EQ(BoxesWith(Cz("Konfigurace byla změněna")), 0);
    EXPECT_EQ(Count("AT+CPIN=\"2468\""), pinsBefore + 1) << "sent once";
}

TEST_F(LaterStart, TheEnglishPinQuestionEndsWithThePin)
{
    StartSim(ModemSim::TProfile::Load(ZELVITOR_SOURCE_DIR "/tests/modemsim/profiles/tc35-locked.txt"));
    ASSERT_NO_FATAL_FAILURE(
        RememberSettings("[General]\r\nCommPort=" + sim->PtyPath() + "\r\n[Project]\r\nPIN=2468\r\n"));
    QSettings registry(QSettings::IniFormat, QSettings::UserScope, "Tix", "Zelvitor");
    registry.setValue("Options/General/Language", "English");
    registry.sync();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(RunUntil([&] { return BoxesWith("PIN") > 0; }, 30000)) << sim->Transcript().ToText();
    EXPECT_EQ(boxes[0].text, "Do you want to enter the PIN 2468?");
    ASSERT_NO_FATAL_FAILURE(CloseProgram());
}

// ---- A session that ends during a question -------------------------------------

namespace {

enum class TThen { Nothing, ResetDevice, CloseChanged };
struct TQuestionRow {
    const char* name;
    ModemSim::TSimCard card;
    const char* pin;  // of the configuration
    TThen then;
    const char* question;
};
void PrintTo(const TQuestionRow& row, std::ostream* os) { *os << row.name; }
const TQuestionRow* ProgramRow = nullptr;  // in the program's process

struct EndDuringAQuestion : LaterStart, ::testing::WithParamInterface<TQuestionRow> {
    // Set in the program's process (this test run again): its settings.
    static const char* ProgramConfig() { return std::getenv("ZELVITOR_PROGRAM_CONFIG"); }
    void SetUp() override { ProgramConfig() ? void() : LaterStart::SetUp(); }
    void TearDown() override { ProgramConfig() ? void() : LaterStart::TearDown(); }
    // The user there: each box shown is written out; the PIN question on
    // the way to another is answered Yes; the save row changes the call
    // type and closes.
    static void Probe()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && !box->property("seen").toBool()) {
            box->setProperty("seen", true);
            std::printf("box: %s\n", box->text().toUtf8().constData());
            std::fflush(stdout);
            if (box->text().startsWith("Chcete") && !box->text().startsWith(ProgramRow->question))
                box->button(QMessageBox::Yes)->click();
        } else if (ProgramRow->then == TThen::CloseChanged && !box && FormMain && FormMain->initDone &&
                   !FormMain->closing) {
            FormMain->RGroupCallType->Button(1)->click();
            QTimer::singleShot(0, FormMain, [] { FormMain->close(); });  // not in this timer's own call
        }
    }
};

}  // namespace

TEST_P(EndDuringAQuestion, EndsAtOnceAndTheNextStartShowsTheWindow)
{
    const TQuestionRow& row = GetParam();
    if (ProgramConfig()) {  // the program, as its entry runs it
        ::setenv("XDG_CONFIG_HOME", ProgramConfig(), 1);
        ProgramRow = &row;
        qAddPreRoutine([] {
            auto* probe = new QTimer(qApp);
            QObject::connect(probe, &QTimer::timeout, &Probe);
            probe->start(20);
        });
        char name[] = "zelvitor";
        char* argv[] = {name, nullptr};
        EXPECT_EQ(RunProgram(1, argv), 0);
        return;
    }
    ModemSim::TProfile profile = ModemSim::TProfile::Builtin("tc35");
    profile.sim = row.card;
    profile.pin = "2468";
    profile.pinLocksAll = row.then == TThen::ResetDevice;
    StartSim(profile);
    ASSERT_NO_FATAL_FAILURE(
        RememberSettings("[General]\r\nCommPort=" + sim->PtyPath() + "\r\n[Project]\r\nPIN=" + row.pin + "\r\n"));
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    qputenv("ZELVITOR_PROGRAM_CONFIG", configHome.Path().toUtf8());
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    qunsetenv("ZELVITOR_PROGRAM_CONFIG");
    std::string output;
    const auto shown = [&] {
        output += program.readAll().toStdString();
        return output.find(std::string("box: ") + row.question) != std::string::npos;
    };
    if (row.then == TThen::ResetDevice) {
        ASSERT_TRUE(RunUntil([&] { return Count("AT+CSQ") > 0; }, 60000)) << output;
        sim->Reset(0);
    }
    ASSERT_TRUE(RunUntil(shown, 60000)) << output << sim->Transcript().ToText();

    program.terminate();  // SIGTERM, as at a log-out
    EXPECT_TRUE(program.waitForFinished(5000));
    shown();
    // A sanitizer's report ends the program with another status.
    EXPECT_TRUE(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0) << output;
    QSettings registry(QSettings::IniFormat, QSettings::UserScope, "Tix", "Zelvitor");
    EXPECT_EQ(registry.value("Options/Forms/FormMain/Visible").toInt(), -1) << "saved while shown";

    // The next start on the same settings: shown, painted, at work.
    const size_t commands = sim->Transcript().Commands().size();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    EXPECT_TRUE(w().isVisible());
    EXPECT_NE(w().grab().toImage().pixelColor(w().PageControl1->geometry().center()), QColor(Qt::black));
    EXPECT_TRUE(RunUntil([&] { return sim->Transcript().Commands().size() > commands + 2; }, 10000));
    ASSERT_NO_FATAL_FAILURE(CloseProgram());
}

INSTANTIATE_TEST_SUITE_P(
    Questions, EndDuringAQuestion,
    ::testing::Values(
        TQuestionRow{"Pin", ModemSim::TSimCard::Pin, "2468", TThen::Nothing, "Chcete nyní vložit PIN 2468?"},
        TQuestionRow{"BadPin", ModemSim::TSimCard::Pin, "1111", TThen::Nothing, "Byl zadán špatný PIN"},
        TQuestionRow{"NoCard", ModemSim::TSimCard::NoCard, "", TThen::Nothing, "Není vložena SIM karta"},
        TQuestionRow{"DeviceReset", ModemSim::TSimCard::Pin, "2468", TThen::ResetDevice,
                     "Zařízení se zřejmě vyresetovalo"},
        TQuestionRow{"SaveQuestion", ModemSim::TSimCard::Ready, "", TThen::CloseChanged, "Konfigurace byla změněna"}),
    [](const ::testing::TestParamInfo<TQuestionRow>& info) { return std::string(info.param.name); });

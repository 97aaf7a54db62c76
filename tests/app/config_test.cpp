// Configuration files: reading, writing, the File menu, the save question
// at closing and the files named on the command line.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "app/form_about.h"
#include "app/form_options.h"
#include "app/radio_group.h"
#include "engine/device_charset.h"
#include "engine/perif_active.h"
#include "engine/perif_cpin.h"
#include "engine/perif_phonebook.h"
#include "engine/perif_smss.h"
#include "engine/uniset.h"
#include "phonebook/phonebook.h"
#include "platform/ini_file.h"
#include "platform/qt/qt_text.h"
#include "serial/vtscomm32.h"
#include "translation/tixlanguage.h"
#include "tests/app/main_window_fixture.h"

using namespace MainWindowTest;
using Platform::FromQString;

namespace {

// Adds a few probes to the main-window test fixture: the PIN as typed in the options dialog, a
// file's permission bits, a port path that cannot exist, and a count over the modem simulator's
// transcript.
struct Config : TMainWindowFixture {
    // The options dialog's PIN edit is read straight from the widget, so it shows what the last
    // load put there, not what a saved file holds.
    std::string Pin() { return FromQString(FormOptions->EditPIN->text()); }
    // Only the permission bits (mask 0777) are returned; a failed stat gives 0, so a missing file
    // can never match an expected mode such as 0600.
    unsigned Mode(const std::string& path)
    {
        // Zero-initialised so nothing undefined is read if stat fails before filling it.
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0;
    }
    // A port that does not exist: naming it never opens a real device.
    std::string NoPort() const { return root.path().toStdString() + "/no-such-port"; }
    // Entries of the device from `from` on, of one direction, holding `part`.
    int Since(size_t from, ModemSim::TDirection d, const std::string& part)
    {
        // The entries are copied once, so the count covers a single snapshot even while the device
        // keeps talking.
        const auto all = sim->Transcript().Entries();
        // The start is clamped to the entry count: with from = 10 and 7 entries the range is empty
        // and the count is 0 rather than running past the end. Only entries of the given direction
        // whose data contains `part` anywhere are counted.
        return int(std::count_if(all.begin() + long(std::min(from, all.size())), all.end(),
                                 [&](const auto& e) { return e.direction == d && e.data.find(part) != std::string::npos; }));
    }
};

}  // namespace

// A load followed by a save must keep every value the program knows and leave the rest of the file
// as it was.
TEST_F(Config, RoundTripKeepsValuesAndEverythingElseOfTheFile)
{
    Make(false);
    const std::string folder = home + "/projects/";
    const std::string path = folder + "modem.cfg";
    // The file carries a leading comment, a key the program does not read (Colour) and a whole
    // foreign section ([Other]), so the save below can be checked for keeping them.
    WriteFile(path,
              "; my modem\r\n[General]\r\nCommPort=" + NoPort() +
                  "\r\nUserAdvanced=2\r\nAutomatic=1\r\nColour=blue\r\n"
                  "[Project]\r\nCallType=1\r\nPIN=1234\r\nTestSignal=2\r\nOftenCSQ=30\r\n"
                  "MyPhone=+420777123456\r\n[Other]\r\nx=1\r\n");
    // A name ending in .cfg is taken as the remembered configuration file, which the assertion
    // confirms before anything is loaded.
    w().rememberConfigName(path);
    ASSERT_EQ(w().configFileName, path);
    // The last argument asks for problems to be reported; a clean load must raise no message box.
    w().loadConfig("modem.cfg", folder, true);
    EXPECT_TRUE(boxes.empty());

    EXPECT_EQ(w().VTSComm321->GetCommPort(), NoPort());
    EXPECT_EQ(FormOptions->RGroupAdvanced->ItemIndex(), 2);
    EXPECT_EQ(FormOptions->RGroupAutom->ItemIndex(), 1);
    EXPECT_EQ(w().callType, 1);
    EXPECT_EQ(Pin(), "1234");
    EXPECT_TRUE(w().CheckTestSignal->isChecked()) << "TestSignal=2 is true";
    EXPECT_EQ(FromQString(FormOptions->EditOftenCSQ->text()), "30");
    EXPECT_EQ(FromQString(FormOptions->EditMyPhone->text()), "+420777123456");
    // No phonebook file: Phonebook.ini beside the configuration.
    EXPECT_EQ(w().OpenDialogPB.initialDir, folder);
    EXPECT_EQ(w().OpenDialogPB.fileName, "Phonebook.ini");
    EXPECT_EQ(w().SaveDialogPB.initialDir, folder);

    FormOptions->EditPIN->setText("4321");
    w().CheckTestSignal->setChecked(false);
    // Marked dirty by hand so the check after saving shows that a successful save sets configClean
    // again.
    w().configClean = false;
    ASSERT_TRUE(w().saveConfig(path));
    EXPECT_TRUE(w().configClean);
    // The saved file is read back with the platform's own INI reader, independent of the window.
    const Platform::TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("General", "CommPort", ""), NoPort());
    EXPECT_EQ(ini.ReadString("General", "UserAdvanced", ""), "2");
    EXPECT_EQ(ini.ReadString("General", "Automatic", ""), "1");
    EXPECT_EQ(ini.ReadString("General", "Colour", ""), "blue");
    EXPECT_EQ(ini.ReadString("Project", "CallType", ""), "1");
    EXPECT_EQ(ini.ReadString("Project", "PIN", ""), "4321");
    // The checkbox is written as 0 once cleared, although the loaded value was 2.
    EXPECT_EQ(ini.ReadString("Project", "TestSignal", ""), "0");
    EXPECT_EQ(ini.ReadString("Project", "OftenCSQ", ""), "30");
    EXPECT_EQ(ini.ReadString("Project", "MyPhone", ""), "+420777123456");
    // The phonebook key is written even though it was absent when read, as the folder plus the
    // default name.
    EXPECT_EQ(ini.ReadString("Project", "PhonebookFileName", ""), folder + "Phonebook.ini");
    EXPECT_EQ(ini.ReadString("Other", "x", ""), "1");
    // rfind at position 0 only matches at the very start, so this proves the comment line is still
    // first in the file.
    EXPECT_EQ(ReadFile(path).rfind("; my modem\r\n", 0), 0u);
    // The language is kept in the per-user INI settings under Tix/Zelvitor, not in the
    // configuration file.
    QSettings registry(QSettings::IniFormat, QSettings::UserScope, "Tix", "Zelvitor");
    EXPECT_EQ(registry.value("Options/General/Language").toString(), QString::fromUtf8("Česky"));

    // Read back into a fresh window: the same values.
    window.reset();
    // A new window starts with nothing of the old one, so these values can only come from the
    // file.
    Make(false);
    w().loadConfig("modem.cfg", folder, true);
    EXPECT_EQ(Pin(), "4321");
    EXPECT_FALSE(w().CheckTestSignal->isChecked());
    EXPECT_EQ(w().OpenDialogPB.initialDir + w().OpenDialogPB.fileName, folder + "Phonebook.ini");
}

TEST_F(Config, PhonebookFileNameIsSplitIntoFolderAndName)
{
    Make(false);
    // The path is split at its last slash; the folder keeps its trailing slash and both dialogs
    // get the bare name.
    w().setPhonebookFileName("/data/phones/list.ini");
    EXPECT_EQ(w().OpenDialogPB.initialDir, "/data/phones/");
    EXPECT_EQ(w().OpenDialogPB.fileName, "list.ini");
    EXPECT_EQ(w().SaveDialogPB.fileName, "list.ini");
    // A relative name is taken from the current folder.
    w().setPhonebookFileName("book.ini");
    // Only the shape of the folder is checked: it is absolute, starting and ending with a slash,
    // whatever the current folder is.
    EXPECT_EQ(w().OpenDialogPB.fileName, "book.ini");
    EXPECT_EQ(w().OpenDialogPB.initialDir.front(), '/');
    EXPECT_EQ(w().OpenDialogPB.initialDir.back(), '/');
}

TEST_F(Config, SavingCreatesFoldersWithDotsAndAnOwnerOnlyFile)
{
    Make(false);
    // Neither folder exists yet and both contain dots, so saving must create the whole chain and
    // must not take a dot in a folder for the file's suffix.
    const std::string path = home + "/my.projects/v1.2/device.cfg";
    FormOptions->EditPIN->setText("2468");
    w().configClean = false;
    ASSERT_TRUE(w().saveConfig(path));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(w().configClean);
    // Mode returns 0 for a missing file, so this also fails if nothing was written.
    EXPECT_EQ(Mode(path), 0600u) << "the file holds the PIN";
    EXPECT_EQ(Platform::TIniFile(path).ReadString("Project", "PIN", ""), "2468");

    // It loads again from there: the folder's dots do not matter.
    window.reset();
    Make(false);
    w().loadConfig("device.cfg", home + "/my.projects/v1.2/", true);
    EXPECT_EQ(Pin(), "2468");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Config, LoadingLooksAtTheSuffixOfTheFileName)
{
    Make(false);
    const std::string dotted = home + "/dir.x/";
    // Each file's PIN is its own name, so Pin() afterwards tells which file was read last.
    for (const char* name : {"a.b.cfg", "a.CFG", "a.cfg", "a.txt", "data"})
        WriteFile(dotted + name, std::string("[Project]\r\nPIN=") + name + "\r\n");

    // Loads with reporting off, the name resolved against the folder.
    w().loadConfig("a.b.cfg", dotted, false);
    EXPECT_EQ(Pin(), "a.b.cfg");
    // The suffix is matched without regard to case.
    w().loadConfig("a.CFG", dotted, false);
    EXPECT_EQ(Pin(), "a.CFG");
    // A full path with an empty folder works the same as name plus folder.
    w().loadConfig(dotted + "a.cfg", "", true);
    EXPECT_EQ(Pin(), "a.cfg");
    EXPECT_TRUE(boxes.empty());

    // Another suffix: nothing read, nothing said.
    w().loadConfig("a.txt", dotted, true);
    // The PIN still names a.cfg, which proves a.txt was skipped; no box shows that the skip is
    // silent.
    EXPECT_EQ(Pin(), "a.cfg");
    EXPECT_TRUE(boxes.empty());

    // No suffix at all: said even when loading silently.
    w().loadConfig("data", dotted, false);
    // Nothing was read, yet one box appears although reporting was off.
    EXPECT_EQ(Pin(), "a.cfg");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Cz("Nelze zjistit příponu konfiguračního souboru ") + "data");
    // The low byte of the flags is zero here, while the missing-file box below has 0x10 in bits 4
    // to 7, so the two messages differ in kind; the low nibble holds the button set, as the close
    // question's check shows.
    EXPECT_EQ(boxes[0].flags & 0xFF, 0u);

    // A missing file: said only when asked to report.
    boxes.clear();
    // With reporting off a missing file raises no box.
    w().loadConfig("gone.cfg", dotted, false);
    EXPECT_TRUE(boxes.empty());
    w().loadConfig("gone.cfg", dotted, true);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Cz("Konfigurační soubor gone.cfg nebyl nalezen"));
    EXPECT_EQ(boxes[0].flags & 0xF0, 0x10u);
    // A folder of that name is no file.
    QDir().mkpath(QString::fromStdString(dotted + "folder.cfg"));
    // Cleared so the directory's own message is counted alone.
    boxes.clear();
    // A directory whose name ends in .cfg is not read as a file and is reported with exactly one
    // box.
    w().loadConfig("folder.cfg", dotted, true);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(Config, AFailedSaveSaysSoAndKeepsTheWindowOpen)
{
    Make(false);
    // A plain file where a folder is needed makes folder creation fail for any path beneath it.
    WriteFile(home + "/plain-file", "x");
    const std::string bad = home + "/plain-file/sub/a.cfg";
    w().configFileName = bad;
    w().configClean = false;
    // The save returns false and leaves configClean false, so the change is not lost from view.
    EXPECT_FALSE(w().saveConfig(bad));
    EXPECT_FALSE(w().configClean);
    // Two separate boxes appear: one for the folder that could not be made and one for the failed
    // save.
    EXPECT_EQ(BoxesWith(Cz("Nelze vytvořit složku ") + home + "/plain-file"), 1);
    EXPECT_EQ(BoxesWith(Cz("Konfiguraci se nepodařilo uložit do souboru ") + bad), 1);

    // At closing, "Yes" fails the same way: the window stays and asks again.
    boxes.clear();
    // The fixture hands these answers to the questions in turn.
    answers = {MsgBox::IDYES};
    bool canClose = true;
    w().FormCloseQuery(canClose);
    // A failed save at closing keeps the window open.
    EXPECT_FALSE(canClose);
    // Both close-question flags are cleared after the failure, so the next close asks again
    // instead of passing silently.
    EXPECT_FALSE(w().closeQueryAsked);
    EXPECT_FALSE(w().closeQueryBusy);
    EXPECT_EQ(BoxesWith(Cz("Konfigurace byla změněna. Chcete ji uložit do souboru\n") + bad + " ?"), 1);
    // No closes without saving and still ends with configClean true.
    answers = {MsgBox::IDNO};
    canClose = true;
    w().FormCloseQuery(canClose);
    EXPECT_TRUE(canClose);
    EXPECT_TRUE(w().configClean);
}

TEST_F(Config, SaveQuestionAtClosing)
{
    Make(false);
    const std::string path = home + "/q/z.cfg";
    // The folder q does not exist, so the Yes answer below must create it to write the file.
    w().configFileName = path;

    // Unchanged: nothing asked.
    bool canClose = true;
    // With nothing changed the close passes without a question, yet closeQueryAsked is set, so
    // later close steps pass straight through.
    w().FormCloseQuery(canClose);
    EXPECT_TRUE(canClose);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(w().closeQueryAsked);

    // Changed, Cancel: stays open and asks again next time.
    w().closeQueryAsked = false;
    // The flag is cleared by hand and the configuration marked dirty so that the question is asked
    // again.
    w().configClean = false;
    answers = {MsgBox::IDCANCEL};
    w().FormCloseQuery(canClose);
    EXPECT_FALSE(canClose);
    ASSERT_EQ(boxes.size(), 1u);
    // The low nibble of the flags holds the button set: Yes, No and Cancel.
    EXPECT_EQ(boxes[0].flags & 0xF, unsigned(MsgBox::MB_YESNOCANCEL));
    canClose = true;
    answers = {MsgBox::IDYES};
    // canClose was left false by Cancel and is reset, so only this call's answer decides.
    w().FormCloseQuery(canClose);
    EXPECT_TRUE(canClose);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(w().configClean);
    // Yes wrote the file, which also means the missing folder was created.
    EXPECT_FALSE(ReadFile(path).empty()) << "Yes saves";
    // Once answered, the repeated close steps pass without asking.
    w().configClean = false;
    // closeQueryAsked is still set from the Yes answer, so this step passes without a second
    // question although the configuration is dirty again.
    w().FormCloseQuery(canClose);
    EXPECT_TRUE(canClose);
    EXPECT_EQ(boxes.size(), 2u);
    // While the question is on screen nothing closes.
    w().closeQueryAsked = false;
    // closeQueryBusy stands for the question being on screen; any close step meanwhile refuses,
    // even with canClose true on entry.
    w().closeQueryBusy = true;
    w().FormCloseQuery(canClose);
    EXPECT_FALSE(canClose);
}

TEST_F(Config, SaveQuestionShowsANonAsciiPathInTheCodePage)
{
    Make(false);
    // The file system's bytes are UTF-8; the question is in cp1250.
    const std::string path = home + "/slo\u017Eka/\u017Eluv.cfg";
    // The path contains non-ASCII characters in UTF-8, as the file system sees them.
    w().configFileName = path;
    w().configClean = false;
    answers = {MsgBox::IDCANCEL};
    bool canClose = true;
    w().FormCloseQuery(canClose);
    ASSERT_EQ(boxes.size(), 1u);
    // The expected text passes the path through the same helper as the fixed wording, so the path
    // and the message end up in one encoding.
    EXPECT_EQ(boxes[0].text, Cz("Konfigurace byla změněna. Chcete ji uložit do souboru\n") + Cz(path.c_str()) + " ?");
    EXPECT_EQ(boxes[0].text.find(path), std::string::npos) << "no raw UTF-8 bytes";
}

TEST_F(Config, OnlyCfgNamesAreRemembered)
{
    Make(false);
    // Only names ending in .cfg, in any case, replace the remembered name.
    w().configFileName = "/a/first.cfg";
    w().rememberConfigName("/a/x.txt");
    EXPECT_EQ(w().configFileName, "/a/first.cfg");
    // The .cfg here belongs to a folder, not to the file name, so the name is not taken.
    w().rememberConfigName("/a/dir.cfg/x");
    EXPECT_EQ(w().configFileName, "/a/first.cfg");
    w().rememberConfigName("/a.b/second.CFG");
    EXPECT_EQ(w().configFileName, "/a.b/second.CFG");
}

TEST_F(Config, FileMenuLoadsAndSavesThroughTheDialogs)
{
    Make(false);
    // Shown, with the engine at work: the options dialog is not.
    w().show();
    w().createEngine();
    const std::string chosen = home + "/some.where/mine.cfg";
    WriteFile(chosen, "[Project]\r\nPIN=9999\r\n");
    std::vector<std::string> shown;
    std::string answer = chosen;
    // The file dialog is replaced by a stub that records the dialog's name with its initial folder
    // and file, then answers with `answer`, which later steps change.
    w().RunFileDialog = [&](TFormMain::TFileDialogSetup& setup, std::string& out) {
        shown.push_back(setup.name + " " + setup.initialDir + setup.fileName);
        out = answer;
        return true;
    };
    w().configFileName = home + "/Documents/Tix/Zelvitor/Zelvitor.cfg";
    // Chained assignment gives the open and save dialogs the same folder and the same file name.
    w().OpenDialogCfg.initialDir = w().SaveDialogCfg.initialDir = home + "/Documents/Tix/Zelvitor/";
    w().OpenDialogCfg.fileName = w().SaveDialogCfg.fileName = "Zelvitor.cfg";

    // The dialog's folder did not exist; the assertion after shows it is created before the dialog
    // runs.
    w().ItemFileLoadAnyCfgClick();
    EXPECT_TRUE(TFormMain::directoryExists(home + "/Documents/Tix/Zelvitor/")) << "the folder is made first";
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "OpenDialogCfg " + home + "/Documents/Tix/Zelvitor/Zelvitor.cfg");
    EXPECT_EQ(Pin(), "9999");
    // The PIN is handed to the engine's PIN handler at load time, not only to the options dialog.
    EXPECT_EQ(w().uniset->getHandlers().cpin().getPIN(), "9999") << "the PIN reaches the engine at once";
    EXPECT_EQ(w().configFileName, chosen);
    // The loaded file has no phonebook key, so the phonebook default moves beside the chosen file.
    EXPECT_EQ(w().OpenDialogPB.initialDir + w().OpenDialogPB.fileName, home + "/some.where/Phonebook.ini");
    EXPECT_TRUE(w().configClean) << "loading counts as no change";
    // Nor does showing the options change anything.
    w().MenuOptClick();
    EXPECT_TRUE(FormOptions->isVisible());
    EXPECT_EQ(Pin(), "9999");
    EXPECT_TRUE(w().configClean);
    // Cancel closes the options without applying anything, so the configuration stays clean for
    // what follows.
    FormOptions->BtnCancel->click();

    // Saved under another suffix: written, but not the remembered file.
    answer = home + "/out/x.txt";
    // The file is written under the .txt name, but the remembered name stays, since only .cfg
    // names are kept.
    w().ItemFileSavePCcfgClick();
    EXPECT_EQ(Platform::TIniFile(answer).ReadString("Project", "PIN", ""), "9999");
    EXPECT_EQ(w().configFileName, chosen);

    answer = home + "/gone.cfg";  // missing: the remembered file stays
    w().ItemFileLoadAnyCfgClick();
    EXPECT_EQ(w().configFileName, chosen);
    // A cancelled dialog does nothing.
    w().RunFileDialog = [](TFormMain::TFileDialogSetup&, std::string&) { return false; };
    // The stub now reports a cancelled dialog, so no load happens and the remembered name stays.
    w().ItemFileLoadAnyCfgClick();
    EXPECT_EQ(w().configFileName, chosen);
}

TEST_F(Config, StartUpLoadsTheFilesOfTheCommandLineInOrder)
{
    const std::string a = home + "/cfg.d/a.cfg";
    const std::string b = home + "/cfg.d/b.cfg";
    WriteFile(a, "[Project]\r\nPIN=1111\r\nMyPhone=111\r\n");
    WriteFile(b, "[Project]\r\nPIN=2222\r\n");
    // The files exist before the window is made, so start-up can find them.
    Make(false);
    // A port that cannot exist keeps start-up from opening any real device.
    w().VTSComm321->SetCommPort(NoPort());
    // Switches are skipped; absolute paths are files; the last one wins.
    w().SetCommandLine({"-geometry", "", a, b, "-x"});
    // Lifting the inhibit and then setting the running flag sets off the start-up sequence;
    // initDone shows it finished.
    w().VTixAppInfo1->SetInhibitApplRunning(false);
    w().VTixAppInfo1->SetApplRunning(true);
    ASSERT_TRUE(w().initDone);
    EXPECT_EQ(Pin(), "2222");
    // b has no MyPhone, so the value from a is replaced by the default: each load sets keys a file
    // lacks back to their defaults.
    EXPECT_EQ(FromQString(FormOptions->EditMyPhone->text()), "") << "b has no number: the default";
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(w().configClean) << "loading counts as no change";

    // First start: the proposed file in the documents folder, the options.
    EXPECT_TRUE(w().firstRun);
    // No configuration path was stored in the settings here; the next test, which stores one, gets
    // firstRun false.
    EXPECT_EQ(w().configFileName, home + "/Documents/Tix/Zelvitor/Zelvitor.cfg");
    EXPECT_EQ(w().tempDir, home + "/Documents/Tix/Zelvitor/");
    EXPECT_TRUE(FormOptions->isVisible());
    // With Cancel disabled the first-run options can only be left with OK.
    EXPECT_FALSE(FormOptions->BtnCancel->isEnabled()) << "a first run closes only with OK";
}

TEST_F(Config, StartUpLoadsTheRememberedFileSilently)
{
    const std::string cfg = home + "/remembered/z.cfg";
    WriteFile(cfg, "[Project]\r\nPIN=5555\r\nMyPhone=+420123\r\n");
    // The remembered file and temp folder go into the same per-user settings the window reads,
    // synced before the window is made.
    QSettings registry(QSettings::IniFormat, QSettings::UserScope, "Tix", "Zelvitor");
    registry.setValue("Options/ConfigFile", QString::fromStdString(cfg));
    registry.setValue("Options/TempDir", QString::fromStdString(home + "/tmp/"));
    registry.sync();
    Make(false);
    w().VTSComm321->SetCommPort(NoPort());
    // A missing command-line file is reported, and start-up then falls back on the remembered
    // file.
    w().SetCommandLine({home + "/gone.cfg"});  // not there: said, and the remembered one loads
    w().VTixAppInfo1->SetInhibitApplRunning(false);
    w().VTixAppInfo1->SetApplRunning(true);
    ASSERT_TRUE(w().initDone);
    EXPECT_EQ(BoxesWith(Cz("Konfigurační soubor gone.cfg nebyl nalezen")), 1);
    EXPECT_FALSE(w().firstRun);
    EXPECT_FALSE(FormOptions->isVisible());
    // The about dialog shown at start-up is not the branded one.
    EXPECT_FALSE(FormAbout->branded) << "start-up shows the plain about dialog";
    EXPECT_EQ(Pin(), "5555");
    EXPECT_EQ(w().tempDir, home + "/tmp/");
    EXPECT_EQ(w().OpenDialogCfg.initialDir, home + "/remembered/");
    EXPECT_EQ(w().SaveDialogCfg.fileName, "z.cfg");
    // The own number reached the window.
    EXPECT_EQ(FromQString(w().LabelMyPhone->text()), "+420123");
    // The label belonging to the own number is shown once a number was loaded.
    EXPECT_FALSE(w().LabelLabMyPhone->isHidden());
    EXPECT_TRUE(w().configClean);

    // The remembered file missing: nothing said.
    window.reset();
    boxes.clear();
    ::unlink(cfg.c_str());
    // The remembered file was deleted; start-up must stay silent about it, as the empty box list
    // confirms.
    Make(false);
    w().VTSComm321->SetCommPort(NoPort());
    w().VTixAppInfo1->SetInhibitApplRunning(false);
    w().VTixAppInfo1->SetApplRunning(true);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Config, MessagesComeFromTheLanguage)
{
    Make(false);
    // With English selected, every message below comes in that language, in the order raised.
    w().VTixLanguage1->SetCurrLanguage("English");
    w().loadConfig("gone.cfg", home + "/", true);
    WriteFile(home + "/data", "x");
    w().loadConfig("data", home + "/", true);
    WriteFile(home + "/file", "x");
    w().saveConfig(home + "/file/a.cfg");
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].text, "Configuration file gone.cfg not found");
    EXPECT_EQ(boxes[1].text, "Cannot find out the extension of configuration file data");
    EXPECT_EQ(boxes[2].text, "Cannot create directory " + home + "/file");
    // Only the start is compared, since the failed-save message may carry more text after the
    // path.
    EXPECT_EQ(boxes[3].text.rfind("The configuration could not be saved to file " + home + "/file/a.cfg", 0), 0u)
        << boxes[3].text;
}

TEST_F(Config, WhatWaitsForTheDeviceIsAskedAboutBeforeTheConnectionEnds)
{
    ModemSim::TProfile profile = ModemSim::TProfile::Builtin("tc35");
    // The fault delays the device's answer to any send command, so the SMS is still outstanding
    // while the questions below are asked.
    profile.faults.push_back("+CMGS=* late 20000");
    StartSim(profile, false, true);
    ASSERT_NO_FATAL_FAILURE(StartOnSim(QSize(640, 600)));
    auto& h = w().uniset->getHandlers();
    // Pending entries are marked only once the phonebook is read and idle, so nothing overwrites
    // them.
    ASSERT_TRUE(RunUntilOnDeviceTime([&] { return h.phonebook().isReady() && !h.phonebook().isBusy(); }, 60000));
    // A send and three entries wait; the new-entry row's typing, with no position, does not.
    VTixPhoneBook& book = h.phonebook().getPhonebook();
    // Four records are marked pending, yet the expected question counts three.
    for (int i : {20, 21, 22, 10000}) {
        book.storageByName("SM")->getRecord(i)->setEditedNumber("60200" + std::to_string(i));
        book.storageByName("SM")->getRecord(i)->markPending(false);
    }
    w().BtnSMSNew->click();
    w().EditSMStel->setText("+420777123456");
    // The send starts now, and its late answer keeps it outstanding through the three questions.
    w().BtnSMSSend->click();
    const std::string waiting = Cz("Záznamy telefonního seznamu čekající na zápis do zařízení: 3\n"
                                   "Zpráva SMS se právě odesílá a její výsledek ještě nepřišel.\n");
    const std::string no = Cz(" přesto? (Ne: program zůstane připojen a dokončí to.)");
    // Closing, "Odpojit" and another port, each answered No: nothing ends.
    w().close();
    w().BtnDisCon->click();
    WriteFile(home + "/other.cfg", "[General]\r\nCommPort=" + NoPort() + "\r\n");
    // The paths and contents are kept to check later that the refused load left other.cfg alone
    // and that the close-time save went to the remembered file.
    const std::string cfg = w().configFileName, other = ReadFile(home + "/other.cfg");
    w().RunFileDialog = [&](TFormMain::TFileDialogSetup&, std::string& out) { out = home + "/other.cfg"; return true; };
    w().ItemFileLoadAnyCfgClick();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, waiting + Cz("Ukončit program") + no);
    EXPECT_EQ(boxes[1].text, waiting + Cz("Odpojit") + no);
    EXPECT_EQ(boxes[2].text.rfind(waiting + Cz("Nahrát přesto nastavení s portem ") + NoPort() + "?", 0), 0u);
    // The refused load left the port on the simulator.
    EXPECT_EQ(w().VTSComm321->GetCommPort(), sim->PtyPath());
    // All done, the window still there and the message's row saying how its send ended: nothing is asked.
    ASSERT_TRUE(RunUntilOnDeviceTime([&] { return book.waitingWrites() == 0 && !h.smss().isSendOutstanding(); }, 60000));
    // The close refused earlier did not leave a pending close behind.
    EXPECT_FALSE(w().closing);
    EXPECT_EQ(Platform::FromQString(w().LabelSMSState->text()), Cz("Odeslána"));
    // Entry 22 reached the device's SM storage, so the waiting writes really were finished.
    sim->WithDevice([](ModemSim::TDevice& d) { EXPECT_EQ(d.phonebook.Find("SM")->entries.count(22), 1u); });
    // With nothing waiting, disconnecting asks no question, as the unchanged box count shows.
    w().BtnDisCon->click();
    EXPECT_EQ(boxes.size(), 3u);
    // The port closes on a later timer tick, not inside the click, hence the wait.
    EXPECT_TRUE(RunUntil([&] { return !w().VTSComm321->Connected(); }, 5000)) << "closed on the tick";
    // A change saved at closing goes to the remembered file; the next start opens its port.
    w().CheckTestSignal->click();
    answers = {MsgBox::IDYES};
    ASSERT_NO_FATAL_FAILURE(CloseProgram());
    // other.cfg is byte for byte as before: its load was refused, so the save went elsewhere.
    EXPECT_EQ(ReadFile(home + "/other.cfg"), other);
    EXPECT_EQ(Platform::TIniFile(cfg).ReadString("Project", "TestSignal", ""), "0");
    // Started with the no-such port, the program still ends on the simulator's port, which comes
    // from the file saved at closing.
    ASSERT_NO_FATAL_FAILURE(StartProgram(NoPort()));
    EXPECT_EQ(w().VTSComm321->GetCommPort(), sim->PtyPath());
}

// "Odpojit", then closing, while the phonebook reads in UCS2, also just after a "^SYSSTART" (its set-up kept, in UCS2
// still or in its own set): the way back goes before the port closes, a forgotten set asked first and no switch to a
// device found in its own set; the next start finds the device's own set. A read still coming when the wait ends
// leaves the device in UCS2: "Pripojit" puts it back before any command that carries text.
TEST_F(Config, TheDeviceIsPutBackInItsOwnSetBeforeThePortCloses)
{
    StartSim(ModemSim::TProfile::Builtin("tc35"), false, true);
    ASSERT_NO_FATAL_FAILURE(StartOnSim(QSize(640, 600)));
    VPerifModem& h = w().uniset->getHandlers();
    const std::string ask = "AT+CSCS?", back = "AT+CSCS=\"IRA\"";
    // Each row names whether it closes or disconnects, the set the device is put in before a
    // ^SYSSTART (empty for none), the commands that must end the transcript, and whether the
    // phonebook read is slowed.
    const struct { bool closing; std::string setAtSign; std::vector<std::string> last; bool slow = false; } rows[] = {
        {false, "", {back}}, {false, "UCS2", {ask, back}}, {false, "IRA", {ask}}, {false, "", {"AT+CPBR=1,250"}, true},
        {true, "UCS2", {ask, back}}};
    // Filled from the device inside the wait so the condition can read it.
    std::string set;
    for (const auto& row : rows) {
        const size_t from = sim->Transcript().Size();
        // This row's slow fault keeps a read still coming when the wait for the port to close
        // ends.
        if (row.slow)
            sim->AddFault("+CPBR= slowcard x1");
        // Waits until the device is in UCS2 and a phonebook read has been issued since this row
        // began.
        ASSERT_TRUE(RunUntilOnDeviceTime([&] {
            sim->WithDevice([&](ModemSim::TDevice& d) { set = d.charset; });
            return set == "UCS2" && Since(from, ModemSim::TDirection::Command, "AT+CPBR=1,") > 0;
        }, 60000)) << sim->Transcript().ToText();
        if (!row.setAtSign.empty()) {
            // The device's set is changed before the restart notice, so the program cannot know it
            // and must treat the set as forgotten.
            sim->WithDevice([&](ModemSim::TDevice& d) { d.charset = row.setAtSign; });
            sim->InjectLine("^SYSSTART");
            ASSERT_TRUE(RunUntil([&] { return h.charset().forgotten() && h.active().isAnswering(); }, 5000));
        }
        // Marked clean so closing raises no save question that would stop the row.
        w().configClean = true;
        // void() gives both branches of the conditional the same type, since only the side effect
        // matters.
        row.closing ? void(w().close()) : w().BtnDisCon->click();
        // A closing row waits for closeDone, a disconnecting row for the port to close.
        ASSERT_TRUE(RunUntil([&] { return row.closing ? w().closeDone : !w().VTSComm321->Connected(); }, 10000));
        const std::vector<std::string> sent = sim->Transcript().Commands();
        ASSERT_GE(sent.size(), row.last.size());
        // Only the tail of the command list is compared: exactly the row's expected last commands,
        // in order.
        EXPECT_EQ(std::vector<std::string>(sent.end() - row.last.size(), sent.end()), row.last)
            << sim->Transcript().ToText();
        if (row.closing)
            break;
        // This click reconnects, setting up and reading the phonebook again.
        w().BtnDisCon->click();  // "Pripojit": set up and read anew
        // The command count at disconnect is captured by value, so the search looks only at
        // commands sent after reconnecting.
        const auto withText = [&, opened = sent.size()] {  // the first command with text since
            const std::vector<std::string> now = sim->Transcript().Commands();
            // A double quote marks a command that carries text.
            const auto it =
                std::find_if(now.begin() + long(opened), now.end(), [](auto& c) { return c.find('"') != c.npos; });
            return it == now.end() ? std::string() : *it;
        };
        if (row.slow)
            ASSERT_TRUE(RunUntilOnDeviceTime([&] { return !withText().empty(); }, 30000) && withText() == back)
                << sim->Transcript().ToText();
    }
    // Destroying the window and starting anew checks what the device reports as its set at
    // start-up.
    window.reset();
    const size_t from = sim->Transcript().Size();
    ASSERT_NO_FATAL_FAILURE(StartOnSim(QSize(640, 600)));
    ASSERT_TRUE(RunUntilOnDeviceTime([&] { return Since(from, ModemSim::TDirection::Sent, "+CSCS: \"") > 0; }, 60000));
    // Exactly one reply since the restart reports IRA.
    EXPECT_EQ(Since(from, ModemSim::TDirection::Sent, "+CSCS: \"IRA\""), 1) << sim->Transcript().ToText();
}

// Edits kept for a lost port's device, another port chosen in the list: asked first; No keeps the port, Yes forgets them.
TEST_F(Config, EditsKeptForALostPortDoNotReachTheDeviceOfAnotherPortChosenInTheList)
{
    ModemSim::TProfile first = ModemSim::TProfile::Builtin("tc35");
    // The device never answers a phonebook write, so the edit stays unfinished when the port is
    // lost.
    first.faults.push_back("+CPBW= noanswer");
    StartSim(first, false, true);
    ASSERT_NO_FATAL_FAILURE(StartOnSim(QSize(640, 600)));
    auto& h = w().uniset->getHandlers();
    ASSERT_TRUE(RunUntilOnDeviceTime([&] { return h.phonebook().isReady() && !h.phonebook().isBusy(); }, 60000));
    VTixPhoneBookRecord* entry = h.phonebook().getPhonebook().storageByName("SM")->getRecord(20);
    // The comma operator runs both calls in one statement: the number first, then the pending
    // mark.
    entry->setEditedNumber("602000020"), entry->markPending(false);
    // Waits until the write was really sent, so the edit belongs to the first device.
    ASSERT_TRUE(RunUntilOnDeviceTime([&] { return Since(0, ModemSim::TDirection::Command, "AT+CPBW=20,") > 0; }, 30000));
    const std::string lost = sim->PtyPath();
    // The first simulator is moved out and kept alive, so a second one can take its place while
    // the first still exists to disappear.
    const std::unique_ptr<ModemSim::TModemSim> firstSim = std::exchange(sim, nullptr);
    StartSim(ModemSim::TProfile::Builtin("tc35"), false, true);  // another device on another port
    firstSim->Disappear();
    // Losing the port keeps the unfinished edit aside instead of dropping it.
    ASSERT_TRUE(RunUntil([&] { return h.phonebook().getPhonebook().keptEditCount() == 1; }, 10000));
    ASSERT_TRUE(w().VTSComm321->GetAutoReconnect());
    // The first port change is answered No, the second Yes.
    answers = {MsgBox::IDNO, MsgBox::IDYES};
    w().ComboComm->setEditText(Platform::ToQString(sim->PtyPath()));
    // The change handler is called directly after the text is set, as a list choice would.
    w().ComboCommChange();
    // Joining both strings checks in one comparison that the combo text and the port both went
    // back to the lost port.
    EXPECT_EQ(FromQString(w().ComboComm->currentText()) + w().VTSComm321->GetCommPort(), lost + lost) << "No: kept";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Cz("Záznamy telefonního seznamu čekající na zápis do zařízení: 1\nPřejít přesto na port ") +
                                 sim->PtyPath() + Cz("? (Ne: zůstane port ") + lost + Cz(" a program to dokončí s jeho zařízením.)"));
    w().ComboComm->setEditText(Platform::ToQString(sim->PtyPath()));
    w().ComboCommChange();
    EXPECT_EQ(boxes.size(), 2u);
    // Yes drops the kept edit.
    EXPECT_EQ(h.phonebook().getPhonebook().keptEditCount(), 0);
    ASSERT_TRUE(RunUntilOnDeviceTime([&] {
        // Waits until the new device's phonebook read has moved on to ME and the phonebook is
        // ready again.
        return Since(0, ModemSim::TDirection::Command, "AT+CPBS=\"ME\"") > 0 && h.phonebook().isReady();
    }, 60000)) << sim->Transcript().ToText();
    // The prefix also matches position 20, so no write of the kept entry reached the new device.
    EXPECT_EQ(Since(0, ModemSim::TDirection::Command, "AT+CPBW=2"), 0) << sim->Transcript().ToText();
}

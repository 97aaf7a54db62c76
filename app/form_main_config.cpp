// Configuration files (".cfg"): loading, reading, saving through a
// temporary file, the File menu and the save question at closing.
//
// Paths are kept as the file system's bytes (UTF-8); messages show them in
// the system code page, as every text of the program.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStringList>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "app/app_info.h"
#include "app/form_main.h"
#include "engine/perif_phonebook.h"
#include "engine/perif_smss.h"
#include "engine/uniset.h"
#include "foundation/tixutils_format.h"
#include "phonebook/phonebook.h"
#include "platform/codepage.h"
#include "platform/ini_file.h"
#include "platform/qt/qt_text.h"
#include "serial/vtscomm32.h"
#include "translation/tixlanguage.h"

using W = VMainWindowLink;

namespace {

// A path shown in a message: from the file system's UTF-8 to the system code page.
std::string Shown(const std::string& path)
{
    return Platform::Utf8ToAnsi(path, Platform::SystemCodePage());
}

// The first line of a question about phonebook edits still to be written.
std::string WaitingWrites(TFormMain& form, int writes)
{
    // The count fills %1 through SafePrintf, and the trailing newline lets the question that
    // follows start on its own line.
    return Tixutils::SafePrintf(form.text("WaitingWrites", "Z\xE1znamy telefonn\xEDho seznamu \xE8" "ekaj\xED" "c\xED "
                                                           "na z\xE1pis do za\xF8\xEDzen\xED: %1"),
                                {writes}) +
           "\n";
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    // This returns false for an empty path, a missing one or a directory, so loadConfig never
    // tries to read a folder as a configuration.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// "description|pattern|..." as Qt's name filters.
QStringList NameFilters(const std::string& filter)
{
    const QStringList parts = Platform::ToQString(filter).split(QLatin1Char('|'));
    QStringList out;
    // Parts are taken in pairs of description and pattern, and an unpaired last part is dropped.
    // For example, "Config (*.cfg)|*.cfg|All (*.*)|*.*" gives "Config (*.cfg)" and "All (*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        // Patterns joined by ';' become space-separated, as Qt's name filters expect, and "*.*"
        // becomes "*" so that names without a dot still match.
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
        // The description's own bracketed part is cut off and rebuilt from the converted pattern,
        // so the list shows the Qt form.
        out << parts[i].section(QLatin1Char('('), 0, 0).trimmed() + QStringLiteral(" (") + pattern +
                   QLatin1Char(')');
    }
    return out;
}

}  // namespace

// ---- Paths ---------------------------------------------------------------------

std::string TFormMain::ExtractFilePath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // The trailing slash is kept, so "/a/b.cfg" gives "/a/". A name without a slash gives an empty
    // folder, so folder + name still rebuilds the path.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string TFormMain::ExtractFileName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // "/a/b.cfg" gives "b.cfg", and a name without a slash is returned whole.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool TFormMain::directoryExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool TFormMain::ensureDirectory(const std::string& path)
{
    if (directoryExists(path))
        return true;
    // Each prefix ending just before a '/' is created in turn, starting at index 1 so the root
    // slash is not taken as an empty folder. For example, "/u/x/cfg/" checks "/u", "/u/x" and
    // "/u/x/cfg". The last part is created only when the path ends with '/', as ExtractFilePath
    // returns it.
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] != '/')
            continue;
        const std::string folder = path.substr(0, i);
        if (directoryExists(folder))
            continue;
        // A failed mkdir counts only if the folder still does not exist afterwards, so a folder
        // that appeared meanwhile is accepted.
        if (::mkdir(folder.c_str(), 0777) != 0 && !directoryExists(folder)) {
            VTixAppInfo1->MessageBox2(text("CannotCreateDirectory", "Nelze vytvo\xF8it slo\x9Eku ") + Shown(folder),
                                      MsgBox::MB_ICONHAND);
            return false;
        }
    }
    return true;
}

// ---- Loading -----------------------------------------------------------------------

bool TFormMain::loadConfig(const std::string& name, const std::string& folder, bool reportErrors)
{
    // The folder is joined directly, so it must be empty or end with '/'. The File menu passes a
    // full path with an empty folder.
    const std::string path = folder + name;
    if (!FileExists(path)) {
        if (reportErrors)
            VTixAppInfo1->MessageBox2(
                Tixutils::SafePrintf(text("ConfigNotFound", "Konfigura\xE8n\xED soubor %1 nebyl nalezen"),
                                     {Shown(name)}),
                MsgBox::MB_ICONHAND);
        // A missing file is reported only when reportErrors is set, whereas a missing extension
        // below is always reported.
        return false;
    }
    // The extension of the file's own name: folders may hold dots.
    const std::string fileName = ExtractFileName(path);
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos) {
        VTixAppInfo1->MessageBox2(
            text("ConfigNoExtension", "Nelze zjistit p\xF8\xEDponu konfigura\xE8n\xEDho souboru ") + Shown(name),
            MsgBox::MB_OK);
        return false;
    }
    // Any extension other than cfg fails silently, without the file being read.
    return Platform::SameTextIC(fileName.substr(dot + 1), "cfg") && readConfigFile(path);
}

bool TFormMain::readConfigFile(const std::string& path)
{
    // What a file holds is no change of the user's: the edits' and the
    // language's change notices must not mark the configuration changed.
    const bool clean = configClean;
    const Platform::TIniFile ini(path);
    // Another port ends the connection: what waits for the device is
    // asked about first, and "No" loads nothing.
    const std::string port = ini.ReadString("General", "CommPort", "COM1");
    // The question comes before any setting changes, so a refusal leaves the port and everything
    // else as it was.
    if (VTSComm321 && VTSComm321->Connected() && port != VTSComm321->GetCommPort() &&
        !confirmDropWaiting(ceOtherPort, port))
        return false;
    // Kept phonebook edits belong to the old port's device and are forgotten. Whether the current
    // connection is up is passed on as atNextClear.
    if (VTSComm321 && port != VTSComm321->GetCommPort())
        forgetPhonebookEdits(VTSComm321->Connected());
    if (VTSComm321)
        VTSComm321->SetCommPort(port);
    ComboComm->update();
    if (VTSComm321)
        VTSComm321->SetCommComboBoxIndex(ComboComm);
    ComboComm->update();
    // The language comes from the registry, not from the file; saveConfig writes it there as well.
    VTixLanguage1->SetCurrLanguage(
        VTixAppInfo1->ReadRegistryString("Options\\General", "Language", "\xC8" "esky"));
    setOptionIndex(W::RGroupAdvanced, ini.ReadInteger("General", "UserAdvanced", 0));
    setOptionIndex(W::RGroupAutom, ini.ReadInteger("General", "Automatic", 0));
    // The value goes into the member first, and showCallType then only displays it in the radio
    // group.
    callType = ini.ReadInteger("Project", "CallType", 0);
    showCallType();
    setOptionText(W::EditPIN, ini.ReadString("Project", "PIN", ""));
    CheckTestSignal->setChecked(ini.ReadInteger("Project", "TestSignal", 1) != 0);
    setOptionText(W::EditOftenCSQ, ini.ReadString("Project", "OftenCSQ", "15"));
    // The default is Phonebook.ini beside the current configFileName. That is why the File menu
    // takes the new name before loading, so a file without its own entry gets one beside it.
    setPhonebookFileName(
        ini.ReadString("Project", "PhonebookFileName", ExtractFilePath(configFileName) + "Phonebook.ini"));
    setMyPhone(ini.ReadString("Project", "MyPhone", ""));
    // Restoring the saved flag undoes any change notices raised by the setters above. The early
    // return above needs no restoring because it comes before any setter.
    configClean = clean;
    return true;
}

void TFormMain::setPhonebookFileName(const std::string& path)
{
    std::string absolute = path;
    // A relative path is made absolute against the current directory for the dialog's folder,
    // while the file name is taken from the path as given. For example, "pb/Phonebook.ini" in
    // /home/u gives the name "Phonebook.ini" and the folder "/home/u/pb/".
    if (!absolute.empty() && absolute[0] != '/')
        absolute = QFile::encodeName(QDir::currentPath()).toStdString() + "/" + absolute;
    SaveDialogPB.fileName = OpenDialogPB.fileName = ExtractFileName(path);
    // Both phonebook dialogs share the same name and folder, so opening and saving start at the
    // same file.
    SaveDialogPB.initialDir = OpenDialogPB.initialDir = ExtractFilePath(absolute);
}

// ---- Saving ------------------------------------------------------------------------------

bool TFormMain::saveConfig(const std::string& path)
{
    // The result is not checked. A folder that cannot be made is reported inside ensureDirectory,
    // and the save still goes on to UpdateFile.
    ensureDirectory(ExtractFilePath(path));
    // Written whole into a temporary file that replaces the old one; what
    // else the old file held stays. The file holds the PIN: owner only.
    Platform::TIniFile ini(path);
    ini.SetWriteThrough(false);
    ini.SetCreateMode(0600);
    if (VTSComm321)
        ini.WriteString("General", "CommPort", VTSComm321->GetCommPort());
    ini.WriteInteger("General", "Automatic", optionIndex(W::RGroupAutom));
    ini.WriteInteger("General", "UserAdvanced", optionIndex(W::RGroupAdvanced));
    ini.WriteInteger("Project", "CallType", callType);
    ini.WriteString("Project", "PIN", optionText(W::EditPIN));
    // The language goes to the registry rather than into the file.
    VTixAppInfo1->WriteRegistryString("Options\\General", "Language", VTixLanguage1->GetCurrLanguage());
    ini.WriteBool("Project", "TestSignal", CheckTestSignal->isChecked());
    ini.WriteString("Project", "MyPhone", myPhone());
    ini.WriteString("Project", "OftenCSQ", optionText(W::EditOftenCSQ));
    std::string phonebook = OpenDialogPB.initialDir;
    if (!phonebook.empty() && phonebook.back() != '/')
        phonebook += '/';
    // The phonebook path is rebuilt from the open dialog's folder and name, adding a '/' when the
    // folder lacks one. An empty folder leaves just the name.
    ini.WriteString("Project", "PhonebookFileName", phonebook + OpenDialogPB.fileName);
    if (!ini.UpdateFile()) {
        // errno is read straight after UpdateFile, before building the message can change it; a
        // value of 0 adds no system reason.
        const int error = errno;
        std::string message = Tixutils::SafePrintf(
            text("ConfigNotSaved", "Konfiguraci se nepoda\xF8ilo ulo\x9Eit do souboru %1"), {Shown(path)});
        if (error != 0)
            message += "\n" + Shown(std::strerror(error));
        VTixAppInfo1->MessageBox2(message, MsgBox::MB_ICONHAND);
        return false;
    }
    // Only a successful write marks the configuration clean.
    configClean = true;
    return true;
}

void TFormMain::rememberConfigName(const std::string& name)
{
    const std::string fileName = ExtractFileName(name);
    const size_t dot = fileName.rfind('.');
    // Only a name whose extension is .cfg replaces configFileName; any other name keeps the old
    // one.
    if (dot != std::string::npos && Platform::SameTextIC(fileName.substr(dot), ".cfg"))
        configFileName = name;
}

bool TFormMain::useConfigName(const std::string& name, const std::function<bool()>& use)
{
    // If use fails, the previous name comes back, so a failed load or save does not change the
    // file the close question names.
    const std::string previous = configFileName;
    rememberConfigName(name);
    if (use())
        return true;
    configFileName = previous;
    return false;
}

// ---- File menu -------------------------------------------------------------------------------

void TFormMain::ItemFileLoadAnyCfgClick()
{
    ensureDirectory(OpenDialogCfg.initialDir);
    std::string chosen;
    // RunFileDialog may be empty, and then nothing happens. A cancelled dialog or an empty choice
    // also returns here.
    if (!RunFileDialog || !RunFileDialog(OpenDialogCfg, chosen) || chosen.empty())
        return;
    // The dialog remembers the chosen folder and name even if the load then fails.
    OpenDialogCfg.initialDir = ExtractFilePath(chosen);
    OpenDialogCfg.fileName = ExtractFileName(chosen);
    // The name is taken before the file is read: a file without a
    // phonebook file of its own gets one beside it.
    useConfigName(chosen, [&] { return loadConfig(chosen, "", true); });
}

void TFormMain::ItemFileSavePCcfgClick()
{
    ensureDirectory(SaveDialogCfg.initialDir);
    std::string chosen;
    if (!RunFileDialog || !RunFileDialog(SaveDialogCfg, chosen) || chosen.empty())
        return;
    SaveDialogCfg.initialDir = ExtractFilePath(chosen);
    SaveDialogCfg.fileName = ExtractFileName(chosen);
    // A failed save puts back the earlier configFileName through useConfigName.
    useConfigName(chosen, [&] { return saveConfig(chosen); });
}

bool TFormMain::runFileDialog(TFileDialogSetup& setup, std::string& chosen)
{
    std::vector<std::string> files;
    if (!runFilesDialog(setup, files))
        return false;
    // Only the first selected file is kept; runFilesDialog never returns true with an empty list.
    chosen = files.front();
    return true;
}

bool TFormMain::runFilesDialog(TFileDialogSetup& setup, std::vector<std::string>& chosen)
{
    QFileDialog dialog(this);
    dialog.setObjectName(QString::fromLatin1(setup.name.c_str()));
    // The title and filter are looked up under the setup's name, the filter under name +
    // "_Filter", with the setup's own texts as defaults.
    dialog.setWindowTitle(Platform::ToQString(getLangText("FormMain", setup.name, setup.title)));
    if (!setup.filter.empty())
        dialog.setNameFilters(NameFilters(getLangText("FormMain", setup.name + "_Filter", setup.filter)));
    dialog.setDefaultSuffix(QString::fromLatin1(setup.defaultExt.c_str()));
    dialog.setAcceptMode(setup.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts any name, while opening accepts only existing files, several of them when
    // setup.several is set.
    dialog.setFileMode(setup.save ? QFileDialog::AnyFile
                                  : (setup.several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile));
    if (setup.save && !setup.confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!setup.initialDir.empty())
        dialog.setDirectory(QFile::decodeName(setup.initialDir.c_str()));
    if (!setup.fileName.empty())
        dialog.selectFile(QFile::decodeName(setup.fileName.c_str()));
    // A cancelled dialog or an empty selection returns false and leaves chosen untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    chosen.clear();
    for (const QString& file : dialog.selectedFiles())
        chosen.push_back(QFile::encodeName(file).toStdString());
    return true;
}

// ---- Save question at closing ------------------------------------------------------------

std::string TFormMain::confirmSaveQuestion()
{
    // The file name stands on its own line, followed by the question mark.
    return text("ConfirmSave", "Konfigurace byla zm\xECn\xECna. Chcete ji ulo\x9Eit do souboru") + "\n" +
           Shown(configFileName) + " ?";
}

void TFormMain::FormCloseQuery(bool& CanClose)
{
    // While the questions below are open, any further close request is refused.
    if (closeQueryBusy) {
        CanClose = false;
        return;
    }
    // Once a close has been allowed, later calls return at once without asking again and leave
    // CanClose as the caller set it.
    if (closeQueryAsked)
        return;
    closeQueryAsked = closeQueryBusy = true;
    // What still waits for the device comes before the configuration:
    // "No" keeps the program running to finish it.
    if (!confirmDropWaiting(ceClose)) {
        // Both flags are reset so the next close attempt asks everything again.
        CanClose = false;
        closeQueryAsked = closeQueryBusy = false;
        return;
    }
    if (!configClean) {
        // Yes saves; Cancel keeps the window open unless the session is ending. No, or Cancel at
        // session end, marks the configuration clean so it is not asked about again.
        const int answer = VTixAppInfo1->MessageBox2(confirmSaveQuestion(), MsgBox::MB_YESNOCANCEL);
        if (answer == MsgBox::IDYES) {
            // A file that could not be written keeps the window open,
            // unless the session is ending anyway.
            if (!saveConfig(configFileName) && !sessionEnding) {
                CanClose = false;
                closeQueryAsked = false;
            }
        } else if (answer == MsgBox::IDCANCEL && !sessionEnding) {
            CanClose = false;
            closeQueryAsked = false;
        } else {
            configClean = true;
        }
    }
    closeQueryBusy = false;
}

// ---- What waits for the device ----------------------------------------------------------------

void TFormMain::forgetPhonebookEdits(bool atNextClear)
{
    // atNextClear is passed unchanged to the phonebook; nothing happens without uniset.
    if (uniset)
        uniset->getHandlers().phonebook().getPhonebook().forgetEdits(atNextClear);
}

void TFormMain::askKeptPhonebookEdits()
{
    // Without uniset the count is 0, and no question is asked.
    const int kept = uniset ? uniset->getHandlers().phonebook().getPhonebook().keptEditCount() : 0;
    if (kept > 0) {
        const std::string question = WaitingWrites(*this, kept) +
                                     text("WaitingConnect", "Zapsat je do za\xF8\xEDzen\xED, kter\xE9 se nyn\xED "
                                                            "p\xF8ipoj\xED? (Ne: zapomenou se.)");
        // Yes keeps the edits for the device about to connect. No, or having no kept edits at all,
        // forgets them at once.
        if (VTixAppInfo1->MessageBox2(question, MsgBox::MB_YESNO | MsgBox::MB_ICONEXCLAMATION) == MsgBox::IDYES)
            return;
    }
    forgetPhonebookEdits(false);
}

bool TFormMain::confirmDropWaiting(TConnectionEnd end, const std::string& port)
{
    // Without uniset, or while the session ends, nothing is asked and the caller goes on.
    if (!uniset || sessionEnding)
        return true;
    // An edit open in the tree would be committed as the window goes: it
    // counts with the others.
    leavePhonebookEdit();
    const VTixPhoneBook& book = uniset->getHandlers().phonebook().getPhonebook();
    // Edits still to be written and kept edits both count, so 2 waiting and 1 kept put 3 into the
    // question.
    const int writes = book.waitingWrites() + book.keptEditCount();
    const bool send = uniset->getHandlers().smss().isSendOutstanding();
    // With nothing to write and no SMS being sent, no question is asked and the caller goes on.
    if (writes == 0 && !send)
        return true;
    std::string question;
    if (writes > 0)
        question = WaitingWrites(*this, writes);
    if (send)
        question += text("WaitingSend", "Zpr\xE1va SMS se pr\xE1v\xEC odes\xEDl\xE1 a jej\xED v\xFDsledek je\x9At\xEC "
                                        "nep\xF8i\x9A" "el.") +
                    "\n";
    switch (end) {
    case ceClose:
        question += text("WaitingClose", "Ukon\xE8it program p\xF8" "esto? (Ne: program z\xF9stane p\xF8ipojen a "
                                         "dokon\xE8\xED to.)");
        break;
    case ceDisconnect:
        question += text("WaitingDisconnect", "Odpojit p\xF8" "esto? (Ne: program z\xF9stane p\xF8ipojen a "
                                              "dokon\xE8\xED to.)");
        break;
    case ceOtherPort:
        question += Tixutils::SafePrintf(text("WaitingOtherPort", "Nahr\xE1t p\xF8" "esto nastaven\xED s portem %1? (Ne: "
                                                                  "nastaven\xED se nenahraje, program z\xF9stane "
                                                                  "p\xF8ipojen a dokon\xE8\xED to.)"),
                                         {Shown(port)});
        break;
    case ceChosenPort:
        // The newly chosen port fills %1 and the current one fills %2, which is empty when there
        // is no port object.
        question += Tixutils::SafePrintf(text("WaitingChosenPort", "P\xF8" "ej\xEDt p\xF8" "esto na port %1? (Ne: "
                                                                   "z\xF9stane port %2 a program to dokon\xE8\xED "
                                                                   "s jeho za\xF8\xEDzen\xEDm.)"),
                                         {Shown(port), Shown(VTSComm321 ? VTSComm321->GetCommPort() : "")});
        break;
    }
    // MB_DEFBUTTON2 makes the second button, No, the default, so accepting the default keeps what
    // waits for the device.
    const int answer =
        VTixAppInfo1->MessageBox2(question, MsgBox::MB_YESNO | MsgBox::MB_ICONQUESTION | MsgBox::MB_DEFBUTTON2);
    // The end of the session answers no one's question: the close goes on.
    return answer == MsgBox::IDYES || sessionEnding;
}

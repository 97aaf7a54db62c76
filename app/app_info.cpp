/*
 * Implements the core of VTixAppInfo: a start-up timer that raises OnApplRunning once, a one-time
 * hook on the owner's first Show, modal message boxes driven by Windows-style flags and answer
 * identifiers, and registry access by key path. Every registry call builds RegistryPath + AppName
 * + "\" + section and passes it to openStore, which uses SplitKeyPath to turn it into a store
 * (organization, application) and an inner key; paths outside "Software\" give the default or do
 * nothing. While a box is open or ProcessMessages runs, FInhibitApplRunning is set, so a start-up
 * tick handled in that nested loop returns early and the timer ticks again later. EndQuestions
 * rejects the open boxes and makes every later box answer at once.
 */
#include "app/app_info.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "app/box_key_guard.h"
#include "app/key_run_watch.h"
#include "foundation/qt/form_utils.h"
#include "foundation/utils.h"
#include "platform/ini_file.h"
#include "platform/tick.h"
#include "platform/qt/paths.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/registry.h"

using namespace MsgBox;

namespace {

// Accepts backslash and slash as separators and drops empty segments, so "\Software\\Tix/" gives
// {"Software", "Tix"}.
std::vector<std::string> splitPath(const std::string& path)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!cur.empty())
                parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        parts.push_back(cur);
    return parts;
}

}  // namespace

// Returns null when SplitKeyPath rejects the path; otherwise key receives the parts after the
// organization and application.
std::unique_ptr<Platform::TRegistry> VTixAppInfo::openStore(const std::string& keyPath, bool machineWide,
                                                            std::string& key)
{
    std::string org, app;
    if (!SplitKeyPath(keyPath, org, app, key))
        return nullptr;
    return std::make_unique<Platform::TRegistry>(machineWide, org, app);
}

VTixAppInfo::VTixAppInfo(QWidget* owner)
    : QObject(owner), FKeyRuns(std::make_unique<TKeyRunWatch>()), FOwner(owner)
{
    FStartupTimer = std::make_unique<QTimer>();
    // With a 1 ms interval, the first tick after the event loop starts runs PrivFirstTimed; the
    // timer keeps ticking until freeStartupTimer stops it.
    FStartupTimer->setInterval(1);
    connect(FStartupTimer.get(), &QTimer::timeout, this, &VTixAppInfo::PrivFirstTimed);
    FStartupTimer->start();
    if (owner) {
        owner->installEventFilter(this);
        FOwnerHooked = true;
    }
}

VTixAppInfo::~VTixAppInfo()
{
    // FOwner is a QPointer, so an owner that has already been destroyed is skipped.
    if (FOwnerHooked && FOwner)
        FOwner->removeEventFilter(this);
}

void VTixAppInfo::SetRegistryPath(const std::string& value)
{
    FRegistryPath = value;
    // For example, "Software\Tix" becomes "Software\Tix\", and an empty value becomes "\".
    if (FRegistryPath.empty() || FRegistryPath.back() != '\\')
        FRegistryPath += '\\';
}

QDateTime VTixAppInfo::GetSourceLastModified() const
{
    // The build time is parsed as ISO text, marked as UTC, and then converted to local time.
    QDateTime t = QDateTime::fromString(Platform::ToQString(TFileVersionInfo::BuildTimeUtc()), Qt::ISODate);
    t.setTimeSpec(Qt::UTC);
    return t.toLocalTime();
}

// The program counts as running once the timer pointer is null. While a visible splash waits out
// its minimum time this stays false, even though OnApplRunning has already fired.
bool VTixAppInfo::GetApplRunning() const { return !FStartupTimer; }

void VTixAppInfo::SetApplRunning(bool value)
{
    // False is ignored, because a freed timer cannot come back.
    if (value && FStartupTimer)
        PrivFirstTimed();
}

void VTixAppInfo::freeStartupTimer()
{
    FStartupTimer->stop();
    // release() nulls FStartupTimer at once, so GetApplRunning turns true and later ticks return
    // early.
    FStartupTimer.release()->deleteLater();  // we may be inside its signal
}

void VTixAppInfo::PrivFirstTimed()
{
    // Returning here leaves the timer running, so the work is retried on a later tick.
    if (!FStartupTimer || FInhibitApplRunning)
        return;  // keeps ticking until the nested loop is left
    if (!FSplash || !FSplash->isVisible()) {
        freeStartupTimer();
    } else if (Utils::IsTickElapsed(FSplashTick, uint32_t(std::max(FSplashMinTime, 0)), Platform::GetTickCount())) {
        freeStartupTimer();
        FSplash.reset();
        if (QWidget* form = Tixutils::GetFirstParentForm(this))
            form->setVisible(FMainVisible);
    }
    // The event fires on the first uninhibited tick whichever branch ran above, and never fires
    // twice.
    if (!FApplRunningFired) {
        FApplRunningFired = true;
        if (FOnApplRunning)
            FOnApplRunning(this);
    }
}

bool VTixAppInfo::eventFilter(QObject* watched, QEvent* event)
{
    if (FOwnerHooked && watched == FOwner && event->type() == QEvent::Show) {
        // Once: before the owner's own show handling.
        FOwner->removeEventFilter(this);
        FOwnerHooked = false;
        if (FOnOwnerFirstShow)
            FOnOwnerFirstShow(this);
    }
    // The Show event is not consumed, so the owner still handles it.
    return QObject::eventFilter(watched, event);
}

int VTixAppInfo::MessageBox2(const std::string& text, unsigned flags) { return MessageBox2(FAppName, text, flags); }

int VTixAppInfo::MessageBox2(const std::string& caption, const std::string& text, unsigned flags)
{
    // MessageBox and MessageBox2 behave the same: both force MB_SETFOREGROUND.
    return showBox(caption, text, flags | MB_SETFOREGROUND);
}

int VTixAppInfo::MessageBox(const std::string& text, unsigned flags) { return MessageBox(FAppName, text, flags); }

int VTixAppInfo::MessageBox(const std::string& caption, const std::string& text, unsigned flags)
{
    return showBox(caption, text, flags | MB_SETFOREGROUND);
}

namespace {

// Pairs a Qt button with the Windows identifier returned when that button is pressed.
struct TBoxButton {
    QMessageBox::StandardButton button;
    int id;
};

std::vector<TBoxButton> BoxButtons(unsigned flags)
{
    // The low nibble selects the button set. Any other value, such as 0x6, gives OK alone.
    switch (flags & 0xF) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL: return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default: return {{QMessageBox::Ok, IDOK}};
    }
}

// A box closed without a button: Cancel where it has one, else the only
// or the last answer, as the Windows box does for Escape.
int ClosedAnswer(const std::vector<TBoxButton>& buttons)
{
    for (const TBoxButton& b : buttons)
        if (b.id == IDCANCEL)
            return IDCANCEL;
    // The list is never empty, because BoxButtons always returns at least one button.
    return buttons.back().id;
}

}  // namespace

void VTixAppInfo::EndQuestions()
{
    // The flag is set before rejecting, so a box opened by code that runs during the unwinding
    // answers at once.
    FQuestionsEnded = true;
    // Innermost first; each box's own loop returns once the caller's
    // stack is back in it.
    for (auto it = FOpenBoxes.rbegin(); it != FOpenBoxes.rend(); ++it)
        if (*it)
            (*it)->reject();
}

int VTixAppInfo::showBox(const std::string& caption, const std::string& text, unsigned flags)
{
    const std::vector<TBoxButton> buttons = BoxButtons(flags);
    // This check comes before the responder, so once questions have ended the responder is never
    // asked.
    if (FQuestionsEnded)
        return ClosedAnswer(buttons);
    const bool inhibit = FInhibitApplRunning;
    FInhibitApplRunning = true;
    // Restores the caller's inhibit value on every return path, the responder's included, so
    // nested boxes restore correctly.
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{FInhibitApplRunning, inhibit};

    if (FResponder)
        return FResponder(caption, text, flags);

    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The second nibble selects the icon; unlisted values such as 0x50 show no icon.
    switch (flags & 0xF0) {
    case MB_ICONHAND: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONEXCLAMATION: icon = QMessageBox::Warning; break;
    case MB_ICONASTERISK: icon = QMessageBox::Information; break;
    default: break;
    }
    // The parent is the active window, otherwise the owner's top-level window, otherwise none.
    QWidget* parent = QApplication::activeWindow();
    if (!parent && FOwner)
        parent = FOwner->window();
    QMessageBox box(icon, Platform::ToQString(caption), Platform::ToQString(text), QMessageBox::NoButton, parent);
    for (const TBoxButton& b : buttons)
        box.addButton(b.button);
    // MB_DEFBUTTON3 is tested first, so 0x300 gives index 2. An index past the buttons falls back
    // to the first: MB_YESNO | MB_DEFBUTTON3 defaults to Yes.
    const size_t def = (flags & MB_DEFBUTTON3) ? 2 : (flags & MB_DEFBUTTON2) ? 1 : 0;
    box.setDefaultButton(buttons[def < buttons.size() ? def : 0].button);
    const TBoxKeyGuard keyGuard(&box, *FKeyRuns);
    if (flags & MB_SETFOREGROUND) {
        box.show();
        box.raise();
        box.activateWindow();
    }
    // The QPointer lets EndQuestions skip a box that is already destroyed. The Open guard below
    // pops the entry however exec returns.
    FOpenBoxes.emplace_back(&box);
    struct Open {
        std::vector<QPointer<QMessageBox>>& boxes;
        ~Open() { boxes.pop_back(); }
    } open{FOpenBoxes};
    box.exec();
    // When no listed button was pressed, for example after a reject from EndQuestions, nothing
    // matches and ClosedAnswer decides the result.
    const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
    for (const TBoxButton& b : buttons)
        if (b.button == pressed)
            return b.id;
    return ClosedAnswer(buttons);
}

bool VTixAppInfo::SplitKeyPath(const std::string& keyPath, std::string& organization,
                               std::string& application, std::string& key)
{
    std::vector<std::string> parts = splitPath(keyPath);
    // "Software" is matched without regard to case. For example,
    // "software/Tix/Zelvitor/Options/Forms" gives "Tix", "Zelvitor" and "Options\Forms"; with only
    // two parts the application is empty.
    if (parts.size() < 2 || !Platform::SameTextIC(parts[0], "Software"))
        return false;
    organization = parts[1];
    application = parts.size() > 2 ? parts[2] : std::string();
    key.clear();
    for (size_t i = 3; i < parts.size(); ++i) {
        if (!key.empty())
            key += '\\';
        key += parts[i];
    }
    return true;
}

std::string VTixAppInfo::keyPathOf(const std::string& section) const
{
    // With the defaults this yields "Software\Tix\[Unknown]\" + section until SetAppName is
    // called.
    return FRegistryPath + FAppName + "\\" + section;
}

std::string VTixAppInfo::ReadRegistryString(const std::string& section, const std::string& name,
                                             const std::string& def) const
{
    std::string key;
    auto reg = openStore(keyPathOf(section), false, key);
    // The default is returned without any read when the path is not under "Software\".
    return reg ? reg->ReadString(key, name, def) : def;
}

void VTixAppInfo::WriteRegistryString(const std::string& section, const std::string& name,
                                      const std::string& value)
{
    std::string key;
    if (auto reg = openStore(keyPathOf(section), false, key))
        reg->WriteString(key, name, value);
}

int VTixAppInfo::ReadRegistryInteger(const std::string& section, const std::string& name, int def) const
{
    std::string key;
    auto reg = openStore(keyPathOf(section), false, key);
    return reg ? reg->ReadInteger(key, name, def) : def;
}

void VTixAppInfo::WriteRegistryInteger(const std::string& section, const std::string& name, int value)
{
    std::string key;
    if (auto reg = openStore(keyPathOf(section), false, key))
        reg->WriteInteger(key, name, value);
}

void VTixAppInfo::WriteRegistryBoolean(const std::string& section, const std::string& name, bool value)
{
    // Booleans are stored as 1 or 0.
    WriteRegistryInteger(section, name, value ? 1 : 0);
}

void VTixAppInfo::DeleteRegistry(const std::string& section, const std::string& name)
{
    std::string key;
    if (auto reg = openStore(keyPathOf(section), false, key))
        reg->DeleteValue(key, name);
}

int VTixAppInfo::ReadRegistryIntegerM(const std::string& section, const std::string& name, int def) const
{
    int result = def;
    // Each read uses the previous result as its default, so the per-user value overrides. With def
    // 5, machine-wide 7 and no per-user value, the result is 7.
    for (bool machineWide : {true, false}) {
        std::string key;
        if (auto reg = openStore(keyPathOf(section), machineWide, key))
            result = reg->ReadInteger(key, name, result);  // a value that is no integer is skipped
    }
    return result;
}

std::string VTixAppInfo::ReadRegistryStringM(const std::string& section, const std::string& name,
                                             const std::string& def) const
{
    std::string result = def;
    for (bool machineWide : {true, false}) {
        std::string key;
        if (auto reg = openStore(keyPathOf(section), machineWide, key))
            result = reg->ReadString(key, name, result);
    }
    return result;
}

void VTixAppInfo::WriteRegistryIntegerM(const std::string& section, const std::string& name, int value)
{
    // Per-user is written first, so it is stored even if the machine-wide write fails.
    for (bool machineWide : {false, true}) {
        std::string key;
        if (auto reg = openStore(keyPathOf(section), machineWide, key))
            reg->WriteInteger(key, name, value);  // the machine-wide store refuses: skipped
    }
}

void VTixAppInfo::WriteRegistryStringM(const std::string& section, const std::string& name,
                                       const std::string& value)
{
    for (bool machineWide : {false, true}) {
        std::string key;
        if (auto reg = openStore(keyPathOf(section), machineWide, key))
            reg->WriteString(key, name, value);
    }
}

std::string VTixAppInfo::ReadAnyRegistryString(TRegistryRoot root, const std::string& keyPath,
                                                const std::string& name, const std::string& def) const
{
    // The user's documents folder has no registry here: the desktop names it.
    const std::vector<std::string> parts = splitPath(keyPath);
    static const char* const shellFolders[] = {"Software", "Microsoft", "Windows", "CurrentVersion",
                                               "Explorer", "Shell Folders"};
    // Only the exact six-part path takes this branch; longer or shorter paths go to the store
    // below.
    bool isShellFolders = parts.size() == 6;
    for (size_t i = 0; isShellFolders && i < 6; ++i)
        isShellFolders = Platform::SameTextIC(parts[i], shellFolders[i]);
    if (isShellFolders) {
        // Only HKEY_CURRENT_USER with "Personal" gives an answer; any other name under this key
        // returns def.
        if (root == TRegistryRoot::HKEY_CURRENT_USER && Platform::SameTextIC(name, "Personal"))
            return Platform::PersonalFolder();
        return def;
    }
    std::string key;
    // The root only chooses between the machine-wide and per-user store; the path itself must
    // still start with "Software\".
    auto reg = openStore(keyPath, root == TRegistryRoot::HKEY_LOCAL_MACHINE, key);
    return reg ? reg->ReadString(key, name, def) : def;
}

void VTixAppInfo::ProcessMessages()
{
    const bool inhibit = FInhibitApplRunning;
    // The previous value is restored afterwards rather than cleared, so a call made while a box is
    // open keeps that box's inhibition.
    FInhibitApplRunning = true;
    QCoreApplication::processEvents();
    FInhibitApplRunning = inhibit;
}

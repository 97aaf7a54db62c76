// The main window as the engine's window: the controls the handlers write
// and read, texts, message boxes, the terminal and the options.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/app_info.h"
#include "app/form_main.h"
#include "app/form_main_controls.h"
#include "app/form_main_general.h"
#include "app/terminal.h"
#include "engine/perif_modem.h"
#include "engine/uniset.h"
#include "foundation/tixutils_datetime.h"
#include "platform/codepage.h"
#include "platform/qt/qt_text.h"
#include "translation/locale_formats.h"
#include "translation/tixlanguage.h"
#include "widgets/check_control.h"
#include "widgets/gauge.h"
#include "widgets/image.h"

using Platform::FromQString;
using Platform::ToQString;
using W = VMainWindowLink;

namespace {

// Text of a control as the class library has it (caption or text).
bool ReadText(QWidget* w, std::string& out)
{
    // Tries each widget kind in turn. Any other kind returns false and leaves out unchanged, so
    // editText then returns an empty string.
    if (auto* l = qobject_cast<QLabel*>(w))
        out = FromQString(l->text());
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        out = FromQString(e->text());
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        out = FromQString(b->text());
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        out = FromQString(g->title());
    else if (auto* c = qobject_cast<TIACheckControl*>(w))
        out = c->Text();
    else if (auto* cb = qobject_cast<QComboBox*>(w))
        out = FromQString(cb->currentText());
    else
        return false;
    return true;
}

// For each kind, the setter runs only when the text differs, which avoids needless change signals
// and repaints. Widget kinds not listed are ignored.
void WriteText(QWidget* w, const std::string& text)
{
    const QString q = ToQString(text);
    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->text() != q)
            l->setText(q);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (e->text() != q)
            e->setText(q);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        if (b->text() != q)
            b->setText(q);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        if (g->title() != q)
            g->setTitle(q);
    } else if (auto* c = qobject_cast<TIACheckControl*>(w)) {
        // Always set here; this branch does no comparison.
        c->SetText(text);
    } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
        // A non-editable combo box keeps its selection: the text is not written to it.
        if (cb->isEditable() && cb->currentText() != q)
            cb->setEditText(q);
    }
}

// Windows date and time pictures ("d.M.yyyy", "H:mm:ss") of one value.
std::string FormatPicture(const std::string& picture, Tixutils::TDateTime value, const TLocaleFormats& f)
{
    // Walks the picture in runs of one repeated character, and each run becomes one field. For
    // example, "H:mm:ss" with hour 9, minute 5 and second 7 gives "9", TimeSeparator, "05",
    // TimeSeparator, "07". The first "mm" reads as minutes because it follows an hour.
    int year, month, day, hour, minute, second, msec;
    Tixutils::DecodeDate(value, year, month, day);
    Tixutils::DecodeTime(value, hour, minute, second, msec);
    // Zero-pads to the width, e.g. num(5, 2) gives "05". A wider value is not cut.
    auto num = [](int v, int width) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%0*d", width, v);
        return std::string(buf);
    };
    std::string out;
    // True from an hour run on. ':' and ' ' keep it, and so does an m run. Any other character
    // clears it, so an m run reads as minutes only right after an hour.
    bool afterHour = false;
    for (size_t i = 0; i < picture.size();) {
        const char c = picture[i];
        size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c)
            ++run;
        switch (c) {
        case 'd':
        case 'D':
            // Four or more d give the long day name, three give the short name, one or two give
            // the padded day number. DayOfWeek's value is shifted by six modulo 7 before indexing,
            // e.g. 1 becomes 0 and 7 becomes 6.
            if (run >= 4)
                out += f.LongDayNames[(Tixutils::DayOfWeek(value) + 6) % 7];
            else if (run == 3)
                out += f.ShortDayNames[(Tixutils::DayOfWeek(value) + 6) % 7];
            else
                out += num(day, int(run));
            break;
        case 'm':
        case 'M':
            // Only runs of one or two after an hour are minutes. A longer m run still gives a
            // month name.
            if (afterHour && run <= 2) {
                out += num(minute, int(run));
            } else if (run >= 4) {
                // month runs 1 to 12, which index entries 0 to 11.
                out += f.LongMonthNames[month - 1];
            } else if (run == 3) {
                out += f.ShortMonthNames[month - 1];
            } else {
                out += num(month, int(run));
            }
            break;
        case 'n':
        case 'N':
            // n and N always mean minutes, whatever came before.
            out += num(minute, run >= 2 ? 2 : 1);
            break;
        case 'y':
        case 'Y':
            // One or two y give the year modulo 100 in two digits; three or more give four digits.
            out += run <= 2 ? num(year % 100, 2) : num(year, 4);
            break;
        case 'h':
        case 'H':
            out += num(hour, run >= 2 ? 2 : 1);
            afterHour = true;
            break;
        case 's':
        case 'S':
            out += num(second, run >= 2 ? 2 : 1);
            break;
        case '/':
            out += f.DateSeparator;
            break;
        case ':':
            out += f.TimeSeparator;
            break;
        // The text between quotes is copied without the quotes. An unclosed quote copies
        // everything to the end. The continue skips the afterHour update, so quoted text does not
        // break the hour-minute link.
        case '"':
        case '\'': {
            const size_t end = picture.find(c, i + 1);
            out += picture.substr(i + 1, (end == std::string::npos ? picture.size() : end) - i - 1);
            i = end == std::string::npos ? picture.size() : end + 1;
            continue;
        }
        default:
            // Any other character is copied as many times as it repeats, e.g. a '.' run.
            out.append(run, c);
            break;
        }
        if (c != 'h' && c != 'H' && c != ':' && c != ' ')
            afterHour = afterHour && (c == 'm' || c == 'M');
        i += run;
    }
    return out;
}

}  // namespace

// ---- Texts and questions ------------------------------------------------------------

std::string TFormMain::getLangText(const std::string& Section, const std::string& Key,
                                   const std::string& Default, int Index)
{
    // Before setUpLanguage has run there is no component, so the default comes back unchanged. Any
    // negative Index is passed on as -1, e.g. -5 becomes -1.
    if (!VTixLanguage1)
        return Default;
    // In the code page of the program's data, which the defaults are in and
    // which every text the program builds is shown with.
    return VTixLanguage1->GetLangTextCP(Section, Key, Default, Index < 0 ? -1 : Index, Platform::SystemCodePage());
}

std::string TFormMain::text(const char* key, const char* czech)
{
    // Looks up a key in the "Texts" section, with the given text as the default.
    return getLangText("Texts", key, czech);
}

int TFormMain::messageBox2(const std::string& Text, int Flags)
{
    leaveEditForQuestion();
    return VTixAppInfo1->MessageBox2(Text, unsigned(Flags));
}

// Queues the notice, then starts a zero-delay single-shot timer. Several calls before it fires
// only restart that timer, and one showNotices run shows them all in order.
void TFormMain::noticeBox(const std::string& Text, int Flags)
{
    notices.emplace_back(Text, Flags);
    // On a timer of its own: Qt fires no timer again while its own slot
    // runs, so a box opened within the tick's slot would stop the tick,
    // and with it the engine, until it is answered. (A call queued from
    // the tick would run within it: the tick sends the posted events.)
    if (!noticeTimer) {
        noticeTimer = new QTimer(this);
        noticeTimer->setSingleShot(true);
        connect(noticeTimer, &QTimer::timeout, this, [this] { showNotices(); });
    }
    noticeTimer->start(0);
}

// Drains the queue in order. A re-entrant call returns at once while a box is open, and the loop
// already running then picks up the new notice.
void TFormMain::showNotices()
{
    // One at a time: one asked for while a box is open (by a tick of its
    // loop) follows once it is answered.
    if (showingNotice)
        return;
    showingNotice = true;
    while (!notices.empty()) {
        // Copied, not referenced, because the erase below would leave a reference dangling.
        const std::pair<std::string, int> notice = notices.front();
        notices.erase(notices.begin());
        messageBox2(notice.first, notice.second);
    }
    showingNotice = false;
}

// Passes caption before text to MessageBox2, the reverse of this method's parameters. Unlike
// messageBox2, it does not call leaveEditForQuestion.
int TFormMain::messageBox(const std::string& Text, const std::string& Caption, int Flags)
{
    return VTixAppInfo1->MessageBox2(Caption, Text, unsigned(Flags));
}

std::string TFormMain::dateTimeText(double DateTime)
{
    // The class library's date-time text: the short date, and the long
    // time unless the value is exactly midnight. The clock asks several
    // times a second for the same second: the last text is kept.
    const TLocaleFormats& f = LocaleFormats();
    // Rounds to the nearest second of the day count, e.g. a fraction of 0.5 gives 43200 more
    // seconds. Within one rounded second, with the same formats and separators, the stored text is
    // returned as is.
    const double second = std::floor(DateTime * 86400.0 + 0.5);
    if (second == lastDateTimeSecond && f.ShortDateFormat == lastDateFormat && f.LongTimeFormat == lastTimeFormat &&
        f.DateSeparator == lastDateSeparator && f.TimeSeparator == lastTimeSeparator)
        return lastDateTimeText;
    std::string out = FormatPicture(f.ShortDateFormat, DateTime, f);
    // The time is added only when the value has a fractional part. A whole value gives the date
    // alone.
    if (DateTime - std::floor(DateTime) != 0)
        out += " " + FormatPicture(f.LongTimeFormat, DateTime, f);
    // The key stores the rounded second plus every format field used. A change in the locale
    // formats therefore rebuilds the text.
    lastDateTimeSecond = second;
    lastDateFormat = f.ShortDateFormat;
    lastTimeFormat = f.LongTimeFormat;
    lastDateSeparator = f.DateSeparator;
    lastTimeSeparator = f.TimeSeparator;
    lastDateTimeText = out;
    return out;
}

// ---- Terminal ---------------------------------------------------------------------

void TFormMain::terminalAddLine(const char* Text, int Length, bool Binary)
{
    // Does nothing until setUpTerminal has created the terminal. Binary output goes in as a binary
    // line, everything else as a text line.
    if (VTixTerminal1)
        VTixTerminal1->addLine(Text, Length, Binary ? VTixTerminal_ltOutBin : VTixTerminal_ltOutLine);
}

bool TFormMain::terminalFocused()
{
    return VTixTerminal1 && VTixTerminal1->Focused();
}

// ---- Status bar -------------------------------------------------------------------

void TFormMain::setStatusPanel(int Panel, const std::string& Text)
{
    // Indexes outside 0 to 2 and missing panels are ignored. An unchanged text skips setText.
    if (Panel < 0 || Panel >= int(StatusPanels.size()) || !StatusPanels[size_t(Panel)])
        return;
    if (statusTexts[size_t(Panel)] == Text)
        return;
    statusTexts[size_t(Panel)] = Text;
    StatusPanels[size_t(Panel)]->setText(ToQString(Text));
}

// ---- Any control ------------------------------------------------------------------

QWidget* TFormMain::controlWidget(TControl Control) const
{
    // Maps the engine's control ids to this form's widgets; any other id goes to optionsControl.
    // When the result is null, setters store the state in shadow(Control) and getters read it from
    // there, for ids 0 to ControlCount - 1.
    switch (Control) {
    case W::LabelDevice: return LabelDevice;
    case W::ShapeProgress: return ShapeProgress;
    case W::GaugeSigStr: return GaugeSigStr;
    case W::GaugeSigQual: return GaugeSigQual;
    case W::LabelSigQual: return LabelSigQual;
    case W::CheckRegul: return CheckRegul;
    case W::CheckTestSignal: return CheckTestSignal;
    case W::ComboOperator: return ComboOperator;
    case W::BtnQueryOp: return BtnQueryOp;
    case W::ListFilesOut: return ListFilesOut;
    case W::ListFilesIn: return ListFilesIn;
    case W::GroupPowerMode: return GroupPowerMode;
    case W::CheckPowerNormal: return CheckPowerNormal;
    case W::CheckPowerSleep: return CheckPowerSleep;
    case W::CheckPowerAlarmed: return CheckPowerAlarmed;
    case W::CheckPowerDown: return CheckPowerDown;
    case W::GroupCCLK: return GroupCCLK;
    case W::EditCCLKtime: return EditCCLKtime;
    case W::EditCCLKofs: return EditCCLKofs;
    case W::BtnCCLKWrite: return BtnCCLKWrite;
    case W::BtnCCLKAsk: return BtnCCLKAsk;
    case W::BtnCCLKCurrent: return BtnCCLKCurrent;
    case W::GroupCALA: return GroupCALA;
    case W::EditCALAtime: return EditCALAtime;
    case W::EditCALAofs: return EditCALAofs;
    case W::EditCALAtext: return EditCALAtext;
    case W::BtnCALAWrite: return BtnCALAWrite;
    case W::BtnCALACancel: return BtnCALACancel;
    case W::GroupCBC: return GroupCBC;
    case W::ProgressBatt: return ProgressBatt;
    case W::ProgressConsumption: return ProgressConsumption;
    case W::LabelBattery: return LabelBattery;
    case W::LabelCBCCharger: return LabelCBCCharger;
    case W::ImageCBC: return ImageCBC;
    case W::CheckPhonebookActive: return CheckPhonebookActive;
    // Calls page
    case W::BtnATA: return BtnATA;
    case W::BtnATH: return BtnATH;
    case W::BtnCHUP: return BtnCHUP;
    case W::LabelTheOther: return LabelTheOther;
    case W::LabelLabTheOther: return LabelLabTheOther;
    case W::LabelCALArefusal: return LabelCALArefusal;
    default: return optionsControl(Control);
    }
}

void TFormMain::setEnabled(TControl Control, bool Enabled)
{
    if (QWidget* w = controlWidget(Control)) {
        // WA_ForceDisabled is the widget's own disable flag, not one inherited from a disabled
        // parent. setEnabled is called only when the flag disagrees, e.g. Enabled true on a
        // force-disabled widget.
        if (w->testAttribute(Qt::WA_ForceDisabled) == Enabled)
            w->setEnabled(Enabled);
    } else if (Control >= 0 && Control < ControlCount) {
        shadow(Control).enabled = Enabled;
    }
}

bool TFormMain::isEnabled(TControl Control)
{
    // Reports the control's own flag, so a control inside a disabled group still reads as enabled.
    if (QWidget* w = controlWidget(Control))
        return !w->testAttribute(Qt::WA_ForceDisabled);
    if (Control >= 0 && Control < ControlCount)
        return shadow(Control).enabled;
    return false;
}

void TFormMain::setVisible(TControl Control, bool Visible)
{
    if (QWidget* w = controlWidget(Control)) {
        // isHidden is the widget's own hide flag; setVisible runs only when it disagrees with
        // Visible.
        if (w->isHidden() == Visible)
            w->setVisible(Visible);
    } else if (Control >= 0 && Control < ControlCount) {
        shadow(Control).visible = Visible;
    }
}

// While the main window is shown, a text for one of its edits that is not currently visible is
// held in hiddenTexts. showHiddenText writes it when the edit's Show event arrives. A held text
// equal to the edit's current text is dropped. A later write for the same control replaces the
// held one.
void TFormMain::setEditText(TControl Control, const std::string& Text)
{
    QWidget* w = controlWidget(Control);
    if (!w) {
        if (Control >= 0 && Control < ControlCount)
            shadow(Control).text = Text;
        return;
    }
    auto waiting = std::find_if(hiddenTexts.begin(), hiddenTexts.end(),
                                [&](const THiddenText& h) { return h.control == Control; });
    // Only the pages' edits wait: the options dialog's are written seldom,
    // and their change notices must reach the engine as the text changes.
    auto* edit = qobject_cast<QLineEdit*>(w);
    if (edit && !edit->isVisible() && isVisible() && edit->window() == this) {
        QString q = ToQString(Text);
        if (edit->text() == q) {
            if (waiting != hiddenTexts.end())
                hiddenTexts.erase(waiting);
        } else if (waiting != hiddenTexts.end()) {
            waiting->text = std::move(q);
            waiting->ansi = Text;
        } else {
            hiddenTexts.push_back({Control, edit, std::move(q), Text});
        }
        return;
    }
    // A direct write replaces any text still held for this control.
    if (waiting != hiddenTexts.end())
        hiddenTexts.erase(waiting);
    WriteText(w, Text);
}

// Called from eventFilter on a Show event. The entry is removed before setText. showingHiddenText
// is true only while that setText runs.
void TFormMain::showHiddenText(QObject* shown)
{
    auto waiting = std::find_if(hiddenTexts.begin(), hiddenTexts.end(),
                                [&](const THiddenText& h) { return h.edit == shown; });
    if (waiting == hiddenTexts.end())
        return;
    // Moved out first, because erase ends the iterator.
    const THiddenText h = std::move(*waiting);
    hiddenTexts.erase(waiting);
    if (h.edit->text() != h.text) {
        showingHiddenText = true;
        h.edit->setText(h.text);
        showingHiddenText = false;
    }
}

std::string TFormMain::editText(TControl Control)
{
    std::string out;
    // A held text wins, in the form it was given, so a read right after a held write returns that
    // write.
    for (const THiddenText& h : hiddenTexts)
        if (h.control == Control)
            return h.ansi;
    if (QWidget* w = controlWidget(Control)) {
        // Handlers read some edits on every tick: an unchanged text is not
        // converted again.
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            const QString q = e->text();
            auto& cached = textCache[size_t(Control)];
            // A null cache entry means a first read. isSharedWith spots unchanged, shared text
            // without comparing characters. A null text is stored as an empty one, so the entry no
            // longer looks like a first read.
            if (cached.first.isNull() || (!cached.first.isSharedWith(q) && cached.first != q))
                cached = {q.isNull() ? QString(QLatin1String("")) : q, FromQString(q)};
            return cached.second;
        }
        // Other widget kinds go through ReadText; an unknown kind gives an empty string.
        ReadText(w, out);
        return out;
    }
    if (Control >= 0 && Control < ControlCount)
        return shadow(Control).text;
    return out;
}

void TFormMain::setHint(TControl Control, const std::string& Hint)
{
    if (QWidget* w = controlWidget(Control)) {
        // Only widgets take hints; an id without a widget is ignored, with no shadow state.
        const QString q = ToQString(Hint);
        if (w->toolTip() != q)
            w->setToolTip(q);
    }
}

void TFormMain::setFontColor(TControl Control, TColor Color)
{
    QWidget* w = controlWidget(Control);
    if (!w)
        return;
    // Gauges, check controls and caption-coloured group boxes use their own colour setters. Any
    // other widget, including a plain QGroupBox, gets the colour in its palette's WindowText, Text
    // and ButtonText roles. The palette is left alone when all three already match.
    if (auto* g = qobject_cast<VTixGauge*>(w)) {
        g->SetFontColor(Color);
        return;
    }
    if (auto* c = qobject_cast<TIACheckControl*>(w)) {
        c->SetFontColor(Color);
        return;
    }
    if (auto* g = qobject_cast<TFormMainGroupBox*>(w)) {
        g->SetCaptionColor(Color);
        return;
    }
    const QColor q = Platform::ToQColor(Color);
    QPalette p = w->palette();
    if (p.color(QPalette::WindowText) == q && p.color(QPalette::Text) == q && p.color(QPalette::ButtonText) == q)
        return;
    p.setColor(QPalette::WindowText, q);
    p.setColor(QPalette::Text, q);
    p.setColor(QPalette::ButtonText, q);
    w->setPalette(p);
}

void TFormMain::setParentFont(TControl Control)
{
    QWidget* w = controlWidget(Control);
    if (!w)
        return;
    // Only a widget with its own font or palette has it replaced by a default-constructed one.
    if (w->testAttribute(Qt::WA_SetFont))
        w->setFont(QFont());
    if (w->testAttribute(Qt::WA_SetPalette))
        w->setPalette(QPalette());
}

void TFormMain::invalidate(TControl Control)
{
    if (QWidget* w = controlWidget(Control))
        w->update();
}

bool TFormMain::isChecked(TControl Control)
{
    QWidget* w = controlWidget(Control);
    if (!w)
        return Control >= 0 && Control < ControlCount && shadow(Control).checked;
    // Handlers ask some check boxes on every tick (a control with a widget
    // is always a named one).
    TCheckKind& kind = checkKinds[size_t(Control)];
    if (kind.widget != w)
        kind = {w, qobject_cast<QAbstractButton*>(w), qobject_cast<TIACheckControl*>(w)};
    if (kind.button)
        return kind.button->isChecked();
    return kind.check && kind.check->Checked();
}

// ---- Progress shape, gauges, pictures, power items ---------------------------------

TColor TFormMain::progressShapeColor()
{
    return ShapeProgress->BrushColor();
}

void TFormMain::setProgressShapeColor(TColor Color)
{
    ShapeProgress->SetBrushColor(Color);
}

void TFormMain::setGaugeProgress(TControl Gauge, int Progress)
{
    // An id whose widget is missing or is not a VTixGauge is ignored, since qobject_cast of null
    // gives null.
    if (auto* g = qobject_cast<VTixGauge*>(controlWidget(Gauge)))
        g->SetProgress(Progress);
}

void TFormMain::setGaugeMaxValue(TControl Gauge, int MaxValue)
{
    if (auto* g = qobject_cast<VTixGauge*>(controlWidget(Gauge)))
        g->SetMaxValue(MaxValue);
}

void TFormMain::setImageIndex(TControl Image, int Index)
{
    if (auto* i = qobject_cast<VTixImage*>(controlWidget(Image)))
        i->SetImageIndex(Index);
}

void TFormMain::setPowerItem(int Tag, bool Enabled, bool Checked, TColor FieldColor)
{
    // ControlCount means the tag has no power item. Without a widget, the enabled and checked
    // states go to the shadow and FieldColor is dropped.
    const TControl control = PowerItemOfTag(Tag);
    if (control == ControlCount)
        return;
    auto* item = qobject_cast<TIACheckControl*>(controlWidget(control));
    if (!item) {
        shadow(control).enabled = Enabled;
        shadow(control).checked = Checked;
        return;
    }
    // Compares with the effective enabled state, unlike setEnabled's own-flag test.
    if (item->isEnabled() != Enabled)
        item->setEnabled(Enabled);
    item->SetChecked(Checked);
    item->SetCheckFieldColor2(FieldColor);
}

// ---- Operator combo box ---------------------------------------------------------------

void TFormMain::operatorComboClear()
{
    // Cleared only when there are items to clear.
    if (ComboOperator->count() > 0)
        ComboOperator->clear();
}

void TFormMain::operatorComboAddItem(const std::string& Text, int Object)
{
    // Object is stored as item data; operatorComboSetItemObject reads it back with toInt.
    ComboOperator->addItem(ToQString(Text), Object);
}

int TFormMain::operatorComboCount()
{
    return ComboOperator->count();
}

void TFormMain::operatorComboSetItemText(int Index, const std::string& Text)
{
    if (Index < 0 || Index >= ComboOperator->count())
        return;
    const QString q = ToQString(Text);
    if (ComboOperator->itemText(Index) != q)
        ComboOperator->setItemText(Index, q);
}

void TFormMain::operatorComboSetItemObject(int Index, int Object)
{
    if (Index >= 0 && Index < ComboOperator->count() && ComboOperator->itemData(Index).toInt() != Object)
        ComboOperator->setItemData(Index, Object);
}

void TFormMain::operatorComboSetItemIndex(int Index)
{
    // Any index outside the list becomes -1, meaning no selection. For example, 5 in a three-item
    // list becomes -1.
    if (Index < -1 || Index >= ComboOperator->count())
        Index = -1;
    if (ComboOperator->currentIndex() != Index)
        ComboOperator->setCurrentIndex(Index);
}

void TFormMain::operatorComboSetText(const std::string& Text)
{
    // A drop-down list shows an item or nothing.
    if (Text.empty()) {
        operatorComboSetItemIndex(-1);
        return;
    }
    // A text that matches no item leaves the selection unchanged.
    const int i = ComboOperator->findText(ToQString(Text));
    if (i >= 0)
        operatorComboSetItemIndex(i);
}

void TFormMain::operatorComboRepaint()
{
    ComboOperator->update();
}

// ---- Members of the main window ---------------------------------------------------------

void TFormMain::setFlashCount(int Count)
{
    // Only stored here; other handlers read it.
    flashCount = Count;
}

void TFormMain::setRinging(bool Ringing)
{
    ringing = Ringing;
}

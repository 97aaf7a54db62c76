/*
 * Check gathers the window's visible controls, leaving out other windows and the parts of
 * composites, and works on where each is shown rather than its full geometry. For each control
 * shown, CutTexts measures its texts with its own font and style, and Check notes when its
 * geometry leaves its parent's rectangle. Then every pair is tested for overlap. Each fault
 * becomes a readable string, and Joined makes them one message. The results depend on visibility
 * and geometry, so call Check after the window is shown and laid out.
 */
#pragma once
// What a user sees of a window's layout: no control lies over another, no
// caption, button text or label is cut, nothing stands outside the control
// that holds it. Controls inside a scroll area count where the area shows
// them; what it scrolls away is not cut.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QWidget>

#include <string>
#include <vector>

#include "widgets/check_control.h"

namespace LayoutChecks {

// Names the widget by objectName, or by class name when that is empty, and adds the quoted text of
// a label or button so that a fault can be found on screen.
inline std::string NameOf(const QWidget* w)
{
    std::string name = w->objectName().toStdString();
    if (name.empty())
        name = std::string(w->metaObject()->className());
    if (const auto* l = qobject_cast<const QLabel*>(w))
        name += " \"" + l->text().toStdString() + "\"";
    else if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        name += " \"" + b->text().toStdString() + "\"";
    return name;
}

// Formats a rectangle as "(x,y wxh)", so QRect(10,20,30,40) gives "(10,20 30x40)".
inline std::string Rect(const QRect& r)
{
    return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height()) + ")";
}

// Parts of composite controls (a combo's line edit, a list's header and
// scroll bars, a tab bar's arrows) are the composite's business.
inline bool InsideComposite(const QWidget* w, const QWidget* window)
{
    // Walks up to the window but stops below it. Plain QScrollArea parents do not count, because
    // their children are ordinary controls that are only scrolled; other scroll areas, such as
    // item views, own their inner widgets.
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QTabBar*>(p) || qobject_cast<const QScrollBar*>(p))
            return true;
        if (qobject_cast<const QAbstractScrollArea*>(p) && !qobject_cast<const QScrollArea*>(p))
            return true;
    }
    return false;
}

inline bool IsControl(const QWidget* w)
{
    // QHeaderView is itself an item view, so it and scroll bars are ruled out here, before the
    // scroll-area test below would accept them.
    if (qobject_cast<const QScrollBar*>(w) || qobject_cast<const QHeaderView*>(w))
        return false;
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QGroupBox*>(w) ||
           qobject_cast<const QTabBar*>(w) ||
           (qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QScrollArea*>(w)) ||
           qobject_cast<const TIACheckControl*>(w) || w->inherits("VTixGauge") || w->inherits("VTixImage");
}

// Where the window shows the widget: its rectangle, cut by every widget
// that holds it.
inline QRect Shown(const QWidget* w, const QWidget* window)
{
    // Each ancestor's rectangle, mapped to window coordinates, clips the result. A control 200
    // wide in a viewport 100 wide counts as 100 wide, and one scrolled fully away comes out empty.
    QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        r &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    return r & window->rect();
}

inline QString Plain(QString text)
{
    // A mnemonic's "&" is not drawn.
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

inline int TextWidth(const QWidget* w, const QString& text)
{
    int width = 0;
    // Gives the widest line of a multi-line text; height is checked separately by the caller.
    for (const QString& line : text.split(QLatin1Char('\n')))
        width = std::max(width, w->fontMetrics().horizontalAdvance(line));
    return width;
}

// The texts a control shows that do not fit it.
inline void CutTexts(const QWidget* w, std::vector<std::string>& found)
{
    const auto cut = [&](const std::string& what, int room, int need) {
        // Records a fault only when the needed size strictly exceeds the room; an exact fit
        // passes.
        if (need > room)
            found.push_back(NameOf(w) + ": " + what + " needs " + std::to_string(need) + ", has " +
                            std::to_string(room));
    };
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        // Wrapped and rich text do not take the width of a single plain line, so they are not
        // measured; empty labels show nothing to cut.
        if (label->text().isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText)
            return;
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                          -label->margin());
        // QLabel treats "&" as a mnemonic only when a buddy is set; otherwise the ampersand is
        // drawn and counts toward the width.
        const QString text = label->buddy() ? Plain(label->text()) : label->text();
        cut("text width", room.width() - std::max(0, label->indent()), TextWidth(label, text));
        // Height needed is lines times the font height, less one: two lines at height 16 need 31.
        cut("text height", room.height(),
            label->fontMetrics().height() * int(text.count(QLatin1Char('\n')) + 1) - 1);
    } else if (const auto* button = qobject_cast<const QPushButton*>(w)) {
        if (button->text().isEmpty())
            return;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        option.features = button->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // An icon adds its width plus 4 to what the text needs.
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        cut("text", contents.width(), TextWidth(button, Plain(button->text())) + icon);
    } else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        const auto* box = static_cast<const QAbstractButton*>(w);
        if (box->text().isEmpty())
            return;
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const bool radio = qobject_cast<const QRadioButton*>(w) != nullptr;
        const QRect contents = box->style()->subElementRect(
            radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, box);
        // The contents end where the widget ends.
        cut("text", std::min(contents.right(), box->width() - 1) - contents.left() + 1,
            TextWidth(box, Plain(box->text())));
    } else if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
        if (group->title().isEmpty())
            return;
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        option.lineWidth = 1;
        // Where the style draws the title, as far as the box shows it.
        const QRect label =
            group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        // Room runs from the title's left edge, clamped at 0, to the box's right edge; the need is
        // the whole title width the style asked for.
        cut("title", std::min(label.right(), group->width() - 1) - std::max(label.left(), 0) + 1, label.width());
    } else if (const auto* tabs = qobject_cast<const QTabBar*>(w)) {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i)) {
                const int icon = tabs->tabIcon(i).isNull() ? 0 : tabs->iconSize().width() + 4;
                cut("tab " + tabs->tabText(i).toStdString(), tabs->tabRect(i).width(),
                    TextWidth(tabs, Plain(tabs->tabText(i))) + icon);
            }
    } else if (const auto* view = qobject_cast<const QAbstractItemView*>(w)) {
        const QHeaderView* header = view->findChild<QHeaderView*>();
        // Only a visible horizontal header over a model has captions to measure.
        if (!header || !header->isVisible() || header->orientation() != Qt::Horizontal || !view->model())
            return;
        const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int i = 0; i < header->count(); ++i) {
            // Hidden or zero-width sections show no caption, so they cannot be cut.
            if (header->isSectionHidden(i) || header->sectionSize(i) == 0)
                continue;
            const QString caption = view->model()->headerData(i, Qt::Horizontal).toString();
            if (!caption.isEmpty())
                cut("caption \"" + caption.toStdString() + "\"", header->sectionSize(i),
                    header->fontMetrics().horizontalAdvance(caption) + margins);
        }
    } else if (const auto* lamp = qobject_cast<const TIACheckControl*>(w)) {
        // The lamp's size hint is taken as the width its text needs.
        cut("text", lamp->width(), lamp->sizeHint().width());
    }
}

// Every fault of the window as it shows now.
inline std::vector<std::string> Check(QWidget* window)
{
    std::vector<std::string> found;
    std::vector<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // A scroll area's own panel is kept, since it is not inside a composite; its viewport is a
        // composite's part.
        if (!w->isVisible() || w->isWindow() || !IsControl(w) || InsideComposite(w, window))
            continue;
        controls.push_back(w);
    }
    for (QWidget* w : controls) {
        // Controls scrolled or clipped fully away are neither measured nor placed.
        if (Shown(w, window).isEmpty())
            continue;
        CutTexts(w, found);
        // Inside what holds it (a scroll area's panel holds all it needs).
        if (QWidget* parent = w->parentWidget(); parent && !parent->rect().contains(w->geometry()))
            found.push_back(NameOf(w) + " " + Rect(w->geometry()) + " stands out of " + NameOf(parent) + " " +
                            Rect(parent->rect()));
    }
    // Each unordered pair is tested once, on shown rectangles, so overlap in a scrolled-away part
    // is ignored.
    for (size_t i = 0; i < controls.size(); ++i) {
        const QRect a = Shown(controls[i], window);
        if (a.isEmpty())
            continue;
        for (size_t j = i + 1; j < controls.size(); ++j) {
            // A holder and what it holds, such as a group box and its check box, always overlap
            // and are not faults.
            if (controls[i]->isAncestorOf(controls[j]) || controls[j]->isAncestorOf(controls[i]))
                continue;
            const QRect b = Shown(controls[j], window);
            if (!b.isEmpty() && a.intersects(b))
                found.push_back(NameOf(controls[i]) + " " + Rect(a) + " lies over " + NameOf(controls[j]) + " " +
                                Rect(b));
        }
    }
    return found;
}

// Puts each fault on its own indented line; no faults give an empty string.
inline std::string Joined(const std::vector<std::string>& found)
{
    std::string s;
    for (const std::string& f : found)
        s += "\n  " + f;
    return s;
}

}  // namespace LayoutChecks

#pragma once
// Small helpers for building forms in code: the Czech design texts and
// the object names the tests and the window positions look controls up by.
#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QString>
#include <QVBoxLayout>
#include <string>

#include "app/form_main_general.h"
#include "foundation/qt/dpi_fix.h"
#include "platform/qt/qt_text.h"

namespace FormHelpers {

// Design-time texts are Czech, written as cp1250 bytes.
inline QString Cz(const char* cp1250) { return Platform::ToQString(std::string(cp1250), 1250); }

template <class T>
T* Named(T* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A named label with a Czech design text, tied to `buddy` when one is given.
inline QLabel* Label(QWidget* parent, const char* name, const char* text, QWidget* buddy = nullptr)
{
    auto* label = Named(new QLabel(Cz(text), parent), name);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

// A named push button with a Czech design text, at least the width the
// design gives its buttons (scaled for the font).
inline QPushButton* Button(QWidget* parent, const char* name, const char* text, int minWidth = 73)
{
    auto* button = Named(new QPushButton(Cz(text), parent), name);
    button->setMinimumWidth(DpiFix::DesignPixels(button, minWidth));
    return button;
}

// The page scrolls when the window is too small for it: what the page's
// layout holds moves into a scroll area filling the page, on a panel that
// is never laid out smaller than its controls need.
inline QScrollArea* ScrollingPage(QWidget* page, const char* scrollName, const char* panelName)
{
    auto* panel = Named(new QWidget, panelName);
    panel->setLayout(page->layout());
    // A page shown again after the window was resized while it was hidden:
    // the scroll area resizes the panel in the middle of showing it, and
    // Qt then sends it no resize, so its layout would stay at the size
    // before (controls cut at the right, with no scroll bar).
    new TEventHook(panel, QEvent::Show, [panel] {
        QLayout* layout = panel->layout();
        if (layout && layout->geometry() != panel->contentsRect())
            layout->setGeometry(panel->contentsRect());
    });
    auto* scroll = Named(new QScrollArea(page), scrollName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(panel);
    auto* sheet = new QVBoxLayout(page);
    sheet->setContentsMargins(0, 0, 0, 0);
    sheet->addWidget(scroll);
    return scroll;
}

// The text colour of an edit (focused or not); unchanged colours are not
// set again.
inline void SetTextColor(QWidget* edit, const QColor& color)
{
    QPalette p = edit->palette();
    if (p.color(QPalette::Active, QPalette::Text) == color && p.color(QPalette::Inactive, QPalette::Text) == color)
        return;
    p.setColor(QPalette::Active, QPalette::Text, color);
    p.setColor(QPalette::Inactive, QPalette::Text, color);
    edit->setPalette(p);
}

}  // namespace FormHelpers

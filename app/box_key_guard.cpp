/*
 * Keeps key events bound for a box or its child widgets from reaching them until the box has
 * settled; it does this as an application-wide event filter that lasts as long as the guard. The
 * show time comes from the constructor if the box is already visible, otherwise from its first
 * Show event. meant judges each key against that time and the run start given by TKeyRunWatch, and
 * remembers the presses it passed so that only their releases pass.
 */
#include "app/box_key_guard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

TBoxKeyGuard::TBoxKeyGuard(QWidget* box, const TKeyRunWatch& keys) : box(box), keys(keys)
{
    if (box && box->isVisible())
        shown = TKeyRunWatch::TClock::now();
    qApp->installEventFilter(this);
}

TBoxKeyGuard::~TBoxKeyGuard()
{
    qApp->removeEventFilter(this);
}

bool TBoxKeyGuard::toBox(const QObject* watched) const
{
    if (!box || !watched->isWidgetType())
        return false;
    const auto* widget = static_cast<const QWidget*>(watched);
    return widget == box || box->isAncestorOf(widget);
}

bool TBoxKeyGuard::meant(const QKeyEvent& key)
{
    // Past the box's first moments, and no key of a run begun before it.
    const bool settled = shown && TKeyRunWatch::TClock::now() - *shown >= std::chrono::milliseconds(QuietMs) &&
                         keys.RunStart() >= *shown;
    switch (key.type()) {
    case QEvent::ShortcutOverride:
        return settled && !key.isAutoRepeat();
    case QEvent::KeyPress:
        if (!settled || key.isAutoRepeat())
            return false;
        pressed.insert(key.key());
        return true;
    default:
        // A release passes only while its press is still recorded; erase also forgets the key, so
        // a second release of the same key is swallowed.
        return !key.isAutoRepeat() && pressed.erase(key.key()) > 0;
    }
}

bool TBoxKeyGuard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Show && watched == box && !shown)
        shown = TKeyRunWatch::TClock::now();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    if (!toBox(watched) || meant(*static_cast<QKeyEvent*>(event)))
        return false;
    // Taken here: an override accepted lets no shortcut of the box fire.
    event->accept();
    return true;
}

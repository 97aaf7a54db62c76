#include "app/box_key_guard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

TBoxKeyGuard::TBoxKeyGuard(QWidget* box) : box(box)
{
    if (box && box->isVisible())
        shown.start();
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
    const bool settled = shown.isValid() && shown.elapsed() >= QuietMs;
    switch (key.type()) {
    case QEvent::ShortcutOverride:
        return settled && !key.isAutoRepeat();
    case QEvent::KeyPress:
        if (!settled || key.isAutoRepeat())
            return false;
        pressed.insert(key.key());
        return true;
    default:
        return !key.isAutoRepeat() && pressed.erase(key.key()) > 0;
    }
}

bool TBoxKeyGuard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Show && watched == box && !shown.isValid())
        shown.start();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    if (!toBox(watched) || meant(*static_cast<QKeyEvent*>(event)))
        return false;
    // Taken here: an override accepted lets no shortcut of the box fire.
    event->accept();
    return true;
}

/*
 * Tells when the user's current run of key presses began. The constructor follows focus changes,
 * moving its event filter to each newly focused window. The filter records every press, and
 * RunStart keeps the old start while the last press is under PauseMs old.
 */
#include "app/key_run_watch.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

TKeyRunWatch::TKeyRunWatch(QObject* parent) : QObject(parent)
{
    if (!qGuiApp)
        return;
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &TKeyRunWatch::follow);
    follow(QGuiApplication::focusWindow());
}

TKeyRunWatch::~TKeyRunWatch()
{
    follow(nullptr);
}

void TKeyRunWatch::follow(QWindow* window)
{
    if (focused)
        focused->removeEventFilter(this);
    focused = window;
    if (window)
        window->installEventFilter(this);
}

TKeyRunWatch::TClock::time_point TKeyRunWatch::RunStart() const
{
    const TClock::time_point now = TClock::now();
    return lastPress && now - *lastPress < std::chrono::milliseconds(PauseMs) ? runStart : now;
}

bool TKeyRunWatch::eventFilter(QObject*, QEvent* event)
{
    // Held keys' repeats count: the user is still at the keyboard.
    if (event->type() == QEvent::KeyPress) {
        // Read before lastPress moves, so this press is judged against the one before it.
        runStart = RunStart();
        lastPress = TClock::now();
    }
    return false;
}

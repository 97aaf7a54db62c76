#pragma once
#include <QObject>
#include <QPointer>
#include <optional>
#include <set>

#include "app/key_run_watch.h"

class QKeyEvent;
class QWidget;

// Keeps keys not meant for a box from answering it. A box opens while the
// user types elsewhere (a question of the device's while a phonebook name
// is edited): the Return that ends the edit would press its default
// button, a letter a button's mnemonic, a held key's repeats or its
// release a focused button; and the user goes on typing for a moment, so
// a letter a second later still is no answer. While the guard lives, the
// keys that reach the box or its buttons go nowhere when they come within
// QuietMs of its showing, belong to a run of keys begun before it showed,
// repeat a held key, or release a key whose press it never saw; only a
// key pressed after that answers.
class TBoxKeyGuard : public QObject {
public:
    static constexpr qint64 QuietMs = 500;

    // Set up before the box is shown; it watches the whole application,
    // as keys go to whichever of the box's widgets has the focus. keys
    // tells the runs of keys apart and outlives the guard.
    TBoxKeyGuard(QWidget* box, const TKeyRunWatch& keys);
    ~TBoxKeyGuard() override;
    TBoxKeyGuard(const TBoxKeyGuard&) = delete;
    TBoxKeyGuard& operator=(const TBoxKeyGuard&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool toBox(const QObject* watched) const;
    // The key is the user's answer to the box (it passes).
    bool meant(const QKeyEvent& key);

    QPointer<QWidget> box;
    const TKeyRunWatch& keys;
    // When the box was shown; unset before.
    std::optional<TKeyRunWatch::TClock::time_point> shown;
    // Keys whose press passed, until their release.
    std::set<int> pressed;
};

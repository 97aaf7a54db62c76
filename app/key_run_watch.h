#pragma once
#include <QObject>
#include <QPointer>
#include <chrono>
#include <optional>

class QWindow;

// When the user's current run of keys began: keys pressed with less than
// PauseMs between them make one run. Keys go only to the window with the
// keyboard focus, so only that window is watched (none while the program
// has no focus): the program's timers and its other windows' events never
// come here.
class TKeyRunWatch : public QObject {
public:
    using TClock = std::chrono::steady_clock;
    static constexpr qint64 PauseMs = 500;

    explicit TKeyRunWatch(QObject* parent = nullptr);
    ~TKeyRunWatch() override;
    TKeyRunWatch(const TKeyRunWatch&) = delete;
    TKeyRunWatch& operator=(const TKeyRunWatch&) = delete;

    // When the run of a key pressed now began (now itself after a pause);
    // the same whether the press has passed this watch yet or not.
    TClock::time_point RunStart() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QWindow* window);

    QPointer<QWindow> focused;
    // The last press seen (none yet: unset) and when its run began.
    std::optional<TClock::time_point> lastPress;
    TClock::time_point runStart;
};

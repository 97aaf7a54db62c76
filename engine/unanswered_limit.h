#pragma once
#include <cstdint>

// A handler's own command that the device echoes and never answers: sent
// again on every time-out it would go for ever, and while it waits every
// other handler holds back. This counts the sends in a row that got no
// final result; after MaxSends the handler gives the command up instead of
// sending it again. A polled value then waits PauseMs before it is asked
// again; a value read once is given up for the connection.
class TUnansweredLimit {
public:
    // Sends of one command in a row without a final result: the first and
    // two more, as a lost result gets a second and a third chance.
    static constexpr int MaxSends = 3;
    // A poll given up is asked again after this long: a minute of quiet
    // is cheap beside a device kept busy with a command it never answers.
    static constexpr uint32_t PauseMs = 60000;

    // The own command went out (first send or again).
    void sent()
    {
        if (sends < MaxSends)
            ++sends;
    }
    // A final result came while it waited, whatever it said.
    void answered() { sends = 0; }
    // Sent MaxSends times without a result: not to be sent again.
    bool exhausted() const { return sends >= MaxSends; }
    // The command is given up; its pause starts now.
    void giveUp(uint32_t now);
    // The pause after the last give-up still runs.
    bool pausing(uint32_t now);
    // Given up since the last reset (a value known to be unknown).
    bool givenUp() const { return gaveUp; }
    int sendsInARow() const { return sends; }
    // A new connection: everything is asked again.
    void reset();

private:
    int sends = 0;
    bool gaveUp = false;
    bool paused = false;
    uint32_t pauseStart = 0;
};

#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/perif.h"

// The link watcher, first of the handlers: finds out whether a device
// answers on the open port, wakes a device stuck in a data or text state
// (the raw bytes NUL ESC, then "AT"), flips the port between 19200 and
// 9600 baud while nothing answers, and holds every other handler back
// (it reports busy) until the device has answered and settled: 500 ms
// after an answer, 5000 ms after "SIM BUSY". A device that answers the
// same command with plain "ERROR" again and again looks reset: the user is
// asked whether to set it up again, which closes the port for about four
// seconds and resets every handler. A device that sends nothing at all for
// SilenceMs while commands go out to it is probed as one that does not
// answer, and when it answers again its set-up is checked ("AT+CMEE?"):
// the same question comes when it lost it (switched off and on).
//
// States: 0 a command went out before the device ever answered (ESC "AT"
// every second), 1 not answering (the probe cycle runs), 2 wake-up bytes
// written ("AT" follows 100 ms later), 3 a command awaits its final
// result (probed again when it is overdue), 4 answered and settling,
// 5 settled.
class VPerifActive : public VPerif {
public:
    // States 3 and 5 by name: a handler that gives up waiting for its own
    // command's result moves the watcher from the one to the other.
    static constexpr int AwaitingResult = 3;
    static constexpr int Settled = 5;
    // Time the port stays closed when the device is set up again.
    static constexpr uint32_t ReopenDelay = 4000;
    // A reset device (its settings gone, its card locked) answers every
    // command with a plain "ERROR", whatever the command: this many in a
    // row, over at least this long, are taken for a reset. Two rounds of
    // the 15 s polls; a device that works gives other answers between.
    static constexpr int ResetSignErrors = 3;
    static constexpr uint32_t ResetSignMs = 15000;
    // A device reset while some commands still answer (its battery) is
    // seen by a plain "ERROR" to a command that worked on this connection
    // after coded errors were set: the device would have said "+CME
    // ERROR: ". "AT+CMEE?" then tells a reset (the mode is back at its
    // default) from a passing refusal, at most this often: a device that
    // refuses now and then costs one query each time.
    static constexpr uint32_t ResetCheckGapMs = 30000;
    // Commands remembered as answered "OK" on this connection.
    static constexpr size_t MaxSucceeded = 64;
    // Nothing at all from the device for this long while commands went out
    // to it, counted across the commands their handlers gave up: it is
    // gone (switched off, unplugged, hung). Not while the command on the
    // line has a longer wait of its own, nor in a data call, nor while the
    // user has put the device to sleep or switched it off.
    static constexpr uint32_t SilenceMs = 30000;
    // An overdue command's probes unanswered this long (longer than a
    // lagging device's answer): the device is gone, as after SilenceMs.
    static constexpr uint32_t ProbeUnansweredMs = 10000;

    explicit VPerifActive(VUniSET* owner);

    void start(uint32_t now) override;
    void tick(uint32_t now) override;
    // In a data call only the settling after the last answer goes on.
    void dataTick(uint32_t now) override;
    void restart(uint32_t now) override;
    void reset(uint32_t now) override;
    void onResponse(uint32_t now) override;
    void onCommandSent(uint32_t now) override;
    // Until the device has answered and settled.
    bool isBusy() const override;

    virtual void setState(int state);
    // A handler gave up waiting for its own command's result: the line is
    // free for the others now, not after the watcher's own time-out;
    // unless lines of the answer have come, whose rest is still coming.
    void releaseLine();
    // Answered and settled: the other handlers may send.
    virtual bool isSettled() const;
    // The device answers.
    virtual bool isAnswering() const;
    // A connection attempt is under way (the port display shows
    // "connecting" rather than "no answer").
    virtual bool isChecking() const;
    bool isConnecting() const { return isChecking(); }

    int getState() const { return state; }
    bool isResetQuestionDue() const { return resetQuestion; }
    // The device stopped answering after it had answered; not yet back.
    bool isContactLost() const { return contactLost; }

    // Whether a received line is a final result the watcher counts as an
    // answer (result codes, "RING", "CONNECT...", "NO CARRIER", ...).
    static bool IsAnswerLine(std::string_view line);
    // The device's echo of a probe with nothing after it: "AT" (after ESC
    // or NUL bytes) and CR, as it waits in the engine's receive buffer.
    static bool IsProbeEcho(std::string_view received);

private:
    // State 4: the answer has settled once its time has passed.
    void settle(uint32_t now);
    void switchBaudRate();
    void askReset(uint32_t now);
    // Before the next probe: the last one was echoed and not answered.
    // After a few the device counts as answering (true).
    bool echoedEnough(uint32_t now);
    // A final result arrived while one was awaited.
    void answered(uint32_t now, std::string_view line);
    // Plain "ERROR" answers in a row, whatever the commands.
    void countResetSign(uint32_t now, std::string_view line);
    // A plain "ERROR" to a command that worked before: asks the error mode.
    void noteResult(uint32_t now, std::string_view line, std::string_view sent);
    void checkReset(uint32_t now);
    // Commands went out and the device has been silent for SilenceMs.
    bool silentTooLong(uint32_t now);
    // Back to probing: the device does not answer any more.
    void loseContact();

    int state = 1;
    bool rawStepDue = false;
    int baudCountdown = 2;
    std::string savedCommand;
    uint32_t answerTime = 0;
    bool resetQuestion = false;
    bool simBusy = false;
    int errorCountdown = 4;
    bool portSeen = false;
    // Probes the device echoed without answering them: it hears us at this
    // rate, so after a few the echo counts as a sign of life (a device
    // that never answers "AT" still answers the rest).
    int probeEchoes = 0;
    // Plain "ERROR" answers in a row, and since when.
    int errorStreak = 0;
    uint32_t errorStreakSince = 0;
    // Sent lines (upper case, without CR) answered "OK" on this connection.
    std::vector<std::string> succeeded;
    // The error-mode query is owed, or on the line; the mode it should
    // find, and when it last went.
    bool resetCheckDue = false;
    // Owed after a silence: it goes before the others' commands.
    bool resetCheckFirst = false;
    bool resetCheckSent = false;
    int resetCheckMode = -1;
    bool resetChecked = false;
    uint32_t resetCheckTick = 0;
    // A command went out while the device had sent nothing since: when
    // the first of them went.
    bool unansweredSends = false;
    uint32_t unansweredSince = 0;
    // Probing after the device stopped answering: its set-up is checked
    // when it answers again.
    bool contactLost = false;
    // Probing after an overdue command, since when.
    bool overdueProbing = false;
    uint32_t overdueSince = 0;
};

#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/command_guard.h"
#include "engine/perif.h"
#include "serial/comm_types.h"

// The link watcher, first of the handlers: finds out whether a device
// answers on the open port, wakes a device stuck in a data or text state
// (the raw bytes NUL ESC, then "AT"), flips the port between 19200 and
// 9600 baud while nothing answers its probes, and holds every other
// handler back (it reports busy) until the device has answered and
// settled: 500 ms after an answer, 5000 ms after "SIM BUSY".
//
// It also tells when the device as a whole changed under the program
// (deviceEvent, the one place that decides it, and the one that raises the
// reset question): it went away (silent while commands went out), came
// back, or may have restarted: a sign of it (the card asks for its PIN
// after it was ready, "^SYSSTART", an unasked "+CPIN: " with a state a
// card asks for at power-on), or, with no sign at all, the check made at
// most once a minute while idle. A sign and a return start the set-up
// check ("AT+CMEE?" where coded errors were set and are not known lost,
// "AT+CPIN?" otherwise) before anything else; a set-up found lost asks
// the user whether to set the device up again, which closes the port for
// about four seconds and resets every handler. A device that answers the
// same command with plain "ERROR" again and again looks reset too.
//
// After a No the device stays as it is: its error mode is known lost, so
// the minute's check asks the card, where the card asked for its PIN on
// this connection (elsewhere nothing it could ask would differ); a card
// asking for its PIN again is a new restart, and asks again.
class VPerifActive : public VPerif {
public:
    // What the watcher is doing; the first six are the classic link states.
    enum TState : int {
        stCommandFirst = 0,    // a command went out before the device answered: ESC "AT" every second
        stProbing = 1,         // not answering: the probe cycle runs
        stWoken = 2,           // wake-up bytes written; "AT" follows 100 ms later
        stAwaitingResult = 3,  // a command awaits its final result
        stSettling = 4,        // answered; settling
        stSettled = 5,         // settled: the other handlers may send
        stOverdue = 6,         // a command is overdue: ESC "AT" every second, the answer ends every wait
        stCheckFirst = 7,      // the set-up check goes before anything else (the others hold)
        stSyncFirst = 8        // a line given up may still be answered: a query finds where the device
                               // is before anything else goes (the others hold)
    };
    // What the watcher learnt of the device as a whole.
    enum TDeviceEvent {
        dePortChanged,   // the port opened, or was lost: the search starts afresh
        deGone,          // silent while commands went out to it
        deBack,          // answered again after it was gone
        deRestarted,     // said it started again ("^SYSSTART"): what was on the line is lost
        deRestartSign,   // said something only a restarted device (or a locked card) says
        deSetUpLost,     // the check found the error mode set at the start gone
        deCardLocked,    // the check found the card asking for its PIN as at power-on
        deCardAsksAgain, // after a sign the check found the set-up kept: only the card is asked again
        dePlainErrors    // it answers every command with a plain "ERROR", as a reset device does
    };
    // Where the set-up check is: one at a time, owed or on the line.
    enum TCheckPhase {
        cpNone,          // nothing owed; an idle minute's check comes due
        cpOwedFirst,     // before anything else goes (the device came back, or a sign of a restart)
        cpOwedWhenIdle,  // once the line is free (an idle minute, a plain ERROR to a command that worked)
        cpOnLine         // sent: its final result awaited
    };
    // What the check asks: "AT+CMEE?", or "AT+CPIN?" where coded errors
    // are not there to be lost.
    enum TCheckQuery { cqErrorMode, cqCard };
    // What its answer found so far; taken at the final result.
    enum TCheckFinding {
        cfNothing,
        cfModeLost,    // another error mode than the one set at the start
        cfCardLocked   // the card asks for its PIN as at power-on
    };
    struct TCheck {
        TCheckPhase phase = cpNone;
        TCheckQuery query = cqErrorMode;
        TCheckFinding found = cfNothing;
        // Owed after a sign of a restart: a set-up found kept has its card
        // asked again, and a refusal is asked once more.
        bool afterSign = false;
        // Refused after a sign (a device still starting): owed once more.
        bool askedAgain = false;
    };
    // What the device's set-up is known to be.
    enum TSetUp {
        suKept,     // as the start made it, as far as known
        suAsk,      // found lost: the reset question at the next tick
        suDeclined  // found lost, and the user said No: it stays so
    };

    // Time the port stays closed when the device is set up again.
    static constexpr uint32_t ReopenDelay = 4000;
    // A reset device (its settings gone, its card locked) answers every
    // command with a plain "ERROR", whatever the command: this many in a
    // row, over at least this long, are taken for a reset. Two rounds of
    // the 15 s polls; a device that works gives other answers between.
    static constexpr int ResetSignErrors = 3;
    static constexpr uint32_t ResetSignMs = 15000;
    // A plain "ERROR" to a command that worked on this connection after
    // coded errors were set (the device would have said "+CME ERROR: ")
    // has the set-up checked, at most this often: a device that refuses
    // now and then costs one query each time.
    static constexpr uint32_t ResetCheckGapMs = 30000;
    // A device that gives no sign of a restart (signal and battery answer
    // as before) has its set-up checked this often while idle; a span in
    // which it sent a registration report of its own needs none (a
    // restarted device has forgotten that it should send them).
    static constexpr uint32_t IdleCheckMs = 60000;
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
    // The query that finds where the device is after a line was given up
    // is given up itself once the device has had it this long without an
    // answer (and longer where it was seen to answer late); at most this
    // many go before the record is sure again, then the handlers go on.
    static constexpr uint32_t SyncWaitMs = 3000;
    static constexpr int MaxSyncs = 3;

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

    virtual void setState(TState state);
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
    TSetUp getSetUp() const { return setUp; }
    bool isResetQuestionDue() const { return setUp == suAsk; }
    // The device stopped answering after it had answered; not yet back.
    bool isContactLost() const { return away; }
    // What the device reported is not current: it is gone, or it
    // restarted and its card has not been ready since.
    bool valuesUnknown() const { return away || cardAwaited; }

    // The one place that decides what the device as a whole did.
    void deviceEvent(TDeviceEvent event, uint32_t now);

    // Whether a received line is a final result the watcher counts as an
    // answer (result codes, "RING", "CONNECT...", "NO CARRIER", ...).
    static bool IsAnswerLine(std::string_view line);
    // The device's echo of a probe with nothing after it: "AT" (after ESC
    // or NUL bytes) and CR, as it waits in the engine's receive buffer.
    static bool IsProbeEcho(std::string_view received);
    // A final result saying the card wants its PIN or PUK.
    static bool IsLockedCardResult(std::string_view line);

private:
    void settle(uint32_t now);
    // Where an answer that settled, or a line given up, leaves the watcher.
    void toSettled();
    void switchBaudRate();
    // The rate the device was last heard at (or the port opened at).
    void noteHomeRate();
    void askReset(uint32_t now);
    // The set-up is found lost: the reset question at the next tick.
    void askResetAtNextTick() { setUp = suAsk; }
    // The error mode is found lost: the question, unless the user declined
    // to mend that very loss (then the card still gets its PIN).
    void askResetUnlessDeclined();
    // The port opened again, or was lost: the search starts afresh.
    void searchAfresh(uint32_t now);
    // Silent while commands went out: probed as a device that does not answer.
    void goneAway();
    // A sign of a restart; `lineCut`: the device said it started again,
    // so the command on the line will not be answered.
    void restartSign(bool lineCut);
    // The probe steps while nothing answers.
    void probeCycle(uint32_t now);
    void probeEscAt(uint32_t now, bool fallback);
    // Before the next probe: the last one was echoed and not answered.
    // After a few the device counts as answering (true).
    bool echoedEnough(uint32_t now);
    // A final result arrived while one was awaited.
    void answered(uint32_t now, std::string_view line);
    // The line may be a sign of a restart, or the answer of the check.
    void watchSigns(uint32_t now, std::string_view line);
    void checkAnswered(uint32_t now, std::string_view line);
    // The answer of the check on the line so far.
    void watchCheck(VCommandGuard::TLineKind kind);
    // A check is owed before anything else goes.
    bool checkFirstOwed() const { return check.phase == cpOwedFirst; }
    // The record is unsure of where the device is, and a query may still
    // go to find it.
    bool syncOwed();
    // A check is on the line (its answer awaited).
    bool checkOnLine() const { return check.phase == cpOnLine; }
    // Plain "ERROR" answers in a row, whatever the commands.
    void countResetSign(uint32_t now, std::string_view line);
    // A plain "ERROR" to a command that worked before: the set-up is checked.
    void noteResult(uint32_t now, std::string_view line, std::string_view sent);
    // The set-up check once a minute while idle; whether one is owed
    // once the line is free.
    bool scheduleIdleCheck(uint32_t now);
    // Values unknown until the card is ready again.
    void awaitCard();
    // The port opened, closed, or opened again.
    void watchPort(uint32_t now);
    void sendCheck(uint32_t now);
    // The set-up is there to be lost: coded errors set, or the card was ready.
    bool setUpToLose() const;
    // Commands went out and the device has been silent for SilenceMs.
    bool silentTooLong(uint32_t now);

    TState state = stProbing;
    bool rawStepDue = false;
    int baudCountdown = 2;
    TBaudRate homeRate = TBaudRate::__19200;
    std::string savedCommand;
    uint32_t answerTime = 0;
    bool simBusy = false;
    int errorCountdown = 4;
    bool portSeen = false;
    // The port was seen closed after it had been seen open; the opening
    // last seen.
    bool portClosedSeen = false;
    uint32_t seenSession = 0;
    // Probes the device echoed without answering them: it hears us at this
    // rate, so after a few the echo counts as a sign of life (a device
    // that never answers "AT" still answers the rest).
    int probeEchoes = 0;
    // Plain "ERROR" answers in a row, and since when.
    int errorStreak = 0;
    uint32_t errorStreakSince = 0;
    // Sent lines (upper case, without CR) answered "OK" on this connection.
    std::vector<std::string> succeeded;
    // The device stopped answering after it had answered; not yet back.
    bool away = false;
    TCheck check;
    TSetUp setUp = suKept;
    // The error mode the check on the line should find, when the last
    // check went, and whether a registration report came since.
    int checkMode = -1;
    uint32_t lastCheckTick = 0;
    bool registrationReported = false;
    // The set-up was found lost: what the device reported counts again
    // only once the card is ready.
    bool cardAwaited = false;
    // When the first command the device has not answered with anything at
    // all went out; none while it answers.
    std::optional<uint32_t> unansweredSince;
    // Probing after an overdue command, since when.
    uint32_t overdueSince = 0;
    // Sync queries sent since the record was last sure of where the device is.
    int syncsSent = 0;
};

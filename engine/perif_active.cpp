#include "engine/perif_active.h"

#include <algorithm>

#include "engine/command_guard.h"
#include "engine/handler_text.h"
#include "engine/main_window_link.h"
#include "engine/perif_cmee.h"
#include "engine/perif_cpin.h"
#include "engine/perif_modem.h"
#include "engine/perif_power.h"
#include "engine/unanswered_limit.h"
#include "engine/uniset.h"
#include "foundation/tixutils_text.h"
#include "foundation/utils.h"
#include "platform/ini_file.h"
#include "serial/vtscomm32.h"

namespace {

bool StartsWithAT(const TInputBuffer& tx)
{
    // ESC "AT" does not count; a line typed in lower case does.
    const std::string_view v = tx.view();
    return v.size() >= 2 && (v[0] == 'A' || v[0] == 'a') && (v[1] == 'T' || v[1] == 't');
}

}  // namespace

VPerifActive::VPerifActive(VUniSET* owner) : VPerif(owner) {}

void VPerifActive::start(uint32_t now)
{
    restart(now);
    // The first probe after the port opens writes the wake-up bytes.
    rawStepDue = true;
}

void VPerifActive::restart(uint32_t now)
{
    reset(now);
    baudCountdown = 2;
}

void VPerifActive::reset(uint32_t now)
{
    state = stProbing;
    portSeen = false;
    errorCountdown = 4;
    portClosedSeen = false;
    resetQuestion = false;
    answerTime = now;
    simBusy = false;
    savedCommand.clear();
    probeEchoes = 0;
    errorStreak = 0;
    succeeded.clear();
    away = false;
    checkUrgent = checkWhenIdle = false;
    checkAsked = ckNone;
    checkFoundLoss = checkAfterSign = false;
    lastCheckTick = now;
    registrationReported = false;
    resetDeclined = false;
    cardAwaited = false;
    unansweredSince.reset();
}

bool VPerifActive::isBusy() const { return state != stSettled; }
bool VPerifActive::isSettled() const { return state == stSettled; }
bool VPerifActive::isAnswering() const
{
    return state == stAwaitingResult || state == stSettling || state == stSettled;
}
// A device that stopped answering is not being connected: it does not answer.
bool VPerifActive::isChecking() const { return state != stProbing && state != stSettled && !away; }

void VPerifActive::setState(int newState)
{
    if (newState != state)
        state = TState(newState);
}

void VPerifActive::toSettled()
{
    // A check owed before anything else goes while the line is free; not
    // in a data call, whose exchange nothing may hold up.
    state = checkUrgent && owner->getMode() == 0 ? stCheckFirst : stSettled;
}

void VPerifActive::releaseLine()
{
    // Once lines of the answer have come the rest is coming: only its
    // final result, or the probe once the device has gone quiet, frees
    // the line.
    if (state == stAwaitingResult && !modem().guard().answering())
        toSettled();
}

void VPerifActive::switchBaudRate()
{
    TVTSComm32* port = owner->serialPort();
    if (!port)
        return;
    // 19200 and 9600 in turn; a device last heard at another rate (or a
    // port opened at one) gets that rate back in the round, or a device
    // gone quiet at 115200 would never be found again.
    const TBaudRate rate = port->GetBaudRate();
    const bool homeElse = homeRate != TBaudRate::__19200 && homeRate != TBaudRate::___9600;
    if (rate == TBaudRate::__19200)
        port->SetBaudRate(TBaudRate::___9600);
    else if (rate == TBaudRate::___9600 && homeElse)
        port->SetBaudRate(homeRate);
    else
        port->SetBaudRate(TBaudRate::__19200);
}

void VPerifActive::noteHomeRate()
{
    if (const TVTSComm32* port = owner->serialPort())
        homeRate = port->GetBaudRate();
}

void VPerifActive::askReset(uint32_t now)
{
    resetQuestion = false;
    // Counting starts anew whatever the answer.
    errorCountdown = 4;
    errorStreak = 0;
    const std::string text = window().getLangText(
        "Texts", "DeviceReseted",
        "Za\xF8\xEDzen\xED se z\xF8" "ejm\xEC vyresetovalo. Znovu nastavit?");
    if (window().messageBox2(text, VMainWindowLink::MB_YESNO) == VMainWindowLink::IDYES) {
        owner->reopenPort(now, ReopenDelay, true);
        return;
    }
    // Not asked again until a new sign; the card still gets its PIN.
    resetDeclined = true;
    modem().cpin().requery();
}

void VPerifActive::settle(uint32_t now)
{
    if (simBusy) {
        if (Utils::IsTickElapsed(answerTime, 5000, now)) {
            toSettled();
            simBusy = false;
        }
    } else if (Utils::IsTickElapsed(answerTime, 500, now)) {
        toSettled();
    }
}

void VPerifActive::dataTick(uint32_t now)
{
    // The CONNECT that began the data call was an answer too; without its
    // settling the handler would count as busy for the whole call and hold
    // up the data call's own exchange.
    if (state == stSettling)
        settle(now);
    // A call's line is quiet by nature: the silence counts afresh after it.
    unansweredSince.reset();
}

void VPerifActive::deviceEvent(TDeviceEvent event, uint32_t now)
{
    VPerifModem& m = modem();
    switch (event) {
    case dePortChanged: {
        // Whatever it was doing, the search starts as at the first opening,
        // at the rate the port has now.
        const bool wasAway = away;
        reset(now);
        portSeen = owner->portConnected();
        rawStepDue = true;
        baudCountdown = 2;
        setLastSendTime(now);
        if (wasAway)
            owner->showRegistration();
        break;
    }
    case deGone:
        // Probed as a device that does not answer, the speed fallback
        // included: it may come back at another rate.
        state = stProbing;
        rawStepDue = true;
        baudCountdown = 2;
        unansweredSince.reset();
        probeEchoes = 0;
        if (away)
            break;
        away = true;
        // What the device reported is no longer current.
        m.forgetCurrentValues();
        break;
    case deBack:
        away = false;
        owner->showRegistration();
        // It may have been switched off and on, its set-up gone: checked
        // before anything else goes to it.
        checkUrgent = true;
        m.deviceMayHaveRestarted();
        break;
    case deRestartSign:
        if (checkUrgent || checkAsked != ckNone)
            break;
        resetDeclined = false;
        checkUrgent = checkAfterSign = true;
        m.deviceMayHaveRestarted();
        if (state == stSettled && owner->getMode() == 0)
            state = stCheckFirst;
        break;
    case deSetUpLost:
        m.deviceMayHaveRestarted();
        awaitCard();
        if (!resetDeclined)
            resetQuestion = true;
        else
            m.cpin().requery();
        break;
    case deCardLocked:
        awaitCard();
        m.cpin().requery();
        break;
    }
}

void VPerifActive::awaitCard()
{
    // Until the card is ready again, what the device reported is not current.
    if (cardAwaited)
        return;
    cardAwaited = true;
    modem().forgetCurrentValues();
    owner->showRegistration();
}

void VPerifActive::watchPort(uint32_t now)
{
    const uint32_t session = owner->portSession();
    if (session == 0) {
        portClosedSeen = portClosedSeen || portSeen;
        portSeen = false;
    } else if (!portSeen || session != seenSession) {
        // Probing starts one second after the port opened; opened again
        // (seen closed, or closed and opened between two ticks), the
        // search starts afresh.
        if (portClosedSeen || (seenSession != 0 && session != seenSession))
            deviceEvent(dePortChanged, now);
        portSeen = true;
        seenSession = session;
        setLastSendTime(now);
        noteHomeRate();
    }
}

void VPerifActive::tick(uint32_t now)
{
    watchPort(now);
    if (resetQuestion) {
        askReset(now);
        // A reopen closed the port and will reset every handler.
        if (owner->isReopenPending())
            return;
    }
    if (cardAwaited && modem().cpin().isReady()) {
        cardAwaited = false;
        owner->showRegistration();
    }

    switch (state) {
    case stCommandFirst:
        probeEscAt(now, true);
        break;
    case stProbing:
    case stWoken:
        probeCycle(now);
        break;
    case stAwaitingResult:
        // Nothing of its own came for the command's time: the probe's
        // answer (at once: the last send is long past) ends every wait.
        if (silentTooLong(now)) {
            deviceEvent(deGone, now);
        } else if (modem().guard().overdue(now)) {
            // A device that answers the probe only dropped that command's
            // result: it is not taken for gone.
            state = stOverdue;
            overdueSince = now;
        }
        break;
    case stSettling:
        settle(now);
        break;
    case stSettled:
        if (silentTooLong(now))
            deviceEvent(deGone, now);
        else if (scheduleIdleCheck(now) && !modem().isBusyExcept(this))
            sendCheck(now);
        break;
    case stOverdue:
        // The probes after an overdue command go unanswered too: gone.
        if (Utils::IsTickElapsed(overdueSince, ProbeUnansweredMs, now))
            deviceEvent(deGone, now);
        else
            probeEscAt(now, false);
        break;
    case stCheckFirst:
        sendCheck(now);
        break;
    }
}

void VPerifActive::probeEscAt(uint32_t now, bool fallback)
{
    if (!portSeen || !elapsed(1000, now) || echoedEnough(now))
        return;
    // A device that never answered may talk at the other rate.
    if (fallback && --baudCountdown < 0) {
        baudCountdown = 1;
        switchBaudRate();
    }
    sendLine(now, "\x1B" "AT");
    setLastSendTime(now);
}

void VPerifActive::probeCycle(uint32_t now)
{
    if (state == stWoken) {
        if (!portSeen) {
            state = stProbing;
        } else if (elapsed(100, now) && !echoedEnough(now)) {
            sendLine(now, "AT");
            setLastSendTime(now);
            state = stProbing;
            --baudCountdown;
        }
        return;
    }
    if (!portSeen || !elapsed(1000, now))
        return;
    if (rawStepDue) {
        static const char wake[2] = {'\0', '\x1B'};
        owner->sendData(wake, 2, now);
        state = stWoken;
        rawStepDue = false;
    } else {
        if (baudCountdown < 1) {
            baudCountdown = 2;
            switchBaudRate();
        }
        rawStepDue = true;
    }
    setLastSendTime(now);
}

void VPerifActive::onCommandSent(uint32_t now)
{
    if (!StartsWithAT(owner->getTxBuffer()))
        return;
    // The silence counts from the first command the device has not
    // answered with anything at all.
    if (!unansweredSince || int32_t(owner->getLastReceiveTick() - *unansweredSince) >= 0)
        unansweredSince = now;
    switch (state) {
    case stProbing:
        state = stCommandFirst;
        break;
    case stAwaitingResult:
    case stSettling:
    case stSettled:
    case stCheckFirst:
        state = stAwaitingResult;
        break;
    default:
        break;
    }
}

bool VPerifActive::IsAnswerLine(std::string_view line)
{
    return line == "OK\r\n" || line == "RING\r\n" || line == "NO CARRIER\r\n" ||
           line == "ERROR\r\n" || line == "NO DIALTONE\r\n" || line == "BUSY\r\n" ||
           line == "NO ANSWER\r\n" || line.compare(0, 7, "CONNECT") == 0 ||
           line.compare(0, 12, "+CME ERROR: ") == 0 || line.compare(0, 12, "+CMS ERROR: ") == 0 ||
           HandlerText::IsUnsupportedResult(line);
}

bool VPerifActive::IsLockedCardResult(std::string_view line)
{
    if (!line.ends_with("\r\n") || line.size() < 14)
        return false;
    const bool cme = HandlerText::StartsIC(line, "+CME ERROR: ");
    if (!cme && !HandlerText::StartsIC(line, "+CMS ERROR: "))
        return false;
    const std::string what = HandlerText::UpperAscii(line.substr(12, line.size() - 14));
    if (cme ? (what == "11" || what == "12") : (what == "311" || what == "312"))
        return true;
    return what == "SIM PIN REQUIRED" || what == "SIM PUK REQUIRED" || what == "PH-SIM PIN REQUIRED";
}

bool VPerifActive::IsProbeEcho(std::string_view received)
{
    size_t p = 0;
    while (p < received.size() && (received[p] == '\x1B' || received[p] == '\0'))
        ++p;
    const std::string_view rest = received.substr(p);
    return rest.size() == 3 && (rest[0] == 'A' || rest[0] == 'a') && (rest[1] == 'T' || rest[1] == 't') &&
           rest[2] == '\r';
}

bool VPerifActive::echoedEnough(uint32_t now)
{
    if (!IsProbeEcho(owner->getRxBuffer().view())) {
        probeEchoes = 0;
        return false;
    }
    if (++probeEchoes < TUnansweredLimit::MaxSends)
        return false;
    // Heard and echoed, never answered: the device is there all the same,
    // and the other handlers find out what it does answer.
    probeEchoes = 0;
    answerTime = now;
    state = stSettling;
    return true;
}

void VPerifActive::onResponse(uint32_t now)
{
    const std::string_view line = owner->getRxBuffer().view();
    watchSigns(now, line);
    if (state != stCommandFirst && state != stProbing && state != stWoken && state != stAwaitingResult &&
        state != stOverdue)
        return;
    // While a command awaits its end only that end counts: a RING or a
    // report comes unasked and ends nothing.
    if (state == stAwaitingResult ? modem().guard().lastKind() == VCommandGuard::lkFinal : IsAnswerLine(line))
        answered(now, line);
}

void VPerifActive::watchSigns(uint32_t now, std::string_view line)
{
    const VCommandGuard::TLineKind kind = modem().guard().lastKind();
    if (checkAsked == ckErrorMode) {
        const std::string mode = extractStringIC("+CMEE: ", "\r\n");
        // The error mode set at the start is gone: the device was reset.
        if (!mode.empty() && HandlerText::StrToIntDef(mode, -1) != checkMode)
            checkFoundLoss = true;
    } else if (checkAsked == ckCard && kind == VCommandGuard::lkInfo) {
        const std::string card = extractStringIC("+CPIN: ", "\r\n");
        if (!card.empty() && HandlerText::UpperAscii(card) != "READY")
            checkFoundLoss = true;
    }
    if (kind == VCommandGuard::lkUnsolicited && HandlerText::StartsIC(line, "+CREG: ")) {
        registrationReported = true;
        return;
    }
    if (!setUpToLose() || state == stProbing || state == stWoken)
        return;
    const bool sign =
        HandlerText::StartsIC(line, "^SYSSTART") ||
        (kind == VCommandGuard::lkFinal && modem().cpin().isReady() && IsLockedCardResult(line)) ||
        (kind == VCommandGuard::lkUnsolicited && HandlerText::StartsIC(line, "+CPIN: ") &&
         HandlerText::UpperAscii(extractStringIC("+CPIN: ", "\r\n")) != "READY");
    if (sign)
        deviceEvent(deRestartSign, now);
}

bool VPerifActive::setUpToLose() const
{
    return modem().cmee().getMode() >= 1 || modem().cpin().isReady();
}

void VPerifActive::answered(uint32_t now, std::string_view line)
{
    answerTime = now;
    state = stSettling;
    probeEchoes = 0;
    noteHomeRate();
    if (away)
        deviceEvent(deBack, now);
    if (checkAsked != ckNone)
        checkAnswered(now);
    const std::string_view sent = owner->getTxBuffer().view();
    if (!resetQuestion) {
        // A reset device answers everything with a plain "ERROR": after
        // one answer to a line, four more such answers to the same line.
        if (line == "ERROR\r\n" && sent == savedCommand) {
            if (--errorCountdown < 1)
                resetQuestion = true;
        } else {
            errorCountdown = 4;
        }
        countResetSign(now, line);
        noteResult(now, line, sent);
    }
    savedCommand = sent;

    const std::string cme = extractStringIC("+CME ERROR: ", "\r\n");
    if (!cme.empty() && Platform::SameTextIC(cme, "SIM BUSY"))
        simBusy = true;
}

void VPerifActive::checkAnswered(uint32_t now)
{
    const TCheck was = checkAsked;
    const bool afterSign = checkAfterSign;
    checkAsked = ckNone;
    checkAfterSign = false;
    if (checkFoundLoss) {
        checkFoundLoss = false;
        // A device that cannot tell its error mode tells a restart by its
        // card only: the set-up it lost with it is made again as well.
        deviceEvent(deSetUpLost, now);
    } else if (afterSign && was == ckErrorMode) {
        // Its set-up kept: only the card asks for its PIN again.
        deviceEvent(deCardLocked, now);
    }
}

void VPerifActive::countResetSign(uint32_t now, std::string_view line)
{
    // The polls alternate their commands, so the same-command count above
    // never sees a reset device; every command failing for a while does.
    if (line != "ERROR\r\n") {
        errorStreak = 0;
        return;
    }
    if (errorStreak++ == 0)
        errorStreakSince = now;
    if (errorStreak >= ResetSignErrors && Utils::IsTickElapsed(errorStreakSince, ResetSignMs, now))
        resetQuestion = true;
}

void VPerifActive::noteResult(uint32_t now, std::string_view line, std::string_view sent)
{
    std::string command = HandlerText::UpperAscii(sent.substr(0, sent.find('\r')));
    const bool known = std::find(succeeded.begin(), succeeded.end(), command) != succeeded.end();
    if (line == "OK\r\n") {
        if (!known && !command.empty() && succeeded.size() < MaxSucceeded)
            succeeded.push_back(std::move(command));
        return;
    }
    // An unsupported command never worked; a device that refused coded
    // errors says a plain "ERROR" to every refusal.
    if (line != "ERROR\r\n" || !known || modem().cmee().getMode() < 1)
        return;
    if (Utils::IsTickElapsed(lastCheckTick, ResetCheckGapMs, now))
        checkWhenIdle = true;
}

bool VPerifActive::scheduleIdleCheck(uint32_t now)
{
    if (checkWhenIdle || !Utils::IsTickElapsed(lastCheckTick, IdleCheckMs, now))
        return checkWhenIdle;
    // The device's own registration report shows its set-up still there.
    if (registrationReported || resetDeclined || !modem().cpin().isReady() ||
        modem().power().isSilencedByUser()) {
        registrationReported = false;
        lastCheckTick = now;
        return false;
    }
    checkWhenIdle = true;
    return true;
}

void VPerifActive::sendCheck(uint32_t now)
{
    checkUrgent = checkWhenIdle = false;
    registrationReported = false;
    lastCheckTick = now;
    checkMode = modem().cmee().getMode();
    checkFoundLoss = false;
    if (checkMode >= 1) {
        sendLine(now, "AT+CMEE?");
        checkAsked = ckErrorMode;
    } else {
        sendLine(now, "AT+CPIN?");
        checkAsked = ckCard;
    }
}

bool VPerifActive::silentTooLong(uint32_t now)
{
    if (!unansweredSince)
        return false;
    if (int32_t(owner->getLastReceiveTick() - *unansweredSince) >= 0 || modem().power().isSilencedByUser()) {
        unansweredSince.reset();
        return false;
    }
    return !modem().guard().withinOwnWait(now) && Utils::IsTickElapsed(*unansweredSince, SilenceMs, now);
}

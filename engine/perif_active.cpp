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
    answerTime = now;
    simBusy = false;
    savedCommand.clear();
    probeEchoes = 0;
    errorStreak = 0;
    succeeded.clear();
    away = false;
    check = {};
    setUp = suKept;
    lastCheckTick = now;
    registrationReported = false;
    cardAwaited = false;
    unansweredSince.reset();
}

bool VPerifActive::isBusy() const { return state != stSettled; }
bool VPerifActive::isSettled() const { return state == stSettled; }
bool VPerifActive::isAnswering() const
{
    // A check owed before anything else is no silence: the device answers.
    return state == stAwaitingResult || state == stSettling || state == stSettled || state == stCheckFirst ||
           state == stSyncFirst;
}
// A device that stopped answering is not being connected: it does not answer.
bool VPerifActive::isChecking() const { return state != stProbing && state != stSettled && !away; }

void VPerifActive::setState(TState newState)
{
    if (newState != state)
        state = newState;
}

void VPerifActive::toSettled()
{
    // A check owed before anything else goes while the line is free; not
    // in a data call, whose exchange nothing may hold up. The check's
    // answer names it: it finds where the device is too.
    if (owner->getMode() != 0)
        state = stSettled;
    else
        state = checkFirstOwed() ? stCheckFirst : syncOwed() ? stSyncFirst : stSettled;
}

bool VPerifActive::syncOwed()
{
    if (!modem().guard().unsure()) {
        syncsSent = 0;
        return false;
    }
    return syncsSent < MaxSyncs && !modem().power().isSilencedByUser();
}

void VPerifActive::releaseLine()
{
    // Once lines of the answer have come the rest is coming: only its
    // final result, or the probe once the device has gone quiet, frees
    // the line.
    VCommandGuard& guard = modem().guard();
    if (guard.answering())
        return;
    // Given up: what the device still answers it is late.
    guard.giveUp();
    if (state == stAwaitingResult)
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
    // Counting starts anew whatever the answer.
    errorCountdown = 4;
    errorStreak = 0;
    const std::string text = window().getLangText(
        "Texts", "DeviceReseted",
        "Za\xF8\xEDzen\xED se z\xF8" "ejm\xEC vyresetovalo. Znovu nastavit?");
    if (window().messageBox2(text, VMainWindowLink::MB_YESNO) == VMainWindowLink::IDYES) {
        // The reopen resets every handler, the watcher too.
        setUp = suKept;
        owner->reopenPort(now, ReopenDelay, true);
        return;
    }
    // The device stays as it is; the card still gets its PIN.
    setUp = suDeclined;
    modem().cpin().requery();
}

void VPerifActive::askResetUnlessDeclined()
{
    if (setUp == suDeclined)
        modem().cpin().requery();
    else
        askResetAtNextTick();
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
    case dePortChanged:
        searchAfresh(now);
        break;
    case deGone:
        goneAway();
        break;
    case deBack:
        away = false;
        owner->showRegistration();
        // It may have been switched off and on, its set-up gone: checked
        // before anything else goes to it.
        check = {.phase = cpOwedFirst};
        m.deviceMayHaveRestarted();
        break;
    case deRestarted:
    case deRestartSign:
        restartSign(event == deRestarted);
        break;
    case deSetUpLost:
        m.deviceMayHaveRestarted();
        awaitCard();
        // The same lost error mode is not asked about again after a No.
        askResetUnlessDeclined();
        break;
    case deCardLocked:
        // A card that asks for its PIN as at power-on: restarted again,
        // also after a No. Not ready from now on, so nothing shows the
        // old values while the question is open.
        m.deviceMayHaveRestarted();
        awaitCard();
        m.cpin().requery();
        askResetAtNextTick();
        break;
    case deCardAsksAgain:
        awaitCard();
        m.cpin().requery();
        break;
    case dePlainErrors:
        askResetAtNextTick();
        break;
    }
}

void VPerifActive::searchAfresh(uint32_t now)
{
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
}

void VPerifActive::goneAway()
{
    // Probed as a device that does not answer, the speed fallback
    // included: it may come back at another rate.
    state = stProbing;
    rawStepDue = true;
    baudCountdown = 2;
    unansweredSince.reset();
    probeEchoes = 0;
    if (away)
        return;
    away = true;
    // What the device reported is no longer current.
    modem().forgetCurrentValues();
}

void VPerifActive::restartSign(bool lineCut)
{
    // A check owed finds it out, and so does one on the line whose answer
    // is still to come; one the restart cut short is owed again.
    const bool answerComing = checkOnLine() && !lineCut;
    if (checkFirstOwed() || answerComing)
        return;
    check = {.phase = cpOwedFirst, .afterSign = true};
    modem().deviceMayHaveRestarted();
    if (owner->getMode() != 0)
        return;
    // "^SYSSTART" ended the wait of the command on the line (its answer
    // will not come): the check goes at once. Any other sign waits for the
    // end of the command on the line, which may still be answered.
    if (state == stSettled || (lineCut && (state == stAwaitingResult || state == stOverdue)))
        state = stCheckFirst;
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
    if (setUp == suAsk) {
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
        } else if (modem().guard().syncOnLine() && modem().guard().waitOver(SyncWaitMs, now)) {
            // The query's answer went to the line given up (the device had
            // lost that line's own), or never comes: given up in its turn.
            releaseLine();
        } else if (modem().guard().overdue(now)) {
            // A device that answers the probe only dropped that command's
            // result: it is not taken for gone.
            state = stOverdue;
            overdueSince = now;
        }
        break;
    case stSettling:
        settle(now);
        // Settled: a device left in UCS2 by an earlier connection goes
        // back to its own set before the others send in this pass.
        if (state == stSettled)
            modem().sendWayBackOnOpening(now);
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
    case stSyncFirst:
        // Found meanwhile (a late result came), or nothing is left to ask:
        // the others go on. A slow device is given its time to answer the
        // line first: a query would wait behind it and cost its time again.
        if (!syncOwed())
            state = stSettled;
        else if (modem().guard().givenUpInTime(now))
            break;
        else if (modem().sendSync(now))
            ++syncsSent;
        else
            state = stSettled;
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
    case stSyncFirst:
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

void VPerifActive::watchCheck(VCommandGuard::TLineKind kind)
{
    if (!checkOnLine() || check.found != cfNothing)
        return;
    if (check.query == cqErrorMode) {
        const std::string mode = extractStringIC("+CMEE: ", "\r\n");
        // The error mode set at the start is gone: the device was reset.
        if (!mode.empty() && HandlerText::StrToIntDef(mode, -1) != checkMode)
            check.found = cfModeLost;
    } else if (kind == VCommandGuard::lkInfo) {
        // "SIM PIN2" and the like a card says only for a command that
        // wanted them: no restart.
        const std::string card = extractStringIC("+CPIN: ", "\r\n");
        if (!card.empty() && VPerifCPIN::IsPowerOnLock(card))
            check.found = cfCardLocked;
    }
}

void VPerifActive::watchSigns(uint32_t now, std::string_view line)
{
    const VCommandGuard::TLineKind kind = modem().guard().lastKind();
    watchCheck(kind);
    if (kind == VCommandGuard::lkUnsolicited && HandlerText::StartsIC(line, "+CREG: ")) {
        registrationReported = true;
        return;
    }
    if (!setUpToLose() || state == stProbing || state == stWoken)
        return;
    if (VCommandGuard::IsRestartLine(line))
        deviceEvent(deRestarted, now);
    else if ((kind == VCommandGuard::lkFinal && modem().cpin().isReady() && IsLockedCardResult(line)) ||
             (kind == VCommandGuard::lkUnsolicited && HandlerText::StartsIC(line, "+CPIN: ") &&
              VPerifCPIN::IsPowerOnLock(extractStringIC("+CPIN: ", "\r\n"))))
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
    if (checkOnLine())
        checkAnswered(now, line);
    const std::string_view sent = owner->getTxBuffer().view();
    if (setUp != suAsk) {
        // A reset device answers everything with a plain "ERROR": after
        // one answer to a line, four more such answers to the same line.
        if (line == "ERROR\r\n" && sent == savedCommand) {
            if (--errorCountdown < 1)
                deviceEvent(dePlainErrors, now);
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

void VPerifActive::checkAnswered(uint32_t now, std::string_view line)
{
    const TCheck was = check;
    check = {};
    // A device still starting refuses what it cannot tell yet: asked once
    // more when the line settles, before it counts as no restart.
    if (was.afterSign && !was.askedAgain && was.found == cfNothing && HandlerText::IsErrorResult(line)) {
        check = {.phase = cpOwedFirst, .afterSign = true, .askedAgain = true};
        return;
    }
    switch (was.found) {
    case cfModeLost:
        deviceEvent(deSetUpLost, now);
        break;
    case cfCardLocked:
        // A device that cannot tell its error mode (or whose error mode is
        // known lost) tells a restart by its card.
        deviceEvent(deCardLocked, now);
        break;
    case cfNothing:
        // Its set-up kept after a sign: only the card may ask for its PIN again.
        if (was.afterSign && was.query == cqErrorMode)
            deviceEvent(deCardAsksAgain, now);
        break;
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
        deviceEvent(dePlainErrors, now);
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
    if (check.phase == cpNone && Utils::IsTickElapsed(lastCheckTick, ResetCheckGapMs, now))
        check = {.phase = cpOwedWhenIdle};
}

bool VPerifActive::scheduleIdleCheck(uint32_t now)
{
    if (check.phase != cpNone || !Utils::IsTickElapsed(lastCheckTick, IdleCheckMs, now))
        return check.phase == cpOwedWhenIdle;
    // The device's own registration report shows its set-up still there.
    // After a No only a card that asks for its PIN can tell a restart.
    const VPerifCPIN& cpin = modem().cpin();
    if (registrationReported || (setUp == suDeclined && !cpin.hasAskedForPin()) || !cpin.isReady() ||
        modem().power().isSilencedByUser()) {
        registrationReported = false;
        lastCheckTick = now;
        return false;
    }
    check = {.phase = cpOwedWhenIdle};
    return true;
}

void VPerifActive::sendCheck(uint32_t now)
{
    registrationReported = false;
    lastCheckTick = now;
    checkMode = modem().cmee().getMode();
    check.phase = cpOnLine;
    check.found = cfNothing;
    // After a No the error mode is known lost: the card tells.
    check.query = checkMode >= 1 && setUp != suDeclined ? cqErrorMode : cqCard;
    sendLine(now, check.query == cqErrorMode ? "AT+CMEE?" : "AT+CPIN?");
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

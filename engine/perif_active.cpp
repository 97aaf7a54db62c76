#include "engine/perif_active.h"

#include <algorithm>

#include "engine/handler_text.h"
#include "engine/main_window_link.h"
#include "engine/perif_cmee.h"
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
    state = 1;
    portSeen = false;
    errorCountdown = 4;
    resetQuestion = false;
    answerTime = now;
    simBusy = false;
    savedCommand.clear();
    probeEchoes = 0;
    errorStreak = 0;
    succeeded.clear();
    resetCheckDue = resetCheckFirst = false;
    resetCheckSent = false;
    resetChecked = false;
    unansweredSends = false;
    contactLost = false;
    overdueProbing = false;
}

bool VPerifActive::isBusy() const { return state != 5; }
bool VPerifActive::isSettled() const { return state >= 5; }
bool VPerifActive::isAnswering() const { return state >= 3; }
// A device that stopped answering is not being connected: it does not answer.
bool VPerifActive::isChecking() const { return state != 1 && state != 5 && !contactLost; }

void VPerifActive::setState(int newState)
{
    if (newState != state)
        state = newState;
}

void VPerifActive::releaseLine()
{
    // Once lines of the answer have come the rest is coming: only its
    // final result, or the probe once the device has gone quiet, frees
    // the line.
    if (state == AwaitingResult && !modem().guard().answering())
        state = Settled;
}

void VPerifActive::switchBaudRate()
{
    TVTSComm32* port = owner->serialPort();
    if (!port)
        return;
    port->SetBaudRate(port->GetBaudRate() == TBaudRate::__19200 ? TBaudRate::___9600
                                                                 : TBaudRate::__19200);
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
    if (window().messageBox2(text, VMainWindowLink::MB_YESNO) == VMainWindowLink::IDYES)
        owner->reopenPort(now, ReopenDelay, true);
}

void VPerifActive::settle(uint32_t now)
{
    if (simBusy) {
        if (Utils::IsTickElapsed(answerTime, 5000, now)) {
            state = 5;
            simBusy = false;
        }
    } else if (Utils::IsTickElapsed(answerTime, 500, now)) {
        state = 5;
    }
}

void VPerifActive::dataTick(uint32_t now)
{
    // The CONNECT that began the data call was an answer too; without its
    // settling the handler would count as busy for the whole call and hold
    // up the data call's own exchange.
    if (state == 4)
        settle(now);
    // A call's line is quiet by nature: the silence counts afresh after it.
    unansweredSends = false;
}

void VPerifActive::tick(uint32_t now)
{
    if (!owner->portConnected()) {
        portSeen = false;
    } else if (!portSeen) {
        // Probing starts one second after the port opened.
        portSeen = true;
        setLastSendTime(now);
    }

    if (resetQuestion) {
        askReset(now);
        // A reopen closed the port and will reset every handler.
        if (owner->isReopenPending())
            return;
    }

    switch (state) {
    case 0:
        // The probes after an overdue command go unanswered too: gone.
        if (overdueProbing && Utils::IsTickElapsed(overdueSince, ProbeUnansweredMs, now))
            loseContact();
        if (resetCheckFirst) {
            checkReset(now);
            // Its answer ends the probing; a probe comes only if none does.
            setLastSendTime(now);
        } else if (portSeen && elapsed(1000, now) && !echoedEnough(now)) {
            sendLine(now, "\x1B" "AT");
            setLastSendTime(now);
        }
        break;
    case 1:
        if (!portSeen || !elapsed(1000, now))
            break;
        if (rawStepDue) {
            static const char wake[2] = {'\0', '\x1B'};
            owner->sendData(wake, 2, now);
            state = 2;
            setLastSendTime(now);
            rawStepDue = false;
        } else {
            if (baudCountdown < 1) {
                baudCountdown = 2;
                switchBaudRate();
            }
            setLastSendTime(now);
            rawStepDue = true;
        }
        break;
    case 2:
        if (!portSeen) {
            state = 1;
        } else if (elapsed(100, now)) {
            if (echoedEnough(now))
                break;
            sendLine(now, "AT");
            setLastSendTime(now);
            state = 1;
            --baudCountdown;
        }
        break;
    case 3:
        // Nothing of its own came for the command's time: the probe's
        // answer (at once: the last send is long past) ends every wait.
        if (silentTooLong(now)) {
            loseContact();
        } else if (modem().guard().overdue(now)) {
            // A device that answers the probe only dropped that command's
            // result: it is not taken for gone.
            state = 0;
            overdueProbing = true;
            overdueSince = now;
        }
        break;
    case 4:
        settle(now);
        break;
    case 5:
        if (silentTooLong(now))
            loseContact();
        else if (resetCheckDue)
            checkReset(now);
        break;
    default:
        break;
    }
}

void VPerifActive::onCommandSent(uint32_t now)
{
    if (!StartsWithAT(owner->getTxBuffer()))
        return;
    // The silence counts from the first command the device has not
    // answered with anything at all.
    if (!unansweredSends || int32_t(owner->getLastReceiveTick() - unansweredSince) >= 0) {
        unansweredSends = true;
        unansweredSince = now;
    }
    if (state == 1)
        state = 0;
    else if (state == 3 || state == 4 || state == 5)
        state = 3;
}

bool VPerifActive::IsAnswerLine(std::string_view line)
{
    return line == "OK\r\n" || line == "RING\r\n" || line == "NO CARRIER\r\n" ||
           line == "ERROR\r\n" || line == "NO DIALTONE\r\n" || line == "BUSY\r\n" ||
           line == "NO ANSWER\r\n" || line.compare(0, 7, "CONNECT") == 0 ||
           line.compare(0, 12, "+CME ERROR: ") == 0 || line.compare(0, 12, "+CMS ERROR: ") == 0 ||
           HandlerText::IsUnsupportedResult(line);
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
    state = 4;
    return true;
}

void VPerifActive::onResponse(uint32_t now)
{
    if (resetCheckSent) {
        const std::string mode = extractStringIC("+CMEE: ", "\r\n");
        // The error mode set at the start is gone: the device was reset.
        if (!mode.empty() && HandlerText::StrToIntDef(mode, -1) != resetCheckMode)
            resetQuestion = true;
    }
    if (state < 0 || state > 3)
        return;
    const std::string_view line = owner->getRxBuffer().view();
    // While a command awaits its end only that end counts: a RING or a
    // report comes unasked and ends nothing.
    if (state == AwaitingResult ? modem().guard().lastKind() == VCommandGuard::lkFinal : IsAnswerLine(line))
        answered(now, line);
}

void VPerifActive::answered(uint32_t now, std::string_view line)
{
    answerTime = now;
    state = 4;
    probeEchoes = 0;
    overdueProbing = false;
    if (contactLost) {
        contactLost = false;
        owner->showRegistration();
        // Back after a silence: it may have been switched off and on, its
        // set-up gone. Asked before anything else goes to it (the others
        // hold while the watcher probes). A device without coded errors
        // cannot tell.
        if (modem().cmee().getMode() >= 1) {
            resetCheckFirst = true;
            state = 0;
        }
    }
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
    resetCheckSent = false;
    savedCommand = sent;

    const std::string cme = extractStringIC("+CME ERROR: ", "\r\n");
    if (!cme.empty() && Platform::SameTextIC(cme, "SIM BUSY"))
        simBusy = true;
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
    if (line != "ERROR\r\n" || !known || resetCheckSent || modem().cmee().getMode() < 1)
        return;
    if (!resetChecked || Utils::IsTickElapsed(resetCheckTick, ResetCheckGapMs, now))
        resetCheckDue = true;
}

void VPerifActive::checkReset(uint32_t now)
{
    if (!resetCheckFirst && modem().isBusyExcept(this))
        return;
    resetCheckDue = resetCheckFirst = false;
    resetCheckMode = modem().cmee().getMode();
    resetChecked = true;
    resetCheckTick = now;
    sendLine(now, "AT+CMEE?");
    resetCheckSent = true;
}

bool VPerifActive::silentTooLong(uint32_t now)
{
    if (!unansweredSends)
        return false;
    if (int32_t(owner->getLastReceiveTick() - unansweredSince) >= 0) {
        unansweredSends = false;
        return false;
    }
    if (modem().power().isSilencedByUser()) {
        unansweredSends = false;
        return false;
    }
    return !modem().guard().withinOwnWait(now) && Utils::IsTickElapsed(unansweredSince, SilenceMs, now);
}

void VPerifActive::loseContact()
{
    state = 0;
    overdueProbing = false;
    unansweredSends = false;
    probeEchoes = 0;
    if (contactLost)
        return;
    contactLost = true;
    // What the device reported is no longer current.
    modem().forgetCurrentValues();
}

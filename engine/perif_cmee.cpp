/*
 * Tracks the device's "AT+CMEE" setting and sends "AT+CMEE=2" on the tick until the setting is
 * known. Each such line, whether sent or echoed, sets the value awaited. A "+CMEE: " answer
 * replaces that value with the reported one, and the next OK copies it into the mode. An error
 * steps the mode down from -1 towards -5 and makes the tick wait 700 ms first. At -5, whether
 * reached by refusals or by the unanswered limit, the tick sends nothing until reset.
 */
#include "engine/perif_cmee.h"

#include "engine/handler_text.h"
#include "engine/perif_active.h"
#include "engine/perif_modem.h"
#include "engine/perif_power.h"
#include "engine/uniset.h"
#include "foundation/tixutils_text.h"

namespace {

// The whole text as a decimal integer (blanks around it allowed); -1 when
// it is not one.
int NumberOrMinusOne(const std::string& text)
{
    size_t p = 0;
    while (p < text.size() && text[p] == ' ')
        ++p;
    const size_t digits = p;
    long long v = 0;
    // Only spaces are skipped and the number must fill the rest, e.g. " 2 " gives 2 while "2x" or
    // "" give -1. Accumulation stops once it reaches a billion, so the long long cannot overflow.
    while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
        if (v < 1000000000)
            v = v * 10 + (text[p] - '0');
        ++p;
    }
    if (p == digits)
        return -1;
    while (p < text.size() && text[p] == ' ')
        ++p;
    return p == text.size() ? int(v) : -1;
}

}  // namespace

VPerifCMEE::VPerifCMEE(VUniSET* owner) : VPerif(owner) {}

bool VPerifCMEE::isBusy() const { return cmeeAwaited != -1; }
bool VPerifCMEE::isKnown() const { return cmeeMode >= 0; }

void VPerifCMEE::restart(uint32_t now) { reset(now); }

void VPerifCMEE::reset(uint32_t)
{
    cmeeMode = -1;
    cmeeAwaited = -1;
    retryWait = false;
    unanswered.reset();
}

void VPerifCMEE::tick(uint32_t now)
{
    if (cmeeMode == -5)
        return;
    // The 700 ms run from the error, which restarts the send time in onResponse.
    if (retryWait) {
        if (!elapsed(700, now))
            return;
        retryWait = false;
    }
    VPerifModem& m = modem();
    if (!m.active().isAnswering() || !m.power().isFullPower())
        return;
    const bool busy = m.isBusy();
    // An awaited value that has had no result within 700 ms of its send.
    const bool lostAnswer = cmeeAwaited != -1 && repeatDue(700, now);
    if (lostAnswer && cmeeMode >= 0) {
        // A query of the mode it knows (the link watcher's check, one typed)
        // that got no answer is none of its own to wait for: it would keep
        // every other handler quiet.
        cmeeAwaited = -1;
        return;
    }
    // Too many unanswered sends give up as four refusals do: mode -5, and the line is released for
    // the other handlers.
    if (lostAnswer && unanswered.exhausted()) {
        cmeeMode = -5;
        cmeeAwaited = -1;
        unanswered.giveUp(now);
        m.active().releaseLine();
        return;
    }
    // A lost value is sent again as it was; otherwise the default is 2, since after an error
    // nothing is awaited.
    if ((lostAnswer || !busy) && cmeeMode < 0)
        sendLineF(now, "AT+CMEE=" + std::to_string(cmeeAwaited >= 0 ? cmeeAwaited : 2));
}

void VPerifCMEE::parseTail(const std::string& tail)
{
    // "=2" awaits 2; "=?" and other non-numbers give -1 and make the mode unknown. A query awaits
    // 3 until its "+CMEE: " answer replaces that value.
    if (tail.size() >= 2 && tail[0] == '=')
        cmeeAwaited = NumberOrMinusOne(tail.substr(1));
    else if (tail == "?")
        cmeeAwaited = 3;
    if (cmeeAwaited == -1)
        cmeeMode = -1;
}

void VPerifCMEE::onCommandSent(uint32_t now)
{
    // Cleared first, so a sent line that is not an "AT+CMEE" command leaves nothing awaited.
    cmeeAwaited = -1;
    const std::string tail = Tixutils::ExtractStringIC(owner->getTxBuffer().view(), "AT+CMEE", "\r");
    if (tail.empty())
        return;
    parseTail(tail);
    if (cmeeAwaited != -1)
        unanswered.sent();
    setLastSendTime(now);
}

void VPerifCMEE::onResponse(uint32_t now)
{
    const std::string value = extractStringIC("+CMEE: ", "\r\n");
    if (!value.empty()) {
        // E.g. "+CMEE: 1" makes the OK that follows adopt 1 as the mode.
        cmeeAwaited = NumberOrMinusOne(value);
        if (cmeeAwaited == -1)
            cmeeMode = -1;
        return;
    }
    const std::string echo = extractStringIC("AT+CMEE", "\r\r\n");
    if (!echo.empty()) {
        parseTail(echo);
        return;
    }
    if (cmeeAwaited == -1)
        return;
    const std::string_view line = owner->getRxBuffer().view();
    // Either result ends the wait counted by the unanswered limit.
    if (line == "OK\r\n" || HandlerText::IsErrorResult(line))
        unanswered.answered();
    if (line == "OK\r\n") {
        cmeeMode = cmeeAwaited;
        cmeeAwaited = -1;
    } else if (HandlerText::IsErrorResult(line)) {
        // Only the unknown and refused states step down: four errors take -1 to -5, and a known
        // mode stays as it is.
        if (cmeeMode <= -1 && cmeeMode >= -4)
            --cmeeMode;
        cmeeAwaited = -1;
        retryWait = true;
        setLastSendTime(now);
    }
}

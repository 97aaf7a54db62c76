/*
 * Drives a device's power state from a periodic tick and the lines sent and received through the
 * owner's port. Once the device answers, tick() probes AT+CFUN=?, AT^SMSO=? and AT+CPIN=?, one at
 * a time while the mode is 0, and evaluateProbes() turns the three support flags into a starting
 * mode. tick() then issues whichever command, RTS pulse or port reopen moves powerMode toward
 * wantedPowerMode. onCommandSent() and onResponse() share pendingKind, funValue and funReset, so
 * the result line is read against what was sent. Modes 2, 4 and 6 fall back on their own five
 * seconds after the last send, and showMode() mirrors both modes in the window's four power items.
 */
#include "engine/perif_power.h"

#include "engine/handler_text.h"
#include "engine/main_window_link.h"
#include "engine/perif_active.h"
#include "engine/perif_cpin.h"
#include "engine/perif_modem.h"
#include "engine/uniset.h"
#include "foundation/tixutils_numberlist.h"
#include "foundation/tixutils_text.h"
#include "platform/colors.h"

namespace {

// A decimal integer at text[pos] (optional "-"); pos moves past it.
bool ReadInt(const std::string& text, size_t& pos, int& value)
{
    // Nothing is stored unless at least one digit follows the optional sign, so a bare "-" leaves
    // pos and value untouched.
    size_t p = pos;
    bool negative = false;
    if (p < text.size() && text[p] == '-') {
        negative = true;
        ++p;
    }
    const size_t digits = p;
    long long v = 0;
    while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
        // Digits past the cap are still consumed, so pos always ends after the whole digit run.
        if (v < 1000000000)
            v = v * 10 + (text[p] - '0');
        ++p;
    }
    if (p == digits)
        return false;
    value = int(negative ? -v : v);
    pos = p;
    return true;
}

}  // namespace

VPerifPower::VPerifPower(VUniSET* owner) : VPerif(owner) {}

bool VPerifPower::isBusy() const { return pendingKind != pkNone; }
bool VPerifPower::isFullPower() const { return powerMode == 1 && wantedPowerMode == 1; }

bool VPerifPower::isSteady() const
{
    // Only modes 1 and 7 count as settled, and only when nothing else is wanted.
    return (powerMode == 1 || powerMode == 7) && wantedPowerMode == powerMode;
}

int VPerifPower::getMode() const { return powerMode; }

void VPerifPower::restart(uint32_t now)
{
    // Unlike reset(), this also forgets the wanted mode, so the next probe round picks it again.
    wantedPowerMode = 0;
    reset(now);
}

void VPerifPower::reset(uint32_t)
{
    holdAfterError = false;
    powerMode = 0;
    pendingKind = pkNone;
    unanswered.reset();
    // All three probe flags return to 0, which makes tick() send the test commands again.
    funSupport = 0;
    smsoSupport = 0;
    cpinSupport = 0;
    funRange.clear();
    showMode();
}

void VPerifPower::setWantedMode(int mode)
{
    if (mode == wantedPowerMode)
        return;
    wantedPowerMode = mode;
    showMode();
}

std::string VPerifPower::FunRangeOf(const std::string& value)
{
    // The first group: "(...)" up to its bracket, else up to the first comma.
    std::string group;
    // For example, "(0,1,4,5),(0,1)" keeps "(0,1,4,5)", while "0-1,5" keeps only "0-1".
    if (!value.empty() && value[0] == '(') {
        const size_t close = value.find(')');
        group = close == std::string::npos ? value : value.substr(0, close + 1);
    } else {
        group = value.substr(0, value.find(','));
    }
    bool flag = false;
    return Tixutils::NumberListFix(group, flag);
}

bool VPerifPower::funHas(int value) const
{
    return Tixutils::NumberListContains(funRange, value);
}

void VPerifPower::evaluateProbes()
{
    const int s = smsoSupport, f = funSupport, p = cpinSupport;
    int mode = powerMode;
    // Support flags read 1 for answered OK and 2 for refused or given up. For example, s=1, f=2,
    // p=2 (only ^SMSO works) selects mode 7, and s=1, f=1, p=1 selects mode 1. Any other mix
    // leaves powerMode as it was.
    if ((s == 1 && f == 2 && p == 2) || (s == 2 && f == 1 && p == 2)) {
        mode = 7;
        // A wanted mode of 0 means none was set, so the detected mode becomes the wanted one.
        if (wantedPowerMode == 0)
            wantedPowerMode = 7;
    } else if (s != 0 && f != 0 && (p == 1 || (f == 1 && s == 1))) {
        mode = 1;
        if (wantedPowerMode == 0)
            wantedPowerMode = 1;
    }
    if (mode != powerMode) {
        powerMode = mode;
        showMode();
    }
}

int VPerifPower::ItemOfMode(int mode)
{
    switch (mode) {
    // Modes are grouped in pairs onto the window's four items. Modes 0 and unknown values get -1
    // and show no current item.
    case 1: return 0;
    case 2: case 3: return 1;
    case 6: case 7: return 2;
    case 4: case 5: return 3;
    default: return -1;
    }
}

int VPerifPower::ItemOfWanted(int mode)
{
    switch (mode) {
    // A wanted mode of 0 shows as item 0, so nothing chosen looks like the first item.
    case 0: case 1: return 0;
    case 3: return 1;
    case 7: return 2;
    case 5: return 3;
    default: return -1;
    }
}

void VPerifPower::showMode()
{
    VMainWindowLink& w = window();
    const int wanted = ItemOfWanted(wantedPowerMode);
    const int current = ItemOfMode(powerMode);
    // Item 0 follows the window's own check, items 1 and 2 need CFUN values 0 and 5 in the tested
    // range, and item 3 needs ^SMSO support.
    const bool enabled[4] = {
        w.isEnabled(VMainWindowLink::CheckPowerNormal),
        funHas(0),
        funHas(5),
        smsoSupport == 1,
    };
    for (int tag = 0; tag < 4; ++tag) {
        bool checked = false;
        TColor color = clWhite;
        if (tag == wanted) {
            checked = true;
            // A wanted item whose current mode maps to no item is yellow, which marks a state not
            // yet known.
            color = current >= 0 ? clWhite : clYellow;
        } else if (tag == current) {
            // The current item that is not the wanted one is yellow when it can be chosen, else
            // navy.
            color = enabled[tag] ? clYellow : clNavy;
        }
        w.setPowerItem(tag, enabled[tag], checked, color);
    }
}

void VPerifPower::restartPort(uint32_t now)
{
    owner->reopenPort(now, ReopenDelay, false);
}

void VPerifPower::tick(uint32_t now)
{
    if (holdAfterError) {
        // After a refused command, nothing is sent until 700 ms have passed since the last send.
        if (!elapsed(700, now))
            return;
        holdAfterError = false;
    }

    // Timed modes, each measured from the handler's last send.
    if (powerMode == 2) {
        // The timed modes fall back without any answer: 2 becomes 1, 6 becomes 0 with CPIN support
        // re-probed, and 4 becomes 7 with CFUN support re-probed.
        if (!elapsed(5000, now))
            return;
        powerMode = 1;
        showMode();
    } else if (powerMode == 6) {
        if (!elapsed(5000, now))
            return;
        powerMode = 0;
        cpinSupport = 0;
        evaluateProbes();
    } else if (powerMode == 4) {
        if (!elapsed(5000, now))
            return;
        powerMode = 7;
        funSupport = 0;
        funRange.clear();
        showMode();
    }

    if (!modem().active().isAnswering())
        return;
    // Once a command has waited 700 ms it is repeated even if the modem is busy, unless its tries
    // are used up.
    const bool waitOver = pendingKind != pkNone && repeatDue(700, now);
    if (!waitOver && modem().isBusy())
        return;
    if (waitOver && unanswered.exhausted()) {
        giveUp(now);
        return;
    }

    if (powerMode == 0) {
        // The probes go in this order, one per tick, each only after the one before it has a
        // result.
        if (funSupport == 0) {
            sendLine(now, "AT+CFUN=?");
            return;
        }
        if (smsoSupport == 0) {
            sendLine(now, "AT^SMSO=?");
            return;
        }
        if (cpinSupport == 0) {
            sendLine(now, "AT+CPIN=?");
            return;
        }
    }

    switch (wantedPowerMode) {
    case 1:
        if (powerMode == 3) {
            // Mode 3 is left by pulsing RTS. Mode 2 then waits the timed fall-back or an OK.
            owner->pulseRTS(now, RtsPulse);
            powerMode = 2;
            setLastSendTime(now);
        } else if (powerMode == 5) {
            restartPort(now);
        } else if (powerMode == 7) {
            // Without CFUN=5 in the tested range, mode 7 is left only by reopening the port.
            if (funHas(5))
                sendLine(now, "AT+CFUN=1");
            else
                restartPort(now);
        }
        break;
    case 3:
        if (powerMode == 1) {
            if (funSupport == 1) {
                // CFUN=0 is preferred, and CFUN=5 is used only when 0 is absent from the tested
                // range.
                if (funHas(0))
                    sendLine(now, "AT+CFUN=0");
                else if (funHas(5))
                    sendLine(now, "AT+CFUN=5");
            }
        } else if (powerMode == 5 || powerMode == 7) {
            restartPort(now);
        }
        break;
    case 5:
        if (powerMode == 1 || powerMode == 7) {
            if (smsoSupport == 1)
                sendLine(now, "AT^SMSO");
            else if (funHas(5))
                sendLine(now, "AT+CFUN=5");
        } else if (powerMode == 3) {
            restartPort(now);
        }
        break;
    case 7:
        if (powerMode == 1 && funHas(5))
            sendLine(now, "AT+CFUN=5");
        break;
    default:
        break;
    }
}

void VPerifPower::giveUp(uint32_t now)
{
    switch (pendingKind) {
    case pkTestFun:
        // An unanswered test counts as unsupported, so the probe sequence moves on instead of
        // stalling.
        funSupport = 2;
        funRange.clear();
        break;
    case pkTestSmso: smsoSupport = 2; break;
    case pkTestCpin: cpinSupport = 2; break;
    case pkSetFun:
    case pkSmso:
        // Not sent again and again: the device stays as it is shown.
        wantedPowerMode = powerMode;
        break;
    default: break;
    }
    pendingKind = pkNone;
    // The line is released after the state is updated, so the next tick sees the final modes.
    unanswered.giveUp(now);
    evaluateProbes();
    showMode();
    modem().active().releaseLine();
}

// The text after "AT+CFUN" in a sent line or an echo.
void VPerifPower::parseFunTail(const std::string& tail)
{
    // "=?" and "?" are exact. Any other tail must start with "=" and a number.
    if (tail == "=?") {
        pendingKind = pkTestFun;
        return;
    }
    if (tail == "?") {
        funValue = -1;
        funReset = -1;
        pendingKind = pkReadFun;
        return;
    }
    if (tail.empty() || tail[0] != '=')
        return;
    size_t pos = 1;
    int fun = 0;
    if (!ReadInt(tail, pos, fun))
        return;
    funValue = fun;
    int rst = 0;
    if (pos < tail.size() && tail[pos] == ',') {
        ++pos;
        int value = 0;
        if (ReadInt(tail, pos, value))
            rst = value;
    }
    // For example, "=1,1" gives funValue 1 and funReset 1, while "=5,1" gives funReset -1 because
    // a reset value counts only for 0 and 1.
    funReset = fun == 0 || fun == 1 ? rst : -1;
    // Trailing text after the numbers leaves pendingKind at pkNone, so such a line is not awaited.
    if (pos == tail.size())
        pendingKind = pkSetFun;
}

void VPerifPower::onCommandSent(uint32_t now)
{
    const std::string_view tx = owner->getTxBuffer().view();
    bool failed = false;
    const int before = pendingKind;
    // The sent line is classified afresh; a line of another handler restores the previous kind
    // below.
    pendingKind = pkNone;
    const std::string fun = Tixutils::ExtractStringIC(tx, "AT+CFUN", "\r");
    if (!fun.empty()) {
        parseFunTail(fun);
    } else {
        const std::string smso = Tixutils::ExtractStringIC(tx, "AT^SMSO", "\r", failed);
        if (!failed) {
            pendingKind = smso == "=?" ? pkTestSmso : pkSmso;
        } else {
            const std::string cpin = Tixutils::ExtractStringIC(tx, "AT+CPIN", "\r", failed);
            if (!failed && cpin == "=?")
                pendingKind = pkTestCpin;
        }
    }
    if (pendingKind != pkNone)
        unanswered.sent();
    else
        pendingKind = before;  // another's line: the own command still waits
    if (pendingKind != pkNone)
        setLastSendTime(now);
}

void VPerifPower::onResponse(uint32_t now)
{
    const std::string_view line = owner->getRxBuffer().view();
    // Any final result counts as an answer for the retry counter, whichever command it ends.
    if (line == "OK\r\n" || HandlerText::IsErrorResult(line))
        unanswered.answered();
    bool failed = false;
    bool matched = true;

    std::string part = extractStringIC("+CFUN: ", "\r\n");
    if (!part.empty()) {
        // An information line applies only to the command outstanding: a read value, or a tested
        // range.
        if (pendingKind == pkReadFun) {
            size_t pos = 0;
            while (pos < part.size() && part[pos] == ' ')
                ++pos;
            int value = -1;
            funValue = ReadInt(part, pos, value) ? value : -1;
        } else if (pendingKind == pkTestFun) {
            funRange = FunRangeOf(part);
        }
    } else if (!(part = extractStringIC("AT+CFUN", "\r\r\n")).empty()) {
        // The device's echo is parsed like a sent line, so a command typed elsewhere is followed
        // too.
        parseFunTail(part);
    } else if (part = Tixutils::ExtractStringIC(line, "AT^SMSO", "\r\r\n", failed), !failed) {
        pendingKind = part == "=?" ? pkTestSmso : pkSmso;
    } else if (part = Tixutils::ExtractStringIC(line, "AT+CPIN", "\r\r\n", failed), !failed) {
        if (part == "=?")
            pendingKind = pkTestCpin;
    } else if (Tixutils::ExtractStringIC(line, "+CALA: ", "\r\n", failed), !failed) {
        // An alarm report from mode 5 starts the timed mode 4, which becomes 7 after five seconds
        // unless a RING or OK comes first.
        if (powerMode == 5) {
            // The alarm woke the device from power-down.
            powerMode = 4;
            wantedPowerMode = 7;
            funSupport = 0;
            funRange.clear();
            pendingKind = pkNone;
            setLastSendTime(now);
            showMode();
        } else if (powerMode == 3 || powerMode == 2) {
            powerMode = 1;
            pendingKind = pkNone;
            wantedPowerMode = 1;
            showMode();
        }
    } else if (line == "RING\r\n") {
        if (powerMode == 3 || powerMode == 2 || powerMode == 6) {
            powerMode = 1;
            wantedPowerMode = 1;
            showMode();
        } else if (powerMode == 5 || powerMode == 4) {
            powerMode = 1;
            showMode();
        }
    } else if (line == "OK\r\n") {
        // In these modes any OK proves the device is up, whatever command it answers.
        if (powerMode == 5 || powerMode == 3 || powerMode == 2) {
            // The device answered, so it is awake.
            powerMode = 1;
            pendingKind = pkNone;
            showMode();
        } else {
            switch (pendingKind) {
            case pkSetFun:
                if (funReset == 1 || funValue == 1) {
                    // CFUN=1 from mode 7 goes through the timed mode 6, which ends in a new probe
                    // round.
                    powerMode = powerMode == 7 ? 6 : 1;
                } else if (funValue == 0) {
                    powerMode = 3;
                } else if (funValue == 5) {
                    powerMode = 7;
                    // After CFUN=5 the PIN state is asked again.
                    modem().cpin().requery();
                }
                showMode();
                break;
            case pkReadFun:
                if (funReset == 1 || funValue == 1)
                    powerMode = 1;
                else if (funValue == 0 || funValue == 5)
                    powerMode = 3;
                showMode();
                break;
            case pkSmso:
                powerMode = 5;
                showMode();
                break;
            case pkTestFun:
                funSupport = 1;
                evaluateProbes();
                break;
            case pkTestSmso:
                smsoSupport = 1;
                evaluateProbes();
                break;
            case pkTestCpin:
                cpinSupport = 1;
                evaluateProbes();
                break;
            default:
                if (powerMode != 7 && powerMode != 0 && powerMode != 1) {
                    powerMode = 1;
                    showMode();
                }
                break;
            }
            pendingKind = pkNone;
        }
    } else if (HandlerText::IsErrorResult(line)) {
        switch (pendingKind) {
        case pkTestFun:
            funSupport = 2;
            funRange.clear();
            evaluateProbes();
            break;
        case pkTestSmso:
            smsoSupport = 2;
            evaluateProbes();
            break;
        case pkTestCpin:
            cpinSupport = 2;
            evaluateProbes();
            break;
        default:
            // A refused command puts a changing mode back to 1 and holds further sends for 700 ms.
            if (powerMode != 7 && powerMode != 0) {
                powerMode = 1;
                showMode();
            }
            holdAfterError = true;
            setLastSendTime(now);
            break;
        }
        pendingKind = pkNone;
    } else {
        matched = false;
    }

    // A matched line while a command still waits restarts its 700 ms repeat timer.
    if (matched && pendingKind != pkNone)
        setLastSendTime(now);
}

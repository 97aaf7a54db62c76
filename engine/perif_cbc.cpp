/*
 * Finds out which battery command set the device answers, then reads the charger status, charge
 * and consumption and shows them in the window's battery group. tick sends a probe or a read while
 * the modem answers and its power is steady; onCommandSent and the echo branch of onResponse
 * record the command in pendingKind through noteCommand. onResponse then parses the "+CBC:" or
 * "^SBC:" line and the final OK or error, which moves the state. unanswered is told of each send
 * and each result, and once it is exhausted tick calls giveUp; hold spaces out reads after a read
 * error.
 */
#include "engine/perif_cbc.h"

#include <vector>

#include "engine/command_guard.h"
#include "engine/handler_text.h"
#include "engine/main_window_link.h"
#include "engine/perif_active.h"
#include "engine/perif_modem.h"
#include "engine/perif_power.h"
#include "engine/uniset.h"
#include "foundation/tixutils_misc.h"
#include "foundation/tixutils_text.h"
#include "foundation/utils.h"

using W = VMainWindowLink;

namespace {

// Built-in (Czech) charger texts by charger state 0..6.
const char* const ChargerTexts[7] = {
    "Nezn\xE1m\xFD stav",         "Nep\xF8ipojen", "P\xF8ipojen", "Nab\xED" "j\xED se",
    "Nabito",                     "Chyba nab\xED" "jen\xED", "Nepovolen\xE1 teplota",
};

// The upper end of a range token "lo-hi"; 0 when there is none.
int RangeTop(const std::string& token)
{
    // Skips one optional minus and then a run of digits, returning the position after them; for
    // "0-100", digits(0) stops at the dash (1) and digits(2) returns 5, so the top is "100" = 100,
    // while "5" has no dash and gives 0.
    auto digits = [&](size_t p) {
        if (p < token.size() && token[p] == '-')
            ++p;
        while (p < token.size() && token[p] >= '0' && token[p] <= '9')
            ++p;
        return p;
    };
    const size_t dash = digits(0);
    if (dash >= token.size() || token[dash] != '-')
        return 0;
    const size_t end = digits(dash + 1);
    return HandlerText::StrToIntDef(std::string_view(token).substr(dash + 1, end - dash - 1), 0);
}

}  // namespace

VPerifCBC::VPerifCBC(VUniSET* owner) : VPerif(owner) {}

VPerifCBC::~VPerifCBC() = default;

void VPerifCBC::start(uint32_t now)
{
    reset(now);
}

void VPerifCBC::restart(uint32_t now)
{
    reset(now);
}

// Forcing state 0 switches the group off even when the state is already 0; needRead makes the
// first read follow the probe at once.
void VPerifCBC::reset(uint32_t now)
{
    pendingKind = 0;
    chargerState = 0;
    // The values go before the group is switched, which shows them.
    charge = -1;
    chargeMax = 0;
    consumption = -1;
    consumptionMax = 0;
    setState(0, true);
    lastReadTick = now;
    needRead = true;
    hold.succeeded();
    unanswered.reset();
    window().invalidate(W::ProgressBatt);
    window().invalidate(W::ProgressConsumption);
}

// State and maxima stay, so no new probe is made, only a new read.
void VPerifCBC::forget()
{
    chargerState = 0;
    charge = -1;
    consumption = -1;
    needRead = true;
    showValues();
}

bool VPerifCBC::isBusy() const
{
    return pendingKind != 0;
}

bool VPerifCBC::isProbing() const
{
    return state != 0;
}

void VPerifCBC::tick(uint32_t now)
{
    VPerifModem& m = modem();
    if (!m.active().isAnswering() || !m.power().isSteady())
        return;
    // The give-up check comes before the wait handling so that giveUp still sees which command
    // went unanswered and can change the state by it.
    if (unanswered.exhausted() && (pendingKind == 0 || repeatDue(RepeatMs, now))) {
        giveUp(now);
        return;
    }
    const bool waitOver = pendingKind != 0 && repeatDue(RepeatMs, now);
    // Paused after a give-up (or without battery information) nothing
    // goes, and a command typed for it that got no answer ends: it would
    // keep every other handler quiet.
    if (unanswered.pausing(now) || state == 4) {
        if (waitOver) {
            pendingKind = 0;
            m.active().releaseLine();
        }
        return;
    }
    // Once the wait for this handler's own command is over, it is sent again even while the modem
    // reports busy.
    if (!waitOver && m.isBusy())
        return;
    switch (state) {
    case 0:
        sendLine(now, "AT+CBC=?");
        break;
    case 2:
        sendLine(now, "AT^SBC=?");
        break;
    default:
        // After a read error the hold delays new reads, but a command still pending is repeated
        // anyway.
        if (hold.holding(now) && pendingKind == 0)
            break;
        // An unanswered command is followed by a read, whatever it was: a
        // handler waiting for nothing would keep every other one quiet.
        if (pendingKind != 0 || needRead ||
            (window().isChecked(W::CheckTestSignal) && Utils::IsTickElapsed(lastReadTick, RefreshMs, now)))
            sendLine(now, state == 1 ? "AT+CBC" : "AT^SBC?");
        break;
    }
}

// pendingKind 4 is "AT+CBC=?", so its failure moves on to probing "AT^SBC=?" (state 2); failing
// that too leaves state 4, with no battery information.
void VPerifCBC::giveUp(uint32_t now)
{
    // A probe never answered counts as refused (the other command is
    // tried, then none); a read is asked again after the pause.
    if (pendingKind == 4)
        setState(2);
    else if (pendingKind == 1 && state == 2)
        setState(4);
    if (pendingKind != 0)
        modem().active().releaseLine();
    pendingKind = 0;
    unanswered.giveUp(now);
}

// Tails other than empty, "?" and "=?" leave pendingKind as it was; a bare "AT^SBC" is not
// recorded at all.
void VPerifCBC::noteCommand(const std::string& tail, bool siemens)
{
    if (tail.empty()) {
        if (!siemens)
            pendingKind = 6;
    } else if (tail == "?") {
        pendingKind = siemens ? 3 : 6;
    } else if (tail == "=?") {
        pendingKind = siemens ? 1 : 4;
    }
}

void VPerifCBC::onCommandSent(uint32_t now)
{
    const std::string_view line = owner->getTxBuffer().view();
    bool failed = true;
    // The Siemens prefix is tried first; when it is missing or has nothing after it, failed is set
    // by the "AT+CBC" try, which then decides whether the send is counted.
    const std::string siemens = Tixutils::ExtractStringIC(line, "AT^SBC", "\r", failed);
    if (!failed && !siemens.empty()) {
        noteCommand(siemens, true);
    } else {
        const std::string standard = Tixutils::ExtractStringIC(line, "AT+CBC", "\r", failed);
        if (!failed)
            noteCommand(standard, false);
    }
    if (pendingKind != 0) {
        if (!failed)
            unanswered.sent();
        setLastSendTime(now);
    }
}

// Order matters: echoes are noted first, then value lines, then final results.
void VPerifCBC::onResponse(uint32_t now)
{
    const std::string_view line = owner->getRxBuffer().view();
    bool failed = true;
    const std::string siemensEcho = Tixutils::ExtractStringIC(line, "AT^SBC", "\r\r\n", failed);
    if (!failed && !siemensEcho.empty()) {
        noteCommand(siemensEcho, true);
        return;
    }
    const std::string standardEcho = Tixutils::ExtractStringIC(line, "AT+CBC", "\r\r\n", failed);
    if (!failed) {
        noteCommand(standardEcho, false);
        return;
    }

    // fromSiemens tells which set sent the line, so a line is taken only as the answer to the
    // probe or read of its own set.
    bool fromSiemens = true;
    std::string text = Tixutils::ExtractStringIC(line, "^SBC: ", "\r\n");
    if (text.empty()) {
        fromSiemens = false;
        text = Tixutils::ExtractStringIC(line, "+CBC: ", "\r\n");
    }
    if (!text.empty()) {
        // A report of the battery's own (a warning) answers no read.
        const VCommandGuard& guard = modem().guard();
        // A line the guard marks unsolicited with no command it answers is ignored, so a battery
        // warning never counts as read values.
        if (guard.lastKind() == VCommandGuard::lkUnsolicited && guard.answerOf().empty())
            return;
        if ((pendingKind == 1 && fromSiemens) || (pendingKind == 4 && !fromSiemens)) {
            // Test answer: the ranges of charger status, charge and consumption.
            std::string rest = text;
            bool skip = true;
            const std::string first = Tixutils::CutString(rest, skip);
            if (!first.empty()) {
                skip = true;
                const std::string second = Tixutils::CutString(rest, skip);
                if (!second.empty()) {
                    chargeMax = RangeTop(second);
                    skip = true;
                    const std::string third = Tixutils::CutString(rest, skip);
                    if (!third.empty()) {
                        consumptionMax = RangeTop(third);
                        window().setGaugeMaxValue(W::ProgressConsumption, consumptionMax);
                    }
                }
            }
        } else if ((pendingKind == 3 && fromSiemens) || (pendingKind == 6 && !fromSiemens)) {
            std::vector<std::string> fields;
            Tixutils::VSetCommaText(fields, text);
            // Status 0..5 is stored as 1..6 so that 0 stays the unknown state used as the text and
            // image index.
            const int status = fields.empty() ? -1 : HandlerText::StrToIntDef(fields[0], -1);
            if (status >= 0 && status <= 5)
                chargerState = status + 1;
            if (fields.size() >= 2) {
                // The charge is only meaningful on battery (or when charged)
                // and in full power.
                if ((chargerState == 1 || chargerState == 4) && chargeMax > 0 &&
                    modem().power().getMode() == 1) {
                    // Charge is scaled to percent in 64 bits: level 30 with chargeMax 50 gives 60;
                    // a level above the maximum keeps the previous charge.
                    const int level = HandlerText::StrToIntDef(fields[1], 0);
                    if (level <= chargeMax)
                        charge = int(int64_t(level) * 100 / chargeMax);
                } else {
                    charge = -1;
                }
            }
            if (fields.size() >= 3) {
                // Consumption stays in reported units; its gauge maximum was set from
                // consumptionMax by the test answer.
                if (consumptionMax < 1) {
                    consumption = -1;
                } else {
                    const int value = HandlerText::StrToIntDef(fields[2], 0);
                    if (value <= consumptionMax)
                        consumption = value;
                }
            }
            showValues();
            unanswered.answered();
        }
        return;
    }

    if (pendingKind == 0)
        return;
    // A read is answered by its values, a probe by its result.
    if ((HandlerText::EndsWithOk(line) && pendingKind != 3 && pendingKind != 6) || HandlerText::IsErrorLine(line))
        unanswered.answered();
    if (HandlerText::EndsWithOk(line)) {
        // Probe success selects the set (1 for "+CBC", 3 for "^SBC") and asks for an immediate
        // read.
        if (pendingKind == 1) {
            setState(3);
            needRead = true;
        } else if (pendingKind == 4) {
            setState(1);
            needRead = true;
        } else if (pendingKind == 3 || pendingKind == 6) {
            lastReadTick = now;
            needRead = false;
            hold.succeeded();
        }
        pendingKind = 0;
    } else if (HandlerText::IsErrorLine(line)) {
        // Same moves as giveUp for refused probes; a refused read only starts the hold.
        if (pendingKind == 4)
            setState(2);
        else if (pendingKind == 1 && state == 2)
            setState(4);
        else if (pendingKind == 3 || pendingKind == 6)
            hold.failed(now);  // a read error: try again later, not on every tick
        pendingKind = 0;
    }
}

void VPerifCBC::showValues()
{
    W& w = window();
    std::string text;
    if (chargerState >= 0 && chargerState <= 6)
        text = w.getLangText("Texts", "ChargerState", ChargerTexts[chargerState], chargerState);
    w.setEditText(W::LabelCBCCharger, text);
    w.setImageIndex(W::ImageCBC, chargerState >= 0 && chargerState <= 6 ? chargerState : -1);
    w.setHint(W::ImageCBC, text);

    w.setGaugeProgress(W::ProgressBatt, charge);
    w.setEnabled(W::ProgressBatt, charge >= 0);
    // Unknown charge greys the battery label, known charge restores the parent font.
    if (charge >= 0)
        w.setParentFont(W::LabelBattery);
    else
        w.setFontColor(W::LabelBattery, clInactiveCaption);

    w.setGaugeProgress(W::ProgressConsumption, consumption);
    w.setEnabled(W::ProgressConsumption, consumption >= 0);
}

void VPerifCBC::setState(int newState, bool force)
{
    if (!force && newState == state)
        return;
    state = newState;
    W& w = window();
    // Only states 1 to 3 have a group in use; 0 and 4 grey it out and clear the charger state
    // before showing the values.
    if (state == 1 || state == 2 || state == 3) {
        showValues();
        w.setFontColor(W::ProgressBatt, clBlack);
        w.setFontColor(W::ProgressConsumption, clBlack);
        w.setEnabled(W::GroupCBC, true);
        w.setFontColor(W::GroupCBC, clWindowText);
        w.setEnabled(W::ImageCBC, true);
        w.setParentFont(W::LabelBattery);
    } else {
        w.setFontColor(W::ProgressBatt, clNone);
        w.setEnabled(W::GroupCBC, false);
        w.setFontColor(W::GroupCBC, clGrayText);
        w.setEnabled(W::ImageCBC, false);
        w.setEditText(W::LabelCBCCharger, "");
        chargerState = 0;
        showValues();
    }
}

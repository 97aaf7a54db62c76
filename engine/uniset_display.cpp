// The engine's periodic step, its progress state and the status displays
// it writes into the main window.
#include "engine/uniset.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "calls/list_view_file.h"
#include "engine/main_window_link.h"
#include "engine/modem_type_name.h"
#include "engine/perif_active.h"
#include "engine/perif_cala.h"
#include "engine/perif_cclk.h"
#include "engine/perif_cgmi.h"
#include "engine/perif_cgmm.h"
#include "engine/perif_cops.h"
#include "engine/perif_cpin.h"
#include "engine/perif_creg.h"
#include "engine/perif_csq.h"
#include "engine/perif_sending_file.h"
#include "foundation/utils.h"
#include "platform/tick.h"
#include "serial/comm_component.h"
#include "serial/vtscomm32.h"

namespace {

// Each progress state's built-in text and its colour; the text is only a default for getLangText,
// which may return a translated one.
struct TProgressState {
    const char* text;  // built-in Czech text (cp1250)
    TColor color;
};

// Indexed by the progress state 0..6, so the order must match the state numbers in the class
// comment.
const TProgressState ProgressStates[7] = {
    {"P\xF8ipraven", 0xFF00},
    {"Chyb\xED: ", 0xC0FF},
    {"Pracuji...", 0xFFFF},
    {"Za\xF8\xEDzen\xED neodpov\xED" "d\xE1", 0xFF},
    {"Odpojeno", 0},
    {"Ukon\xE8uji...", 0xC0FF},
    {"Ukon\xE8" "eno", 0xFF},
};

// Indexed by the registration status of CREG; showRegistration reads only indexes 0, 2, 3 and 4,
// the others are shown through the operator's name.
const char* const RegistrationTexts[6] = {
    "Chyba registrace",
    "Registrov\xE1no",
    "Registruji...",
    "Registrace odep\xF8" "ena",
    "Registrace: Nezji\x9At\xECna",
    "M\xECn\xED se bu\xF2ka...",
};

// Four upper-case hex digits with leading zeros, e.g. 0x1A2 gives "01A2"; values above 0xFFFF give
// more digits, and callers filter out -1 first.
std::string Hex4(int value)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04X", unsigned(value));
    return buf;
}

}  // namespace

// ---- Tick and progress state ----------------------------------------------

// The tick's functions are marked hot: the linker keeps them together, so
// a quiet tick touches few code pages.
[[gnu::hot]] bool VUniSET::isQuiet(uint32_t now) const
{
    // Every pending port step, escape or non-zero mode keeps the engine out of the quiet path, so
    // those steps are still driven on every tick.
    return state == 0 && mode == 0 && !escapePending && !reopen.pending && !rtsPulse.pending && !dtrPulse.pending &&
           portConnected() &&
           Utils::IsTickElapsed(lastReceiveTick, QuietAfterMs, now) &&
           Utils::IsTickElapsed(lastSendTick, QuietAfterMs, now);
}

// The single periodic entry point: it polls handlers, drives port steps and leaving, refreshes
// clock and alarm displays and the file lists, and then derives the progress state.
[[gnu::hot]] void VUniSET::tick(uint32_t now)
{
    // An idle program's tick costs next to nothing: between the spaced
    // passes only the shown clock and alarm follow the time.
    tickQuiet = !passWanted && isQuiet(now) && !Utils::IsTickElapsed(lastPassTick, QuietPassMs - 1, now);
    // IsTickElapsed gets QuietPassMs - 1 as its limit, so while quiet a full pass comes about
    // every QuietPassMs; a wake or any traffic ends quiet ticks at once.
    if (tickQuiet) {
        handlers.cclk().refreshDisplay(now);
        handlers.cala().refreshEdits(now);
        return;
    }
    // The pass time and the cleared wake request are set before the work, so a wake made by a
    // handler during this pass brings the next tick's pass.
    lastPassTick = now;
    passWanted = false;
    // A data-call frame that got no byte for FrameIdleGap is dropped here, because a stalled frame
    // would otherwise hold the buffer forever.
    if (mode == 3 && !rxBuffer.isEmpty() &&
        Utils::IsTickElapsed(lastReceiveTick, FrameIdleGap, now))
        dropPartialFrame(now);

    stepPort(now);
    // While the port is closed for a reopen nobody may talk to it.
    if (!reopen.pending) {
        // carrierLost runs first; when it ends the call, dataTick is skipped for this tick, and
        // the command branch below waits for the next tick.
        if (mode == 3 && !carrierLost(now)) {
            dataTick(now);
        } else if (mode != 3) {
            // Not gated like the poll: a command typed in the terminal ends too.
            if (mode == 0)
                handlers.watchLine(now);
            // Once leave has begun, handlers are no longer polled, so none can send a command that
            // would change the character set again.
            if (leaving == lvNone)
                poll(now);
        }
    }
    if (leaving == lvLine || leaving == lvAnswer)
        stepLeave(now);

    handlers.cclk().refreshDisplay(now);
    handlers.cala().refreshEdits(now);

    sendList->tick();
    receivedList->tick();

    // Priority order: finishing turns into finished once no handler is busy, finished never
    // changes, then a closed port, no answer, busy, all initialised, else a feature missing.
    int newState;
    if (state == 5)
        newState = handlers.isBusy() ? 5 : 6;
    else if (state == 6)
        newState = 6;
    else if (!portConnected())
        newState = 4;
    else if (!handlers.active().isAnswering())
        newState = 3;
    else if (handlers.isBusy())
        newState = 2;
    else if (handlers.allInitialised())
        newState = 0;
    else
        newState = 1;
    // showState runs only on a change, so the window is not rewritten on every tick.
    if (newState != state) {
        state = newState;
        showState();
    }

    handlers.cpin().askPIN();
}

// Reports the port's connection state and then sets the progress shape's colour and hint from the
// current state.
void VUniSET::showState()
{
    if (port)
        window->VTSComm321StateChange(port->ConnectionState());

    std::string text;
    if (state >= 0 && state <= 6) {
        const TProgressState& s = ProgressStates[state];
        if (window->progressShapeColor() != s.color)
            window->setProgressShapeColor(s.color);
        // The state number is handed on with the default text; for state 1 the missing feature's
        // tag is appended, e.g. the default "Chyb\xED: " followed by the tag.
        text = window->getLangText("Texts", "ProgressHint", s.text, state);
        if (state == 1)
            text += missing;
    }
    window->setHint(VMainWindowLink::ShapeProgress, text);
    stateTextChanged(text);
}

void VUniSET::stateTextChanged(const std::string&) {}

// Only no answer and disconnected jump straight to ready; the next tick recomputes the state from
// the handlers anyway.
void VUniSET::answeredAgain()
{
    if (state == 3 || state == 4) {
        state = 0;
        showState();
    }
}

void VUniSET::portLost()
{
    // The next connection is polled again.
    leaving = lvNone;
    // Ready, a feature missing, working, no answer and finishing become disconnected; disconnected
    // and finished are left as they are, so a closing engine stays finished.
    if ((state >= 0 && state <= 3) || state == 5) {
        state = 4;
        showState();
    }
    // Half a line of before is no start of the next one.
    if (mode != 3) {
        // In a data call the buffer holds a partial frame that the frame timer drops; only a
        // command-mode partial line is cleared here.
        rxBuffer.clear();
        discardingLine = false;
    }
    handlers.charsetSwitch().connectionEnded(portName());
    const uint32_t now = Platform::GetTickCount();
    // A device that was answering restarts every handler; otherwise the active handler is only
    // told the port changed.
    if (handlers.active().isAnswering())
        restart(now);
    else
        handlers.active().deviceEvent(VPerifActive::dePortChanged, now);
}

bool VUniSET::isDown()
{
    // True for no answer, disconnected, finished and any value outside 0..6.
    return !((state >= 0 && state <= 2) || state == 5);
}

// Meant to be called again until it returns true: each call asks both lists to stop and advances
// leaving.
bool VUniSET::finish()
{
    // Closing: a port waiting to be reopened stays closed, and a pulsed RTS
    // line is not left low.
    reopen.pending = false;
    if (rtsPulse.pending) {
        rtsPulse.pending = false;
        if (TVTSComm32* serial = serialPort())
            serial->Signals().SetRTS(true);
    }
    // The sender's queue and the transfers hold their rows; let go first,
    // so that closing never waits on them.
    handlers.sendingFile().clearQueue();
    releaseTransfers();
    const bool sendStopped = sendList->requestStop();
    const bool receivedStopped = receivedList->requestStop();
    // Ready, missing and working go to finishing, which tick turns into finished once no handler
    // is busy; no answer and disconnected finish at once.
    if (state >= 0 && state <= 2) {
        state = 5;
        showState();
    } else if (state == 3 || state == 4) {
        state = 6;
        showState();
    }
    leave(Platform::GetTickCount());
    return sendStopped && receivedStopped && state == 6 && hasLeft();
}

// ---- Status displays ------------------------------------------------------

void VUniSET::resetDisplays()
{
    makerChanged();
    modelChanged();
    showRegistration();
}

void VUniSET::makerChanged()
{
    updateStatusBar();
}

void VUniSET::modelChanged()
{
    updateStatusBar();
}

void VUniSET::updateStatusBar()
{
    const VPerifCGMI& maker = handlers.cgmi();
    const VPerifCGMM& model = handlers.cgmm();
    // The type code takes its top four bits from the maker and its low twelve from the model, e.g.
    // maker 0x3000 and model 0x0123 give 0x3123.
    const uint16_t code = uint16_t((maker.getCode() & 0xF000) | (model.getCode() & 0x0FFF));
    const std::string name = Uniset::ModemTypeName(*window, code, maker.getText(), model.getText());
    window->setStatusPanel(1, name);
    window->setEditText(VMainWindowLink::LabelDevice, name);
}

void VUniSET::showStatusText(const std::string& text)
{
    window->setStatusPanel(2, text);
}

void VUniSET::showRegistration()
{
    const VPerifCREG& creg = handlers.creg();
    // A device that stopped answering may be anywhere, or nowhere.
    const bool lost = handlers.active().valuesUnknown();
    const int lac = lost ? -1 : creg.getLac();
    const int cell = lost ? -1 : creg.getCell();
    // Both -1 and 0xFFFF count as no value, e.g. a lac of 0x01A2 with no cell gives " (01A2, ?)".
    auto known = [](int v) { return v != -1 && v != 0xFFFF; };
    std::string location;
    if (known(lac) && known(cell))
        location = " (" + Hex4(lac) + ", " + Hex4(cell) + ")";
    else if (known(lac))
        location = " (" + Hex4(lac) + ", ?)";
    else if (known(cell))
        location = " (   ?, " + Hex4(cell) + ")";

    const int stat = lost ? 4 : creg.getStat();
    std::string text;
    // Statuses 1 and 5 show the current operator's name instead of a text; any other value shows
    // "?".
    if (stat == 0 || stat == 2 || stat == 3 || stat == 4)
        text = window->getLangText("Texts", "Registration", RegistrationTexts[stat], stat);
    else if (stat == 1 || stat == 5)
        text = handlers.cops().currentName();
    else
        text = "?";
    showStatusText(text + location);
}

void VUniSET::showOperator()
{
    const VPerifCOPS& cops = handlers.cops();
    const int items = window->operatorComboCount();
    // Only as many rows as both the combo box and the operator list have are renamed; operators
    // without a record keep their old text.
    for (int i = 0; i < cops.operatorCount() && i < items; ++i)
        if (const VPerifCOPS::Operator* record = cops.operatorAt(i))
            window->operatorComboSetItemText(i, record->name());
    showRegistration();
}

int VUniSET::shownRssi(int rssi)
{
    // Out-of-range values, 99 included, become -1, which showSignal treats as unknown.
    return rssi >= 0 && rssi <= 31 ? rssi : -1;
}

int VUniSET::shownBer(int ber)
{
    return ber >= 0 && ber <= 7 ? ber : -1;
}

void VUniSET::showSignal()
{
    window->invalidate(VMainWindowLink::GaugeSigStr);
    window->invalidate(VMainWindowLink::GaugeSigQual);
    int rssi = -1;
    int ber = -1;
    handlers.csq().getValues(rssi, ber);
    rssi = shownRssi(rssi);
    ber = shownBer(ber);

    // Language texts are joined with the numbers, never used as formats.
    if (rssi < 0) {
        window->setGaugeProgress(VMainWindowLink::GaugeSigStr, 0);
        window->setHint(VMainWindowLink::GaugeSigStr,
                        window->getLangText("Texts", "SigStrUnknown",
                                            "S\xEDlu sign\xE1lu nelze zjistit"));
    } else {
        window->setGaugeProgress(VMainWindowLink::GaugeSigStr, rssi);
        // The value is converted as 2 * rssi - 113 dBm, e.g. 10 gives -93 dBm; 31 is the top of
        // the scale, so it is shown as ">=-51 dBm".
        window->setHint(VMainWindowLink::GaugeSigStr,
                        window->getLangText("Texts", "SigStrKnown", "S\xEDla sign\xE1lu:") + " " +
                            (rssi == 31 ? ">=" : "") + std::to_string(2 * rssi - 113) + " dBm");
    }

    if (ber < 0) {
        window->setVisible(VMainWindowLink::GaugeSigQual, false);
        window->setVisible(VMainWindowLink::LabelSigQual, false);
        window->setGaugeProgress(VMainWindowLink::GaugeSigQual, 0);
        window->setHint(VMainWindowLink::GaugeSigQual,
                        window->getLangText("Texts", "SigQualUnknown",
                                            "Kvalitu sign\xE1lu nelze zjistit"));
    } else {
        char percent[32];
        // The error rate doubles per step from 0.1414 %: ber 0 gives "0.14%", ber 3 gives 1.1312
        // shown as "1.1%", ber 7 gives "18%".
        std::snprintf(percent, sizeof percent, "%.2g%%", 0.1414 * std::ldexp(1.0, ber));
        // The gauge is inverted so that the fewest errors fill it: ber 0 shows 7, ber 7 shows 0.
        window->setGaugeProgress(VMainWindowLink::GaugeSigQual, 7 - ber);
        window->setHint(VMainWindowLink::GaugeSigQual,
                        window->getLangText("Texts", "SigQualKnown", "Mno\x9Estv\xED chyb:") + " " +
                            percent);
        window->setVisible(VMainWindowLink::GaugeSigQual, true);
        window->setVisible(VMainWindowLink::LabelSigQual, true);
    }
}

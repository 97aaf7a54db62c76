/*
 * Models one simulated modem: power state, SIM lock, network registration, alarm and the DSR/CTS
 * lines, all set up from a TProfile and driven by the host. Timed steps go through the host's
 * After and carry the generation_ they were scheduled in, so a later power change makes them do
 * nothing. Registration runs StartRegistration, then after an optional searching delay Registered,
 * then SetRegistration, which sends +CREG/+CGREG reports through EmitReports. UpdateLines keeps
 * DSR and CTS matched to the power state after each power change.
 */
#include "tests/modemsim/device.h"

#include <cstdio>

#include "serial/modem_lines.h"
#include "tests/modemsim/command_helpers.h"

namespace ModemSim {

// Numbers not listed here, such as 6 or 19, give nullptr, so the caller must fall back to a
// numeric form of the error.
const char* Cme::Text(int code)
{
    switch (code) {
    case 0: return "phone failure";
    case 1: return "no connection to phone";
    case 2: return "phone-adaptor link reserved";
    case 3: return "operation not allowed";
    case 4: return "operation not supported";
    case 5: return "PH-SIM PIN required";
    case 10: return "SIM not inserted";
    case 11: return "SIM PIN required";
    case 12: return "SIM PUK required";
    case 13: return "SIM failure";
    case 14: return "SIM busy";
    case 15: return "SIM wrong";
    case 16: return "incorrect password";
    case 17: return "SIM PIN2 required";
    case 18: return "SIM PUK2 required";
    case 20: return "memory full";
    case 21: return "invalid index";
    case 22: return "not found";
    case 23: return "memory failure";
    case 24: return "text string too long";
    case 25: return "invalid characters in text string";
    case 26: return "dial string too long";
    case 27: return "invalid characters in dial string";
    case 30: return "no network service";
    case 31: return "network timeout";
    case 32: return "network not allowed - emergency calls only";
    case 100: return "unknown";
    default: return nullptr;
    }
}

// Copies the profile into the public fields; the card, network and settings are only brought to
// their start state later, by PowerUp.
TDevice::TDevice(TProfile profile, std::shared_ptr<TTimeSource> time, TDeviceHost& host)
    : profile_(std::move(profile)), host_(host), clock_(std::move(time))
{
    clock_.SetOffsetMs(profile_.clockOffsetMs);
    clockZone = profile_.clockZone;
    faults.Seed(profile_.faultSeed);
    // The fault switches read the host's steady time, the same clock SimBusy and errorUntil use.
    faults.SetClock([this] { return host_.SteadyMs(); });
    for (const std::string& line : profile_.faults)
        faults.Add(line);
    sim = profile_.sim;
    // The PIN counts as enabled only when the card starts locked at PIN.
    pinEnabled = profile_.sim == TSimCard::Pin;
    pinAttempts = profile_.pinAttempts;
    pukAttempts = profile_.pukAttempts;
    pin = profile_.pin;
    puk = profile_.puk;
    // A card that starts PUK-locked has no PIN attempts left, the same state EnterPin leaves after
    // the last wrong PIN.
    if (sim == TSimCard::Puk)
        pinAttempts = 0;
    baud = profile_.baud;
    sms.Load(profile_);
    phonebook = profile_.phonebooks;
}

// Restores only the command settings; power, card, network and alarm state are left alone.
void TDevice::ResetSettings()
{
    echo = true;
    verbose = true;
    quiet = false;
    cmee = 0;
    charset = profile_.charset;
    for (int& r : sreg)
        r = 0;
    // Every S-register is zeroed first, then S3 carriage return (13), S4 line feed (10), S5
    // backspace (8) and S7 (60) get their V.250 defaults.
    sreg[3] = 13;
    sreg[4] = 10;
    sreg[5] = 8;
    sreg[7] = 60;
    sms.ResetSettings();
    // Calls
    calls.ResetSettings();
}

void TDevice::PowerUp(bool announce)
{
    // Bumped first so that any timed step from before this power-up, such as a pending
    // registration, finds a stale generation and does nothing.
    ++generation_;
    ResetSettings();
    power = TPowerState::On;
    fun = 1;
    // A card unlocked earlier locks again when its PIN is enabled; a card at PUK or blocked stays
    // that way.
    if (sim == TSimCard::Ready && pinEnabled)
        sim = TSimCard::Pin;
    cregN = 0;
    cgregN = 0;
    stat = 0;
    lac = cell = -1;
    copsFormat = 0;
    // Deregistered mode 2 does not survive a power-up, but manual modes 1 and 4 keep their
    // operator.
    if (copsMode == 2)
        copsMode = 0;
    currentOperator.clear();
    // The entries are the card's and stay; the memory selected is a setting
    // of the device's, which starts in its own one again.
    phonebook.selected = profile_.phonebooks.selected;
    rssi = profile_.rssi;
    ber = profile_.ber;
    chargerStatus = profile_.chargerStatus;
    batteryLevel = profile_.batteryLevel;
    consumption = profile_.consumption;
    // The card stays busy for simBusyMs from now; until then SimError and CpinValue report it busy
    // and StartRegistration refuses.
    simBusyUntil_ = host_.SteadyMs() + profile_.simBusyMs;
    UpdateLines();
    host_.Note("power up");
    if (announce && profile_.siemensUrcs)
        host_.Unsolicited("^SYSSTART");
    // With simBusyMs 3000, registration starts 3 s later unless the device was powered off or on
    // in between; with a PIN-locked card it still ends at stat 0.
    if (profile_.simBusyMs > 0) {
        const uint64_t gen = generation_;
        host_.After(profile_.simBusyMs, [this, gen] {
            if (gen == generation_)
                StartRegistration();
        });
    } else
        StartRegistration();
}

// DSR is on in every state but Off; CTS only where the device answers, so in Sleep DSR is on and
// CTS off.
void TDevice::UpdateLines()
{
    host_.SetLine(Serial::MS_DSR_ON, power != TPowerState::Off);
    host_.SetLine(Serial::MS_CTS_ON, power == TPowerState::On || power == TPowerState::AlarmMode);
}

void TDevice::SetFun(int value)
{
    // On such profiles +CFUN=0 sleeps instead: stat, lac and cell stay as they were and no report
    // goes out.
    if (value == 0 && profile_.sleepOnCfun0) {
        Sleep();
        return;
    }
    fun = value;
    // Any value other than 1 deregisters; 1 still registers only if the card is Ready and not
    // busy.
    if (value == 1)
        StartRegistration();
    else
        Deregister();
}

// Does not bump the generation, so timed steps already scheduled still run while asleep.
void TDevice::Sleep()
{
    power = TPowerState::Sleep;
    fun = 0;
    UpdateLines();
    host_.Note("sleep");
}

void TDevice::Wake(const std::string& why)
{
    // Only a sleeping device wakes; On, Off and AlarmMode are left as they are, and waking does
    // not restart registration.
    if (power != TPowerState::Sleep)
        return;
    power = TPowerState::On;
    fun = 1;
    UpdateLines();
    host_.Note("woken by " + why);
}

void TDevice::PowerOff()
{
    // Registration is cleared directly, not through SetRegistration, so no +CREG report goes out;
    // settings and card state wait for the next PowerUp.
    ++generation_;
    power = TPowerState::Off;
    fun = 0;
    stat = 0;
    lac = cell = -1;
    currentOperator.clear();
    UpdateLines();
    host_.Note("power off");
}

bool TDevice::SimBusy() const
{
    // simBusyUntil_ is 0 before the first PowerUp, so the card is never busy then.
    return host_.SteadyMs() < simBusyUntil_;
}

int TDevice::SimError() const
{
    // Order matters: a missing card wins over busy, and busy wins over the lock state; Blocked and
    // any other state give SimFailure.
    if (sim == TSimCard::NoCard)
        return Cme::SimNotInserted;
    if (SimBusy())
        return Cme::SimBusy;
    switch (sim) {
    case TSimCard::Ready: return 0;
    case TSimCard::Pin: return Cme::SimPinRequired;
    case TSimCard::Puk: return Cme::SimPukRequired;
    default: return Cme::SimFailure;
    }
}

std::string TDevice::CpinValue() const
{
    // Empty means the caller answers with an error, the one SimError gives.
    if (sim == TSimCard::NoCard || SimBusy())
        return "";
    switch (sim) {
    case TSimCard::Ready: return "READY";
    case TSimCard::Pin: return "SIM PIN";
    case TSimCard::Puk: return "SIM PUK";
    case TSimCard::Blocked: return profile_.blockedAsCpin ? "BLOCKED" : "";
    default: return "";
    }
}

int TDevice::EnterPin(const std::string& code, const std::string* newPin)
{
    if (sim == TSimCard::NoCard)
        return Cme::SimNotInserted;
    if (SimBusy())
        return Cme::SimBusy;
    if (sim == TSimCard::Pin) {
        // The two-argument PUK form is refused while the card only asks for its PIN.
        if (newPin)
            return Cme::NotAllowed;
        if (code == pin) {
            // A right PIN restores the full count from the profile, not just one attempt.
            pinAttempts = profile_.pinAttempts;
            sim = TSimCard::Ready;
            host_.Note("PIN accepted");
            RegisterAfterAnswer();
            return 0;
        }
        // With 3 attempts, the third wrong PIN brings the count to 0 and the card asks for the PUK
        // from then on.
        --pinAttempts;
        host_.Note("wrong PIN, attempts left " + std::to_string(pinAttempts));
        if (pinAttempts <= 0) {
            pinAttempts = 0;
            sim = TSimCard::Puk;
        }
        return Cme::IncorrectPassword;
    }
    if (sim == TSimCard::Puk) {
        // Without a new PIN the PUK cannot be taken, so the answer repeats that the PUK is needed.
        if (!newPin)
            return Cme::SimPukRequired;
        if (code == puk) {
            // A right PUK sets the new PIN, enables it and resets both counters to the profile's.
            pin = *newPin;
            pinEnabled = true;
            pinAttempts = profile_.pinAttempts;
            pukAttempts = profile_.pukAttempts;
            sim = TSimCard::Ready;
            host_.Note("PUK accepted, new PIN " + pin);
            RegisterAfterAnswer();
            return 0;
        }
        --pukAttempts;
        host_.Note("wrong PUK, attempts left " + std::to_string(pukAttempts));
        // Running out of PUK attempts blocks the card for good; EnterPin then answers SimFailure.
        if (pukAttempts <= 0) {
            pukAttempts = 0;
            sim = TSimCard::Blocked;
        }
        return Cme::IncorrectPassword;
    }
    if (sim == TSimCard::Blocked)
        return Cme::SimFailure;
    return Cme::NotAllowed;  // no PIN asked for
}

void TDevice::RegisterAfterAnswer()
{
    // The OK of the command goes out first, then the registration reports.
    const uint64_t gen = generation_;
    // A delay of 0 defers registration until after the command's OK; the generation check drops it
    // if the power changed in between.
    host_.After(0, [this, gen] {
        if (gen == generation_)
            StartRegistration();
    });
}

void TDevice::StartRegistration()
{
    // Registration needs power On, fun 1, a Ready card that is not busy and a mode other than 2;
    // otherwise stat 0 and no location.
    if (power != TPowerState::On || fun != 1 || sim != TSimCard::Ready || SimBusy() || copsMode == 2) {
        SetRegistration(0, -1, -1);
        return;
    }
    if (profile_.registerMs > 0) {
        // Shows stat 2 (searching) first; the timed step registers only if still searching in the
        // same generation, so a Deregister or a forced state in between cancels it.
        SetRegistration(2, -1, -1);
        const uint64_t gen = generation_;
        host_.After(profile_.registerMs, [this, gen] {
            if (gen == generation_ && stat == 2)
                Registered();
        });
    } else
        Registered();
}

void TDevice::Registered()
{
    // A manual operator counts only in modes 1 and 4 and only when one was given; otherwise the
    // home operator is the target.
    const std::string target = (copsMode == 1 || copsMode == 4) && !manualOperator.empty()
                                   ? manualOperator
                                   : profile_.homeOperator;
    const TOperatorInfo* op = profile_.FindOperator(target);
    // Status 3 is forbidden. Mode 4 or an unknown target falls back to the home network when that
    // is known, not forbidden and not the target itself; mode 1 with a forbidden operator ends at
    // stat 3 (denied).
    if (!op || op->status == 3) {
        if (copsMode == 4 || !op) {
            // Manual selection failed or unknown network: fall back home.
            const TOperatorInfo* home = profile_.FindOperator(profile_.homeOperator);
            if (home && home->status != 3 && target != profile_.homeOperator) {
                currentOperator = home->numeric;
                SetRegistration(profile_.roaming ? 5 : 1, profile_.lac, profile_.cellId);
                return;
            }
        }
        currentOperator.clear();
        SetRegistration(3, -1, -1);
        return;
    }
    currentOperator = op->numeric;
    const bool home = op->numeric == profile_.homeOperator;
    // Stat 1 only for the home operator on a non-roaming profile; any other operator gives 5.
    SetRegistration(home && !profile_.roaming ? 1 : 5, profile_.lac, profile_.cellId);
}

void TDevice::SelectOperator(int mode, const std::string& numeric)
{
    copsMode = mode;
    manualOperator = numeric;
    // The searching state is reported once, before StartRegistration, which gives stat 0 for mode
    // 2.
    if (stat != 2)
        SetRegistration(2, -1, -1);
    StartRegistration();
}

void TDevice::Deregister()
{
    currentOperator.clear();
    SetRegistration(0, -1, -1);
}

void TDevice::SetRegistration(int newStat, int newLac, int newCell)
{
    // Nothing changes and no report goes out when state and location are all the same, so repeated
    // calls send no duplicate reports.
    if (newStat == stat && newLac == lac && newCell == cell)
        return;
    const bool statChanged = newStat != stat;
    stat = newStat;
    lac = newLac;
    cell = newCell;
    // The operator is kept only while registered (1 or 5); a forced registration with no operator
    // takes the home one.
    if (stat != 1 && stat != 5)
        currentOperator.clear();
    else if (currentOperator.empty())
        currentOperator = profile_.homeOperator;
    EmitReports(statChanged);
}

void TDevice::EmitReports(bool statChanged)
{
    // No reports in Sleep, Off or AlarmMode.
    if (power != TPowerState::On)
        return;
    // n=1 reports only a change of stat; n=2 also reports a change of location with stat
    // unchanged.
    if ((cregN == 1 && statChanged) || cregN == 2)
        host_.Unsolicited("+CREG: " + CregValue(false));
    if (profile_.gprs && ((cgregN == 1 && statChanged) || cgregN == 2))
        host_.Unsolicited("+CGREG: " + CgregValue(false));
}

std::string TDevice::RegValue(int n, bool read) const
{
    // Example: n=2, stat 1, lac 0x1234, cell 0xAB gives 1,"1234","00AB"; as a read answer it
    // starts with 2,.
    std::string v = read ? std::to_string(n) + "," : "";
    v += std::to_string(stat);
    // Location is shown only for n=2, while registered, and when both values are known; each is
    // cut to 16 bits.
    if (n == 2 && (stat == 1 || stat == 5) && lac >= 0 && cell >= 0) {
        int l = lac & 0xFFFF, c = cell & 0xFFFF;
        if (profile_.ericssonLocation) {
            // Swaps the two bytes, so 0x1234 shows as "3412" and 0x00AB as "AB00".
            l = ((l & 0xFF) << 8) | (l >> 8);
            c = ((c & 0xFF) << 8) | (c >> 8);
        }
        char buf[32];
        std::snprintf(buf, sizeof buf, ",\"%04X\",\"%04X\"", l, c);
        v += buf;
    }
    return v;
}

std::string TDevice::OperatorName(const std::string& numeric, int format) const
{
    const TOperatorInfo* op = profile_.FindOperator(numeric);
    // An unknown numeric is returned as it is, whatever the format.
    if (!op)
        return numeric;
    if (format == 0)
        return op->longName;
    // The short format falls back to the long name when the profile has none; any format other
    // than 0 or 1 gives the numeric.
    if (format == 1)
        return op->shortName.empty() ? op->longName : op->shortName;
    return op->numeric;
}

int TDevice::OperatorStatus(const TOperatorInfo& op) const
{
    // The current operator is always 2; otherwise forbidden stays 3, a profile status of 2 shows
    // as 1, and others pass through.
    if (!currentOperator.empty() && op.numeric == currentOperator)
        return 2;
    if (op.status == 3)
        return 3;
    return op.status == 2 ? 1 : op.status;
}

void TDevice::Tick()
{
    // Compared against device time, which includes the profile's offset; the alarm fires once and
    // must be set again.
    if (!alarmSet || clock_.NowMs() < alarmMs)
        return;
    alarmSet = false;
    host_.Note("alarm fires");
    // From Off the alarm starts AlarmMode: a new generation, reset settings and both lines on, but
    // no registration.
    if (power == TPowerState::Off) {
        ++generation_;
        ResetSettings();
        power = TPowerState::AlarmMode;
        fun = 0;
        UpdateLines();
        if (profile_.siemensUrcs)
            host_.Unsolicited("^SYSSTART ALARM MODE");
    } else if (power == TPowerState::Sleep)
        Wake("alarm");
    // The +CALA line goes out in every power state, with the text passed through EncodeDeviceText
    // for this device.
    host_.Unsolicited("+CALA: " + EncodeDeviceText(*this, Utf8ToUtf16(alarmText)));
}

int TDevice::NextTickMs() const
{
    // With no alarm the loop may sleep a minute.
    if (!alarmSet)
        return 60000;
    const int64_t left = alarmMs - clock_.NowMs();
    // The clock source may be moved by a test: look again at least 5 times a second.
    return static_cast<int>(left < 0 ? 0 : (left > 200 ? 200 : left));
}

void TDevice::ProgramLines(bool rts, bool dtr)
{
    // Both levels start false, so the first DTR on counts as a rise.
    const bool rtsChanged = rts != rts_;
    const bool dtrRose = dtr && !dtr_;
    rts_ = rts;
    dtr_ = dtr;
    // Any RTS change wakes a sleeping device; only a rising DTR powers up from Off, and only on
    // profiles with powerOnByDtr.
    if (rtsChanged && power == TPowerState::Sleep)
        Wake("RTS");
    if (dtrRose && power == TPowerState::Off && profile_.powerOnByDtr)
        PowerUp(true);
}

}  // namespace ModemSim

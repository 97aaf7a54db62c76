#include "engine/perif_cpin.h"

#include "engine/handler_text.h"
#include "engine/main_window_link.h"
#include "engine/perif_active.h"
#include "engine/perif_cgmm.h"
#include "engine/perif_modem.h"
#include "engine/perif_power.h"
#include "engine/uniset.h"
#include "foundation/tixutils_text.h"
#include "platform/ini_file.h"

namespace {

std::string TrimBlanks(const std::string& text)
{
    size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ')
        ++b;
    while (e > b && text[e - 1] == ' ')
        --e;
    return text.substr(b, e - b);
}

// The step an unanswered or refused command of a sending step leads to.
int RefusedStep(int sendingStep)
{
    return sendingStep >= 2 && sendingStep <= 6 ? sendingStep + 5 : sendingStep;
}

using W = VMainWindowLink;

}  // namespace

VPerifCPIN::VPerifCPIN(VUniSET* owner) : VPerif(owner) {}

bool VPerifCPIN::isBusy() const { return answerState != AnswerIdle; }
bool VPerifCPIN::usesQuotes() const { return modem().isSiemensQuirk(); }
bool VPerifCPIN::isReady() const { return step >= 14; }

bool VPerifCPIN::IsUsableCode(const std::string& code)
{
    if (code.size() < 4 || code.size() > 8)
        return false;
    for (char c : code)
        if (c < '0' || c > '9')
            return false;
    return true;
}

void VPerifCPIN::start(uint32_t now)
{
    restart(now);
    if (window().optionsDialogExists())
        pin = window().editText(W::EditPIN);
    askRequest = false;
    pinConfirmed = false;
}

void VPerifCPIN::restart(uint32_t now) { reset(now); }

void VPerifCPIN::reset(uint32_t)
{
    step = 1;
    answerState = AnswerIdle;
    askRequest = false;
    noCardAnswer = 0;
    noCardWaitFromNextTick = false;
    badPinAsked = false;
    pinConfirmed = false;
    pinRefused = false;
    pinAsked = false;
    unanswered.reset();
}

void VPerifCPIN::setPIN(const std::string& text)
{
    if (text == pin)
        return;
    pin = text;
    pinConfirmed = false;
    pinRefused = false;
}

void VPerifCPIN::confirmPIN()
{
    if (pinConfirmed)
        return;
    // A decision taken before the consent and still waiting for its OK
    // (a late one, or the quiet that stands in for it) is of no use now:
    // the card is asked again.
    if (answerState != AnswerIdle)
        answerState = AnswerWaiting;
    step = 1;
    pinConfirmed = true;
    badPinAsked = false;
    pinRefused = false;
}

void VPerifCPIN::requery()
{
    step = 1;
    unanswered.reset();
}

std::string VPerifCPIN::commandOfStep(int forStep) const
{
    const char* q = usesQuotes() ? "\"" : "";
    auto single = [&](const std::string& code) {
        return IsUsableCode(code) ? "AT+CPIN=" + (q + code + q) : std::string();
    };
    auto pair = [&](const std::string& first, const std::string& second) {
        if (!IsUsableCode(first) || !IsUsableCode(second))
            return std::string();
        return "AT+CPIN=" + (q + first + q) + "," + (q + second + q);
    };
    switch (forStep) {
    case 2: return single(pin);
    case 3: return single(pin2);
    case 4: return pair(puk, pin);
    case 5: return pair(puk2, pin2);
    case 6: return single(phSimPin);
    default: return {};
    }
}

void VPerifCPIN::askBadPin()
{
    badPinAsked = true;
    const std::string text =
        window().getLangText("Texts", "BadPin", "Byl zad\xE1n \x9Apatn\xFD PIN. Vlo\x9Eit jin\xFD?");
    if (window().messageBox2(text, W::MB_YESNO | W::MB_ICONEXCLAMATION) == W::IDYES) {
        // The options open for the PIN; their OK is the new consent, also
        // for the same PIN (a refusal the card gave for another reason).
        pinConfirmed = false;
        askRequest = true;
    }
}

void VPerifCPIN::askNoCard()
{
    const std::string text = window().getLangText("Texts", "NoCard",
                                                  "Nen\xED vlo\x9E" "ena SIM karta. Zkusit znovu?");
    const int answer = window().messageBox2(text, W::MB_YESNO | W::MB_ICONEXCLAMATION);
    noCardAnswer = answer == W::IDYES ? 1 : 2;
    noCardWaitFromNextTick = true;
}

void VPerifCPIN::tick(uint32_t now)
{
    VPerifModem& m = modem();
    if (!m.active().isAnswering() || !m.power().isFullPower() || !m.cgmm().isResolved())
        return;

    dropHalfAnswer(now);
    switch (step) {
    case 1:
        if (unanswered.exhausted() && (answerState == AnswerIdle || repeatDue(QueryRepeat, now))) {
            // Asked MaxSends times without an answer: the card's state stays
            // unknown (what waits for it goes on) and is asked after the pause.
            if (answerState != AnswerIdle)
                m.active().releaseLine();
            answerState = AnswerIdle;
            unanswered.giveUp(now);
        } else if (unanswered.pausing(now)) {
            // A query typed meanwhile that got no answer ends.
            if (answerState != AnswerIdle && repeatDue(QueryRepeat, now)) {
                answerState = AnswerIdle;
                m.active().releaseLine();
            }
        } else if ((answerState != AnswerIdle && repeatDue(QueryRepeat, now)) || !m.isBusy())
            sendLine(now, "AT+CPIN?");
        break;
    case 2: case 3: case 4: case 5: case 6:
        if (answerState == AnswerWaiting) {
            if (elapsed(PinTimeout, now)) {
                if (step == 2)
                    pinRefused = true;
                step = RefusedStep(step);
                answerState = AnswerIdle;
            }
        } else if (!m.isBusy()) {
            const std::string command = commandOfStep(step);
            if (!command.empty()) {
                sendLineF(now, command);
            } else if (step == 2) {
                // Nothing the card could take: as if there were no PIN.
                step = 7;
                badPinAsked = true;
                askRequest = true;
            } else {
                step = RefusedStep(step);
            }
        }
        break;
    case 7:
        // The bad-PIN question follows only a PIN that was really tried.
        if (pinRefused && !badPinAsked && !askRequest && !window().optionsDialogVisible())
            askBadPin();
        break;
    case 13:
        if (noCardAnswer == 0) {
            askNoCard();
        } else if (noCardWaitFromNextTick) {
            // The wait counts from the moment the question closed.
            noCardWaitFromNextTick = false;
            setLastSendTime(now);
        } else if (elapsed(NoCardRetry, now)) {
            step = 1;
            if (noCardAnswer == 1)
                noCardAnswer = 0;
        }
        break;
    default:
        break;
    }
}

void VPerifCPIN::dropHalfAnswer(uint32_t now)
{
    // The card's state came but its final result did not (lost, or taken
    // by the late answer of an earlier query): after the query's wait the
    // half answer goes, or it would keep the handler busy and no step
    // would send again. A step that sends asks the card again first.
    const bool halfAnswer = answerState != AnswerIdle && answerState != AnswerWaiting;
    if (!halfAnswer || step == 1 || !elapsed(QueryRepeat, now))
        return;
    answerState = AnswerIdle;
    if (step >= 2 && step <= 6)
        step = 1;
}

void VPerifCPIN::askPIN()
{
    if (!askRequest)
        return;
    askRequest = false;
    if (!IsUsableCode(pin) || badPinAsked) {
        window().showOptionsDialog();
        return;
    }
    const std::string text =
        window().getLangText("Texts", "QueryPIN1", "Chcete nyn\xED vlo\x9Eit PIN") + " " + pin + "?";
    if (window().messageBox2(text, W::MB_YESNOCANCEL | W::MB_ICONEXCLAMATION) == W::IDYES)
        confirmPIN();
    else
        window().showOptionsDialog();
}

void VPerifCPIN::onCommandSent(uint32_t now)
{
    if (answerState != AnswerIdle) {
        // Another line while waiting: the answer is lost; start anew.
        // A PIN command left unanswered may have been taken by the card
        // (and counted): it goes out again only with a new consent.
        if (answerState == AnswerWaiting && step == 2)
            pinConfirmed = false;
        step = 1;
        answerState = AnswerIdle;
    }
    sentPin = pin;

    const std::string_view tx = owner->getTxBuffer().view();
    if (Platform::SameTextIC(tx, "AT+CPIN?\r")) {
        answerState = AnswerWaiting;
        unanswered.sent();
        setLastSendTime(now);
        return;
    }
    const std::string p = Tixutils::ExtractStringIC(tx, "AT+CPIN=", "\r");
    if (p.size() < 2)
        return;

    std::string first;
    std::string last;
    if (p.front() == '"' && p.back() == '"') {
        const size_t sep = p.find("\",\"", 1);
        if (sep != std::string::npos && sep + 3 <= p.size() - 1) {
            first = p.substr(1, sep - 1);
            last = p.substr(sep + 3, p.size() - 1 - (sep + 3));
        } else {
            last = p.substr(1, p.size() - 2);
        }
    } else {
        const size_t comma = p.find(',');
        if (comma != std::string::npos) {
            first = p.substr(0, comma);
            last = p.substr(comma + 1);
        } else {
            last = p;
        }
    }

    bool taken = false;
    switch (step) {
    case 1: case 13:
        taken = true;
        break;
    case 2: case 3: case 6: case 7: case 8: case 11:
        taken = first.empty();
        break;
    case 4: case 5: case 9: case 10:
        taken = !first.empty();
        break;
    default:
        break;
    }
    if (taken) {
        sentPin = last;
        answerState = AnswerWaiting;
        setLastSendTime(now);
    }
}

namespace {

// The state's name: blanks around it and the quotes of a string parameter
// ("SIM PIN") do not belong to it.
std::string StateName(const std::string& rawValue)
{
    std::string value = HandlerText::UpperAscii(TrimBlanks(rawValue));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = TrimBlanks(value.substr(1, value.size() - 2));
    return value;
}

}  // namespace

bool VPerifCPIN::IsStateName(const std::string& text)
{
    const std::string value = StateName(text);
    for (const char* name : {"READY", "SIM PIN", "SIM PIN2", "SIM PUK", "SIM PUK2", "PH-SIM PIN", "BLOCKED"})
        if (value == name)
            return true;
    return false;
}

bool VPerifCPIN::IsPowerOnLock(const std::string& state)
{
    const std::string value = StateName(state);
    return value == "SIM PIN" || value == "SIM PUK" || value == "PH-SIM PIN";
}

int VPerifCPIN::decide(const std::string& rawValue)
{
    const std::string value = StateName(rawValue);
    if (IsPowerOnLock(value))
        pinAsked = true;
    if (value == "READY")
        return 14;
    if (value == "SIM PIN") {
        if (!IsUsableCode(pin)) {
            badPinAsked = true;
            askRequest = true;
            return 7;
        }
        if (!pinConfirmed) {
            askRequest = true;
            return 7;
        }
        return step == 7 || pinRefused ? 7 : 2;
    }
    // A ready card asks for PIN2 (PUK2) only for a command that wants it
    // (the fixed dialing memory): it stays ready for everything else.
    if ((value == "SIM PIN2" || value == "SIM PUK2") && step == 14)
        return 14;
    if (value == "SIM PIN2")
        return IsUsableCode(pin2) && step != 8 ? 3 : 8;
    if (value == "SIM PUK")
        return IsUsableCode(puk) && IsUsableCode(pin) && step != 9 ? 4 : 9;
    if (value == "SIM PUK2")
        return IsUsableCode(puk2) && IsUsableCode(pin2) && step != 10 ? 5 : 10;
    if (value == "PH-SIM PIN")
        return IsUsableCode(phSimPin) && step != 11 ? 6 : 11;
    if (value == "BLOCKED")
        return 12;
    return -1;
}

void VPerifCPIN::onResponse(uint32_t now)
{
    const std::string_view line = owner->getRxBuffer().view();
    if (Platform::SameTextIC(line, "AT+CPIN?\r\r\n")) {
        answerState = AnswerWaiting;
        return;
    }
    if (answerState == AnswerIdle)
        return;
    // The card's state, or a refusal, answers the query; a bare OK does not.
    if (HandlerText::IsErrorResult(line))
        unanswered.answered();

    bool failed = false;
    std::string value = Tixutils::ExtractStringIC(line, "+CPIN: ", "\r\n", failed);
    // Some devices name the state without the prefix ("SIM PUK"): a line
    // that is nothing but a state's name, while the query waits.
    if (failed && answerState == AnswerWaiting && line.ends_with("\r\n") &&
        IsStateName(std::string(line.substr(0, line.size() - 2)))) {
        value = std::string(line.substr(0, line.size() - 2));
        failed = false;
    }
    if (!failed) {
        unanswered.answered();
        const int decided = decide(value);
        if (decided >= 0)
            answerState = decided;
        return;
    }

    if (line == "OK\r\n") {
        if (answerState == AnswerWaiting) {
            if (step >= 2 && step <= 6) {
                window().setEditText(W::EditPIN, sentPin);
                pinRefused = false;
                step = 14;
            } else if (step >= 7 && step <= 13) {
                window().setEditText(W::EditPIN, sentPin);
                pinRefused = false;
                step = 1;
            }
        } else {
            step = answerState;
        }
        answerState = AnswerIdle;
        return;
    }

    if (HandlerText::IsErrorResult(line)) {
        const std::string upper = HandlerText::UpperAscii(line);
        // Passing troubles of the card: the same command once nobody waits
        // (the link watcher holds everybody back for a while after "SIM BUSY").
        if (upper.find("TEMPORARY") != std::string::npos ||
            upper.find("SIM BUSY") != std::string::npos) {
            setLastSendTime(now);
            answerState = AnswerIdle;
            return;
        }
        switch (step) {
        case 1: step = 13; break;
        case 2:
            pinRefused = true;
            step = 7;
            break;
        case 3: case 4: case 5: case 6: step = RefusedStep(step); break;
        case 14: step = 1; break;
        default: break;
        }
        setLastSendTime(now);
        answerState = AnswerIdle;
    }
}

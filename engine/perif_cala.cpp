#include "engine/perif_cala.h"

#include <cmath>

#include "engine/handler_text.h"
#include "engine/maker_habits.h"
#include "engine/perif_active.h"
#include "engine/perif_cgmi.h"
#include "engine/perif_cclk.h"
#include "engine/perif_cpin.h"
#include "engine/perif_modem.h"
#include "engine/perif_power.h"
#include "engine/uniset.h"
#include "foundation/ansi_to_date_time.h"
#include "foundation/tixutils_format.h"
#include "foundation/tixutils_misc.h"
#include "foundation/tixutils_text.h"
#include "foundation/utils.h"
#include "platform/tick.h"

using W = VMainWindowLink;

namespace {

// The time shown for "no alarm set".
Tixutils::TDateTime NoAlarmTime()
{
    Tixutils::TDateTime t = 0;
    Tixutils::TryEncodeDate(2000, 1, 1, t);
    return t;
}

}  // namespace

VPerifCALA::VPerifCALA(VUniSET* owner) : VPerif(owner) {}

VPerifCALA::~VPerifCALA() = default;

void VPerifCALA::start(uint32_t now)
{
    restart(now);
}

void VPerifCALA::restart(uint32_t now)
{
    reset(now);
}

void VPerifCALA::reset(uint32_t)
{
    endCommand();
    unanswered.reset();
    writeRequested = false;
    relativeMode = false;
    updating = false;
    relSeconds = -1;
    readLineSeen = false;
    readAnswered = false;
    hold.succeeded();
    setState(0, true);
    alarmText.clear();
    readingBack = false;
    showRefusal(std::string());
}

bool VPerifCALA::isBusy() const
{
    return pendingKind != pendNone;
}

bool VPerifCALA::isResolved() const
{
    return (state != 0 && state != 1) || unanswered.givenUp();
}

bool VPerifCALA::isSameText(const std::string& text) const
{
    return text == alarmText;
}

void VPerifCALA::requestWrite()
{
    writeRequested = true;
}

Tixutils::TDateTime VPerifCALA::deviceNow() const
{
    return Tixutils::Now() + double(modem().cclk().getOffset()) / 86400.0;
}

void VPerifCALA::showText(W::TControl edit, const std::string& text)
{
    if (window().editText(edit) != text)
        window().setEditText(edit, text);
}

void VPerifCALA::setState(int newState, bool force)
{
    if (!force && newState == state)
        return;
    state = newState;
    shown.valid = false;
    W& w = window();
    const bool on = state == 1 || state == 2;
    if (!on) {
        const bool was = updating;
        updating = true;
        w.setEditText(W::EditCALAtime, "");
        w.setEditText(W::EditCALAofs, "");
        w.setEditText(W::EditCALAtext, "");
        updating = was;
    }
    w.setEnabled(W::GroupCALA, on);
    w.setFontColor(W::GroupCALA, on ? clWindowText : clGrayText);
    for (W::TControl c : {W::BtnCALAWrite, W::BtnCALACancel, W::EditCALAtime, W::EditCALAofs,
                          W::EditCALAtext})
        w.setEnabled(c, on);
}

void VPerifCALA::setAbsolute(Tixutils::TDateTime time, bool showIt)
{
    shown.valid = false;
    relSeconds = HandlerText::WholeSeconds((time - deviceNow()) * 86400.0);
    if (updating) {
        showText(W::EditCALAtime, window().dateTimeText(time));
        return;
    }
    updating = true;
    if (showIt)
        showText(W::EditCALAtime, window().dateTimeText(time));
    relativeMode = false;
    refreshEdits(Platform::GetTickCount());
    updating = false;
}

void VPerifCALA::setRelative(int seconds, bool showIt)
{
    if (!updating)
        shown.valid = false;
    relSeconds = seconds;
    const std::string text = Utils::FormatDuration(seconds, Utils::DurationLetters);
    if (updating) {
        showText(W::EditCALAofs, text);
        return;
    }
    updating = true;
    if (showIt)
        showText(W::EditCALAofs, text);
    relativeMode = true;
    refreshEdits(Platform::GetTickCount());
    updating = false;
}

void VPerifCALA::formatsChanged()
{
    shown.valid = false;
    if (state != 2 || relativeMode)
        return;  // a relative alarm's time is made anew at the next tick
    // The time read in any of the formats, written in the new one.
    Tixutils::TDateTime time = 0;
    if (!Tixsmslist::AnsiToDateTime(window().editText(W::EditCALAtime), time, "./", ":", ", ", Tixutils::vdoDMY))
        return;
    const bool was = updating;
    updating = true;
    showText(W::EditCALAtime, window().dateTimeText(time));
    updating = was;
}

[[gnu::hot]] void VPerifCALA::refreshEdits(uint32_t now)  // on every tick
{
    if (state != 2 || !elapsed(EditsQuietMs, now))
        return;
    const int offset = modem().cclk().getOffset();
    if (shown.valid && shown.relative == relativeMode && shown.offset == offset && shown.relSeconds == relSeconds &&
        !Utils::IsTickElapsed(shown.tick, shown.untilNextMs, now))
        return;
    const Tixutils::TDateTime devNow = deviceNow();
    const bool was = updating;
    updating = true;
    if (relativeMode) {
        const Tixutils::TDateTime at = devNow + (double(relSeconds) + 0.5) / 86400.0;
        const double second = std::floor(at * 86400.0);
        if (!shown.valid || !shown.relative || shown.relSeconds != relSeconds || shown.second != second) {
            showText(W::EditCALAtime, window().dateTimeText(at));
            shown = {true, true, relSeconds, second, {}};
        }
        shown.untilNextMs = HandlerText::MsToNextSecond(at);
    } else {
        // A time without a date means its next occurrence: the text is
        // read again each second as well as after every change.
        std::string text = window().editText(W::EditCALAtime);
        const double second = std::floor(devNow * 86400.0);
        if (!shown.valid || shown.relative || shown.second != second || shown.timeText != text) {
            Tixutils::TDateTime time = 0;
            if (Tixsmslist::AnsiToDateTime(text, time, "./", ":", ", ", Tixutils::vdoDMY))
                setRelative(HandlerText::WholeSeconds((time - devNow) * 86400.0), false);
            shown = {true, false, relSeconds, second, std::move(text)};
        }
        shown.untilNextMs = HandlerText::MsToNextSecond(devNow);
    }
    shown.offset = offset;
    shown.tick = now;
    updating = was;
}

void VPerifCALA::tick(uint32_t now)
{
    VPerifModem& m = modem();
    if (!m.active().isAnswering() || !m.power().isFullPower() || !m.cpin().isResolved() ||
        !m.cclk().isResolved())
        return;
    // Given up, the command has ended: the way back below may go at once.
    if (unanswered.exhausted() && (pendingKind == pendNone || repeatDue(RepeatMs, now)))
        giveUp(now);
    const uint32_t wait = pendingKind == pendCharset ? VCharsetSwitch::AnswerMs : RepeatMs;
    const bool waitOver = pendingKind != pendNone && repeatDue(wait, now);
    if (!waitOver && m.isBusy())
        return;
    // Unanswered: the switch counts its tries.
    if (pendingKind == pendCharset)
        pendingKind = pendNone;
    if (!unanswered.pausing(now) && sendOwn(now))
        return;
    // Nothing of its own to send, or paused: the device goes back to its
    // own set unless another handler borrows UCS2.
    if (sendCharset(now, m.charsetSwitch().wayBack()))
        return;
    // A command typed for this handler that got no answer is given up, or
    // it would keep every other handler quiet.
    if (waitOver && pendingKind != pendNone) {
        endCommand();
        m.active().releaseLine();
    }
}

bool VPerifCALA::sendOwn(uint32_t now)
{
    if (state == 0) {
        sendLine(now, "AT+CALA=?");
        return true;
    }
    // A write waits for the device's alarm to be read: its text goes with
    // the write, and one not known yet would be written empty (a device
    // clears the text of a write without one).
    if (writeRequested && state == 2) {
        // An edit that leads but does not read would write the value of an
        // earlier keystroke.
        if (relSeconds == -1 || !leadingEntryReads()) {
            dropWrite();
            endCommand();
            return false;
        }
        // The user's text goes between quotes: nothing in it may end them.
        const std::string text = HandlerText::QuotableText(window().editText(W::EditCALAtext));
        if (relSeconds < -1 && text != alarmText) {
            // Cancelling is an alarm in the past with the text kept.
            dropWrite();
            endCommand();
            return false;
        }
        // Letters beyond ASCII go in UCS2 where the device offers it; any
        // text goes in the set the device is in, asked again once it may
        // have restarted in another.
        if (VDeviceCharset::BeyondAscii(text) && sendCharset(now, lendUcs2()))
            return true;
        if (!sendCharset(now, modem().charsetSwitch().askForgotten()))
            writeAlarm(now, text);
        return true;
    }
    // Read in UCS2 where the device offers it: in another set its letters
    // come as "?", and a later write would put those back. Sent again
    // after an unanswered try within the same lend.
    if (state == 1 && !hold.holding(now)) {
        if (!sendCharset(now, lendUcs2()))
            sendLine(now, "AT+CALA?");
        return true;
    }
    return false;
}

void VPerifCALA::endCommand()
{
    pendingKind = pendNone;
    modem().charsetSwitch().giveBack(VCharsetSwitch::borrowAlarm);
}

std::string VPerifCALA::lendUcs2()
{
    // A maker whose texts in UCS2 are no UCS2 (its names come as hex of
    // their 8-bit text) keeps its alarm in its own set too.
    if (VMakerHabits::NamesInOwnSet(modem().cgmi().getText()))
        return std::string();
    return modem().charsetSwitch().lend(VCharsetSwitch::borrowAlarm);
}

bool VPerifCALA::sendCharset(uint32_t now, const std::string& command)
{
    if (command.empty())
        return false;
    sendLineF(now, command);
    pendingKind = pendCharset;
    setLastSendTime(now);
    return true;
}

void VPerifCALA::showRefusal(const std::string& words)
{
    refusal = words;
    const std::string text =
        words.empty() ? std::string()
                      : Tixutils::SafePrintf(window().getLangText("Texts", "AlarmRefused",
                                                                  "Za\xF8\xEDzen\xED alarm odm\xEDtlo: %1"),
                                             {words});
    if (window().editText(W::LabelCALArefusal) != text) {
        window().setEditText(W::LabelCALArefusal, text);
        window().setVisible(W::LabelCALArefusal, !text.empty());
    }
}

void VPerifCALA::giveUp(uint32_t now)
{
    // A device that never answers the probe shows no alarm; a write is
    // dropped rather than sent again and again; a read is asked again
    // after the pause.
    if (pendingKind == pendTest)
        setState(3);
    else if (pendingKind == pendSet)
        dropWrite();
    else if (pendingKind == pendRead)
        readingBack = false;
    if (pendingKind != pendNone)
        modem().active().releaseLine();
    endCommand();
    unanswered.giveUp(now);
}

void VPerifCALA::dropWrite()
{
    writeRequested = false;
}

bool VPerifCALA::leadingEntryReads() const
{
    W& w = window();
    if (relativeMode) {
        bool error = false;
        Utils::ParseDuration(w.editText(W::EditCALAofs), &error, Utils::DurationLetters);
        return !error;
    }
    Tixutils::TDateTime time = 0;
    return Tixsmslist::AnsiToDateTime(w.editText(W::EditCALAtime), time, "./", ":", ", ", Tixutils::vdoDMY);
}

void VPerifCALA::writeAlarm(uint32_t now, const std::string& text)
{
    // Sent again unanswered, the same request is the same line: the device
    // may have taken the first, and of two lines that differ by a second
    // the results could not be told apart if one of them is lost.
    const std::string request = std::to_string(relSeconds) + (relativeMode ? "r" : "a") +
                                window().editText(W::EditCALAtime) + "\n" + text;
    if (pendingKind == pendSet && request == lastWrite.request) {
        sendLine(now, lastWrite.line.c_str());
        return;
    }
    const int seconds = relativeMode && relSeconds == 0 ? 1 : relSeconds;
    Tixutils::TDateTime at = deviceNow() + double(seconds) / 86400.0;
    // An alarm given as a time is written as the time edit shows it: the
    // whole seconds left to it, added to a now that has moved on within
    // its second, would write it a second early.
    Tixutils::TDateTime given = 0;
    if (!relativeMode &&
        Tixsmslist::AnsiToDateTime(window().editText(W::EditCALAtime), given, "./", ":", ", ", Tixutils::vdoDMY))
        at = given;
    std::string line = "AT+CALA=\"" + HandlerText::GsmDateTimeText(at) + "\",0,0";
    // The text goes with every write, changed or not: a device that clears
    // the text of a write without one (the TC35) would lose it. An emptied
    // text goes as "": a device may keep its text where the field is left
    // out. A device in UCS2 takes it in UCS2.
    if (!text.empty() || !alarmText.empty())
        line += ",\"" + modem().charset().textToDevice(text) + "\"";
    lastWrite = {request, line};
    sendLine(now, line.c_str());
}

void VPerifCALA::noteCommand(const std::string& tail)
{
    if (tail == "?") {
        pendingKind = pendRead;
        // A read of the user's own; the read after a refusal shows the
        // device's alarm beside it.
        if (!readingBack)
            showRefusal(std::string());
        // The first line of the answer is taken; the group stays as it is.
        if (state == 2)
            state = 1;
        readLineSeen = false;
        readAnswered = false;
        return;
    }
    if (tail == "=?") {
        pendingKind = pendTest;
        return;
    }
    if (tail.empty() || tail[0] != '=')
        return;
    std::vector<std::string> fields;
    Tixutils::VSetCommaText(fields, tail.substr(1));
    if (!fields.empty()) {
        pendingTimeValid = Tixsmslist::AnsiToDateTime(fields[0], pendingTime, "/", ":", ", ",
                                                       Tixutils::vdoYMD);
        pendingKind = pendSet;
        showRefusal(std::string());
    }
    pendingText = fields.size() >= 4 ? modem().charset().textFromDevice(fields[3]) : std::string();
}

void VPerifCALA::onCommandSent(uint32_t now)
{
    // Another line while the set's command waits: the answer is that line's.
    if (pendingKind == pendCharset)
        pendingKind = pendNone;
    bool failed = true;
    const std::string tail =
        Tixutils::ExtractStringIC(owner->getTxBuffer().view(), "AT+CALA", "\r", failed);
    if (!failed && !tail.empty()) {
        noteCommand(tail);
        if (pendingKind != pendNone)
            unanswered.sent();
    }
    if (pendingKind != pendNone)
        setLastSendTime(now);
}

void VPerifCALA::takeAlarm(const std::vector<std::string>& fields)
{
    // A further alarm line of the same answer.
    if (fields.size() > 1 && state == 2)
        return;
    if (fields.empty())
        return;
    // Edited and asked to be written before the device's alarm was known:
    // the edit stands, and the device's alarm fills only what the user
    // left as it was.
    const bool keepEdit = writeRequested && state != 2;
    Tixutils::TDateTime time = 0;
    if (fields[0] == NoAlarmText) {
        setState(2);
        if (!keepEdit)
            setAbsolute(NoAlarmTime(), true);
        readAnswered = true;
    } else if (Tixsmslist::AnsiToDateTime(fields[0], time, "/", ":", ", ", Tixutils::vdoYMD)) {
        setState(2);
        if (!keepEdit)
            setAbsolute(time, true);
        readAnswered = true;
    }
    if (fields.size() >= 4) {
        const bool untouched = window().editText(W::EditCALAtext) == alarmText;
        alarmText = modem().charset().textFromDevice(fields[3]);
        if (!keepEdit || untouched)
            window().setEditText(W::EditCALAtext, alarmText);
        window().EditCALAtextChange();
    }
}

void VPerifCALA::onResponse(uint32_t now)
{
    const std::string_view line = owner->getRxBuffer().view();
    const std::string echo = extractStringIC("AT+CALA", "\r\r\n");
    if (!echo.empty()) {
        noteCommand(echo);
        return;
    }
    const std::string text = extractStringIC("+CALA: ", "\r\n");
    if (!text.empty()) {
        // The answer of a read given up is the device's alarm all the same,
        // as long as none is known and no write is under way.
        const bool lateRead = pendingKind == pendNone && state == 1 && modem().guard().answerOf() == "AT+CALA?";
        if (pendingKind == pendRead || lateRead) {
            readLineSeen = true;
            std::vector<std::string> fields;
            Tixutils::VSetCommaText(fields, text);
            takeAlarm(fields);
        }
        return;
    }
    if (pendingKind == pendNone)
        return;
    const bool ok = HandlerText::EndsWithOk(line);
    if (!ok && !HandlerText::IsErrorLine(line))
        return;
    // The switch learns what the device said from the line itself.
    if (pendingKind == pendCharset) {
        pendingKind = pendNone;
        return;
    }
    unanswered.answered();
    if (pendingKind == pendRead)
        readingBack = false;
    if (ok)
        takeOk(now);
    else
        takeRefusal(now, line);
    endCommand();
}

void VPerifCALA::takeOk(uint32_t now)
{
    if (pendingKind == pendTest) {
        setState(1);
    } else if (pendingKind == pendSet) {
        if (pendingTimeValid)
            setAbsolute(pendingTime, true);
        alarmText = pendingText;
        // Written in 7 bits, its letters folded: the field shows what
        // the device holds, and it is not sent again as another text.
        const std::string shown = window().editText(W::EditCALAtext);
        if (shown != alarmText && modem().charset().textHeld(HandlerText::QuotableText(shown)) == alarmText)
            window().setEditText(W::EditCALAtext, alarmText);
        window().EditCALAtextChange();
        dropWrite();
    } else if (pendingKind == pendRead) {
        if (!readLineSeen) {
            // A bare "OK": no alarm is set. That is an answer too.
            takeAlarm({NoAlarmText});
            hold.succeeded();
        } else if (readAnswered) {
            hold.succeeded();
        } else {
            hold.failed(now);
        }
    }
}

void VPerifCALA::takeRefusal(uint32_t now, std::string_view line)
{
    if (pendingKind == pendTest) {
        setState(3);
    } else if (pendingKind == pendSet) {
        // Refused: not tried again and again. The group would go on
        // showing the refused entry as if it were set: what the device
        // holds is read instead, and the group says what it said.
        dropWrite();
        state = 1;
        showRefusal(Tixutils::TrimControls(std::string(line)));
        readingBack = true;
    } else if (pendingKind == pendRead) {
        hold.failed(now);
    }
}

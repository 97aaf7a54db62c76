/*
 * A handler that reads one identity text with a fixed command and stores it through setValue:
 * empty with code 0 on reset or a repeat, empty with 1 on an error, the text with 2 on an answer.
 * askWhenDue sends the command and repeats it after 700 ms without an answer. onCommandSent marks
 * the query pending only when the line sent is this exact command. onResponse then takes the echo,
 * the final result and the text, whether prefixed or bare. Answers without text back off through
 * emptyAnswerHold, and queries left unanswered too often are given up for the connection.
 */
#include "engine/perif_identity.h"

#include "engine/handler_text.h"
#include "engine/perif_active.h"
#include "engine/perif_modem.h"
#include "engine/uniset.h"
#include "foundation/tixutils_text.h"
#include "platform/ini_file.h"

// True for a report shaped as a sign, then letters, digits or underscores, then a colon: "+CSQ:
// 20,0" stops at index 4 on ':' and counts, while "+:" stops at index 1 and does not.
bool VPerifIdentity::IsOtherReport(std::string_view line)
{
    if (line.empty() || (line[0] != '+' && line[0] != '*' && line[0] != '^' && line[0] != '$' && line[0] != '%'))
        return false;
    size_t i = 1;
    while (i < line.size() && ((line[i] >= 'A' && line[i] <= 'Z') || (line[i] >= 'a' && line[i] <= 'z') ||
                               (line[i] >= '0' && line[i] <= '9') || line[i] == '_'))
        ++i;
    return i > 1 && i < line.size() && line[i] == ':';
}

VPerifIdentity::VPerifIdentity(VUniSET* owner, const char* command, const char* answerPrefix,
                               bool dropBareResults)
    : VPerif(owner), command(command), answerPrefix(answerPrefix), dropBareResults(dropBareResults)
{
}

bool VPerifIdentity::isBusy() const { return pending; }

void VPerifIdentity::restart(uint32_t now) { reset(now); }

void VPerifIdentity::reset(uint32_t)
{
    emptyAnswerHold.succeeded();
    unanswered.reset();
    pending = false;
    setValue(std::string(), 0);
}

void VPerifIdentity::askWhenDue(uint32_t now, bool forgetOnRepeat)
{
    const bool waitOver = pending && repeatDue(700, now);
    // Once a text is known, nothing is asked again unless a pending query's 700 ms wait is over.
    if (!getText().empty() && !waitOver)
        return;
    if (unanswered.exhausted() && (!pending || waitOver)) {
        // Asked MaxSends times without a text: the identity stays unknown
        // on this connection.
        if (pending)
            modem().active().releaseLine();
        pending = false;
        unanswered.giveUp(now);
        return;
    }
    if (pending) {
        if (waitOver) {
            if (forgetOnRepeat)
                setValue(std::string(), 0);
            sendLine(now, command);
        }
        return;
    }
    // After a give-up nothing more is asked on this connection; reset clears it.
    if (emptyAnswerHold.holding(now) || unanswered.givenUp())
        return;
    if (!modem().isBusy())
        sendLine(now, command);
}

void VPerifIdentity::onCommandSent(uint32_t now)
{
    // A line going out while this query still waits clears the stored text.
    if (pending)
        setValue(std::string(), 0);
    const std::string_view tx = owner->getTxBuffer().view();
    if (tx.ends_with('\r') && Platform::SameTextIC(tx.substr(0, tx.size() - 1), command)) {
        pending = true;
        unanswered.sent();
        setLastSendTime(now);
    }
}

void VPerifIdentity::answerWithoutText(uint32_t now)
{
    // A final result that left no text arms the hold, so the next query waits; a stored text
    // resets it.
    if (getText().empty())
        emptyAnswerHold.failed(now);
    else
        emptyAnswerHold.succeeded();
}

void VPerifIdentity::onResponse(uint32_t now)
{
    const std::string echo = extractStringIC(command, "\r\n");
    if (!echo.empty()) {
        // The tail after the command up to "\r\n" is "\r" only for an echo of exactly this
        // command, as in "AT+CGMI\r\r\n"; a longer command sharing the prefix clears pending.
        pending = echo == "\r";
        return;
    }
    if (!pending)
        return;
    const std::string_view line = owner->getRxBuffer().view();
    // A text or a refusal answers the query; a bare OK does not.
    if (HandlerText::IsErrorResult(line))
        unanswered.answered();
    if (line == "OK\r\n") {
        pending = false;
        answerWithoutText(now);
        return;
    }
    if (HandlerText::IsErrorResult(line)) {
        setValue(std::string(), 1);
        pending = false;
        answerWithoutText(now);
        return;
    }
    if (line == "\r\n")
        return;
    std::string text = extractString(answerPrefix, "\r\n");
    if (text.empty()) {
        // Another command's report ("*RADIOPOWER: 1", "+CREG: 1") is no
        // maker or model: they name neither with such a prefix.
        if (IsOtherReport(line))
            return;
        // A bare line without the prefix is taken as the text with its CR LF cut; with
        // dropBareResults a stray "OK" or an "AT+" echo counts as no text.
        text = line.substr(0, line.size() >= 2 ? line.size() - 2 : 0);
        if (dropBareResults &&
            (Platform::SameTextIC(text, "OK") || Tixutils::ComparePrefixIC(text, "AT+")))
            text.clear();
    } else {
        // The name quoted as a string parameter is the name.
        const std::string trimmed = Tixutils::TrimControls(text);
        // A quoted answer such as "\"SIEMENS\"" is stored as SIEMENS.
        if (trimmed.size() >= 2 && trimmed.front() == '"' && trimmed.back() == '"')
            text = trimmed.substr(1, trimmed.size() - 2);
    }
    if (!text.empty()) {
        setValue(text, 2);
        unanswered.answered();
    }
}

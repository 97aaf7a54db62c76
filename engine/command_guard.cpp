#include "engine/command_guard.h"

#include <algorithm>
#include <cstdlib>

#include "engine/handler_text.h"
#include "engine/perif_calls.h"
#include "engine/perif_cops.h"
#include "engine/perif_cpin.h"
#include "engine/perif_phonebook.h"
#include "engine/perif_smss.h"
#include "foundation/utils.h"

using HandlerText::StartsIC;

namespace {

bool IsNameStart(char c)
{
    return c == '+' || c == '*' || c == '^' || c == '$' || c == '%' || c == '#';
}

bool IsNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The name that starts at text[p] (its start character and the letters
// and digits after it), upper case.
std::string NameAt(std::string_view text, size_t p)
{
    size_t end = p + 1;
    while (end < text.size() && IsNameChar(text[end]))
        ++end;
    return HandlerText::UpperAscii(text.substr(p, end - p));
}

std::string_view WithoutLineEnd(std::string_view line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    return line;
}

// The texts a call command ends on, and which otherwise come unasked.
bool IsCallResult(std::string_view line)
{
    return line == "NO CARRIER\r\n" || line == "BUSY\r\n" || line == "NO ANSWER\r\n" ||
           line == "NO DIALTONE\r\n" || line.compare(0, 7, "CONNECT") == 0;
}

// An echo: the command as the device took it, also after the ESC or NUL
// bytes of a probe.
// A line as sent or echoed: without the ESC or NUL that may lead it.
std::string_view EchoBody(std::string_view body)
{
    while (!body.empty() && (body[0] == '\x1B' || body[0] == '\0'))
        body.remove_prefix(1);
    return body;
}

bool IsEcho(std::string_view body) { return StartsIC(EchoBody(body), "AT"); }

bool OneOf(const std::string& name, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
}

// The one extended command of a command line and what follows its name
// ("?", "=?", "=..." or nothing); false for a basic or compound line.
bool SingleCommand(std::string_view sentLine, std::string& name, std::string_view& rest)
{
    const std::string_view text = WithoutLineEnd(sentLine);
    const std::vector<std::string> names = VCommandGuard::NamesOf(text);
    if (names.size() != 1 || text.find(';') != std::string_view::npos)
        return false;
    name = names[0];
    const size_t at = HandlerText::UpperAscii(text).find(name);
    rest = text.substr(at + name.size());
    return true;
}

// The wait of a phonebook read "+CPBR=a" or "+CPBR=a,b".
uint32_t ReadWait(std::string_view args)
{
    const std::string text(args);
    char* end = nullptr;
    const long first = std::strtol(text.c_str(), &end, 10);
    const long last = end && *end == ',' ? std::strtol(end + 1, nullptr, 10) : first;
    return VPerifPhonebook::ReadWaitMs(first, last);
}

}  // namespace

uint32_t VCommandGuard::FinalResultLimit(std::string_view sentLine)
{
    // Never shorter than the wait of the handler that sends the command.
    uint32_t own = 0;
    std::string name;
    std::string_view rest;
    if (StartsIC(sentLine, "ATD"))
        own = VPerifCalls::DialWait;
    else if (StartsIC(sentLine, "ATA"))
        own = VPerifCalls::AnswerWait;
    else if (SingleCommand(sentLine, name, rest)) {
        if (name == "+COPS")
            own = VPerifCOPS::ResultWaitMs(rest);
        else if (OneOf(name, {"+CMGS", "+CMSS", "+CMGW"}))
            own = VPerifSMSs::SendTimeoutMs;
        else if (name == "+CPBR" && rest.size() > 1 && rest[0] == '=' && rest[1] != '?')
            own = ReadWait(rest.substr(1));
        else if (name == "+CPIN" && rest.size() > 1 && rest[0] == '=' && rest[1] != '?')
            // A card may take its time over a PIN.
            own = VPerifCPIN::PinTimeout;
    }
    return own ? std::max(FinalResultTimeoutMs, own + HandlerFirstMs) : FinalResultTimeoutMs;
}

int VCommandGuard::AnswerLines(std::string_view sentLine)
{
    std::string name;
    std::string_view rest;
    if (!SingleCommand(sentLine, name, rest))
        return 0;
    if (rest == "?")
        // A read command answers one line; the alarms may be several.
        return name == "+CALA" ? 0 : 1;
    if (rest == "=?")
        // A test command answers one line; a network search lists what it finds.
        return name == "+COPS" ? 0 : 1;
    if (rest.empty())
        return OneOf(name, {"+CSQ", "+CBC", "+CGMI", "+CGMM", "+CGMR", "+CGSN", "+CIMI", "+CPAS"}) ? 1 : 0;
    // Set commands: the counts of a memory switch, the reference of a
    // message sent or stored, the header and PDU of a message read.
    if (OneOf(name, {"+CPMS", "+CMGS", "+CMSS", "+CMGW"}))
        return 1;
    return name == "+CMGR" ? 2 : 0;
}

bool VCommandGuard::AnswerAtOnce(std::string_view sentLine)
{
    std::string name;
    std::string_view rest;
    return SingleCommand(sentLine, name, rest) && rest == "?" && name == "+CALA";
}

std::vector<std::string> VCommandGuard::NamesOf(std::string_view commandLine)
{
    std::vector<std::string> out;
    const std::string_view text = WithoutLineEnd(commandLine);
    if (!StartsIC(text, "AT"))
        return out;
    // "AT+CMEE=2;+CREG=1": a name after "AT" and after every ";".
    size_t p = 2;
    while (p < text.size()) {
        while (p < text.size() && text[p] == ' ')
            ++p;
        if (p < text.size() && IsNameStart(text[p]))
            out.push_back(NameAt(text, p));
        const size_t next = text.find(';', p);
        if (next == std::string_view::npos)
            break;
        p = next + 1;
    }
    return out;
}

bool VCommandGuard::IsRestartLine(std::string_view line)
{
    // "^SYSSTART", also "^SYSSTART ALARM MODE".
    return StartsIC(line, "^SYSSTART");
}

std::string VCommandGuard::NameOfLine(std::string_view line)
{
    if (line.empty() || !IsNameStart(line[0]))
        return {};
    return NameAt(line, 0);
}

void VCommandGuard::reset(uint32_t)
{
    cmd.clear();
    names.clear();
    waiting = false;
    infoLines = 0;
    expectedLines = 0;
    atOnce = false;
    echoSeen = false;
    echoOn = true;
    lateDue = false;
    recentSent.clear();
    earlierAnswer = false;
    givenUp.clear();
    namedLate = false;
    restartCut = false;
    lateOf.clear();
    answered.clear();
    abortsCall = false;
    kind = lkIgnored;
}

const std::string& VCommandGuard::lastSent() const
{
    // A probe (ESC "AT") sent after the command is what its answer
    // answers; text after a prompt is the command's.
    return !recentSent.empty() && StartsIC(recentSent.back(), "AT") ? recentSent.back() : cmd;
}

bool VCommandGuard::echoOfEarlierLine(std::string_view body) const
{
    const std::string echo = HandlerText::UpperAscii(EchoBody(body));
    if (recentSent.empty())
        return false;
    // The last line, given up before its echo came: its answer is late.
    if (echo == recentSent.back())
        return !waiting && std::find(givenUp.begin(), givenUp.end(), echo) != givenUp.end();
    // A line sent before the last one; an echo the device garbled is
    // taken as the last line's, as ever.
    return std::find(recentSent.begin(), recentSent.end(), echo) != recentSent.end();
}

void VCommandGuard::sent(uint32_t now, std::string_view line)
{
    const std::string_view text = WithoutLineEnd(line);
    // Without an echo to mark where the next answer starts, a result that
    // comes after the next send is that command's.
    if (!echoOn)
        lateDue = false;
    if (recentSent.size() == RecentLines)
        recentSent.erase(recentSent.begin());
    recentSent.push_back(HandlerText::UpperAscii(EchoBody(text)));
    earlierAnswer = false;
    // Anything sent to the restarted device (a probe too) is answered.
    if (IsEcho(text))
        restartCut = false;
    if (!StartsIC(text, "AT"))
        return;
    abortsCall = waiting && callCommand;
    // Left without its result: what the device still answers it comes
    // before the answer of this one.
    if (waiting && !callCommand)
        noteGivenUp();
    cmd = HandlerText::UpperAscii(text);
    names = NamesOf(cmd);
    waiting = true;
    infoLines = 0;
    expectedLines = AnswerLines(cmd);
    atOnce = AnswerAtOnce(cmd);
    echoSeen = false;
    limit = FinalResultLimit(cmd);
    callCommand = StartsIC(cmd, "ATD") || StartsIC(cmd, "ATA") || StartsIC(cmd, "ATO");
    longCommand = callCommand || StartsIC(cmd, "AT+COPS=?") || StartsIC(cmd, "AT+CMGS") ||
                  StartsIC(cmd, "AT+CMSS") || StartsIC(cmd, "AT+CMGW");
    lastOwnAt = now;
}

VCommandGuard::TLineKind VCommandGuard::classify(std::string_view line) const
{
    const std::string_view body = WithoutLineEnd(line);
    if (body.empty())
        return lkIgnored;
    if (IsEcho(body))
        return lkEcho;
    // Exactly as the handlers take them: anything else that looks like one
    // (" OK") counts as a line of the command.
    const bool final = line == "OK\r\n" || HandlerText::IsErrorResult(line);
    if (final && restartCut)
        return lkCut;
    if (lateDue || (earlierAnswer && !IsCallResult(line)))
        // Before the next command's echo, what comes is the answer of the
        // command ended by quiet, or of the earlier line just echoed.
        return final ? lkLate : lkUnsolicited;
    if (final)
        return namedLate ? lkLate : lkFinal;
    if (IsCallResult(line))
        return waiting && (callCommand || abortsCall) ? lkFinal : lkUnsolicited;
    if (!waiting || line == "RING\r\n")
        return lkUnsolicited;
    const std::string name = NameOfLine(body);
    if (name.empty())
        return longCommand ? lkUnsolicited : lkInfo;
    return std::find(names.begin(), names.end(), name) != names.end() ? lkInfo : lkUnsolicited;
}

VCommandGuard::TLineKind VCommandGuard::received(uint32_t now, std::string_view line)
{
    answered.clear();
    if (IsRestartLine(line)) {
        restarted();
        return kind = lkUnsolicited;
    }
    kind = classify(line);
    switch (kind) {
    case lkLate:
        // Its late result has come: nothing more of it is awaited.
        answered = lateOf;
        late = {late.count + 1, lateOf, std::string(WithoutLineEnd(line))};
        lateDue = false;
        earlierAnswer = false;
        namedLate = false;
        if (const auto it = std::find(givenUp.begin(), givenUp.end(), lateOf); it != givenUp.end())
            givenUp.erase(it);
        lateOf.clear();
        break;
    case lkFinal:
        if (waiting) {
            // The device answers in order: what was given up before this
            // command has been answered, or never will be.
            givenUp.clear();
            answered = lastSent();
            // The aborted call's result: an answer the device still gives
            // the command that aborted it is late.
            const bool aborted = abortsCall && IsCallResult(line);
            echoOn = echoSeen || (aborted && echoOn);
            finish();
            lateDue = aborted;
            lateOf = aborted ? cmd : std::string();
        }
        break;
    case lkInfo:
        answered = lastSent();
        // The command's own answer has begun: the late result named before
        // was lost.
        if (namedLate) {
            namedLate = false;
            lateOf.clear();
        }
        if (!echoSeen)
            echoOn = false;
        ++infoLines;
        lastOwnAt = now;
        break;
    case lkUnsolicited:
        // A line of the late answer: one that names no command, or a
        // command of the late line (a report meanwhile answers nothing).
        if (lateDue || earlierAnswer) {
            const std::string name = NameOfLine(WithoutLineEnd(line));
            const std::vector<std::string> of = NamesOf(lateOf);
            if (name.empty() || std::find(of.begin(), of.end(), name) != of.end())
                answered = lateOf;
        } else if (lateByName(WithoutLineEnd(line))) {
            answered = lateOf;
        }
        break;
    case lkEcho:
        lateDue = false;
        earlierAnswer = echoOfEarlierLine(WithoutLineEnd(line));
        lateOf = earlierAnswer ? HandlerText::UpperAscii(EchoBody(WithoutLineEnd(line))) : std::string();
        answered = lateOf;
        if (waiting && !earlierAnswer) {
            echoSeen = true;
            echoOn = true;
            lastOwnAt = now;
        }
        break;
    default:
        break;
    }
    return kind;
}

bool VCommandGuard::lateByName(std::string_view body)
{
    const std::string name = NameOfLine(body);
    if (name.empty() || givenUp.empty() || std::find(names.begin(), names.end(), name) != names.end())
        return false;
    for (auto it = givenUp.rbegin(); it != givenUp.rend(); ++it) {
        const std::vector<std::string> of = NamesOf(*it);
        if (std::find(of.begin(), of.end(), name) != of.end()) {
            namedLate = true;
            lateOf = *it;
            return true;
        }
    }
    return false;
}

void VCommandGuard::noteGivenUp()
{
    if (givenUp.size() == RecentLines)
        givenUp.erase(givenUp.begin());
    givenUp.push_back(cmd);
}

void VCommandGuard::restarted()
{
    // Nothing sent before is answered now: neither the command on the
    // line, nor the late results awaited.
    finish();
    lateDue = false;
    earlierAnswer = false;
    namedLate = false;
    givenUp.clear();
    lateOf.clear();
    restartCut = true;
}

void VCommandGuard::pduLine(uint32_t now)
{
    if (!waiting)
        return;
    ++infoLines;
    lastOwnAt = now;
}

void VCommandGuard::promptEnded(uint32_t now)
{
    if (!waiting)
        return;
    infoLines = 0;
    lastOwnAt = now;
}

bool VCommandGuard::endDue(uint32_t now) const
{
    const bool whole = expectedLines > 0 ? infoLines == expectedLines : atOnce && infoLines > 0;
    return waiting && whole && Utils::IsTickElapsed(lastOwnAt, LineQuietMs, now);
}

void VCommandGuard::endByQuiet(uint32_t)
{
    finish();
    kind = lkFinal;
    answered = cmd;
    lateDue = true;
    lateOf = cmd;
}

void VCommandGuard::giveUp()
{
    if (!waiting || infoLines > 0)
        return;
    noteGivenUp();
    finish();
    lateDue = true;
    lateOf = cmd;
}

bool VCommandGuard::overdue(uint32_t now) const
{
    // The command's own limit runs until its answer starts; then the
    // span since its last line.
    return waiting && Utils::IsTickElapsed(lastOwnAt, infoLines > 0 ? FinalResultTimeoutMs : limit, now);
}

bool VCommandGuard::withinOwnWait(uint32_t now) const
{
    return waiting && infoLines == 0 && limit > FinalResultTimeoutMs && !Utils::IsTickElapsed(lastOwnAt, limit, now);
}

void VCommandGuard::finish()
{
    waiting = false;
    infoLines = 0;
}

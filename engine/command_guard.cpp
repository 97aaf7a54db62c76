#include "engine/command_guard.h"

#include <algorithm>

#include "engine/handler_text.h"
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

}  // namespace

uint32_t VCommandGuard::FinalResultLimit(std::string_view sentLine)
{
    if (StartsIC(sentLine, "AT+COPS=?"))
        return SearchTimeoutMs;
    if (StartsIC(sentLine, "ATD") || StartsIC(sentLine, "ATA"))
        return DialTimeoutMs;
    if (StartsIC(sentLine, "AT+CMGS") || StartsIC(sentLine, "AT+CMSS") || StartsIC(sentLine, "AT+CMGW"))
        return SendTimeoutMs;
    return FinalResultTimeoutMs;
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

std::string VCommandGuard::NameOfLine(std::string_view line)
{
    if (line.empty() || !IsNameStart(line[0]))
        return {};
    return NameAt(line, 0);
}

void VCommandGuard::reset(uint32_t now)
{
    cmd.clear();
    names.clear();
    waiting = false;
    infoLines = 0;
    freeAt = now;
    kind = lkIgnored;
}

void VCommandGuard::sent(uint32_t now, std::string_view line)
{
    const std::string_view text = WithoutLineEnd(line);
    if (!StartsIC(text, "AT"))
        return;
    cmd = HandlerText::UpperAscii(text);
    names = NamesOf(cmd);
    waiting = true;
    infoLines = 0;
    limit = FinalResultLimit(cmd);
    longCommand = limit != FinalResultTimeoutMs;
    callCommand = StartsIC(cmd, "ATD") || StartsIC(cmd, "ATA") || StartsIC(cmd, "ATO");
    lastOwnAt = now;
}

VCommandGuard::TLineKind VCommandGuard::received(uint32_t now, std::string_view line)
{
    const std::string_view body = WithoutLineEnd(line);
    if (body.empty()) {
        kind = lkIgnored;
    } else if (StartsIC(body, "AT")) {
        kind = lkEcho;
    } else if (line == "OK\r\n" || HandlerText::IsErrorResult(line)) {
        // Exactly as the handlers take them: anything else that looks like
        // one (" OK") counts as the command's line, and the quiet after it
        // ends the command with the final result they know.
        kind = lkFinal;
    } else if (IsCallResult(line)) {
        kind = waiting && callCommand ? lkFinal : lkUnsolicited;
    } else if (!waiting || line == "RING\r\n") {
        kind = lkUnsolicited;
    } else {
        const std::string name = NameOfLine(body);
        if (name.empty())
            kind = longCommand ? lkUnsolicited : lkInfo;
        else
            kind = std::find(names.begin(), names.end(), name) != names.end() ? lkInfo : lkUnsolicited;
    }

    if (!waiting)
        return kind;
    switch (kind) {
    case lkFinal:
        finish(now);
        break;
    case lkInfo:
        if (infoLines < 2)
            ++infoLines;
        lastOwnAt = now;
        break;
    case lkEcho:
        lastOwnAt = now;
        break;
    default:
        break;
    }
    return kind;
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
    return waiting && infoLines > 0 &&
           Utils::IsTickElapsed(lastOwnAt, infoLines == 1 ? LineQuietMs : ListingQuietMs, now);
}

void VCommandGuard::endByQuiet(uint32_t now)
{
    finish(now);
}

bool VCommandGuard::overdue(uint32_t now) const
{
    return waiting && Utils::IsTickElapsed(lastOwnAt, limit, now);
}

void VCommandGuard::finish(uint32_t now)
{
    waiting = false;
    infoLines = 0;
    freeAt = now;
}

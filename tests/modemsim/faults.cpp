/*
 * Parses fault-switch text into TFaultSwitch values and decides which switch fires, either for a
 * command or for a piece on the data link, and what it does to the answer. Parse splits the text
 * on whitespace, peels modifiers off the end, then reads the kind and its arguments. Any bad input
 * throws std::invalid_argument through Bad. TFaults keeps switches in the order they were added.
 * Fire and FireLink walk that list, skip spent switches via Live, roll the seeded generator for
 * shares, count the switch down and return the first match. The TFaultShape that Fire returns is
 * later applied to the command's reply by Apply.
 */
#include "tests/modemsim/faults.h"

#include <sstream>
#include <stdexcept>

namespace ModemSim {

namespace {

// Every parse error goes through here, so the message always quotes the whole switch text, e.g.
// fault "+CPMS= late x": not a number: x.
[[noreturn]] void Bad(const std::string& text, const std::string& why)
{
    throw std::invalid_argument("fault \"" + text + "\": " + why);
}

// Reads a non-negative integer: an empty token, one ParseInt rejects, or a negative value all
// throw, so callers can rely on times, counts and shares being >= 0.
int Number(const std::string& token, const std::string& text)
{
    int v = 0;
    if (token.empty() || !ParseInt(token, v) || v < 0)
        Bad(text, "not a number: " + token);
    return v;
}

// True only when [from, to) is non-empty and every character is an ASCII digit; the empty check
// keeps a lone "x" or "%" from passing as a modifier.
bool AllDigits(const std::string& s, size_t from, size_t to)
{
    if (from >= to)
        return false;
    for (size_t i = from; i < to; ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

// Builds the reply for "answer <final>": OK, ERROR, +CME/+CMS ERROR with a code, or any other text
// kept upper-cased as a result code such as NO CARRIER.
TReply ParseFinal(const std::string& final, const std::string& text)
{
    TReply r;
    const std::string up = UpperAscii(final);
    // Takes the code after the colon and skips leading spaces: "+CME ERROR: 10" gives " 10", then
    // "10", then 10. It is only called for the two prefixes, which contain a colon.
    auto code = [&] {
        const std::string n = final.substr(final.find(':') + 1);
        return Number(n.substr(n.find_first_not_of(' ') == std::string::npos ? 0 : n.find_first_not_of(' ')), text);
    };
    // Empty when "answer" was given no argument.
    if (up.empty())
        Bad(text, "answer needs a final result");
    if (up == "OK")
        r.final = TReply::TFinal::Ok;
    else if (up == "ERROR")
        r.Error();
    else if (up.rfind("+CME ERROR:", 0) == 0)
        r.Cme(code());
    else if (up.rfind("+CMS ERROR:", 0) == 0)
        r.Cms(code());
    else {
        r.final = TReply::TFinal::Text;
        r.finalText = up;
    }
    return r;
}

// "<ms>" or "<ms>-<ms>" into the switch's range.
void ParseRange(TFaultSwitch& f, const std::string& rest)
{
    // "200-500" gives lateMs 200 and lateMaxMs 500; "200" with no dash sets both to 200, a range
    // of width zero.
    const size_t dash = rest.find('-');
    f.lateMs = Number(rest.substr(0, dash), f.text);
    f.lateMaxMs = dash == std::string::npos ? f.lateMs : Number(rest.substr(dash + 1), f.text);
    if (f.lateMaxMs < f.lateMs)
        Bad(f.text, "range ends before it starts");
}

// afterMs is the value of a trailing "after <ms>", or -1 when none was given.
void ParseLink(TFaultSwitch& f, const std::string& what, const std::string& rest, int afterMs)
{
    using K = TFaultSwitch::TKind;
    if (what == "DELAY") {
        f.kind = K::LinkDelay;
        ParseRange(f, rest);
    } else if (what == "LOSE") {
        f.kind = K::LinkLose;
        if (!rest.empty())
            Bad(f.text, "unexpected " + rest);
    } else if (what == "REORDER") {
        f.kind = K::LinkReorder;
        f.lateMs = f.lateMaxMs = Number(rest, f.text);
    } else if (what == "DROP") {
        f.kind = K::LinkDrop;
        if (afterMs < 0 || !rest.empty())
            Bad(f.text, "link drop after <ms> expected");
        f.lateMs = f.lateMaxMs = afterMs;
        // Returns early because drop is the only link kind that needs "after"; the check below
        // would reject it.
        return;
    } else {
        Bad(f.text, "unknown link fault " + what);
    }
    if (afterMs >= 0)
        Bad(f.text, "\"after\" belongs to answer and link drop");
}

}  // namespace

// Tokens split on whitespace only, so quotes do not group: a prefix like +CPMS="ME"* must be
// written as one token.
TFaultSwitch TFaultSwitch::Parse(const std::string& text)
{
    std::vector<std::string> tokens;
    {
        std::istringstream in(text);
        std::string t;
        while (in >> t)
            tokens.push_back(t);
    }
    if (tokens.size() < 2)
        Bad(text, "<commands> <what> expected");
    TFaultSwitch f;
    f.text = text;
    // Upper-cased with any AT prefix dropped, so "at+cpms=" and "+CPMS=" name the same form; a
    // lone "AT" is kept because its size is not above 2.
    f.commands = UpperAscii(tokens[0]);
    if (f.commands.size() > 2 && f.commands.rfind("AT", 0) == 0)
        f.commands.erase(0, 2);
    // Modifiers from the end: x<count>, <percent>%, after <ms>, for <ms>.
    int afterMs = -1;
    // Modifiers are peeled from the end while more than the commands and kind tokens remain. For
    // "+CMGL late 100 x3 50%" it pops 50%, then x3, then stops at 100, which is left as the
    // argument.
    while (tokens.size() > 2) {
        const std::string& t = tokens.back();
        // Two-token modifiers pop their value here and their keyword at the shared pop_back below.
        if (tokens.size() > 3 && UpperAscii(tokens[tokens.size() - 2]) == "FOR") {
            f.spanMs = Number(t, text);
            tokens.pop_back();
        } else if (t.size() > 1 && (t[0] == 'x' || t[0] == 'X') && AllDigits(t, 1, t.size())) {
            f.count = Number(t.substr(1), text);
        } else if (t.size() > 1 && t.back() == '%' && AllDigits(t, 0, t.size() - 1)) {
            f.percent = Number(t.substr(0, t.size() - 1), text);
            if (f.percent > 100)
                Bad(text, "a share above 100%");
        } else if (tokens.size() > 3 && UpperAscii(tokens[tokens.size() - 2]) == "AFTER") {
            afterMs = Number(t, text);
            tokens.pop_back();
        } else
            break;
        // One pop removes a one-token modifier, or the keyword of a two-token one.
        tokens.pop_back();
    }
    const std::string what = UpperAscii(tokens[1]);
    std::string rest;
    // Arguments are rejoined with single spaces, so "answer +CME ERROR: 10" reaches ParseFinal as
    // one string.
    for (size_t i = 2; i < tokens.size(); ++i)
        rest += (rest.empty() ? "" : " ") + tokens[i];
    // Link switches skip the command kinds and the checks at the end; ParseLink does its own.
    if (f.commands == "LINK") {
        ParseLink(f, what, rest, afterMs);
        return f;
    }
    if (what == "NOFINAL")
        f.kind = TKind::NoFinal;
    else if (what == "NOANSWER")
        f.kind = TKind::NoAnswer;
    else if (what == "LATE" || what == "LAG") {
        f.kind = what == "LATE" ? TKind::Late : TKind::Lag;
        ParseRange(f, rest);
        // rest is cleared once a kind has used it, so the check below only rejects arguments given
        // to kinds that take none.
        rest.clear();
    } else if (what == "SLOWCARD") {
        f.kind = TKind::SlowCard;
        std::istringstream in(rest);
        std::string entry, message;
        in >> entry >> message;
        // Missing times default to 40 ms per phonebook slot and 350 ms per message slot. A third
        // token is read by neither and is dropped with rest.
        f.lateMs = entry.empty() ? 40 : Number(entry, text);
        f.lateMaxMs = message.empty() ? 350 : Number(message, text);
        rest.clear();
    } else if (what == "LATEFINAL") {
        f.kind = TKind::LateFinal;
        f.lateMs = f.lateMaxMs = Number(rest, text);
        rest.clear();
    } else if (what == "BAREOK")
        f.kind = TKind::BareOk;
    else if (what == "NOCHANGE")
        f.kind = TKind::NoChange;
    else if (what == "NOINFO")
        f.kind = TKind::NoInfo;
    else if (what == "ANSWER") {
        f.kind = TKind::Answer;
        f.answer = ParseFinal(rest, text);
        // Without "after", the answer comes at once (0 ms).
        f.lateMs = f.lateMaxMs = afterMs < 0 ? 0 : afterMs;
        rest.clear();
    } else
        Bad(text, "unknown fault " + tokens[1]);
    if (!rest.empty())
        Bad(text, "unexpected " + rest);
    // "after" is peeled off as a modifier for any kind, so it is rejected here for every kind
    // except answer.
    if (afterMs >= 0 && f.kind != TKind::Answer)
        Bad(text, "\"after\" belongs to answer");
    return f;
}

// Link switches never name a command. Otherwise "*" names every command, a trailing "*" matches a
// prefix of the upper-cased command text, and anything else must equal the form key.
bool TFaultSwitch::Names(const TAtCommand& cmd) const
{
    if (OfLink())
        return false;
    if (commands == "*")
        return true;
    // A command with no name is the bare AT, named only by "AT"; this is why Parse keeps a lone
    // AT.
    if (cmd.name.empty())
        return commands == "AT";  // the bare "AT"
    if (commands.size() > 1 && commands.back() == '*')
        return UpperAscii(cmd.text).rfind(commands.substr(0, commands.size() - 1), 0) == 0;
    return commands == cmd.FormKey();
}

bool TFaultSwitch::Replaces(const TAtCommand& cmd) const
{
    // nochange replaces only set commands; Fire skips it for other forms, so those run untouched.
    return kind == TKind::NoAnswer || kind == TKind::BareOk || kind == TKind::Answer || (kind == TKind::NoChange && cmd.kind == TCmdKind::Set);
}

// Replacement comes first, so noInfo and the delay also act on a replaced reply; the delay adds to
// any delay the reply already carries.
void TFaultShape::Apply(TReply& out) const
{
    if (replace)
        out = reply;
    if (noInfo)
        out.lines.clear();
    out.delayMs += lateMs;
}

void TFaults::Add(TFaultSwitch fault)
{
    // The span becomes an absolute deadline on the device clock when the switch is added; without
    // a clock it counts from 0.
    if (fault.spanMs >= 0)
        fault.untilMs = (clock_ ? clock_() : 0) + fault.spanMs;
    switches_.push_back(std::move(fault));
}

bool TFaults::Live(const TFaultSwitch& f) const
{
    // A count of 0 means spent. A count of -1 never reaches 0, because only positive counts are
    // decremented. A switch with a deadline but no clock stays live.
    return f.count != 0 && (f.untilMs < 0 || !clock_ || clock_() < f.untilMs);
}

std::optional<int> TFaults::FireLink(TFaultSwitch::TKind kind)
{
    for (TFaultSwitch& f : switches_) {
        if (f.kind != kind || !Live(f))
            continue;
        // A share draws 0..99 from the shared generator, so with 3% only draws 0, 1 and 2 fire. At
        // 100% nothing is drawn, which leaves the sequence unchanged for other switches.
        if (f.percent < 100 && static_cast<int>(random_() % 100) >= f.percent)
            continue;
        if (f.count > 0)
            --f.count;
        const int span = f.lateMaxMs - f.lateMs;
        // A delay of 200-500 gives 200 plus a draw of 0..300 inclusive.
        return f.lateMs + (span > 0 ? static_cast<int>(random_() % static_cast<uint32_t>(span + 1)) : 0);
    }
    return std::nullopt;
}

std::optional<TFaultShape> TFaults::Fire(const TAtCommand& cmd)
{
    for (auto it = switches_.begin(); it != switches_.end(); ++it) {
        TFaultSwitch& f = *it;
        if (!Live(f) || !f.Names(cmd))
            continue;
        // A nochange switch lets other forms pass on to later switches without using up its count.
        if (f.kind == TFaultSwitch::TKind::NoChange && cmd.kind != TCmdKind::Set)
            continue;
        // Only listings are read off the card.
        if (f.kind == TFaultSwitch::TKind::SlowCard &&
            !((cmd.name == "+CPBR" && cmd.kind == TCmdKind::Set) ||
              (cmd.name == "+CMGL" && (cmd.kind == TCmdKind::Set || cmd.kind == TCmdKind::Exec))))
            continue;
        if (f.percent < 100 && static_cast<int>(random_() % 100) >= f.percent)
            continue;
        if (f.count > 0)
            --f.count;
        TFaultShape s;
        s.note = "fault " + f.text + ": " + cmd.text;
        switch (f.kind) {
        case TFaultSwitch::TKind::NoFinal: s.noFinal = true; break;
        case TFaultSwitch::TKind::NoAnswer:
            s.replace = true;
            s.reply.final = TReply::TFinal::None;
            s.noFinal = true;
            break;
        case TFaultSwitch::TKind::Late:
        case TFaultSwitch::TKind::Lag: {
            const int span = f.lateMaxMs - f.lateMs;
            s.lateMs = f.lateMs + (span > 0 ? static_cast<int>(random_() % static_cast<uint32_t>(span + 1)) : 0);
            s.overlap = f.kind == TFaultSwitch::TKind::Lag;
            break;
        }
        // A phonebook read (+CPBR) gets the first time, a message listing the second.
        case TFaultSwitch::TKind::SlowCard: s.slotMs = cmd.name == "+CPBR" ? f.lateMs : f.lateMaxMs; break;
        case TFaultSwitch::TKind::LateFinal: s.finalLateMs = f.lateMs; break;
        case TFaultSwitch::TKind::BareOk:
        case TFaultSwitch::TKind::NoChange: s.replace = true; break;
        case TFaultSwitch::TKind::NoInfo: s.noInfo = true; break;
        case TFaultSwitch::TKind::Answer:
            s.replace = true;
            s.reply = f.answer;
            s.lateMs = f.lateMs;
            break;
        case TFaultSwitch::TKind::LinkDelay:
        case TFaultSwitch::TKind::LinkLose:
        case TFaultSwitch::TKind::LinkReorder:
        case TFaultSwitch::TKind::LinkDrop: break;  // never named by a command (Names)
        }
        // Only the first switch that fires shapes the command; later switches are neither tried
        // nor counted down.
        return s;
    }
    return std::nullopt;
}

}  // namespace ModemSim

#include "engine/command_guard.h"

#include <algorithm>
#include <cstdlib>

#include "engine/handler_text.h"
#include "engine/perif_calls.h"
#include "engine/perif_cops.h"
#include "engine/perif_cpin.h"
#include "engine/perif_creg.h"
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
    // message sent or stored, the entry at one position of a phonebook, the
    // header and PDU of a message read.
    if (OneOf(name, {"+CPMS", "+CMGS", "+CMSS", "+CMGW"}) ||
        (name == "+CPBR" && rest.size() > 1 && rest[1] != '?' && rest.find(',') == std::string_view::npos))
        return 1;
    return name == "+CMGR" ? 2 : 0;
}

bool VCommandGuard::AnswersWithLines(std::string_view sentLine)
{
    std::string name;
    std::string_view rest;
    if (!SingleCommand(sentLine, name, rest) || rest.empty() || rest[0] != '=' || rest == "=?")
        return true;
    // Set commands answer with a line of their name only where they read,
    // send, store or list something; the rest answer their final result.
    return OneOf(name, {"+CPMS", "+CMGS", "+CMSS", "+CMGW", "+CMGR", "+CMGL", "+CPBR", "+CPBF", "+CLCK", "+CCFC",
                        "+CCWA", "+CUSD"});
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

namespace {

// The later of two ticks, across the wrap.
uint32_t Later(uint32_t a, uint32_t b)
{
    return int32_t(b - a) > 0 ? b : a;
}

// A report of a name the program also reads, told apart from the read's
// answer by its form: a registration report ("+CREG: <stat>[,<lac>,<ci>]")
// against the read's, which names the setting first ("+CREG: <n>,<stat>"),
// and the battery's warning ("^SBC: Undervoltage") against the read's
// numbers and the test's ranges.
bool IsReportForm(const std::string& name, std::string_view body)
{
    if (name != "+CREG" && name != "+CGREG" && name != "^SBC")
        return false;
    const size_t colon = body.find(':');
    if (colon == std::string_view::npos)
        return false;
    std::string_view value = body.substr(colon + 1);
    while (!value.empty() && value[0] == ' ')
        value.remove_prefix(1);
    if (name == "^SBC")
        return !value.empty() && ((value[0] >= 'A' && value[0] <= 'Z') || (value[0] >= 'a' && value[0] <= 'z'));
    bool readAnswer = false;
    int mode = 0, stat = 0, lac = 0, cell = 0;
    return VPerifCREG::ParseValue(std::string(value), readAnswer, mode, stat, lac, cell, true) && !readAnswer;
}

// Commands that answer a line without a name ("SIEMENS" for "AT+CGMI"),
// and basic ones ("ATI").
bool AnswersWithoutName(const std::vector<std::string>& names)
{
    return names.empty() ||
           std::any_of(names.begin(), names.end(), [](const std::string& n) {
               return OneOf(n, {"+CGMI", "+CGMM", "+CGMR", "+CGSN", "+CIMI", "+GMI", "+GMM", "+GMR", "+GSN"});
           });
}

// A command after whose result the device may echo otherwise: the echo
// switch itself, and the ones that load a stored profile.
bool ChangesEcho(std::string_view line)
{
    return StartsIC(line, "ATE") || StartsIC(line, "ATZ") || StartsIC(line, "AT&F");
}

}  // namespace

void VCommandGuard::reset(uint32_t now)
{
    queue.clear();
    lastCommand.clear();
    echoing = ecUnknown;
    namedQueries = 0;
    syncAnswer = false;
    restartCut = false;
    lastOwnAt = headMovedAt = now;
    lastEchoId = lastInfoId = 0;
    answerTimes.clear();
    deviceAnswerMs = 0;
    answered.clear();
    kind = lkIgnored;
}

const VCommandGuard::TEntry* VCommandGuard::current() const
{
    for (auto it = queue.rbegin(); it != queue.rend(); ++it)
        if (!it->probe)
            return it->late ? nullptr : &*it;
    return nullptr;
}

VCommandGuard::TEntry* VCommandGuard::current()
{
    return const_cast<TEntry*>(std::as_const(*this).current());
}

bool VCommandGuard::syncOnLine() const
{
    const TEntry* c = current();
    return c && c->sync;
}

bool VCommandGuard::answering() const
{
    const TEntry* c = current();
    return c && c->infoLines > 0;
}

bool VCommandGuard::owes(std::string_view line) const
{
    return std::any_of(queue.begin(), queue.end(), [&](const TEntry& e) { return !e.probe && e.line == line; });
}

bool VCommandGuard::whole(const TEntry& e) const
{
    return e.expectedLines > 0 ? e.infoLines >= e.expectedLines : e.atOnce && e.infoLines > 0;
}

void VCommandGuard::sent(uint32_t now, std::string_view line, bool sync)
{
    const std::string_view text = WithoutLineEnd(line);
    const std::string_view body = EchoBody(text);
    // Anything sent to the restarted device (a probe too) is answered.
    if (IsEcho(body))
        restartCut = false;
    const bool probe = IsEcho(body) && !StartsIC(text, "AT");
    if (!probe && !StartsIC(text, "AT"))
        return;
    TEntry e;
    e.line = HandlerText::UpperAscii(body);
    e.probe = probe;
    e.sentAt = e.lastLineAt = now;
    if (!probe) {
        const TEntry* c = current();
        e.abortsCall = c && c->call;
        // Left without its result: what the device still answers it is late.
        // A probe owed is the link watcher's only; an answer the quiet ended
        // leaves once the device echoes a later line, or, from a device that
        // does not echo, now: both leave.
        for (auto it = queue.begin(); it != queue.end();) {
            if (it->probe || (echoing == ecOff && it->ended)) {
                it = remove(it, now);
                continue;
            }
            if (!(it->call && e.abortsCall))
                it->late = true;
            ++it;
        }
        e.names = NamesOf(e.line);
        e.withLines = AnswersWithLines(e.line);
        e.expectedLines = AnswerLines(e.line);
        e.atOnce = AnswerAtOnce(e.line);
        e.limit = FinalResultLimit(e.line);
        e.call = StartsIC(e.line, "ATD") || StartsIC(e.line, "ATA") || StartsIC(e.line, "ATO");
        e.longCommand = e.call || StartsIC(e.line, "AT+COPS=?") || StartsIC(e.line, "AT+CMGS") ||
                        StartsIC(e.line, "AT+CMSS") || StartsIC(e.line, "AT+CMGW");
        lastCommand = e.line;
        lastOwnAt = now;
    } else {
        // Probes one after another: the last stands for them all.
        for (auto it = queue.begin(); it != queue.end();)
            it = it->probe ? remove(it, now) : std::next(it);
    }
    e.sync = sync && !probe;
    e.id = ++lastId;
    queue.push_back(std::move(e));
    if (queue.size() > MaxOwed)
        remove(queue.begin(), now);
}

VCommandGuard::TLineKind VCommandGuard::received(uint32_t now, std::string_view line)
{
    answered.clear();
    syncAnswer = false;
    if (IsRestartLine(line)) {
        restarted(now);
        return kind = lkUnsolicited;
    }
    const std::string_view body = WithoutLineEnd(line);
    if (body.empty())
        return kind = lkIgnored;
    if (IsEcho(body))
        return kind = takeEcho(now, body);
    // Exactly as the handlers take them: anything else that looks like one
    // (" OK") counts as a line of the command.
    if (line == "OK\r\n" || HandlerText::IsErrorResult(line))
        return kind = restartCut ? lkCut : takeFinal(now, line);
    if (IsCallResult(line))
        return kind = takeCallResult(now, line);
    if (line == "RING\r\n")
        return kind = lkUnsolicited;
    return kind = takeInfo(now, line);
}

VCommandGuard::TQueue::iterator VCommandGuard::remove(TQueue::iterator it, uint32_t now)
{
    headMovedAt = now;
    return queue.erase(it);
}

VCommandGuard::TQueue::iterator VCommandGuard::dropBefore(TQueue::iterator it, uint32_t now)
{
    const auto skipped = it - queue.begin();
    if (skipped == 0)
        return it;
    queue.erase(queue.begin(), it);
    headMovedAt = now;
    return queue.begin();
}

void VCommandGuard::dropDone(TQueue::iterator it, uint32_t now)
{
    const uint32_t id = it->id;
    for (auto e = queue.begin(); e != queue.end() && e->id != id;) {
        const bool done = e->probe || e->ended || !e->echoed;
        e = done ? remove(e, now) : std::next(e);
    }
}

void VCommandGuard::echoed(uint32_t now, std::string_view text)
{
    lastEchoId = 0;
    const std::string echo = HandlerText::UpperAscii(EchoBody(WithoutLineEnd(text)));
    auto it = std::find_if(queue.begin(), queue.end(), [&](const TEntry& e) { return !e.echoed && e.line == echo; });
    // An echo the device garbled is the last line's, when its echo has not
    // come; one of no line owed marks nothing.
    if (it == queue.end() && !queue.empty() && !queue.back().echoed)
        it = std::prev(queue.end());
    if (it == queue.end())
        return;
    echoing = ecOn;
    // A device that echoes a line has taken it: what it finished before
    // leaves, and so do the lines before it that it never echoed (it never
    // got them). Earlier lines echoed and still unanswered may be owed yet:
    // a device may echo at once and answer in order later.
    const unsigned id = it->id;
    dropDone(it, now);
    it = std::find_if(queue.begin(), queue.end(), [&](const TEntry& e) { return e.id == id; });
    it->echoed = true;
    it->echoAt = it->lastLineAt = lastOwnAt = now;
    lastEchoId = id;
    // The device came to the probe: what was given up before it is not
    // answered any more.
    if (it->probe)
        for (auto e = queue.begin(); e->id != id;)
            e = e->late ? remove(e, now) : std::next(e);
}

VCommandGuard::TLineKind VCommandGuard::takeEcho(uint32_t now, std::string_view body)
{
    // The echo's line ends with the answer's start; its bytes were taken
    // as they came, unless the line came whole.
    auto owner = [&] {
        return std::find_if(queue.begin(), queue.end(), [&](const TEntry& e) { return e.id == lastEchoId; });
    };
    auto it = owner();
    if (lastEchoId == 0 || it == queue.end()) {
        echoed(now, body);
        it = owner();
    }
    lastEchoId = 0;
    if (it != queue.end())
        syncAnswer = it->sync;
    if (it == queue.end() || it->probe || &*it == current())
        return lkEcho;
    answered = it->line;
    return lkLateEcho;
}

VCommandGuard::TLineKind VCommandGuard::takeFinal(uint32_t now, std::string_view line)
{
    // The oldest line owed: the device answers in order, a read too (a
    // position with nothing in it answers a bare "OK"). A command that
    // aborted a call gets the call's result alone.
    auto it = std::find_if(queue.begin(), queue.end(), [](const TEntry& e) { return !e.abortsCall; });
    if (it == queue.end())
        return lkFinal;
    // A device that echoes has answered no line it has not echoed, and
    // echoes come in order: none after it is echoed either. Its probe
    // aside, whose any answer shows the device is there.
    if (echoing == ecOn && !it->echoed && !it->probe)
        return lkStray;
    learnEchoing(*it);
    // How long the device took over it once it had it.
    const uint32_t took = now - Later(it->echoed ? it->echoAt : it->sentAt, headMovedAt);
    it = dropBefore(it, now);
    const TEntry e = std::move(*it);
    remove(it, now);
    lastOwnAt = now;
    if (ChangesEcho(e.line))
        echoing = ecUnknown;
    answered = e.line;
    syncAnswer = e.sync;
    // The probe's answer ends every wait; the command's own ends it.
    if (e.probe)
        return lkFinal;
    TEntry* c = current();
    // An earlier copy of the command on the line was answered: so is the
    // command, and the copy still in the device is late.
    const bool awaited = !e.late || (c && c->line == e.line);
    // The link watcher's query is chosen for a quick answer: it would wear
    // down what the handlers' lines are given.
    if (!e.sync)
        learnAnswerTime(e.line, took, awaited);
    if (awaited) {
        if (e.late)
            c->late = true;
        return lkFinal;
    }
    late = {late.count + 1, e.line, std::string(WithoutLineEnd(line))};
    return lkLate;
}

void VCommandGuard::learnAnswerTime(const std::string& line, uint32_t took, bool awaited)
{
    // The device as a whole: a late answer shows at once, quick ones wear
    // it down.
    if (took > deviceAnswerMs)
        deviceAnswerMs = took;
    else if (awaited)
        deviceAnswerMs = (deviceAnswerMs + took) / 2;
    auto it = std::ranges::find(answerTimes, line, &std::pair<std::string, uint32_t>::first);
    if (it == answerTimes.end()) {
        if (took <= LineQuietMs)
            return;
        if (answerTimes.size() == MaxAnswerTimes)
            answerTimes.pop_back();
        answerTimes.insert(answerTimes.begin(), {line, took});
        return;
    }
    // The answer awaited tells how long the device takes now; a late
    // copy's only that it may take longer.
    it->second = awaited ? took : std::max(it->second, took);
}

uint32_t VCommandGuard::answerTime(const std::string& line) const
{
    return std::min(std::max(lineAnswerTime(line), deviceAnswerMs), MaxAnswerWaitMs);
}

uint32_t VCommandGuard::lineAnswerTime(const std::string& line) const
{
    const auto it = std::ranges::find(answerTimes, line, &std::pair<std::string, uint32_t>::first);
    return it == answerTimes.end() ? 0 : it->second;
}

VCommandGuard::TLineKind VCommandGuard::takeCallResult(uint32_t now, std::string_view)
{
    auto it = std::find_if(queue.begin(), queue.end(), [](const TEntry& e) { return e.call; });
    if (it == queue.end())
        return lkUnsolicited;
    it = dropBefore(it, now);
    answered = it->line;
    bool awaited = !it->late;
    remove(it, now);
    lastOwnAt = now;
    // The command that aborted the call is never answered: the call's
    // result ends it too (a result it gets all the same is late).
    for (TEntry& e : queue)
        if (e.abortsCall && !e.late) {
            e.late = e.ended = true;
            awaited = true;
        }
    // A call given up ends on it unasked.
    return awaited ? lkFinal : lkUnsolicited;
}

bool VCommandGuard::mayTakeInfo(const TEntry& e, const std::string& name) const
{
    if (e.probe || e.abortsCall || e.ended || !e.withLines || (e.expectedLines > 0 && e.infoLines >= e.expectedLines))
        return false;
    if (name.empty())
        return !e.longCommand && AnswersWithoutName(e.names);
    return std::find(e.names.begin(), e.names.end(), name) != e.names.end();
}

VCommandGuard::TLineKind VCommandGuard::takeInfo(uint32_t now, std::string_view line)
{
    const std::string_view body = WithoutLineEnd(line);
    const std::string name = NameOfLine(body);
    if (IsReportForm(name, body))
        return lkUnsolicited;
    auto it = std::find_if(queue.begin(), queue.end(), [&](const TEntry& e) { return mayTakeInfo(e, name); });
    TEntry* c = current();
    if (it == queue.end()) {
        // A line without a name is the command's, unless it is a dial, a
        // search or a send.
        if (!name.empty() || !c || c->longCommand || c->ended ||
            (c->expectedLines > 0 && c->infoLines >= c->expectedLines))
            return lkUnsolicited;
        const unsigned id = c->id;
        it = std::find_if(queue.begin(), queue.end(), [&](const TEntry& e) { return e.id == id; });
    } else if (!name.empty()) {
        // A line named as a later entry: the device has passed the ones before.
        learnEchoing(*it);
        noteNamedAnswer(*it);
        it = dropBefore(it, now);
    }
    ++it->infoLines;
    it->lastLineAt = lastOwnAt = now;
    lastInfoId = it->id;
    answered = it->line;
    syncAnswer = it->sync;
    return &*it == current() ? lkInfo : lkUnsolicited;
}

void VCommandGuard::learnEchoing(const TEntry& taker)
{
    // The probe's line after ESC or NUL tells nothing of the commands'.
    if (!taker.probe)
        echoing = taker.echoed ? ecOn : ecOff;
}

void VCommandGuard::noteNamedAnswer(const TEntry& taker)
{
    for (size_t i = 0; i < SyncQueries.size(); ++i)
        if (taker.line == SyncQueries[i])
            namedQueries |= 1u << i;
}

bool VCommandGuard::GivenUpOwed(const TEntry& e)
{
    return e.late && !e.ended && !e.probe && !e.abortsCall;
}

bool VCommandGuard::unsure() const
{
    return std::any_of(queue.begin(), queue.end(), GivenUpOwed);
}

bool VCommandGuard::givenUpInTime(uint32_t now) const
{
    const auto it = std::find_if(queue.begin(), queue.end(), GivenUpOwed);
    if (it == queue.end())
        return false;
    const uint32_t since = Later(it->echoed ? it->echoAt : it->sentAt, headMovedAt);
    return !Utils::IsTickElapsed(since, answerTime(it->line) + LineQuietMs, now);
}

std::string VCommandGuard::syncQuery() const
{
    // Its answer's line would go to an owed line of its name.
    const auto free = [&](const char* query) {
        const std::string name = NamesOf(query).front();
        return std::none_of(queue.begin(), queue.end(), [&](const TEntry& e) {
            return e.withLines && !e.ended && std::find(e.names.begin(), e.names.end(), name) != e.names.end();
        });
    };
    // The quickest to answer: the others wait for it.
    for (const bool known : {true, false}) {
        const char* best = nullptr;
        for (size_t i = 0; i < SyncQueries.size(); ++i)
            if ((!known || (namedQueries >> i & 1u)) && free(SyncQueries[i]) &&
                (!best || lineAnswerTime(SyncQueries[i]) < lineAnswerTime(best)))
                best = SyncQueries[i];
        if (best)
            return best;
    }
    return {};
}

void VCommandGuard::restarted(uint32_t now)
{
    queue.clear();
    headMovedAt = now;
    restartCut = true;
    // It starts as its stored profile says.
    echoing = ecUnknown;
}

void VCommandGuard::pduLine(uint32_t now)
{
    // The PDU follows its header: it belongs to the entry that took it.
    auto it = std::find_if(queue.begin(), queue.end(), [&](const TEntry& e) { return e.id == lastInfoId; });
    if (it == queue.end())
        return;
    ++it->infoLines;
    it->lastLineAt = lastOwnAt = now;
}

void VCommandGuard::promptEnded(uint32_t now)
{
    TEntry* c = current();
    if (!c)
        return;
    c->infoLines = 0;
    c->lastLineAt = lastOwnAt = now;
}

bool VCommandGuard::endDue(uint32_t now) const
{
    const TEntry* c = current();
    return c && whole(*c) && Utils::IsTickElapsed(c->lastLineAt, LineQuietMs, now);
}

void VCommandGuard::endByQuiet(uint32_t)
{
    TEntry* c = current();
    if (!c)
        return;
    c->late = c->ended = true;
    kind = lkFinal;
    answered = c->line;
    syncAnswer = c->sync;
}

void VCommandGuard::giveUp()
{
    TEntry* c = current();
    if (c && c->infoLines == 0)
        c->late = true;
}

bool VCommandGuard::overdue(uint32_t now) const
{
    // The command's own limit runs until its answer starts; then the
    // span since the device's last line.
    const TEntry* c = current();
    return c && Utils::IsTickElapsed(lastOwnAt, c->infoLines > 0 ? FinalResultTimeoutMs : c->limit, now);
}

bool VCommandGuard::withinOwnWait(uint32_t now) const
{
    const TEntry* c = current();
    return c && c->infoLines == 0 && c->limit > FinalResultTimeoutMs && !Utils::IsTickElapsed(lastOwnAt, c->limit, now);
}

bool VCommandGuard::waitOver(uint32_t limit, uint32_t now) const
{
    const TEntry* c = current();
    if (!c)
        return true;
    // Its answer has started and more of it may come: nothing may go into
    // it (its final result ends it, or the probe once the device has gone
    // quiet).
    if (c->infoLines > 0 && !whole(*c))
        return false;
    // Without echoes nothing tells whether the device still works on the
    // lines before it: each line it answers starts the wait anew.
    bool copyAhead = false;
    for (const TEntry& e : queue) {
        if (&e == c || echoing != ecOn)
            break;
        // A line the device has not echoed is none it works on. One that
        // echoed this line too may have lost the earlier line's answer:
        // past the time it takes over a line, that line is taken for lost.
        if (e.ended || e.probe || !e.echoed)
            continue;
        if (c->echoed &&
            Utils::IsTickElapsed(Later(e.echoAt, headMovedAt), std::max(limit, answerTime(e.line) + LineQuietMs), now))
            continue;
        if (e.line != c->line)
            return false;  // the device works through another line first
        copyAhead = true;
    }
    uint32_t since = Later(c->sentAt, headMovedAt);
    if (c->echoed)
        since = Later(since, c->echoAt);
    else if (copyAhead)
        return false;  // it echoes this copy once it takes it
    // A line the device was seen to answer late is given that long.
    return Utils::IsTickElapsed(since, std::max(limit, answerTime(c->line) + LineQuietMs), now);
}

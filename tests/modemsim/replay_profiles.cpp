/*
 * Builds replay profiles from the dialect corpus and puts their recorded answers into the command
 * registry. ReplayProfile turns a corpus device into profile text ("base = ..." plus the device's
 * own lines) and parses it. It then copies the identity, the character set and each recorded
 * answer, keyed by command form. TakeSms and TakePhonebook fill in the memories.
 * RegisterRecordedAnswers must run after the plain handlers are registered, since it wraps them.
 * The +CPBR and +CPBW wrappers share one map of recorded phonebook lines through a shared_ptr, so
 * a write removes the recorded line that a later read would show.
 */
#include "tests/modemsim/replay_profiles.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "tests/modemsim/at_command.h"
#include "tests/modemsim/command_helpers.h"
#include "tests/modemsim/device.h"
#include "tests/modemsim/dialect_corpus.h"

namespace ModemSim {

namespace {

// A memory the plain profile does not have: read-only, ten places.
TPhonebookMemory& PhonebookMemory(TProfile& p, const std::string& code)
{
    // An existing memory of this code is reused; otherwise a read-only one with places up to 10 is
    // appended, and the reference points at the appended element.
    if (TPhonebookMemory* m = p.phonebooks.Find(code))
        return *m;
    TPhonebookMemory m;
    m.code = code;
    m.last = 10;
    m.access = TPhonebookAccess::ReadOnly;
    p.phonebooks.memories.push_back(m);
    return p.phonebooks.memories.back();
}

// The recorded store replaces the plain memories and messages completely; a device with no
// recorded store keeps the plain ones.
void TakeSms(TProfile& p, const TCorpusDevice& d)
{
    if (d.smsStore.empty())
        return;
    const TDialectCorpus& corpus = TDialectCorpus::Get();
    // Read before the clear below; it is the size a memory gets when smsTotal does not name it (30
    // when the plain profile had no memory).
    const int plainTotal = p.smsMemories.empty() ? 30 : p.smsMemories[0].total;
    p.smsMemories.clear();
    p.smsMessages.clear();
    for (const auto& [memory, messages] : d.smsStore) {
        TProfile::TSmsMemorySpec spec;
        spec.name = memory;
        const auto total = d.smsTotal.find(memory);
        spec.total = total != d.smsTotal.end() ? total->second : plainTotal;
        // The memory grows to fit every recorded index: a total of 30 and an index of 35 give a
        // total of 36. first only moves down from 1, so an index of 0 makes first 0.
        for (const auto& [index, stat, id] : messages) {
            spec.first = std::min(spec.first, index);
            spec.total = std::max(spec.total, index + 1);
            const auto m = corpus.messages.find(id);
            if (m == corpus.messages.end())
                throw std::runtime_error("replay profile " + d.name + ": no message " + id);
            p.smsMessages.push_back({memory, index, stat, UpperAscii(m->second.pdu)});
        }
        p.smsMemories.push_back(spec);
    }
    // The memories +CPMS selects at start come from the device; empty means the first.
    p.smsSelected = d.smsMemState;
}

void TakePhonebook(TProfile& p, const TCorpusDevice& d)
{
    // A listed set of memories replaces the profile's list in the listed order. Memories left out
    // are dropped, and listed codes the plain profile lacks come in read-only.
    if (!d.phonebookList.empty()) {
        std::vector<TPhonebookMemory> memories;
        for (const std::string& code : QuotedNames(d.phonebookList))
            memories.push_back(PhonebookMemory(p, code));
        p.phonebooks.memories = memories;
    }
    for (const auto& [code, recorded] : d.phonebook) {
        // Recorded memories start empty; their places are answered from phonebookLines instead of
        // entries.
        TPhonebookMemory& m = PhonebookMemory(p, code);
        // The memory holds what the profile names, as recorded.
        m.entries.clear();
        if (recorded.max > 0)
            m.last = recorded.max;
        for (const auto& [asked, line] : recorded.entries) {
            p.phonebookLines[code][asked] = line;
            // last is at least every asked place, so reads of the recorded places stay in range.
            m.last = std::max(m.last, asked);
        }
    }
    if (!d.phonebookSelected.empty())
        p.phonebooks.selected = d.phonebookSelected;
}

// The forms recorded for one command name, with their answers.
using TForms = std::map<std::string, TProfile::TRecordedAnswer>;

// Only the first "{creg_n}" in a line is replaced (8 is the placeholder's length), using the
// device's current +CREG setting.
void Replay(TCommandContext& ctx, const TProfile::TRecordedAnswer& answer)
{
    for (std::string line : answer.lines) {
        const size_t at = line.find("{creg_n}");
        if (at != std::string::npos)
            line.replace(at, 8, std::to_string(ctx.device.cregN));
        ctx.reply.Info(line);
    }
    // "OK" leaves the reply's own final untouched; any other text besides ERROR is sent as
    // written.
    if (answer.noFinal)
        ctx.reply.final = TReply::TFinal::None;
    else if (answer.final == "ERROR")
        ctx.reply.Error();
    else if (answer.final != "OK") {
        ctx.reply.final = TReply::TFinal::Text;
        ctx.reply.finalText = answer.final;
    }
}

// The place a "+CPBR: " line of the simulated device names.
int PlaceOf(const std::string& line)
{
    // Skips the 7 characters of "+CPBR: " and parses up to the first comma: "+CPBR:
    // 5,\"123\",129,\"A\"" gives 5.
    int place = -1;
    const size_t comma = line.find(',');
    ParseInt(line.substr(7, comma == std::string::npos ? std::string::npos : comma - 7), place);
    return place;
}

}  // namespace

std::vector<std::string> ReplayProfileNames()
{
    std::vector<std::string> names;
    for (const TCorpusDevice& d : TDialectCorpus::Get().devices)
        names.push_back(d.name);
    return names;
}

bool IsReplayProfile(const std::string& name)
{
    // Builds the whole name list on each call.
    const std::vector<std::string> names = ReplayProfileNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

TProfile ReplayProfile(const std::string& name)
{
    const TCorpusDevice* d = TDialectCorpus::Get().Device(name);
    if (!d)
        throw std::invalid_argument("unknown profile: " + name);
    std::string text = "base = " + d->profile + "\n";
    for (const std::string& line : d->profileLines)
        text += line + "\n";
    TProfile p = TProfile::Parse(text);
    p.name = name;
    // Only "SIM PIN" changes the card; any other recorded state keeps the base profile's card.
    if (d->pinState == "SIM PIN")
        p.sim = TSimCard::Pin;
    for (const TDeviceAnswer& a : d->answers) {
        const std::string form = CommandKey(a.cmd);
        const std::string first = a.lines.empty() ? std::string() : a.lines[0];
        // What the simulated device has as state answers as recorded at
        // first and follows the device after (a set the program chooses).
        if (form == "+CSCS?") {
            // +CSCS? only sets the starting character set and is not recorded, so later reads
            // follow what the program sets.
            const std::vector<std::string> names = QuotedNames(first);
            if (!names.empty())
                p.charset = names[0];
            continue;
        }
        if (form == "+CSCS=?") {
            p.cscsTest = first;
            continue;
        }
        // Identity answers also fill the profile fields and are still recorded below.
        if (form == "+CGMI")
            p.manufacturer = first;
        else if (form == "+CGMM")
            p.model = first;
        else if (form == "+CGMR")
            p.revision = first;
        TProfile::TRecordedAnswer answer;
        answer.lines = a.lines;
        // An absent final means the answer ends with no final result code.
        answer.noFinal = !a.final;
        answer.final = a.final.value_or("");
        p.recorded[form] = answer;
    }
    // A device-level charset overrides the one taken from +CSCS?.
    if (!d->charset.empty())
        p.charset = d->charset;
    p.unsupportedFinal = d->unsupportedFinal;
    TakeSms(p, *d);
    TakePhonebook(p, *d);
    return p;
}

void RegisterRecordedAnswers(TCommandRegistry& registry, const TProfile& profile)
{
    std::map<std::string, TForms> byName;
    for (const auto& [form, answer] : profile.recorded) {
        std::string name = form;
        // The two-character "=?" is tried before "?" and "=", so "+COPS=?" gives "+COPS". The size
        // check keeps a form that is nothing but the suffix.
        for (const char* kind : {"=?", "?", "="})
            if (name.size() > std::string(kind).size() && name.ends_with(kind)) {
                name.resize(name.size() - std::string(kind).size());
                break;
            }
        byName[name][form] = answer;
    }
    for (auto& [name, forms] : byName) {
        const TCommandHandler* found = registry.Find(name);
        // The old handler is copied before Add replaces it, so the wrapper falls back to it rather
        // than calling itself.
        const TCommandHandler plain = found ? *found : TCommandHandler();
        registry.Add(name, [plain, forms](TCommandContext& ctx) {
            const auto it = forms.find(ctx.cmd.FormKey());
            if (it != forms.end())
                Replay(ctx, it->second);
            else if (plain)
                plain(ctx);
            else
                Unsupported(ctx.reply, ctx.device.Profile());
        });
    }
    if (profile.phonebookLines.empty())
        return;
    // Phonebook places given as recorded until the program writes them.
    auto lines = std::make_shared<std::map<std::string, std::map<int, std::string>>>(profile.phonebookLines);
    const TCommandHandler* cpbr = registry.Find("+CPBR");
    const TCommandHandler* cpbw = registry.Find("+CPBW");
    // The recorded lines are merged only when both plain phonebook handlers exist.
    if (!cpbr || !cpbw)
        return;
    // The plain read runs first. For a successful set form with a memory selected, recorded lines
    // in the range are added where the memory holds no entry, then all lines are sorted by place.
    // With AT+CPBR=1,3, a plain line for 2 and recorded lines for 1 and 3 come out as 1, 2, 3.
    registry.Add("+CPBR", [plain = *cpbr, lines](TCommandContext& ctx) {
        plain(ctx);
        std::vector<std::string> items;
        int from = 0, to = 0;
        TPhonebookMemory* m = ctx.device.phonebook.Selected();
        if (ctx.reply.Failed() || ctx.cmd.kind != TCmdKind::Set || !m || !SplitArgs(ctx.cmd.args, items) ||
            items.empty() || !ParseInt(items[0], from))
            return;
        // A single place, "AT+CPBR=4", reads 4 to 4.
        if (items.size() < 2 || !ParseInt(items[1], to))
            to = from;
        std::vector<std::pair<int, std::string>> out;
        for (const std::string& line : ctx.reply.lines)
            out.emplace_back(PlaceOf(line), line);
        for (const auto& [place, line] : (*lines)[m->code])
            if (place >= from && place <= to && !m->entries.count(place))
                out.emplace_back(place, line);
        // The stable sort keeps plain lines before recorded lines of the same place.
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        ctx.reply.lines.clear();
        for (const auto& [place, line] : out)
            ctx.reply.Info(line);
    });
    // After a successful write or delete, the place's recorded line is dropped, so reads show the
    // simulated entry or nothing.
    registry.Add("+CPBW", [plain = *cpbw, lines](TCommandContext& ctx) {
        plain(ctx);
        std::vector<std::string> items;
        int place = 0;
        TPhonebookMemory* m = ctx.device.phonebook.Selected();
        if (!ctx.reply.Failed() && ctx.cmd.kind == TCmdKind::Set && m && SplitArgs(ctx.cmd.args, items) &&
            !items.empty() && ParseInt(items[0], place))
            (*lines)[m->code].erase(place);
    });
}

}  // namespace ModemSim

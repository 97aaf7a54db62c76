// The phonebook memories: +CPBS (list, selection), +CPBR (range, entries)
// and +CPBW (write limits, write, delete), as 3GPP TS 27.007 has them.
// Texts are shown in the character set of +CSCS (EncodeDeviceText). Numbers
// are plain digits in every character set.
#include <cstdio>

#include "tests/modemsim/command_helpers.h"
#include "tests/modemsim/device.h"

namespace ModemSim {

namespace {

// +CME ERROR numbers of the phonebook commands.
constexpr int SimPin2Required = 17, MemoryFull = 20, InvalidIndex = 21, TextTooLong = 24, BadText = 25,
              NumberTooLong = 26, BadNumber = 27;

// A device that sends names in UCS2 as hex of their 8-bit text.
bool Hex8(const TDevice& dev)
{
    // Both conditions are needed: the character set must be UCS2 in any case, and the profile must
    // ask for the 8-bit habit.
    return UpperAscii(dev.charset) == "UCS2" && dev.Profile().ucs2NamesHex8;
}

// A name of the 8-bit habit: Latin-1 bytes as hex pairs, a closing NUL.
std::string EncodeHex8(const std::u16string& text)
{
    std::string out;
    char buf[4];
    for (char16_t c : text) {
        // Characters above 0xFF cannot be one byte and become '?', so u"Aé" gives "41E9" and then
        // "41E900" with the closing pair.
        std::snprintf(buf, sizeof buf, "%02X", unsigned(c <= 0xFF ? c : u'?'));
        out += buf;
    }
    return out + "00";
}

// Hex pairs; a NUL ends the text.
bool DecodeHex8(const std::string& text, std::u16string& out)
{
    out.clear();
    // An odd count cannot form whole pairs.
    if (text.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        // The first "00" pair ends the name and anything after it is ignored, so "414200FF"
        // decodes to "AB".
        if (hi == 0 && lo == 0)
            break;
        out += char16_t(hi * 16 + lo);
    }
    return true;
}

std::string EncodeText(const TDevice& dev, const std::u16string& text)
{
    return Hex8(dev) ? EncodeHex8(text) : EncodeDeviceText(dev, text);
}

bool DecodeText(const TDevice& dev, const std::string& text, std::u16string& out)
{
    return Hex8(dev) ? DecodeHex8(text, out) : DecodeDeviceText(dev, text, out);
}

std::string Range(const TPhonebookMemory& m)
{
    // For example, "(1-250)" for slots 1 to 250.
    return "(" + std::to_string(m.first) + "-" + std::to_string(m.last) + ")";
}

// The parameters of a write, strictly: an item is either plain or one
// quoted string without a quote inside. False for anything else.
bool StrictArgs(const std::string& args, std::vector<std::string>& items, std::vector<bool>& quoted)
{
    // Items and quoted always grow together and start with one empty, unquoted item, so empty
    // arguments yield one empty item.
    items.assign(1, std::string());
    quoted.assign(1, false);
    // Spaces outside quotes are dropped and kept inside them, so `5, "+123",,"Bob"` gives
    // {"5","+123","","Bob"} with quoted {no,yes,no,yes}.
    enum { Before, Plain, InQuote, AfterQuote } state = Before;
    for (char c : args) {
        switch (state) {
        case Before:
        case Plain:
            if (c == ',') {
                items.emplace_back();
                quoted.push_back(false);
                state = Before;
            } else if (c == '"') {
                // A quote after plain characters, as in 12"3", is refused.
                if (state == Plain)
                    return false;
                quoted.back() = true;
                state = InQuote;
            } else if (c != ' ') {
                items.back() += c;
                state = Plain;
            }
            break;
        case InQuote:
            if (c == '"')
                state = AfterQuote;
            else
                items.back() += c;
            break;
        case AfterQuote:
            if (c == ',') {
                items.emplace_back();
                quoted.push_back(false);
                state = Before;
            } else if (c != ' ') {
                return false;  // a quote inside a string
            }
            break;
        }
    }
    // A string left open at the end is refused.
    return state != InQuote;
}

bool DialCharacters(const std::string& number)
{
    for (size_t i = 0; i < number.size(); ++i) {
        const char c = number[i];
        // '+' is accepted only as the first character; an empty number passes.
        if (!((c >= '0' && c <= '9') || c == '*' || c == '#' || (c == '+' && i == 0)))
            return false;
    }
    return true;
}

void Cpbs(TCommandContext& ctx)
{
    TDevice& dev = ctx.device;
    TPhonebookMemories& pb = dev.phonebook;
    // A device without phonebook memories answers plain ERROR before the card is checked.
    if (pb.memories.empty()) {
        ctx.reply.Error();
        return;
    }
    if (const int err = dev.SimError()) {
        ctx.reply.Cme(err);
        return;
    }
    switch (ctx.cmd.kind) {
    case TCmdKind::Test: {
        std::string list;
        for (const auto& m : pb.memories)
            list += (list.empty() ? "" : ",") + Quote(m.code);
        ctx.reply.Info("+CPBS: (" + list + ")");
        break;
    }
    case TCmdKind::Read: {
        const TPhonebookMemory* m = pb.Selected();
        if (!m) {
            ctx.reply.Cme(Cme::PhoneFailure);
            return;
        }
        // Gives the code, the count of used entries and the total slots.
        ctx.reply.Info("+CPBS: " + Quote(m->code) + "," + std::to_string(m->entries.size()) + "," +
                       std::to_string(m->Total()));
        break;
    }
    case TCmdKind::Set: {
        std::vector<std::string> items;
        std::vector<bool> quoted;
        if (!Params(ctx, items, &quoted))
            return;
        if (items.size() != 1 || !quoted[0]) {
            ctx.reply.Error();
            return;
        }
        TPhonebookMemory* m = pb.Find(items[0]);
        if (!m) {
            ctx.reply.Cme(Cme::NotSupported);
            return;
        }
        // Memories behind PIN2 are never selected here; the profile flag chooses which of the two
        // errors is reported.
        if (m->access == TPhonebookAccess::Pin2) {
            ctx.reply.Cme(pb.pin2IncorrectPassword ? Cme::IncorrectPassword : SimPin2Required);
            return;
        }
        // Only the code is stored; Selected looks the memory up again each time.
        pb.selected = m->code;
        break;
    }
    case TCmdKind::Exec: ctx.reply.Error(); break;
    }
}

// The selected memory, when the card lets the command at it; none (and
// the reply set) otherwise.
TPhonebookMemory* SelectedMemory(TCommandContext& ctx)
{
    TPhonebookMemory* m = ctx.device.phonebook.Selected();
    // With no selected memory the reply is ERROR and m, being null, is returned as the refusal.
    if (!m)
        ctx.reply.Error();
    else if (const int err = ctx.device.SimError()) {
        ctx.reply.Cme(err);
        return nullptr;
    }
    return m;
}

void Cpbr(TCommandContext& ctx)
{
    TDevice& dev = ctx.device;
    TPhonebookMemory* m = SelectedMemory(ctx);
    if (!m)
        return;
    switch (ctx.cmd.kind) {
    case TCmdKind::Test:
        ctx.reply.Info("+CPBR: " + Range(*m) + "," + std::to_string(m->numberLength) + "," +
                       std::to_string(m->textLength));
        break;
    case TCmdKind::Set: {
        std::vector<std::string> items;
        if (!Params(ctx, items))
            return;
        int from = 0, to = 0;
        if (items.empty() || items.size() > 2 || !ParseInt(items[0], from) ||
            (items.size() == 2 && !ParseInt(items[1], to))) {
            ctx.reply.Error();
            return;
        }
        // One index reads a single slot, so "5" means 5 to 5.
        if (items.size() == 1)
            to = from;
        // Both ends must lie in the memory's range and be in order, so 1,300 on (1-250) or 9,3
        // gives +CME ERROR 21.
        if (!m->Contains(from) || !m->Contains(to) || to < from) {
            ctx.reply.Cme(InvalidIndex);
            return;
        }
        // The reply records the asked range and, for each line, the slot it shows.
        ctx.reply.firstSlot = from;
        ctx.reply.lastSlot = to;
        // Entries are ordered by slot, so the walk starts at the first used slot at or after from
        // and stops past to; unused slots produce no line.
        for (auto it = m->entries.lower_bound(from); it != m->entries.end() && it->first <= to; ++it) {
            const std::u16string& text = it->second.text;
            ctx.reply.Info("+CPBR: " + std::to_string(it->first) + "," + Quote(it->second.digits) + "," +
                           std::to_string(it->second.type) + "," +
                           (Hex8(dev) ? EncodeText(dev, text) : Quote(EncodeText(dev, text))));
            ctx.reply.lineSlots.push_back(it->first);
        }
        break;
    }
    default: ctx.reply.Error(); break;
    }
}

void Cpbw(TCommandContext& ctx)
{
    TDevice& dev = ctx.device;
    TPhonebookMemory* m = SelectedMemory(ctx);
    if (!m)
        return;
    // Read and Exec are refused before the access check.
    if (ctx.cmd.kind != TCmdKind::Test && ctx.cmd.kind != TCmdKind::Set) {
        ctx.reply.Error();
        return;
    }
    // Any memory not writable refuses even the test form.
    if (m->access != TPhonebookAccess::Writable) {
        ctx.reply.Cme(Cme::NotAllowed);
        return;
    }
    if (ctx.cmd.kind == TCmdKind::Test) {
        ctx.reply.Info("+CPBW: " + Range(*m) + "," + std::to_string(m->numberLength) + ",(129,145)," +
                       std::to_string(m->textLength));
        return;
    }
    std::vector<std::string> items;
    std::vector<bool> quoted;
    // At most four items; the number and the text must be quoted.
    if (!StrictArgs(ctx.cmd.args, items, quoted) || items.size() > 4 || (items.size() >= 2 && !quoted[1]) ||
        (items.size() == 4 && !quoted[3])) {
        ctx.reply.Error();
        return;
    }
    int index = 0;
    if (items[0].empty()) {
        // No position: the first free one.
        if (items.size() == 1) {
            ctx.reply.Error();
            return;
        }
        // With slots 1 and 2 used and 3 free, index becomes 3; when every slot is used the search
        // passes last.
        index = m->first;
        while (index <= m->last && m->entries.count(index))
            ++index;
        if (index > m->last) {
            ctx.reply.Cme(MemoryFull);
            return;
        }
    } else if (!ParseInt(items[0], index)) {
        ctx.reply.Error();
        return;
    }
    if (!m->Contains(index)) {
        ctx.reply.Cme(InvalidIndex);
        return;
    }
    // An index alone deletes; erasing an empty slot gives no error.
    if (items.size() == 1) {
        m->entries.erase(index);
        return;
    }
    TPhonebookEntry entry;
    std::string number = items[1];
    if (!DialCharacters(number)) {
        ctx.reply.Cme(BadNumber);
        return;
    }
    // A leading '+' is removed and makes the type 145, and the length check counts only the digits
    // left.
    if (!number.empty() && number[0] == '+') {
        number.erase(0, 1);
        entry.type = 145;
    }
    if (number.size() > size_t(m->numberLength)) {
        ctx.reply.Cme(NumberTooLong);
        return;
    }
    // An explicit type overrides the one set by '+', so "+123",129 stores "123" with type 129.
    if (items.size() >= 3 && !items[2].empty()) {
        int type = 0;
        if (!ParseInt(items[2], type) || (type != 129 && type != 145)) {
            ctx.reply.Error();
            return;
        }
        entry.type = type;
    }
    entry.digits = number;
    if (items.size() == 4) {
        if (!DecodeText(dev, items[3], entry.text)) {
            ctx.reply.Cme(BadText);
            return;
        }
        // A positive profile cut shortens the name before the length check, so names cut to no
        // more than textLength are shortened rather than refused.
        if (const int cut = dev.Profile().phonebookNameCut; cut > 0 && entry.text.size() > size_t(cut))
            entry.text.resize(size_t(cut));
        if (entry.text.size() > size_t(m->textLength)) {
            ctx.reply.Cme(TextTooLong);
            return;
        }
    }
    // Writing a used slot replaces its entry.
    m->entries[index] = entry;
}

}  // namespace

void RegisterPhonebookCommands(TCommandRegistry& r)
{
    r.Add("+CPBS", Cpbs);
    r.Add("+CPBR", Cpbr);
    r.Add("+CPBW", Cpbw);
}

}  // namespace ModemSim

/*
 * Implements the pieces the command families share: judging from a profile's test answer whether a
 * command is missing, answering test forms, checking an optional number or a parameter list,
 * pulling numbers and quoted names out of test answers, and turning text into and out of the
 * device's +CSCS set. A helper that rejects input sets the failure on the context's reply itself,
 * so a handler that gets false or true from it can simply return.
 */
#include "tests/modemsim/command_helpers.h"

#include <algorithm>
#include <cstdio>

#include "tests/modemsim/device.h"

namespace ModemSim {

bool Absent(TCommandContext& ctx, const std::string& testAnswer)
{
    if (testAnswer != "ERROR")
        return false;
    Unsupported(ctx.reply, ctx.device.Profile());
    return true;
}

void Unsupported(TReply& reply, const TProfile& profile)
{
    // An empty unsupportedFinal keeps plain ERROR; otherwise the final becomes a text result
    // carrying the profile's own word.
    if (profile.unsupportedFinal.empty()) {
        reply.Error();
        return;
    }
    reply.final = TReply::TFinal::Text;
    reply.finalText = profile.unsupportedFinal;
}

void AnswerTest(TCommandContext& ctx, const std::string& testAnswer)
{
    // An empty answer adds no line, so the reply stays the bare OK it starts with.
    if (!testAnswer.empty())
        ctx.reply.Info(testAnswer);
}

bool AbsentOrTest(TCommandContext& ctx, const std::string& testAnswer)
{
    if (Absent(ctx, testAnswer))
        return true;
    if (ctx.cmd.kind != TCmdKind::Test)
        return false;
    AnswerTest(ctx, testAnswer);
    return true;
}

bool OptionalInt(TCommandContext& ctx, int lo, int hi, int& value)
{
    value = 0;
    // No argument passes with value 0, even when 0 lies outside lo..hi.
    if (ctx.cmd.args.empty() || (ParseInt(ctx.cmd.args, value) && value >= lo && value <= hi))
        return true;
    ctx.reply.Error();
    return false;
}

std::vector<int> FirstNumberList(const std::string& testAnswer)
{
    std::string list;
    const size_t open = testAnswer.find('(');
    if (open != std::string::npos) {
        const size_t close = testAnswer.find(')', open);
        // With no closing parenthesis, everything after "(" is taken as the list.
        list = testAnswer.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    } else
        list = testAnswer;
    std::vector<int> out;
    size_t pos = 0;
    // The <= reads the item after the last comma too; after it pos is size + 1 and the loop ends,
    // so "0,1" gives the items "0" and "1".
    while (pos <= list.size()) {
        size_t comma = list.find(',', pos);
        if (comma == std::string::npos)
            comma = list.size();
        const std::string item = list.substr(pos, comma - pos);
        const size_t dash = item.find('-');
        int lo, hi;
        // "5-8" splits at the dash into 5 and 8; an item whose halves do not both parse is tried
        // as one number.
        if (dash != std::string::npos && ParseInt(item.substr(0, dash), lo) && ParseInt(item.substr(dash + 1), hi)) {
            // A range yields at most 1000 values, so "0-99999" gives only 0 to 999.
            for (int v = lo; v <= hi && v - lo < 1000; ++v)
                out.push_back(v);
        } else if (ParseInt(item, lo))
            out.push_back(lo);
        pos = comma + 1;
    }
    return out;
}

bool ListContains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool Params(TCommandContext& ctx, std::vector<std::string>& items, std::vector<bool>* quoted)
{
    if (!SplitArgs(ctx.cmd.args, items, quoted)) {
        ctx.reply.Error();
        return false;
    }
    return true;
}

std::string Quote(const std::string& s)
{
    return "\"" + s + "\"";
}

std::vector<std::string> QuotedNames(const std::string& text)
{
    std::vector<std::string> names;
    size_t pos = 0;
    while ((pos = text.find('"', pos)) != std::string::npos) {
        const size_t end = text.find('"', pos + 1);
        // A quote with no partner ends the scan, so its text is dropped.
        if (end == std::string::npos)
            break;
        names.push_back(text.substr(pos + 1, end - pos - 1));
        pos = end + 1;
    }
    return names;
}

int HexDigit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

namespace {

bool Ucs2(const TDevice& dev)
{
    return UpperAscii(dev.charset) == "UCS2";
}

}  // namespace

std::string EncodeDeviceText(const TDevice& dev, const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        // The charset is compared after UpperAscii; in UCS2 each UTF-16 unit becomes four
        // uppercase hex digits, e.g. 0xE9 gives "00E9".
        if (Ucs2(dev)) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "%04X", unsigned(c));
            out += buf;
        } else {
            // Latin-1 keeps units up to 0xFF, other sets up to 0x7F; anything higher, such as
            // 0x20AC, becomes "?".
            const char16_t top = UpperAscii(dev.charset) == "8859-1" ? 0xFF : 0x7F;
            out += c <= top ? char(c) : '?';
        }
    }
    return out;
}

bool DecodeDeviceText(const TDevice& dev, const std::string& text, std::u16string& out)
{
    out.clear();
    if (!Ucs2(dev)) {
        // Outside UCS2 each byte becomes its unsigned value, so this branch never fails.
        for (char c : text)
            out += char16_t(static_cast<unsigned char>(c));
        return true;
    }
    // "00E" fails here on length; "00G9" fails on the digit check, with out holding any units
    // decoded before it.
    if (text.size() % 4 != 0)
        return false;
    for (size_t i = 0; i < text.size(); i += 4) {
        unsigned v = 0;
        for (size_t k = 0; k < 4; ++k) {
            const int d = HexDigit(text[i + k]);
            if (d < 0)
                return false;
            v = v * 16 + unsigned(d);
        }
        out += char16_t(v);
    }
    return true;
}

}  // namespace ModemSim

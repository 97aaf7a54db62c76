/*
 * Tracks which character set the device uses for text by watching each AT+CSCS line and its
 * answer, and converts texts and numbers between the system code page and the device's form.
 * onCommandSent notes what the line just sent asks: the current set, the offered sets, or a switch
 * to one named set. onResponse then applies the "+CSCS: " value or the final result to that
 * question. The next line sent clears the question. While ucs2() holds, text travels as four hex
 * digits per UTF-16 unit; otherwise it is folded to ASCII.
 */
#include "engine/device_charset.h"

#include <algorithm>

#include "engine/handler_text.h"
#include "foundation/tixutils_quote.h"
#include "platform/codepage.h"
#include "platform/ini_file.h"

namespace {

// The names between the double quotes of a "+CSCS: " value, upper case.
std::vector<std::string> QuotedNames(std::string_view value)
{
    std::vector<std::string> names;
    size_t p = 0;
    // An opening quote with no closing one ends the scan: "\"UCS2\",\"GSM" yields only UCS2.
    while ((p = value.find('"', p)) != std::string_view::npos) {
        const size_t close = value.find('"', p + 1);
        if (close == std::string_view::npos)
            break;
        names.push_back(HandlerText::UpperAscii(value.substr(p + 1, close - p - 1)));
        p = close + 1;
    }
    return names;
}

int HexDigit(char c)
{
    return Tixutils::Asc2Hex(c, -1);
}

bool StartsWithIC(std::string_view line, std::string_view prefix)
{
    return HandlerText::StartsIC(line, prefix);
}

}  // namespace

void VDeviceCharset::reset()
{
    asked = askNone;
    setTo.clear();
    current_.clear();
    offered_.clear();
    offeredKnown_ = false;
    currentRefused_ = false;
    offeredRefused_ = false;
    forgotten_ = false;
}

void VDeviceCharset::onCommandSent(std::string_view line)
{
    // A switch left without its result may have taken or not: the set is
    // asked again rather than guessed (texts sent in the wrong one are
    // refused or stored as hex).
    if (asked == askSet) {
        current_.clear();
        currentRefused_ = false;
    }
    asked = askNone;
    if (!StartsWithIC(line, "AT+CSCS") || !line.ends_with('\r'))
        return;
    // Drops the seven characters of "AT+CSCS" and the trailing CR: "AT+CSCS=?\r" gives "=?".
    const std::string_view tail = line.substr(7, line.size() - 8);
    if (tail == "?")
        asked = askCurrent;
    else if (tail == "=?")
        asked = askOffered;
    else if (tail.size() > 1 && tail[0] == '=') {
        const std::vector<std::string> names = QuotedNames(tail);
        // A set line naming no set or several sets is not followed; current_ keeps its value.
        if (names.size() == 1) {
            asked = askSet;
            setTo = names[0];
        }
    }
}

void VDeviceCharset::onResponse(std::string_view line)
{
    if (asked == askNone)
        return;
    if (StartsWithIC(line, "+CSCS: ") && line.ends_with("\r\n")) {
        // Strips "+CSCS: " and the CR LF: "+CSCS: \"GSM\"\r\n" gives "\"GSM\"".
        const std::string_view value = line.substr(7, line.size() - 9);
        if (asked == askCurrent) {
            const std::vector<std::string> names = QuotedNames(value);
            // Only a single non-empty name counts as the current set; any other value leaves
            // current_ as it was.
            if (names.size() == 1 && !names[0].empty())
                current_ = names[0];
        } else if (asked == askOffered) {
            offered_ = QuotedNames(value);
            offeredKnown_ = true;
        }
        return;
    }
    if (line == "OK\r\n") {
        // A switch takes effect only on OK; its error result just ends the question and leaves
        // current_ unchanged.
        if (asked == askSet)
            current_ = setTo;
        // Answered without a value: as if refused, so that it is not asked for ever.
        if (asked == askCurrent && current_.empty())
            currentRefused_ = true;
        if (asked == askOffered && !offeredKnown_)
            offeredRefused_ = true;
        asked = askNone;
    } else if (HandlerText::IsErrorResult(line)) {
        if (asked == askCurrent)
            currentRefused_ = true;
        else if (asked == askOffered)
            offeredRefused_ = true;
        asked = askNone;
    }
}

bool VDeviceCharset::offers(const std::string& name) const
{
    return std::find(offered_.begin(), offered_.end(), HandlerText::UpperAscii(name)) != offered_.end();
}

bool VDeviceCharset::LooksLikeUcs2(std::string_view raw)
{
    // Only whole groups of four hex digits qualify: "0041" does, "41" and "" do not.
    if (raw.empty() || raw.size() % 4 != 0)
        return false;
    return std::all_of(raw.begin(), raw.end(), [](char c) { return HexDigit(c) >= 0; });
}

bool VDeviceCharset::LooksLikeUcs2Number(std::string_view raw)
{
    std::string number;
    // Hex input is decoded and must also read as a dial string, so a plain number such as "1234"
    // (U+1234 once decoded) is not taken for UCS2.
    return LooksLikeUcs2(raw) && DecodeUcs2(raw, number) && IsDialString(number);
}

bool VDeviceCharset::DecodeUcs2(std::string_view hex, std::string& text)
{
    // Empty input passes and yields empty text.
    if (!hex.empty() && !LooksLikeUcs2(hex))
        return false;
    std::u16string units;
    // Each group of four digits forms one UTF-16 unit, most significant digit first: "00E9" gives
    // 0x00E9.
    for (size_t i = 0; i < hex.size(); i += 4)
        units += char16_t((HexDigit(hex[i]) << 12) | (HexDigit(hex[i + 1]) << 8) | (HexDigit(hex[i + 2]) << 4) |
                          HexDigit(hex[i + 3]));
    text = Platform::Utf16ToAnsi(units, Platform::SystemCodePage());
    return true;
}

bool VDeviceCharset::DecodeHex8(std::string_view hex, std::string& text)
{
    if (hex.empty() || hex.size() % 2 != 0 ||
        !std::all_of(hex.begin(), hex.end(), [](char c) { return HexDigit(c) >= 0; }))
        return false;
    std::u16string latin1;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int byte = (HexDigit(hex[i]) << 4) | HexDigit(hex[i + 1]);
        // A zero byte ends the text: "414200FF" decodes to "AB".
        if (byte == 0)
            break;
        latin1 += char16_t(byte);
    }
    text = Platform::Utf16ToAnsi(latin1, Platform::SystemCodePage());
    return true;
}

std::string VDeviceCharset::EncodeHex8(const std::string& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const char c : text) {
        const std::string one(1, c);
        const std::u16string unit = Platform::AnsiToUtf16(one, Platform::SystemCodePage());
        // A character that maps to one unit no higher than 0xFF goes as that single byte; any
        // other is folded to ASCII, which may give several bytes or none.
        const std::string bytes = unit.size() == 1 && unit[0] <= 0xFF
                                      ? std::string(1, char(unit[0]))
                                      : Platform::AnsiToAsciiFolded(one, Platform::SystemCodePage());
        for (const char b : bytes)
            hex += std::string{digits[(uint8_t(b) >> 4) & 0xF], digits[uint8_t(b) & 0xF]};
    }
    // The closing "00" is the terminator that DecodeHex8 stops at: "A" gives "4100".
    return hex + "00";
}

std::string VDeviceCharset::EncodeUcs2(const std::string& text)
{
    static const char digits[] = "0123456789ABCDEF";
    const std::u16string units = Platform::AnsiToUtf16(text, Platform::SystemCodePage());
    std::string hex;
    hex.reserve(units.size() * 4);
    for (char16_t u : units)
        for (int shift = 12; shift >= 0; shift -= 4)
            hex += digits[(u >> shift) & 0xF];
    return hex;
}

bool VDeviceCharset::IsDialString(std::string_view text)
{
    // Spaces at either end are trimmed first, so '+' is only allowed as the first character after
    // trimming.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool ok = (c >= '0' && c <= '9') || c == '*' || c == '#' || (c == '+' && i == 0) || c == ' ' ||
                        c == '-' || c == 'p' ||
                        c == 'P' || c == 'w' || c == 'W' || c == ',' || (c >= 'A' && c <= 'D') ||
                        (c >= 'a' && c <= 'd');
        if (!ok)
            return false;
    }
    return true;
}

bool VDeviceCharset::BeyondAscii(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::string VDeviceCharset::textFromDevice(const std::string& raw) const
{
    std::string text;
    // Raw text that is not hex in whole four-digit groups comes back unchanged.
    if (ucs2() && DecodeUcs2(raw, text))
        return text;
    return raw;
}

std::string VDeviceCharset::numberFromDevice(const std::string& raw) const
{
    std::string number;
    if (ucs2() && LooksLikeUcs2Number(raw) && DecodeUcs2(raw, number))
        return number;
    return raw;
}

std::string VDeviceCharset::textToDevice(const std::string& text) const
{
    return ucs2() ? EncodeUcs2(text) : textHeld(text);
}

std::string VDeviceCharset::textHeld(const std::string& text) const
{
    // With UCS2 the text is kept as it is and encoded later by textToDevice; otherwise characters
    // beyond ASCII are folded.
    return ucs2() ? text : Platform::AnsiToAsciiFolded(text, Platform::SystemCodePage());
}

/*
 * Converts text between the two supported Windows code pages, UTF-16 and UTF-8, using 128-entry
 * high tables for the bytes from 0x80 up and reverse tables built from them at compile time. Every
 * conversion copies bytes below 0x80 unchanged, and the UTF-8 paths skip such runs eight bytes at
 * a time through AsciiRunLength. The folded conversions keep replacing a letter with its base
 * letter until the target accepts it. DecodeUtf8At is the one strict UTF-8 reader: validation,
 * head trimming and decoding all go through it.
 */
#include "platform/codepage.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <cstdint>
#include <cstring>

namespace Platform {

namespace {
#include "platform/base_letters.inc"
#include "platform/codepage_tables.inc"

// The letter a letter is made of with an accent; 0 when none.
char16_t BaseLetter(char32_t letter)
{
    const auto* end = std::end(kBaseLetters);
    // The binary search needs kBaseLetters sorted by letter; a letter missing from the table gives
    // 0, which ends the callers' folding loops.
    const auto* at = std::lower_bound(std::begin(kBaseLetters), end, letter,
                                      [](const TBaseLetter& e, char32_t c) { return e.letter < c; });
    return at != end && at->letter == letter ? at->base : char16_t(0);
}

// As BaseLetter, and the stroked letters that have no decomposition.
char16_t PlainLetter(char32_t letter)
{
    // These letters are checked before the table and are only used by the ASCII fold;
    // Utf16ToAnsiFolded calls BaseLetter and never reaches them.
    switch (letter) {
    case U'Ł': return u'L';
    case U'ł': return u'l';
    case U'Đ': return u'D';
    case U'đ': return u'd';
    default: return BaseLetter(letter);
    }
}

const char16_t* highTable(int codePage)
{
    // Any code page other than CP_WESTERN, unsupported ones included, gets the 1250 table.
    return codePage == CP_WESTERN ? kCp1252High : kCp1250High;
}

// The reverse of a high table, indexed by code point (every character of
// both code pages lies below U+2123): the byte, or 0 where the page has
// none. Texts are converted character by character, and a search of the
// 128 entries per character showed up in every conversion of a long text.
constexpr char32_t kReverseSize = 0x2123;
using TReverseTable = std::array<unsigned char, kReverseSize>;

constexpr TReverseTable reverseOf(const char16_t (&high)[128])
{
    // The table starts zero-filled, so a code point the page lacks reads 0. A real entry is always
    // 0x80 or more, so 0 cannot be mistaken for a byte. The size test keeps the index inside the
    // table.
    TReverseTable table{};
    // Downwards, so the first byte of a character met twice wins.
    for (int i = 127; i >= 0; --i)
        if (high[i] < kReverseSize)
            table[high[i]] = static_cast<unsigned char>(0x80 + i);
    return table;
}

// Both tables are built at compile time, so a lookup costs nothing at run time.
constexpr TReverseTable kCp1250Reverse = reverseOf(kCp1250High);
constexpr TReverseTable kCp1252Reverse = reverseOf(kCp1252High);

// Decodes one UTF-8 sequence at i; returns U+FFFD for a malformed one and
// always advances by at least one byte, never past the end.
char32_t nextUtf8(const std::string& s, size_t& i)
{
    // The caller must keep i below s.size(); nothing here checks it.
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    char32_t cp = 0;
    if (DecodeUtf8At(s, i, cp))
        return cp;
    // Each byte of a malformed sequence is skipped on its own, so three stray continuation bytes
    // give three U+FFFD.
    ++i;
    return 0xFFFD;
}
}  // namespace

// Eight bytes at a time: every text lookup checks its section and key.
size_t AsciiRunLength(const std::string& s, size_t i)
{
    size_t j = i;
    const size_t n = s.size();
    // The mask picks out the top bit of each of the eight bytes. Any set bit stops the word loop,
    // and the byte loop below then finds the exact byte. For "abcdefgé…" the first word fails, and
    // the tail loop stops at offset 7.
    for (; n - j >= 8; j += 8) {
        uint64_t word = 0;
        std::memcpy(&word, s.data() + j, sizeof(word));
        if (word & 0x8080808080808080ull)
            break;
    }
    while (j < n && static_cast<unsigned char>(s[j]) < 0x80)
        ++j;
    return j - i;
}

namespace {

// A table rather than a range test: the fold is looked up for both bytes
// of every position compared.
constexpr std::array<unsigned char, 256> UpperAsciiTable = [] {
    // Bytes 0x80 and up map to themselves, so code page letters are never folded.
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = static_cast<unsigned char>(i >= 'a' && i <= 'z' ? i - 'a' + 'A' : i);
    return table;
}();

}  // namespace

bool SameAsciiIC(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (UpperAsciiTable[static_cast<unsigned char>(a[i])] != UpperAsciiTable[static_cast<unsigned char>(b[i])])
            return false;
    return true;
}

std::string Utf16ToAnsiFolded(const std::u16string& text, int codePage)
{
    // The common case is converted once. Only a text that lost letters is converted again with
    // folding.
    bool lossy = false;
    std::string out = Utf16ToAnsi(text, codePage, '?', &lossy);
    if (!lossy)
        return out;
    out.clear();
    for (size_t i = 0; i < text.size();) {
        char32_t letter = NextUtf16(text, i);
        int b = UnicodeToAnsiChar(letter, codePage);
        // Folding goes one step at a time, so a letter with two accents can stop at a one-accent
        // letter the page has. It stops at "?" once BaseLetter gives 0.
        while (b < 0 && (letter = BaseLetter(letter)) != 0)
            b = UnicodeToAnsiChar(letter, codePage);
        out += b < 0 ? '?' : char(b);
    }
    return out;
}

std::string AnsiToAsciiFolded(const std::string& text, int codePage)
{
    // A pure ASCII text comes back as it is, without a copy byte by byte.
    if (AsciiRunLength(text) == text.size())
        return text;
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        char32_t letter = AnsiCharToUnicode(static_cast<unsigned char>(c), codePage);
        // A letter is folded until it is ASCII. When PlainLetter gives 0, the loop ends and the
        // byte becomes "?".
        while (letter >= 0x80 && letter != 0)
            letter = PlainLetter(letter);
        out += letter == 0 ? '?' : char(letter);
    }
    return out;
}

bool IsSupportedCodePage(int codePage) { return codePage == CP_CZECH || codePage == CP_WESTERN; }

char16_t AnsiCharToUnicode(unsigned char byte, int codePage)
{
    if (byte < 0x80)
        return byte;
    return highTable(codePage)[byte - 0x80];
}

int UnicodeToAnsiChar(char32_t codePoint, int codePage)
{
    if (codePoint < 0x80)
        return int(codePoint);
    // Code points at or above the table size cannot be in either page, so the search is skipped.
    if (codePoint >= kReverseSize)
        return -1;
    const unsigned char byte = (codePage == CP_WESTERN ? kCp1252Reverse : kCp1250Reverse)[codePoint];
    return byte == 0 ? -1 : byte;
}

std::u16string AnsiToUtf16(const std::string& text, int codePage)
{
    std::u16string out;
    out.reserve(text.size());
    const char16_t* table = highTable(codePage);
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        out += b < 0x80 ? char16_t(b) : table[b - 0x80];
    }
    return out;
}

std::string Utf16ToAnsi(const std::u16string& text, int codePage, char replacement, bool* lossy)
{
    std::string out;
    out.reserve(text.size());
    bool lost = false;
    // A lone surrogate is no letter of either page, so it becomes the replacement and marks the
    // text lossy.
    for (size_t i = 0; i < text.size();) {
        const char32_t cp = NextUtf16(text, i);
        const int b = UnicodeToAnsiChar(cp, codePage);
        if (b < 0) {
            out += replacement;
            lost = true;
        } else {
            out += char(b);
        }
    }
    if (lossy)
        *lossy = lost;
    return out;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    // The branch is chosen by the value's range. For example, U+00E9 takes the two-byte branch and
    // gives 0xC3 0xA9.
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

bool DecodeUtf8At(const std::string& s, size_t& i, char32_t& cp)
{
    if (i >= s.size())
        return false;
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra;
    char32_t v;
    char32_t min;
    // Lead bytes 0xC0 and 0xC1 are left out because they only start overlong two-byte forms. A
    // continuation byte or 0xF5 and above also fail here.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        extra = 1, v = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        extra = 2, v = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        extra = 3, v = b0 & 0x07, min = 0x10000;
    } else {
        return false;
    }
    // The sequence needs extra + 1 bytes from i; fewer remaining means a cut-off sequence.
    if (s.size() - i <= size_t(extra))
        return false;
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + size_t(k)]);
        if ((b & 0xC0) != 0x80)
            return false;
        // For example, 0xC3 0xA9 gives v = 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        v = (v << 6) | (b & 0x3F);
    }
    // The minimum rejects overlong three- and four-byte forms. The upper bound catches 0xF4 leads
    // above U+10FFFF, and the middle range rejects encoded surrogates.
    if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
        return false;
    i += size_t(extra) + 1;
    cp = v;
    return true;
}

char32_t NextUtf16(const std::u16string& text, size_t& i)
{
    char32_t cp = text[i++];
    // For example, 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high surrogate
    // at the end or without a low one stays as it is.
    if (cp >= 0xD800 && cp <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
        cp = 0x10000 + ((cp - 0xD800) << 10) + (char32_t(text[i++]) - 0xDC00);
    return cp;
}

size_t Utf8ValidLength(const std::string& text)
{
    size_t i = 0;
    char32_t cp = 0;
    // ASCII runs are skipped in bulk. The first malformed sequence stops the walk with i at its
    // start.
    while (i < text.size()) {
        i += AsciiRunLength(text, i);
        if (i < text.size() && !DecodeUtf8At(text, i, cp))
            break;
    }
    return i;
}

size_t Utf8HeadLength(const std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    size_t i = 0;
    char32_t cp = 0;
    // For example, "aé" (0x61 0xC3 0xA9) with limit 2: "a" takes i to 1, then é would end at 3,
    // past the limit, so the result is 1.
    while (i < limit) {
        size_t next = i;
        if (!DecodeUtf8At(text, next, cp))
            next = i + 1;
        if (next > limit)
            break;
        i = next;
    }
    return i;
}

std::string AnsiToUtf8(const std::string& text, int codePage)
{
    std::string out;
    // A quarter extra is a guess at room for the two- and three-byte letters, so a mostly ASCII
    // text seldom reallocates.
    out.reserve(text.size() + text.size() / 4);
    const char16_t* table = highTable(codePage);
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        // Language texts are mostly ASCII: its runs are copied whole.
        const size_t run = AsciiRunLength(text, i);
        out.append(text, i, run);
        i += run;
        // The run stopped at i, so this byte is 0x80 or above and the index into the high table
        // stays within 0 to 127.
        if (i < n)
            AppendUtf8(out, table[static_cast<unsigned char>(text[i++]) - 0x80]);
    }
    return out;
}

std::string Utf8ToAnsi(const std::string& text, int codePage, char replacement, bool* lossy, size_t* lostCount)
{
    std::string out;
    out.reserve(text.size());
    size_t lost = 0;
    size_t i = 0;
    while (i < text.size()) {
        const size_t run = AsciiRunLength(text, i);
        out.append(text, i, run);
        i += run;
        if (i == text.size())
            break;
        const char32_t cp = nextUtf8(text, i);
        // U+FFFD here means a malformed sequence, so it always counts as lost, even though a real
        // U+FFFD would get the same result.
        const int b = cp == 0xFFFD ? -1 : UnicodeToAnsiChar(cp, codePage);
        if (b < 0) {
            out += replacement;
            ++lost;
        } else {
            out += char(b);
        }
    }
    if (lossy)
        *lossy = lost > 0;
    if (lostCount)
        *lostCount = lost;
    return out;
}

std::string FileTextToAnsi(std::string text, int codePage, size_t* lostLetters)
{
    if (lostLetters)
        *lostLetters = 0;
    // compare on a text shorter than three bytes just fails, so an empty text passes through.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    // A code page text with letters beyond ASCII is, in practice, never
    // well-formed UTF-8; an ASCII text reads the same either way.
    return Utf8ValidLength(text) == text.size() ? Utf8ToAnsi(text, codePage, '?', nullptr, lostLetters) : text;
}

}  // namespace Platform

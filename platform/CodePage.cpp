/*
 * Converts text between Windows-1252, UTF-16 and UTF-8 and maps the case of its letters, without
 * state or locale. The two single-character functions hold the mapping, and the string versions
 * apply them per character, going through AppendUtf8 and DecodeUtf8 for UTF-8. Only bytes 0x80 to
 * 0x9F need the table; other bytes equal their code point.
 */
#include "platform/CodePage.h"

#include "platform/Utf8.h"

#include <array>
#include <cstdint>

namespace platform {
namespace {

// 0x80..0x9F, the only range where Windows-1252 differs from Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',
};

constexpr unsigned char kHighBase = 0x80;
// Exclusive end: 0xA0 - 0x80 = 32, the table's size.
constexpr unsigned char kHighEnd = 0xA0;

} // namespace

char16_t Cp1252ToUtf16(unsigned char byte)
{
    // 0x80 reads entry 0, U+20AC; 0xE9 lies outside the range and stays U+00E9.
    if (byte >= kHighBase && byte < kHighEnd) return kHighControls[byte - kHighBase];
    return byte;
}

bool Utf16ToCp1252(char16_t unit, unsigned char& byte)
{
    if (unit < kHighBase || (unit >= kHighEnd && unit <= 0xFF)) {
        byte = static_cast<unsigned char>(unit);
        return true;
    }
    // U+2122 is found at k = 25 and gives 0x99. U+0081 is in the table as itself, but U+0080 is
    // not and yields false.
    for (std::size_t k = 0; k < kHighControls.size(); ++k) {
        if (kHighControls[k] == unit) {
            byte = static_cast<unsigned char>(kHighBase + k);
            return true;
        }
    }
    return false;
}

std::u16string Cp1252ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char c : text) out += Cp1252ToUtf16(static_cast<unsigned char>(c));
    return out;
}

std::string Utf16ToCp1252(std::u16string_view text, char replacement)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t unit : text) {
        unsigned char byte = 0;
        // A surrogate pair is two units, so it leaves two replacements.
        out += Utf16ToCp1252(unit, byte) ? static_cast<char>(byte) : replacement;
    }
    return out;
}

std::string Cp1252ToUtf8(std::string_view text)
{
    std::string out;
    // Only a lower bound: a byte from 0x80 up takes two or three bytes in UTF-8.
    out.reserve(text.size());
    for (char c : text) AppendUtf8(out, Cp1252ToUtf16(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToCp1252(std::string_view text, char replacement)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        unsigned char byte = 0;
        const bool decoded = DecodeUtf8(text, i, cp);
        if (!decoded) ++i;                      // one replacement per malformed lead byte
        // The range test must precede the cast: U+10041 cut to 16 bits would pass for 'A'.
        const bool mapped = decoded && cp <= 0xFFFF && Utf16ToCp1252(static_cast<char16_t>(cp), byte);
        out += mapped ? static_cast<char>(byte) : replacement;
    }
    return out;
}

unsigned char Cp1252ToUpper(unsigned char byte)
{
    if (byte >= 'a' && byte <= 'z') return byte - ('a' - 'A');
    // Stops at 0xFE because 0xFF - 0x20 is 0xDF, ß; ÿ is handled below.
    if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7) return byte - 0x20;   // à..þ, not ÷
    switch (byte) {
    case 0x9A: return 0x8A;     // š -> Š
    case 0x9C: return 0x8C;     // œ -> Œ
    case 0x9E: return 0x8E;     // ž -> Ž
    case 0xFF: return 0x9F;     // ÿ -> Ÿ
    default: return byte;
    }
}

unsigned char Cp1252ToLower(unsigned char byte)
{
    if (byte >= 'A' && byte <= 'Z') return byte + ('a' - 'A');
    // Stops before ß (0xDF), which is lower case already.
    if (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7) return byte + 0x20;   // À..Þ, not ×
    switch (byte) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return byte;
    }
}

} // namespace platform

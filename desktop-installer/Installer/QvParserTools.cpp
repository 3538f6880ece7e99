/*
 * Moves a pointer through null-terminated text, past blanks or over one integer. After a number
 * the pointer stands just behind its last digit; on failure pointer and value stay as they were.
 */
#include "desktop-installer/Installer/QvParserTools.h"

#include <charconv>
#include <cstring>

namespace setup {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

} // namespace

bool SkipBlanks(const char*& scanner)
{
    // The unsigned comparison in the loop keeps UTF-8 bytes above 127 from counting as blanks
    // where char is signed.
    const char* start = scanner;
    while (*scanner != '\0' && static_cast<unsigned char>(*scanner) <= 32) ++scanner;
    return scanner != start;
}

bool ScanInteger(const char*& scanner, bool allowHex, int32_t& value)
{
    const char* p = scanner;
    // A "$" without a hex digit behind it goes on to the decimal branch, which rejects it.
    if (allowHex && p[0] == '$' && IsHexDigit(p[1])) {
        const char* digits = ++p;
        while (IsHexDigit(*p)) ++p;
        uint32_t pattern = 0;
        const auto [end, ec] = std::from_chars(digits, p, pattern, 16);
        if (ec != std::errc() || end != p) return false;
        // Keeps the 32-bit pattern: $FFFFFFFF gives -1, while $100000000 is out of range and has
        // already failed above.
        value = static_cast<int32_t>(pattern);
        scanner = p;
        return true;
    }
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    if (!IsDigit(*p)) return false;
    while (IsDigit(*p)) ++p;
    // from_chars takes no '+': skip it, the digits keep their sign meaning.
    const char* first = *start == '+' ? start + 1 : start;
    int32_t parsed = 0;
    const auto [end, ec] = std::from_chars(first, p, parsed, 10);
    if (ec != std::errc() || end != p) return false;
    value = parsed;
    scanner = p;
    return true;
}

} // namespace setup

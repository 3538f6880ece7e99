#include "QvLibC/Base/QvVersionText.h"

#include "QvLibC/Base/QvNumberConversions.h"

#include <string>

namespace {

constexpr int32_t kVersionParts = 4;
constexpr int32_t kMaxPartValue = 255;
constexpr unsigned char kLastSkippedAfterSeparator = 32;
constexpr char kHexDigits[] = "0123456789ABCDEF";

int32_t PartShift(int32_t index)
{
    return 24 - 8 * index;          // part 0 is the high byte
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Writes exactly the given number of digits, highest first and zero-padded: 0x2F with 4 digits
// uses shifts 12, 8, 4 and 0 and gives "002F".
void AppendHex(std::string& out, uint32_t value, int32_t digits)
{
    for (int32_t shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHexDigits[(value >> shift) & 0xF];
}

} // namespace

CStr FormatVersion(uint32_t version, int32_t parts)
{
    // No mask is needed here, since the unsigned shift by 24 leaves just the top byte.
    CStr text = UIntToStr(version >> PartShift(0), 10);
    for (int32_t i = 1; i < kVersionParts && i < parts; ++i) {
        text += '.';
        text += UIntToStr((version >> PartShift(i)) & 0xFF, 10);
    }
    return text;
}

bool StrToVersion(const CStr& text, uint32_t& version)
{
    version = 0;
    const char* p = text.Text();
    const char* end = p + text.Length();
    for (int32_t part = 0; part < kVersionParts; ++part) {
        const char* start = p;
        while (p < end && IsDigit(*p)) ++p;
        // A part needs at least one digit, so empty text and a trailing separator, as in "1.",
        // both fail.
        if (p == start) return false;
        // Copied out so that the conversion sees the digits without the separator behind them.
        const CStr digits(start, static_cast<int32_t>(p - start));
        int32_t value = 0;
        if (!StrToIntTryDec(digits.Text(), value) || value > kMaxPartValue) return false;
        version |= static_cast<uint32_t>(value) << PartShift(part);
        if (p == end) return true;
        if (*p != '.' && *p != ',') return false;
        ++p;
        while (p < end && *p != '\0' && static_cast<unsigned char>(*p) <= kLastSkippedAfterSeparator) ++p;
    }
    return false;                   // a separator after the fourth part
}

CStr GUIDToString(const GUID& guid)
{
    std::string text = "{";
    AppendHex(text, guid.Data1, 8);
    text += '-';
    AppendHex(text, guid.Data2, 4);
    text += '-';
    AppendHex(text, guid.Data3, 4);
    text += '-';
    for (int32_t i = 0; i < 8; ++i) {
        if (i == 2) text += '-';
        AppendHex(text, guid.Data4[i], 2);
    }
    text += '}';
    return CStr(text.c_str());
}

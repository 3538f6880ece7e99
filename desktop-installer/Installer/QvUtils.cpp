/*
 * Converts GUIDs and packed versions to and from text. The GUID reader checks the fixed layout
 * first and then each group of digits, and StrToGUID turns its false into an exception. The
 * version reader walks a scanner over the text with the parser tools, checks each part and packs
 * the four through MakeVersion.
 */
#include "desktop-installer/Installer/QvUtils.h"

#include "desktop-installer/Installer/QvErrors.h"
#include "desktop-installer/Installer/QvParserTools.h"

#include <charconv>
#include <cstdio>

namespace setup {
namespace {

constexpr std::size_t kGuidTextLength = 38;     // {8-4-4-4-12}
constexpr int kMaxVersionPart = 255;

// Takes hexadecimal digits only, so a sign, a blank or a "0x" prefix fails, as does an empty text.
// The longest group passed in has 12 digits and fits 64 bits.
bool ParseHex(std::string_view text, uint64_t& value)
{
    for (char c : text) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ScanVersionPart(const char*& scanner, uint32_t& part)
{
    int32_t value = 0;
    // A number outside 0 to 255 fails after the scanner has moved past it; `part` is then
    // unchanged.
    if (!ScanInteger(scanner, false, value) || value < 0 || value > kMaxVersionPart) return false;
    part = static_cast<uint32_t>(value);
    return true;
}

[[noreturn]] void InvalidVersion() { throw EConvertError("SetVersionStr: Invalid version number."); }

} // namespace

std::string GUIDToStr(const TGUID& guid)
{
    char text[kGuidTextLength + 1];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(guid.data1), guid.data2, guid.data3, guid.data4[0],
                  guid.data4[1], guid.data4[2], guid.data4[3], guid.data4[4], guid.data4[5],
                  guid.data4[6], guid.data4[7]);
    return text;
}

bool TryStrToGUID(std::string_view text, TGUID& guid)
{
    if (text.empty()) {
        guid = TGUID{};
        return true;
    }
    // The length is tested first because the fixed positions after it may only be read in a text
    // of full length.
    if (text.size() != kGuidTextLength || text.front() != '{' || text.back() != '}' ||
        text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-')
        return false;
    uint64_t d1 = 0, d2 = 0, d3 = 0, d4a = 0, d4b = 0;
    if (!ParseHex(text.substr(1, 8), d1) || !ParseHex(text.substr(10, 4), d2) ||
        !ParseHex(text.substr(15, 4), d3) || !ParseHex(text.substr(20, 4), d4a) ||
        !ParseHex(text.substr(25, 12), d4b))
        return false;
    // Filled separately so that a failure leaves the caller's `guid` as it was.
    TGUID parsed;
    parsed.data1 = static_cast<uint32_t>(d1);
    parsed.data2 = static_cast<uint16_t>(d2);
    parsed.data3 = static_cast<uint16_t>(d3);
    parsed.data4[0] = static_cast<uint8_t>(d4a >> 8);
    parsed.data4[1] = static_cast<uint8_t>(d4a);
    // Takes the bytes from the top: for 0B6E00520F1A the shift of 40 gives 0B and the shift of 0
    // gives 1A.
    for (int i = 0; i < 6; ++i) parsed.data4[2 + i] = static_cast<uint8_t>(d4b >> (40 - 8 * i));
    guid = parsed;
    return true;
}

TGUID StrToGUID(std::string_view text)
{
    TGUID guid;
    if (!TryStrToGUID(text, guid)) throw EConvertError("StrToGUID: Cannot convert string to GUID");
    return guid;
}

uint32_t MakeVersion(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    // Each part is cut to its low byte, so 256 becomes 0 instead of spilling into its neighbour.
    return (a & 0xFF) << 24 | (b & 0xFF) << 16 | (c & 0xFF) << 8 | (d & 0xFF);
}

uint32_t SetVersionStr(std::string_view text)
{
    // The scanner needs a zero-terminated text; a zero byte inside ends it.
    const std::string owned(text);
    const char* scanner = owned.c_str();
    uint32_t parts[4] = {0, 0, 0, 0};
    SkipBlanks(scanner);
    if (!ScanVersionPart(scanner, parts[0])) InvalidVersion();
    // Ends early when the text does: "4.7" leaves the last two parts 0 and gives 0x04070000.
    for (int part = 1; part < 4 && *scanner != '\0'; ++part) {
        SkipBlanks(scanner);
        if (*scanner != '.') InvalidVersion();
        ++scanner;
        SkipBlanks(scanner);
        if (!ScanVersionPart(scanner, parts[part])) InvalidVersion();
    }
    return MakeVersion(parts[0], parts[1], parts[2], parts[3]);
}

std::string VersionToStr(uint32_t version, int count)
{
    std::string text;
    for (int part = 0; part < count && part < 4; ++part) {
        if (part > 0) text += '.';
        // The shifts are 24, 16, 8 and 0: 0x04000700 with a count of 3 gives "4.0.7".
        text += std::to_string((version >> (24 - 8 * part)) & 0xFF);
    }
    return text;
}

} // namespace setup

// QvUtils.h: GUID texts and packed versions.
//
// A packed version is a<<24 | b<<16 | c<<8 | d, each part 0 to 255.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace setup {

struct TGUID {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    std::array<uint8_t, 8> data4{};

    bool operator==(const TGUID&) const = default;
    bool IsNull() const { return *this == TGUID{}; }
};

// "{3189E3E9-EA61-49E7-8E44-0B6E00520F1A}": braces, upper-case hexadecimal.
std::string GUIDToStr(const TGUID& guid);
// Empty text: the null GUID and true. Otherwise exactly the braced form
// (either case of hexadecimal digits); anything else false.
bool TryStrToGUID(std::string_view text, TGUID& guid);
// Throws EConvertError "StrToGUID: Cannot convert string to GUID".
TGUID StrToGUID(std::string_view text);

uint32_t MakeVersion(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
// "4.0.7.0" -> 0x04000700; missing parts are 0. Throws EConvertError
// "SetVersionStr: Invalid version number.".
uint32_t SetVersionStr(std::string_view text);
// The first `count` parts (1 to 4, from the top byte) joined by "."; empty
// for a count below 1.
std::string VersionToStr(uint32_t version, int count);

} // namespace setup

// QvNMEAText.h: the characters NMEA 0183 allows inside a field, and the small
// text functions of the sentence builders and the device transfers.
//
// Allowed: 0x20..0x7D except the reserved "!", "$", "*", ",", "\" and "^"
// (88 characters). Control characters, "~", DEL and bytes above 0x7F are not
// allowed. Texts are Windows-1252 bytes.
#pragma once

#include "QvLibC/Base/QvStr.h"

#include <array>
#include <cstdint>

constexpr bool IsNMEAReservedChar(int c)
{
    return c == '!' || c == '$' || c == '*' || c == ',' || c == '\\' || c == '^';
}

constexpr std::array<char, 128> MakeNMEAAllowedChars()
{
    std::array<char, 128> table{};
    for (int c = 0x20; c <= 0x7D; ++c) table[c] = IsNMEAReservedChar(c) ? 0 : static_cast<char>(c);
    return table;
}

// 128 entries indexed by the character: the character where it is allowed, 0 elsewhere.
inline constexpr std::array<char, 128> kNMEAAllowedChars = MakeNMEAAllowedChars();

inline bool IsNMEAAllowedChar(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 128 && kNMEAAllowedChars[byte] != 0;
}

// `out` = the allowed characters of the zero-terminated text, in order, at
// most maxLength of them. A null text gives "".
void StripInvalidNMEAChars(const char* text, int32_t maxLength, CStr& out);

// StripInvalidNMEAChars, then with width > 0: cut to min(maxLength, width)
// characters, or padded with `pad` up to that many when pad is not 0.
void CopyNMEAText(const char* text, int32_t maxLength, CStr& out, int32_t width, char pad);

// Copies the text (without leading and trailing blanks when trim is set),
// at most 15 or 71 characters, and a terminating 0.
void CopyStrToBuf16(const CStr& text, char (&buffer)[16], bool trim);
void CopyStrToBuf72(const CStr& text, char (&buffer)[72], bool trim);
void CopyStrToBuf72(const char* text, int32_t length, char (&buffer)[72], bool trim);

// Exactly six characters: the first six of the text, filled up with blanks.
CStr MakeFixedName6(const CStr& text);

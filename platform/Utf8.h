// Utf8.h: UTF-8 encoding and decoding of single code points, for the places
// where texts leave the program toward Linux (file names, terminals, the
// registry's text hives).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Appends code point `cp` (at most U+10FFFF) as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

// Decodes the UTF-8 sequence at text[i]. On success stores the code point and
// moves i past the sequence. Malformed, overlong, cut-short and surrogate
// sequences return false and leave i unchanged.
bool DecodeUtf8(std::string_view text, std::size_t& i, char32_t& cp);

} // namespace platform

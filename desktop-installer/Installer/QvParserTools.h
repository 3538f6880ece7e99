// QvParserTools.h: a scanner over a zero-terminated text (the version
// texts of setup.ini and of the update service).
#pragma once

#include <cstdint>

namespace setup {

// Moves past every character with a code from 1 to 32; true when it moved.
bool SkipBlanks(const char*& scanner);

// With allowHex and "$" followed by a hexadecimal digit: "$" and the
// hexadecimal digits; otherwise an optional "+" or "-" and at least one
// decimal digit. The value must fit a signed 32-bit integer (hexadecimal:
// up to 8 digits, taken as its 32-bit pattern). On success the scanner
// moves past what was read; on failure it stays.
bool ScanInteger(const char*& scanner, bool allowHex, int32_t& value);

} // namespace setup

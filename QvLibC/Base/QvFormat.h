// QvFormat.h: printf-style formatting into a CStr, and the byte scrambler.
#pragma once

#include "QvLibC/Base/QvStr.h"

#include <cstdarg>
#include <cstdint>

// The text of `format` with its arguments, as the device runtime's
// _vsnprintf writes it (%s takes a zero-terminated Windows-1252 text, %d an
// int); numbers are written in the "C" locale. Any length: past 1023
// characters a heap buffer takes over. An encoding error gives "".
CStr Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
CStr FormatV(const char* format, std::va_list args);

// Byte i of `text` combined by exclusive or with the low 8 bits of
// key + 1 + i; the same key applied twice gives the text back. The chart
// engine keeps its own keys for the texts of chart files.
CStr ScrambleString(int32_t key, const CStr& text);

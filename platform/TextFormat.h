// TextFormat.h: the device runtime's printf-style formatting into a buffer.
//
// The device's _vsnprintf writes numbers the same way on every handheld. The
// C library here would take the decimal point of %f, %e and %g from the
// host's locale, so the formatting runs under the "C" locale for the calling
// thread only, whatever locale the process has set.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace platform {

// vsnprintf in the "C" locale: writes at most size - 1 bytes and a 0 (when
// size > 0) and returns the length the whole text needs, or -1 on an
// encoding error. `args` is consumed.
int FormatTextV(char* buffer, std::size_t size, const char* format, std::va_list args);

} // namespace platform

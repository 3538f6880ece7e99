// QvDoubleToInteger.h: checked conversions of doubles to 32- and 64-bit
// integers.
//
// A plain static_cast of a double that does not fit the integer type (or of
// a NaN) is undefined behaviour in C++, and such values do reach the program:
// an NMEA field may carry "1e300", an angle may have been summed into
// nonsense. Every conversion of a computed double into an integer goes
// through these helpers instead.
//
// The conversion truncates toward zero, exactly as static_cast does for a
// value in range. A float argument widens to double exactly, so these serve
// single-precision values as well.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace DoubleToIntegerDetail {

// True with out = the value truncated toward zero when that fits Int; false
// with out = 0 for NaN, infinities and values out of range. 2^31 and 2^63
// are exact doubles, so the range test itself is exact.
template <typename Int>
bool TryTruncate(Int& out, double value)
{
    constexpr double kLimit = -static_cast<double>(std::numeric_limits<Int>::min());
    if (std::trunc(value) >= -kLimit && value < kLimit) {
        out = static_cast<Int>(value);
        return true;
    }
    out = 0;
    return false;
}

template <typename Int>
Int SaturatingTruncate(double value)
{
    Int out = 0;
    if (TryTruncate(out, value)) return out;
    if (value > 0.0) return std::numeric_limits<Int>::max();
    if (value < 0.0) return std::numeric_limits<Int>::min();
    return 0;   // NaN
}

} // namespace DoubleToIntegerDetail

// True with out = trunc(value) when that fits; false with out = 0 for NaN,
// infinities and values out of range.
inline bool TryDoubleToInt32(int32_t& out, double value)
{
    return DoubleToIntegerDetail::TryTruncate(out, value);
}

inline bool TryDoubleToInt64(int64_t& out, double value)
{
    return DoubleToIntegerDetail::TryTruncate(out, value);
}

// Truncation toward zero that saturates instead of failing: values beyond the
// range give the nearest end of it, NaN gives 0. For callers that must
// produce some integer (a pixel coordinate, a displayed whole number).
inline int32_t SaturatingDoubleToInt32(double value)
{
    return DoubleToIntegerDetail::SaturatingTruncate<int32_t>(value);
}

inline int64_t SaturatingDoubleToInt64(double value)
{
    return DoubleToIntegerDetail::SaturatingTruncate<int64_t>(value);
}

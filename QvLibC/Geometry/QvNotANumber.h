// QvNotANumber.h: the quiet NaN that geometry and geodesy functions return
// for a result that does not exist.
#pragma once

#include <limits>

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

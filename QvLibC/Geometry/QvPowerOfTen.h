// QvPowerOfTen.h: 10^n as a double, for turning decimal texts into numbers.
#pragma once

#include <cstdint>

// 10^n from two tables (10^0 ... 10^31 and 10^0, 10^-32 ... 10^-288): exact
// for 0 <= n <= 22, +infinity from n = 309 on, subnormal below about 10^-308
// and 0 from n = -320 down. Number texts must convert to the same bits as on
// the handheld, so keep the quotient of two table entries even where it is
// not the nearest double: 10^32 comes out as 9.999999999999999e31, one unit
// in the last place below 1e32.
double PowerOfTen(int32_t n);

#include "QvLibC/Geometry/QvPowerOfTen.h"

#include <limits>

namespace {

// 10^0 ... 10^31; each the double nearest to the decimal value.
constexpr double kPowers[32] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10,
    1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21,
    1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29, 1e30, 1e31,
};

// 10^(-32 k) for k = 0 ... 9, then zeros: 10^-320 and beyond are treated as
// nothing (the quotient for large positive n overflows to infinity instead).
constexpr double kNegativeSteps[16] = {
    1e0,    1e-32,  1e-64,  1e-96,  1e-128, 1e-160, 1e-192, 1e-224,
    1e-256, 1e-288, 0.0,    0.0,    0.0,    0.0,    0.0,    0.0,
};

constexpr int32_t kStep = 32;
constexpr int32_t kLargestTabled = 511;     // 32 x 16 - 1

} // namespace

double PowerOfTen(int32_t n)
{
    if (n == 0) return 1.0;
    if (n > kLargestTabled) return std::numeric_limits<double>::infinity();
    if (n < -kLargestTabled) return 0.0;
    if (n > 0) return kPowers[n % kStep] / kNegativeSteps[n / kStep];
    const int32_t m = -n;
    return kNegativeSteps[m / kStep] / kPowers[m % kStep];
}

/*
 * Turns angles in radians into degree texts, either as decimal degrees or as whole degrees with
 * decimal minutes. Both paths normalise the angle for its kind, let SplitDouble round the smallest
 * unit, and only then run ApplyKindRules, because rounding can itself produce a 180 or a 360. The
 * text builders on top of them place the letter or the sign. No state is kept between calls.
 */
#include "QvLibC/Base/QvAngleTexts.h"

#include "QvLibC/Base/QvLocaleSettings.h"
#include "QvLibC/Base/QvNumberConversions.h"
#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Geometry/QvDoubleToInteger.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kHalfPi = kPi / 2;
// The fraction travels as an int32_t: nine digits reach at most 999,999,999, while ten could
// exceed its range.
constexpr int32_t kMaxDecimals = 9;              // SplitDouble's limit
constexpr int32_t kDateLineDegrees = 180;
constexpr int32_t kFullCircleDegrees = 360;
constexpr int32_t kMinutesPerDegree = 60;
constexpr int32_t kCoordinateDecimals = 3;

int32_t ClampDecimals(int32_t decimals)
{
    return std::clamp(decimals, 0, kMaxDecimals);
}

// The special cases after rounding: the date line is always the negative
// side, and a full circle of course is 0.
void ApplyKindRules(int32_t& wholeDegrees, char& letter, char positive, char negative, int32_t kind)
{
    // Comparing whole degrees is enough: a normalised longitude does not go beyond 180, so nothing
    // but zeros can follow here.
    if (kind == AngleKindLongitude && wholeDegrees == kDateLineDegrees && letter == positive) letter = negative;
    if (kind == AngleKindCourse && wholeDegrees == kFullCircleDegrees) wholeDegrees = 0;
}

// `fraction` is a plain integer, so its leading zeros must be put back: 50 with 3 decimals gives
// the separator and "050", where "50" would read as ten times as much.
CStr DecimalPart(int32_t fraction, int32_t decimals, int32_t localeKind)
{
    if (decimals < 1) return CStr();
    return GetLocaleSettings(localeKind)->DecimalSeparator + IntToStrZeroPadded(fraction, decimals);
}

} // namespace

double NormalizeAngleForKind(double angle, int32_t kind)
{
    switch (kind) {
    case AngleKindLatitude:
        // Latitude stops at the pole instead of wrapping: 1.6 radians becomes pi/2, shown as 90
        // degrees.
        return std::clamp(angle, -kHalfPi, kHalfPi);
    case AngleKindLongitude:
        return NormalizeAngle(angle);
    case AngleKindCourse:
        return NormalizeAngle2Pi(angle);
    default:
        return angle;
    }
}

CStr IntToStrZeroPadded(int32_t value, int32_t width)
{
    if (width <= 0) return CStr();
    return IntToStrMinDigits(value, width);
}

void FormatDegrees(CStr& text, char& letter, double angle, int32_t decimals, char positive,
                   char negative, int32_t kind)
{
    decimals = ClampDecimals(decimals);
    const double degrees = NormalizeAngleForKind(angle, kind) * kDegreesPerRadian;
    int32_t sign = 1;
    int32_t whole = 0;
    int32_t fraction = 0;
    SplitDouble(sign, whole, fraction, degrees, decimals);
    letter = sign == 1 ? positive : negative;
    ApplyKindRules(whole, letter, positive, negative, kind);
    text = IntToStr(whole, 10) + DecimalPart(fraction, decimals, kLocaleKindUser);
}

void FormatCoordinate(CStr& degreesText, CStr& minutesText, char& letter, double angle,
                      int32_t decimals, char positive, char negative, int32_t kind, int32_t localeKind)
{
    decimals = ClampDecimals(decimals);
    const double a = NormalizeAngleForKind(angle, kind);
    // Taken from the unrounded angle, so a tiny negative one keeps the negative letter even when
    // its digits come out as 0 and 00.000.
    letter = a >= 0 ? positive : negative;
    const double degrees = std::fabs(a) * kDegreesPerRadian;
    double wholeDegrees = std::trunc(degrees);
    const double minutes = (degrees - wholeDegrees) * kMinutesPerDegree;
    int32_t sign = 1;
    int32_t minuteWhole = 0;
    int32_t minuteFraction = 0;
    SplitDouble(sign, minuteWhole, minuteFraction, minutes, decimals);
    // 12 degrees and 59.9997 minutes round to 60.000 minutes at 3 decimals; the carry turns that
    // into 13 and 00.000.
    if (minuteWhole == kMinutesPerDegree) {
        minuteWhole = 0;
        wholeDegrees += 1.0;
    }
    // Saturated after the carry: an angle of the kind that is not normalised
    // may lie beyond the int32 range, and its carry must not overflow.
    int32_t d = SaturatingDoubleToInt32(wholeDegrees);
    ApplyKindRules(d, letter, positive, negative, kind);
    degreesText = IntToStr(d, 10);
    minutesText = CStr(minuteWhole < 10 ? "0" : "") + IntToStr(minuteWhole, 10) +
                  DecimalPart(minuteFraction, decimals, localeKind);
}

CStr AppendHemisphereLetter(const CStr& text, char letter, char positive, char negative, int32_t kind)
{
    if (kind == AngleKindCourse) return text;
    if (positive == '+' && negative == '-' && letter == '-') return '-' + text;
    return text + ' ' + letter;
}

CStr FormatDegreesMinutes(double angle, char positive, char negative, int32_t kind)
{
    CStr degrees;
    CStr minutes;
    char letter = 0;
    FormatCoordinate(degrees, minutes, letter, angle, kCoordinateDecimals, positive, negative, kind,
                     kLocaleKindUser);
    // The chain starts with a CStr so that each + appends; kDegreeSign + ' ' by itself would add
    // two numbers.
    const CStr text = degrees + kDegreeSign + ' ' + minutes + '\'';
    return AppendHemisphereLetter(text, letter, positive, negative, kind);
}

CStr FormatAngle(double angle, char positive, char negative, int32_t kind)
{
    return FormatDegreesMinutes(angle, positive, negative, kind);
}

CStr FormatAngle(double angle, int32_t /*style: one style exists*/, char positive, char negative, int32_t kind)
{
    return FormatDegreesMinutes(angle, positive, negative, kind);
}

CStr FormatSignedAngle(double angle, int32_t decimals, int32_t kind)
{
    CStr text;
    char letter = 0;
    FormatDegrees(text, letter, angle, decimals, '+', '-', kind);
    return letter == '-' ? '-' + text : text;
}

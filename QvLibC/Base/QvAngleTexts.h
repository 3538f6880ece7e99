// QvAngleTexts.h: latitudes, longitudes, courses and bearings as text.
//
// Angles come in as radians; texts are degrees (and decimal minutes), in
// Windows-1252 bytes with the degree sign 0xB0. Rounding happens once, on the
// smallest unit shown (SplitDouble), and a rounded-up fraction carries into
// the next unit before the special cases of the angle kind apply: a course of
// 359.96 degrees with 1 decimal is "0.0", a longitude that rounds to 180
// degrees takes the negative letter.
#pragma once

#include "QvLibC/Base/QvStr.h"

#include <cstdint>

// How an angle is normalised and which special cases apply.
enum AngleKind : int32_t {
    AngleKindNone = 0,          // as it is
    AngleKindLatitude = 1,      // clamped to [-pi/2, pi/2]
    AngleKindLongitude = 2,     // [-pi, pi]; 180 whole degrees take the negative letter
    AngleKindCourse = 3,        // [0, 2 pi); 360 after rounding becomes 0; no letter
};

// How FormatAngle writes a position. The program has one style: degrees and
// decimal minutes with three decimals ("52\xB0 30.000' N"); any other value
// is written in it too.
enum AngleStyle : int32_t {
    AngleStyleDegreesMinutes = 3,
};

constexpr double kDegreesPerRadian = 57.29577951308232;   // 180 / pi
constexpr char kDegreeSign = '\xB0';

// The angle (radians) normalised for its kind; other kinds as AngleKindNone.
double NormalizeAngleForKind(double angle, int32_t kind);

// Decimal text of `value` with zeros up to `width` characters (after the sign
// of a negative value); a width of 0 or less gives "".
CStr IntToStrZeroPadded(int32_t value, int32_t width);

// Degrees with `decimals` decimals (0..9) and the decimal separator of the
// user's locale; `letter` is `positive` unless the rounded value is negative.
void FormatDegrees(CStr& text, char& letter, double angle, int32_t decimals, char positive,
                   char negative, int32_t kind);

// Whole degrees (no leading zeros) and minutes (two whole digits, then with
// decimals >= 1 the separator of `localeKind` and `decimals` digits); the
// letter by the sign of the normalised angle before rounding. The NMEA
// sentences take their position fields from it with locale kind 0.
void FormatCoordinate(CStr& degreesText, CStr& minutesText, char& letter, double angle,
                      int32_t decimals, char positive, char negative, int32_t kind, int32_t localeKind);

// A course: the text unchanged. Letters '+' and '-' with letter '-': "-" and
// the text. Otherwise the text, a space and the letter.
CStr AppendHemisphereLetter(const CStr& text, char letter, char positive, char negative, int32_t kind);

// FormatCoordinate with 3 decimals in the user's locale as
// degrees, 0xB0, " ", minutes, "'" and the letter: 52.5 degrees north gives
// "52\xB0 30.000' N".
CStr FormatDegreesMinutes(double angle, char positive, char negative, int32_t kind);

// The own ship's position texts (latitude kind 1, longitude kind 2).
CStr FormatAngle(double angle, char positive, char negative, int32_t kind);
CStr FormatAngle(double angle, int32_t style, char positive, char negative, int32_t kind);

// Degrees with `decimals` decimals in the user's locale, "-" before a value
// that is negative after rounding, never "+". Courses and bearings (kind 3).
CStr FormatSignedAngle(double angle, int32_t decimals, int32_t kind);

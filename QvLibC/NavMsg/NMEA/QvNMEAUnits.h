// QvNMEAUnits.h: the factors between the units of NMEA fields and the
// program's (metres, metres per second, radians), as single-precision values:
// the parsers and the builders must use the very same ones so that a value
// written and read again comes back unchanged.
#pragma once

inline constexpr float kRadiansPerDegreeF = 0.017453292f;
inline constexpr float kKnotsToMetresPerSecond = 0.5144445f;
inline constexpr float kKmhToMetresPerSecond = 0.2777778f;
inline constexpr float kFeetToMetres = 0.3048f;
inline constexpr float kFathomsToMetres = 1.8288f;

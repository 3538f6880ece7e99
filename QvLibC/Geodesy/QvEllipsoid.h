// QvEllipsoid.h: a reference ellipsoid with its derived constants and the
// series coefficients that the projections evaluate on it.
//
// A plain record: filled once by Set, never changed afterwards, kept and
// compared by address (built-in records live in CEllipsoidTable's static
// array, user records on the private heap). Lengths in metres.
//
// Glossary: a semi-major axis, b semi-minor axis, f flattening, e first
// eccentricity, e2 = e^2, ep2 = e'^2 second eccentricity squared,
// e1 = (1 - sqrt(1 - e2)) / (1 + sqrt(1 - e2)).
#pragma once

#include <cstdint>

enum class EllipsoidKind : uint32_t { BuiltIn = 0, User = 1 };

struct CEllipsoid {
    // Stores the given fields and derives b, e, ep2, e2, f, the coefficients
    // and the rectifying factor. inverseFlattening must be positive; the
    // derived values of anything else are meaningless.
    void Set(EllipsoidKind kind, uint32_t code, const char* name, const char* region,
             const char* citation, uint32_t classLevel, double a, double inverseFlattening);

    uint32_t code = 0;               // up to four ASCII characters packed big-endian; 0 for user records
    const char* name = "";           // Windows-1252; "" for user records
    const char* region = "";         // "" where none is given
    const char* citation = "";       // publication of the values; "" for user records
    EllipsoidKind kind = EllipsoidKind::BuiltIn;
    uint32_t classLevel = 0;         // availability level of a built-in record (1 or 3); 0 for user records
    double a = 0.0;
    double b = 0.0;                  // a - a f
    double e = 0.0;
    double ep2 = 0.0;                // e2 / (1 - e2)
    double e2 = 0.0;                 // 2 f - f^2
    double f = 0.0;
    double inverseFlattening = 0.0;
    double C2 = 0.0, C4 = 0.0, C6 = 0.0, C8 = 0.0;   // conformal latitude (signs included)
    double D2 = 0.0, D4 = 0.0, D6 = 0.0, D8 = 0.0;   // geodetic from conformal latitude
    double F2 = 0.0, F4 = 0.0, F6 = 0.0, F8 = 0.0;   // footpoint latitude
    double M0 = 0.0, M2 = 0.0, M4 = 0.0, M6 = 0.0;   // meridian arc
    double rectifyingFactor = 0.0;   // 1 / (a M0): a meridian length times this is the rectifying latitude
};

// Packs up to the first four characters of `code` big-endian (missing
// characters are zero bytes): "WE" -> 0x57450000. Codes are ASCII, so the
// result stays below 2^31.
uint32_t PackEllipsoidCode(const char* code);

// QvBuiltInEllipsoidRow.h: one row of the built-in ellipsoid table, as the
// generator tools/make-geodetic-tables.py writes it (QvBuiltInEllipsoidRows.cpp).
//
// Codes are the two-letter ellipsoid codes of the WGS 84 datum-transformation
// standard (NIMA TR8350.2); the rows are ascending by packed code. Texts are
// Windows-1252. Lengths in metres.
#pragma once

#include <cstdint>

struct CBuiltInEllipsoidRow {
    const char* code;
    const char* name;
    const char* region;           // "" where none is given
    double a;                     // semi-major axis, m
    double inverseFlattening;     // 1 / f
    const char* citation;         // publication the values come from
    uint32_t classLevel;          // availability level: 1 or 3
};

constexpr int32_t kBuiltInEllipsoidCount = 57;

extern const CBuiltInEllipsoidRow kBuiltInEllipsoidRows[kBuiltInEllipsoidCount];

// QvBuiltInDatumRow.h: one row of the built-in datum table, as the generator
// tools/make-geodetic-tables.py writes it (QvBuiltInDatumRows.cpp).
//
// The seven parameters are in the published form: the ordinary right-handed
// earth-centred frame, coordinate-frame rotation convention (EPSG method
// 9607), translations in metres, rotations in arc seconds, scale change in
// parts per million. CDatumTable converts them to the program's geocentric
// frame when it fills the datum records. Rows are ascending by code, compared
// byte by byte; codes hold only upper-case letters, digits and '-'.
#pragma once

#include <cstdint>

struct CBuiltInDatumRow {
    const char* code;
    const char* name;
    const char* region;
    const char* ellipsoidCode;    // two letters, a built-in ellipsoid
    double tX, tY, tZ;            // m
    double rX, rY, rZ;            // arc seconds
    double ds;                    // ppm
    const char* citation;
    uint8_t classLevel;           // availability level 1, 2 or 3
};

constexpr int32_t kBuiltInDatumCount = 251;

extern const CBuiltInDatumRow kBuiltInDatumRows[kBuiltInDatumCount];

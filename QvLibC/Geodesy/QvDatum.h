// QvDatum.h: a geodetic datum and the transformation between datums, which
// always passes through WGS 84 geocentric coordinates.
//
// A CDatum is a plain record: filled once by Set, never changed, read by any
// thread without a lock, kept and compared by address. Positions are radians
// (latitude, longitude) and metres (height above the datum's ellipsoid);
// geocentric values are in the program frame (QvGeocentric.h).
#pragma once

#include "QvLibC/Geodesy/QvDatumParameters.h"
#include "QvLibC/Geodesy/QvEllipsoid.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Geodesy/QvGeoPos3.h"
#include "QvLibC/Geometry/QvMatrix4.h"

#include <cstdint>

enum class DatumOrigin : uint32_t { BuiltIn = 0, PositionShift = 1, User = 2 };

struct CDatum {
    // Fills every field from parameters in the stored form and builds both
    // matrices. The texts are not copied: built-in records point to constant
    // texts, the other kinds to "".
    void Set(DatumOrigin originKind, const char* codeText, const char* nameText,
             const char* regionText, const char* citationText, uint8_t classValue,
             const CEllipsoid* ellipsoidRecord, const CDatumParameters& stored,
             const CGeoPos& shiftPositionValue, const CGeoPos& shiftOffsetValue);

    const char* code = "";           // "WGE", "RD-OLD"; "" for user and shift datums (Windows-1252)
    const char* region = "";
    const char* name = "";
    const char* citation = "";
    const CEllipsoid* ellipsoid = nullptr;
    DatumOrigin origin = DatumOrigin::BuiltIn;
    bool wgs84Identical = false;     // WGS 84 ellipsoid record and no shift at all
    uint8_t classLevel = 0;          // availability level 1..3 of a built-in datum; 0 otherwise
    CDatumParameters parameters;
    CMatrix4 fromWgs84;              // WGS 84 geocentric -> this datum's geocentric
    CMatrix4 toWgs84;                // this datum's geocentric -> WGS 84 geocentric
    CGeoPos shiftPosition;           // reference position of a position-shift datum, rad
    CGeoPos shiftOffset;             // WGS 84 minus chart position there, rad
};

// Converts a position of the source datum at height 0 into the target datum;
// the result carries the height on the target ellipsoid. Note the order:
// out, target, in, source. out may be the same storage as in.
void DatumTransform(CGeoPos3& out, const CDatum& target, const CGeoPos& in, const CDatum& source);

// The same for a position with height.
void DatumTransform3D(CGeoPos3& out, const CDatum& target, const CGeoPos3& in, const CDatum& source);

// Whether a transformation between the two datums can be skipped: the same
// record, both WGS 84-identical, or equal parameters on ellipsoids of equal
// semi-major axis and flattening.
bool DatumsEquivalent(const CDatum& a, const CDatum& b);

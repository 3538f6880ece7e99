// QvCoordinateSystem.h: the system in which a set of coordinates is given:
// geographic positions on a datum, a local horizontal frame at a point, or a
// map projection with its parameters.
//
// CCoordinateSystem is a plain record copied by value. Builders set the whole
// record to zero first ({}), then fill the type, kind, datum, parameters and
// the derived values that the projections (QvMapProjections.h) read, so that a
// conversion evaluates only its formulas. Nothing here checks parameters:
// ValidateCoordinateSystem (QvCalibrationValidation.h) does that before a
// chart calibration takes a record.
//
// Angles are radians, lengths metres. The datum is not owned; it belongs to
// the datum table and outlives every record.
//
// Local horizontal frame (type Horizontal): origin at the given position,
// x north, y east, z up along the WGS 84 ellipsoid normal, metres; always on
// WGS84Datum. Its matrices map to and from the program geocentric frame
// (QvGeocentric.h: Y towards longitude 90 degrees west).
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Geodesy/QvDatum.h"
#include "QvLibC/Geodesy/QvGeoPos3.h"
#include "QvLibC/Geometry/QvMatrix4.h"

#include <cstdint>

enum class CoordinateSystemType : uint32_t { Geographic = 0, Global = 1, Horizontal = 2, Projection = 3 };

enum class ProjectionKind : uint32_t {
    Unknown = 0,
    Mercator = 1,
    TransverseMercator = 2,
    EquidistantCylindrical = 3,
    LambertConformalConic = 4,
    Orthographic = 5,
    ObliqueStereographic = 6,
    RD = 7,
    PolarStereographic = 8,
};

struct CCoordinateSystem {
    CoordinateSystemType type = CoordinateSystemType::Geographic;
    ProjectionKind kind = ProjectionKind::Unknown;   // Unknown unless type is Projection
    const CDatum* datum = nullptr;
    double k0 = 0.0;       // scale factor (kinds 2, 6, 8)
    double lat0 = 0.0;     // latitude of origin (kinds 2, 4)
    double long0 = 0.0;    // central meridian (kinds 1 to 6 and 8); Horizontal: the origin's longitude
    double lat1 = 0.0;     // kind 3 standard parallel, 4 first standard parallel, 5 and 6 origin
                           // latitude, 8 latitude of true scale; Horizontal: the origin's latitude
    double lat2 = 0.0;     // kind 4 second standard parallel
    double height = 0.0;   // Horizontal: the origin's ellipsoidal height, m

    // Derived values, filled by the builders; which are used depends on the
    // type and kind (the others stay zero).
    double m0 = 0.0;             // kind 2: MeridianArc of lat0, m
    double parallelScale = 0.0;  // kind 3: D, x = a (lambda - long0) D
    double n = 0.0;              // kind 4: cone constant
    double f = 0.0;              // kind 4: F, rho = a F t^n
    double rho0 = 0.0;           // kind 4: rho at lat0, m
    double chi1 = 0.0;           // kind 6: conformal latitude of lat1
    double sinChi1 = 0.0;        // kind 6
    double cosChi1 = 0.0;        // kind 6
    double m1 = 0.0;             // kind 6: cos lat1 / sqrt(1 - e^2 sin^2 lat1)
    double p = 0.0;              // kind 8: rho = P t, m
    int32_t poleSign = 0;        // kind 8: +1 north pole, -1 south pole
    CMatrix4 fromLocal;          // Horizontal: local frame -> program geocentric
    CMatrix4 toLocal;            // Horizontal: program geocentric -> local frame
};

// A local horizontal frame at `origin` (WGS 84, height in metres). Needs the
// geodetic database (WGS84Datum, WGS84Ellipsoid); without it the record's
// datum is null and its matrices are NaN.
void MakeHorizontalCoordinateSystem(CCoordinateSystem& out, const CGeoPos3& origin);

// The from-local matrix of a frame at `origin`: rotation rows north, east, up
// in program geocentric axes, translation the origin's geocentric point on
// WGS84Ellipsoid.
void MakeHorizontalFrame(CMatrix4& out, const CGeoPos3& origin);

// Type Projection, kind Mercator. The chart engine passes long0 = 0.
void MakeMercatorCoordinateSystem(CCoordinateSystem& out, double long0, const CDatum* datum);

// Type Projection, kind Transverse Mercator, with m0 = MeridianArc(lat0).
void MakeTransverseMercatorCoordinateSystem(CCoordinateSystem& out, double k0, double lat0,
                                            double long0, const CDatum* datum);

// Builders of the other kinds. The chart engine builds none of them; they
// exist so that every projection formula can be used and checked.
//
// Equidistant cylindrical on the sphere of radius a (the ellipsoid's
// semi-major axis) with standard parallel lat1: D = cos lat1.
void MakeEquidistantCylindricalCoordinateSystem(CCoordinateSystem& out, double lat1, double long0,
                                                const CDatum* datum);
// Lambert conformal conic with standard parallels lat1 and lat2 (equal
// parallels give the tangent cone, n = sin lat1) and latitude of origin lat0.
void MakeLambertConformalConicCoordinateSystem(CCoordinateSystem& out, double lat1, double lat2,
                                               double lat0, double long0, const CDatum* datum);
// Orthographic about (lat1, long0); its conversions are not implemented.
void MakeOrthographicCoordinateSystem(CCoordinateSystem& out, double lat1, double long0,
                                      const CDatum* datum);
// Oblique stereographic on the conformal sphere about (lat1, long0) with
// scale k0 at the origin.
void MakeObliqueStereographicCoordinateSystem(CCoordinateSystem& out, double k0, double lat1,
                                              double long0, const CDatum* datum);
// Polar stereographic about the pole on lat1's side (lat1 >= 0: north).
// Scale k0 at lat1: lat1 = +-pi/2 gives scale k0 at the pole (EPSG variant
// A), any other lat1 with k0 = 1 true scale along that parallel (variant B).
void MakePolarStereographicCoordinateSystem(CCoordinateSystem& out, double k0, double lat1,
                                            double long0, const CDatum* datum);
// The Dutch RD grid: kind RD on RDOldDatum, no parameters.
void MakeRDCoordinateSystem(CCoordinateSystem& out);

// Exact comparison of the fields that define the system for its type and
// kind; the datums are not compared.
bool CoordinateSystemsEqual(const CCoordinateSystem& a, const CCoordinateSystem& b);

// "Geographic", "Global", "Horizontal", "Projection"; "Invalid" for any other
// value.
CStr CoordinateSystemTypeName(CoordinateSystemType type);

// "Unknown", "Mercator", ..., "Polar Stereographic" for kinds 0 to 8;
// "Invalid" for any other value. Constant Windows-1252 (ASCII) text.
const char* ProjectionKindName(ProjectionKind kind);

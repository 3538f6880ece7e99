// Sections: datum records; coordinate systems.
#include "QvLibC/MXJ2/QvMXJ2CoordinateRecord.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvStreamFunctions.h"
#include "QvLibC/Geodesy/QvBuiltInDatumRow.h"
#include "QvLibC/Geodesy/QvDatumTable.h"
#include "QvLibC/Geodesy/QvGeodeticCalibration.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/MXJ2/QvMXJ2Constants.h"
#include "QvLibC/MXJ2/QvMXJ2StoredValues.h"

#include <cmath>
#include <numbers>

namespace {

// ---- Datum records -----------------------------------------------------------------

constexpr uint8_t kDatumBuiltIn = 0;
// Layout 4 stores position and offset, four doubles; layout 3 stores the offset alone.
constexpr uint8_t kDatumShift = 1;
// Nine doubles: seven published parameters, the ellipsoid's semi-major axis and its inverse
// flattening.
constexpr uint8_t kDatumUser = 2;

// Highest class of a built-in datum found by code.
constexpr uint32_t kLayout4DatumClass = 2;
// Lower than for layout 4, so a built-in datum of class 2 goes into a layout-3 file as a user
// record.
constexpr uint32_t kLayout3DatumClass = 1;

// Arc seconds per radian.
constexpr double kSecondsPerRadian = 648000.0 / std::numbers::pi;

// Throws instead of setting an error code, so callers can use the reference without a check.
CDatumTable& Datums()
{
    if (GeodeticDatabase == nullptr || GeodeticDatabase->DatumTable() == nullptr)
        throw CException("MXJ2 chart header: the geodetic database is not running");
    return *GeodeticDatabase->DatumTable();
}

// NaN and infinities are refused here, so the range checks and table lookups that follow see
// finite numbers only. On failure the values before the bad one have already been stored.
bool ReadFiniteDoubles(CStream& stream, double* values, int32_t count, int32_t& error)
{
    for (int32_t i = 0; i < count; ++i) {
        if (!StreamRead64c(stream, values[i], error)) return false;
        if (!std::isfinite(values[i])) {
            error = ErrFileFormat;
            return false;
        }
    }
    return true;
}

// The geographic position (on the projection's own datum) of the centre
// pixel of a layout-3 image, from the points read so far and the projection
// put on WGS 84.
bool Layout3CentrePosition(const MXJ2Layout3Image& image, const CCoordinateSystem& system, CGeoPos& position,
                           int32_t& error)
{
    // The datum is what the caller is still reading, and a Mercator projection arrives with a null
    // one. The copy gets a usable datum without touching the caller's system.
    CCoordinateSystem onWgs84 = system;
    onWgs84.datum = WGS84Datum;
    const CMXJ2ChartHeader& h = *image.header;
    CGeodeticCalibration calibration;
    // The header's points must have been read before the datum record. Every count other than 2
    // takes the three-point form.
    if (h.PointCount == 2)
        calibration.SetCalibration2(h.PixelPoints[0], h.PixelPoints[1], h.GridPoints[0], h.GridPoints[1], image.width,
                                    image.height, onWgs84, error);
    else
        calibration.SetCalibration3(h.PixelPoints[0], h.PixelPoints[1], h.PixelPoints[2], h.GridPoints[0],
                                    h.GridPoints[1], h.GridPoints[2], image.width, image.height, onWgs84, error);
    if (error != ErrNone) return false;
    CPoint2D centre;
    calibration.GetCentrePixel(centre);
    calibration.PixelToLocalGeo(position, centre);
    return true;
}

// Returns null with the error set on failure. The datum returned comes from the datum table and is
// not the caller's to delete. Image and system are used only for a layout-3 shift record.
const CDatum* ReadDatumRecord(CStream& stream, MXJ2Layout layout, const MXJ2Layout3Image& image,
                              const CCoordinateSystem& system, int32_t& error)
{
    uint8_t kind = 0;
    if (!StreamRead8(stream, kind, error)) return nullptr;
    if (kind == kDatumBuiltIn) {
        CStr code;
        const bool read = layout == MXJ2Layout::Layout4 ? StreamReadString(stream, code, error)
                                                        : ReadMXJ2ScrambledString(stream, kMXJ2KeyDatumCode, code, error);
        if (!read) return nullptr;
        // The level must match the class limit WriteDatumRecord applies, or a code it wrote would
        // not be found again.
        const uint32_t level = layout == MXJ2Layout::Layout4 ? kLayout4DatumClass : kLayout3DatumClass;
        return Datums().FindByCode(code.Text(), level, error);
    }
    if (kind == kDatumShift) {
        double v[4] = {};
        CGeoPos position;
        CGeoPos offset;
        if (layout == MXJ2Layout::Layout4) {
            if (!ReadFiniteDoubles(stream, v, 4, error)) return nullptr;
            position = {v[0], v[1]};
            offset = {v[2], v[3]};
        } else {
            // Only the offset is in the file, so it lands in v[0] and v[1]. The position it
            // applies to is worked out from the centre of the image.
            if (!ReadFiniteDoubles(stream, v, 2, error)) return nullptr;
            offset = {v[0], v[1]};
            if (!Layout3CentrePosition(image, system, position, error)) return nullptr;
        }
        return Datums().FindOrAddShiftDatum(position, offset);
    }
    if (kind == kDatumUser) {
        double v[9] = {};
        if (!ReadFiniteDoubles(stream, v, 9, error)) return nullptr;
        // The axis must be positive. The polar axis is a * (1 - 1 / v[8]), so an inverse
        // flattening of 1 would make it zero and smaller positive values negative; 298.257 passes,
        // while 0, sometimes used to denote a sphere, is refused.
        if (v[7] <= 0.0 || v[8] <= 1.0) {
            error = ErrFileFormat;
            return nullptr;
        }
        CDatumTable& table = Datums();
        const CEllipsoid* ellipsoid = table.Ellipsoids().FindOrAddUserEllipsoid(v[7], v[8]);
        return table.FindOrAddUserDatum(ellipsoid,
                                        CDatumParameters::FromPublished(v[0], v[1], v[2], v[3], v[4], v[5], v[6]));
    }
    error = ErrChartDatumType;
    return nullptr;
}

// The published coordinate-frame form of a datum's parameters: the row of a
// built-in datum as the table was made from, the inverse of
// CDatumParameters::FromPublished for a user datum.
void PublishedParameters(const CDatum& datum, double (&v)[7])
{
    int32_t index = 0;
    // A built-in datum takes its row unchanged, which avoids rounding from converting back and
    // forth. If the code has no row, the conversion below is used instead.
    if (datum.origin == DatumOrigin::BuiltIn && FindBuiltInDatumIndex(datum.code, index)) {
        const CBuiltInDatumRow& row = kBuiltInDatumRows[index];
        const double published[7] = {row.tX, row.tY, row.tZ, row.rX, row.rY, row.rZ, row.ds};
        for (int32_t i = 0; i < 7; ++i) v[i] = published[i];
        return;
    }
    // The signs of the Y shift and of the X and Z rotations are turned, the others kept. Rotations
    // go from radians to arc seconds, and the scale factor to parts per million: 1.0000025 becomes
    // 2.5. Any change here needs the matching change in FromPublished.
    const CDatumParameters& p = datum.parameters;
    v[0] = p.dX;
    v[1] = -p.dY;
    v[2] = p.dZ;
    v[3] = -p.rX * kSecondsPerRadian;
    v[4] = p.rY * kSecondsPerRadian;
    v[5] = -p.rZ * kSecondsPerRadian;
    v[6] = (p.scale - 1.0) * 1e6;
}

// Stops at the first failed write, with the earlier values already in the stream.
bool WriteDoubles(CStream& stream, const double* values, int32_t count, int32_t& error)
{
    for (int32_t i = 0; i < count; ++i)
        if (!StreamWrite64b(stream, values[i], error)) return false;
    return true;
}

// Counterpart of ReadDatumRecord: the kind bytes, the order of values and the choice by layout
// must stay the same in both.
void WriteDatumRecord(CStream& stream, const CDatum* datum, MXJ2Layout layout, int32_t& error)
{
    if (datum == nullptr) {
        error = ErrChartDatumType;
        return;
    }
    const uint32_t codeClass = layout == MXJ2Layout::Layout4 ? kLayout4DatumClass : kLayout3DatumClass;
    // Only a class the reader will look up may be stored by its code. A built-in datum outside
    // that range falls through to the user form below, which needs no lookup.
    if (datum->origin == DatumOrigin::BuiltIn && datum->classLevel >= 1 && datum->classLevel <= codeClass) {
        if (!StreamWrite8(stream, kDatumBuiltIn, error)) return;
        if (layout == MXJ2Layout::Layout4) StreamWriteString(stream, CStr(datum->code), error);
        else WriteMXJ2ScrambledString(stream, kMXJ2KeyDatumCode, CStr(datum->code), error);
        return;
    }
    // Layout 3 has no room for the position, so writing starts at v + 2, the offset. On reading,
    // the image centre takes the place of the stored position.
    if (datum->origin == DatumOrigin::PositionShift) {
        const double v[4] = {datum->shiftPosition.latitude, datum->shiftPosition.longitude,
                             datum->shiftOffset.latitude, datum->shiftOffset.longitude};
        if (!StreamWrite8(stream, kDatumShift, error)) return;
        if (layout == MXJ2Layout::Layout4) WriteDoubles(stream, v, 4, error);
        else WriteDoubles(stream, v + 2, 2, error);
        return;
    }
    // Built-in datums reaching this point are those whose class the layout does not allow by code.
    // They are written out in full and come back as user datums.
    if (datum->origin == DatumOrigin::User || datum->origin == DatumOrigin::BuiltIn) {
        double v[9] = {};
        double published[7] = {};
        PublishedParameters(*datum, published);
        for (int32_t i = 0; i < 7; ++i) v[i] = published[i];
        v[7] = datum->ellipsoid->a;
        v[8] = datum->ellipsoid->inverseFlattening;
        if (StreamWrite8(stream, kDatumUser, error)) WriteDoubles(stream, v, 9, error);
        return;
    }
    error = ErrChartDatumType;
}

} // namespace

// ---- Coordinate systems ------------------------------------------------------------------

void ReadMXJ2CoordinateSystemData(CStream& stream, uint8_t selector, MXJ2Layout layout, const MXJ2Layout3Image& image,
                                  CCoordinateSystem& system, int32_t& error)
{
    // Reset first, so that after an error the caller holds a default system and not a half-filled
    // one.
    system = CCoordinateSystem{};
    error = ErrNone;
    // RD is complete in itself: nothing is read from the stream for it, just as the writer stores
    // nothing.
    if (selector == kMXJ2SelectorRD) {
        MakeRDCoordinateSystem(system);
        return;
    }
    // A provisional projection, needed because a layout-3 shift record can only be resolved with
    // one. The final system is made after the datum is known.
    CCoordinateSystem projection;
    double parameters[2] = {};          // k0, long0
    if (selector == kMXJ2SelectorMercator) {
        MakeMercatorCoordinateSystem(projection, 0.0, nullptr);
    } else if (selector == kMXJ2SelectorTransverseMercator) {
        // Scale factor first, then central meridian, both ahead of the datum record, as the writer
        // puts them.
        if (!StreamRead64c(stream, parameters[0], error) || !StreamRead64c(stream, parameters[1], error)) return;
        MakeTransverseMercatorCoordinateSystem(projection, parameters[0], 0.0, parameters[1], WGS84Datum);
    } else {
        error = ErrProjectionUnknown;
        return;
    }
    const CDatum* datum = ReadDatumRecord(stream, layout, image, projection, error);
    if (datum == nullptr) return;
    // Made again from the same parameters, now with the datum that was read.
    if (selector == kMXJ2SelectorMercator) MakeMercatorCoordinateSystem(system, 0.0, datum);
    else MakeTransverseMercatorCoordinateSystem(system, parameters[0], 0.0, parameters[1], datum);
}

// Looks the projection up in a small table. For a kind without a row the selector keeps its old
// value and the error is set.
bool MXJ2CoordinateSelector(const CCoordinateSystem& system, uint8_t& selector, int32_t& error)
{
    struct Row {
        ProjectionKind kind;
        uint8_t selector;
    };
    constexpr Row kRows[] = {{ProjectionKind::Mercator, kMXJ2SelectorMercator},
                             {ProjectionKind::RD, kMXJ2SelectorRD},
                             {ProjectionKind::TransverseMercator, kMXJ2SelectorTransverseMercator}};
    error = ErrNone;
    for (const Row& row : kRows) {
        if (row.kind == system.kind) {
            selector = row.selector;
            return true;
        }
    }
    error = ErrProjectionUnknown;
    return false;
}

// Writes what follows the selector, not the selector itself; the caller has to store that, since
// the reader receives it as an argument.
void WriteMXJ2CoordinateSystemData(CStream& stream, const CCoordinateSystem& system, MXJ2Layout layout,
                                   int32_t& error)
{
    uint8_t selector = 0;
    // Leaves in two cases: an unknown projection, with the error set, and RD, without one because
    // it has no data to store.
    if (!MXJ2CoordinateSelector(system, selector, error) || selector == kMXJ2SelectorRD) return;
    if (selector == kMXJ2SelectorTransverseMercator &&
        (!StreamWrite64b(stream, system.k0, error) || !StreamWrite64b(stream, system.long0, error)))
        return;
    WriteDatumRecord(stream, system.datum, layout, error);
}

// QvCalibrationPixel.cpp: pixel conversion between two calibrations.
#include "QvLibC/Geodesy/QvCalibrationPixel.h"

#include "QvLibC/Geodesy/QvAffine2D.h"
#include "QvLibC/Geodesy/QvMapProjections.h"

#include <limits>

namespace {

// Carries a pixel from one chart to another through grid coordinates, going by way of latitude and
// longitude only when the two systems differ. Both calibrations must pass this check first, since
// the conversion dereferences their datums.
bool Usable(const CGeodeticCalibration& calibration)
{
    return calibration.Error() == 0 && calibration.CoordinateSystem().datum != nullptr;
}

} // namespace

void ConvertCalibrationPixel(CPoint2D& targetPixel, const CGeodeticCalibration& target,
                             const CPoint2D& sourcePixel, const CGeodeticCalibration& source)
{
    if (!Usable(source) || !Usable(target)) {
        constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
        targetPixel = CPoint2D{kNaN, kNaN};
        return;
    }
    const CCoordinateSystem& from = source.CoordinateSystem();
    const CCoordinateSystem& to = target.CoordinateSystem();
    CPoint2D grid;
    PixelToProjected(grid, sourcePixel, source.Inverse());
    const bool sameDatum = DatumsEquivalent(*from.datum, *to.datum);
    const bool sameSystem = CoordinateSystemsEqual(from, to);
    // Skipping the round trip leaves the grid coordinates exactly as they are. With equivalent
    // datums but different projections, only the datum shift is skipped.
    if (!(sameDatum && sameSystem)) {
        CGeoPos position;
        ProjectedToGeo(position, grid, from);
        if (!sameDatum) {
            CGeoPos3 shifted;
            DatumTransform(shifted, *to.datum, position, *from.datum);
            // Only latitude and longitude go on to the target's projection.
            position = CGeoPos{shifted.latitude, shifted.longitude};
        }
        GeoToProjected(grid, position, to);
    }
    ProjectedToPixel(targetPixel, grid, target.Forward());
}

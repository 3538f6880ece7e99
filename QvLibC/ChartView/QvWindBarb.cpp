#include "QvLibC/ChartView/QvWindBarb.h"

#include "QvLibC/Base/QvUnitTable.h"
#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Geodesy/QvGeodeticCalibration.h"
#include "QvLibC/Geometry/QvVectorMath.h"
#include "QvLibC/Graphics/QvBmp32.h"

#include <cmath>

namespace {

constexpr double kWindBarbCalmKnots = 0.1;
constexpr float kWindBarbMaxPixels = 300.0f;
constexpr float kWindBarbAngle = -1.3089970f;     // barbs leave the staff at -75 degrees
constexpr float kWindArrowHeadAngle = 2.6179940f; // 150 degrees
constexpr double kWindBarbFull = 0.35;            // full barb and pennant, of the vector's length
constexpr double kWindBarbHalf = 0.23;
constexpr double kWindBarbSpacing = 0.1;
constexpr double kWindPennantKnots = 48.0;
constexpr double kWindPennantOnlyKnots = 88.0;
constexpr double kWindFirstHalfKnots = 3.0;
constexpr double kWindStepKnots = 5.0;

// What a barb carries for a speed in knots.
struct WindBarbCounts {
    bool pennant = false;
    int32_t full = 0;
    bool half = false;
};

// Half-open bands of 5 knots: [3, 8) a half barb, [8, 13) a full one, and
// so on up to [43, 48) four and a half; from 48 a pennant, and the bands
// start again at 48 (nothing more) up to [83, 88) three and a half; from 88
// the pennant alone.
WindBarbCounts WindBarbCountsFor(double knots)
{
    WindBarbCounts counts;
    int32_t halves = 0;
    if (knots >= kWindPennantOnlyKnots) {
        counts.pennant = true;
    } else if (knots >= kWindPennantKnots) {
        counts.pennant = true;
        halves = static_cast<int32_t>(std::floor((knots - kWindPennantKnots) / kWindStepKnots));
    } else if (knots >= kWindFirstHalfKnots) {
        halves = static_cast<int32_t>(std::floor((knots - kWindFirstHalfKnots) / kWindStepKnots)) + 1;
    }
    counts.full = halves / 2;
    counts.half = halves % 2 != 0;
    return counts;
}

// P + k v on the screen, the vector's y pointing up.
CPoint2D WindAlong(const CPoint2D& p, const CPoint2F& v, double k)
{
    return {p.x + k * v.x, p.y - k * v.y};
}

void WindDrawBarb(CBmp32& bitmap, const CPoint2D& p, const CPoint2F& v, double knots, uint32_t colour)
{
    if (!(p.x + 1.0 < 0.0)) bitmap.DrawCircle(p, 1.0, colour);
    bitmap.DrawLineAA(p, WindAlong(p, v, -1.0), colour);

    CPoint2F b;
    RotateVectorByAngleF(b, v, kWindBarbAngle);
    const auto barbFoot = [&](double f, double share) {
        const CPoint2D base = WindAlong(p, v, -f);
        return CPoint2D{base.x - share * b.x, base.y + share * b.y};
    };

    const WindBarbCounts counts = WindBarbCountsFor(knots);
    double f = 1.0;
    if (counts.pennant) {
        const CPoint2D pennant[] = {WindAlong(p, v, -1.0), barbFoot(0.95, kWindBarbFull), WindAlong(p, v, -0.9)};
        bitmap.FillPolygon(pennant, 3, colour);
        f = 0.85;
    }
    for (int32_t i = 0; i < counts.full; ++i, f -= kWindBarbSpacing)
        bitmap.DrawLineAA(WindAlong(p, v, -f), barbFoot(f, kWindBarbFull), colour);
    if (counts.half) {
        // Alone it sits a step in from the end of the staff.
        if (!counts.pennant && counts.full == 0) f = 1.0 - kWindBarbSpacing;
        bitmap.DrawLineAA(WindAlong(p, v, -f), barbFoot(f, kWindBarbHalf), colour);
    }
}

void WindDrawArrow(CBmp32& bitmap, const CPoint2D& p, const CPoint2F& v, uint32_t colour)
{
    const CPoint2D tip = WindAlong(p, v, 0.5);
    bitmap.DrawLineAA(WindAlong(p, v, -0.5), tip, colour);
    for (const float angle : {kWindArrowHeadAngle, -kWindArrowHeadAngle}) {
        CPoint2F head;
        RotateVectorByAngleF(head, v, angle);
        bitmap.DrawLineAA(tip, WindAlong(tip, head, 0.2), colour);
    }
}

} // namespace

bool DrawWindBarb(CBmp32& bitmap, const CGeodeticCalibration& calibration, const CPoint2D& pixel,
                  const CPoint2F& wind, uint32_t colour, float factor, const CVectorScale& scale, WindGlyph glyph)
{
    const float speed = std::sqrt(wind.x * wind.x + wind.y * wind.y);
    const double knots = ConvertQuantity(speed, kUnitMetrePerSecond, kUnitKnot);
    if (!(knots >= kWindBarbCalmKnots)) return false;

    float sine = 0.0f;
    float cosine = 0.0f;
    SinCosF(-static_cast<float>(calibration.GetNorthAngle(pixel)), sine, cosine);
    CPoint2F v;
    RotateVectorF(v, wind, sine, cosine);
    DivideVectorF(v, factor);
    const float length = VectorLengthF(v);
    if (scale.FixedMode == 0 && length > kWindBarbMaxPixels) ScaleVectorF(v, kWindBarbMaxPixels / length);

    if (glyph == WindGlyph::Barb) WindDrawBarb(bitmap, pixel, v, knots, colour);
    else WindDrawArrow(bitmap, pixel, v, colour);
    return true;
}

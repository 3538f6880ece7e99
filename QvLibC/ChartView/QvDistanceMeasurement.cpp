// QvDistanceMeasurement.cpp: DrawDistanceMeasurement: markers, legs and the
// label boxes of the label modes.
#include "QvLibC/ChartView/QvChartAnnotations.h"

#include "QvLibC/ChartView/QvInfoBox.h"
#include "QvLibC/ChartView/QvOverlayColours.h"
#include "QvLibC/ChartView/QvOverlayDrawing.h"
#include "QvLibC/Geodesy/QvGeodeticCalibration.h"
#include "QvLibC/Geodesy/QvGreatCircle.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/UI/QvScreenScale.h"

#include <array>

namespace {

// Radii of the three triangle markers, screen units down.
constexpr int32_t kMeasureMarkerInner = 5;
// The coloured triangle, radius 6, lies between halo triangles of radius 5 and 7, so it stands out
// from the chart on both sides.
constexpr int32_t kMeasureMarkerOuter = 7;
constexpr int32_t kMeasureMarkerMiddle = 6;

// Bundles the caller's font pointers so that the label builders can choose by point and mode;
// nothing here creates or frees a font.
struct MeasurementFonts {
    platform::Font* largeBold;
    platform::Font* largeRegular;
    platform::Font* smallBold;
    platform::Font* smallRegular;
};

// The texts of one point's label.
struct MeasurementTexts {
    CStr total;
    CStr leg;
    CStr bearing;
};

// Where one point's label lies within its box (pixels from the box's top).
struct MeasurementLabel {
    // Only the first `count` entries of `lines` and `tops` are meaningful; the rest keep their
    // defaults and must not be measured or drawn.
    std::array<InfoLine, 3> lines;
    std::array<int32_t, 3> tops{};
    int32_t count = 0;
    int32_t separator = -1;     // none when negative
    int32_t height = 0;
};

// The coloured triangle is drawn last so that neither halo covers it where the outlines touch.
void DrawMeasureMarkers(CBmp32& bitmap, const CPoint2D& p)
{
    DrawTriangleMarker(bitmap, p, OverlayColours.markerHalo, ScaleY(kMeasureMarkerInner));
    DrawTriangleMarker(bitmap, p, OverlayColours.markerHalo, ScaleY(kMeasureMarkerOuter));
    DrawTriangleMarker(bitmap, p, OverlayColours.measureLine, ScaleY(kMeasureMarkerMiddle));
}

// One margin `v` above and one below the text: with v = 1 and a text 14 pixels high the box is 16
// high.
MeasurementLabel SingleLineLabel(CBmp32& bitmap, const CStr& text, platform::Font* font)
{
    const int32_t v = ScaleY(1);
    MeasurementLabel label;
    label.lines[0] = MeasureInfoLine(bitmap, text, font);
    label.tops[0] = v;
    label.count = 1;
    label.height = 2 * v + label.lines[0].size.cy;
    return label;
}

// First line, separator, second line.
MeasurementLabel SeparatedLabel(CBmp32& bitmap, const CStr& first, const CStr& second, platform::Font* font)
{
    // The separator lies in the gap between the two lines. With v = 1 and both texts 14 high, the
    // lines start at 1 and 16, the separator is at 15 and the height is 31.
    const int32_t v = ScaleY(1);
    MeasurementLabel label;
    label.lines[0] = MeasureInfoLine(bitmap, first, font);
    label.lines[1] = MeasureInfoLine(bitmap, second, font);
    const int32_t h1 = label.lines[0].size.cy;
    label.tops[0] = v;
    label.separator = v + h1;
    label.tops[1] = 2 * v + h1;
    label.count = 2;
    label.height = 3 * v + h1 + label.lines[1].size.cy;
    return label;
}

// `points` is the number of points in the whole measurement, not the index of this one. With two
// points the only leg equals the total, so the leg line is left out.
MeasurementLabel FullLabel(CBmp32& bitmap, const MeasurementTexts& texts, int32_t points, bool last,
                           const MeasurementFonts& fonts)
{
    const int32_t v = ScaleY(1);
    platform::Font* firstFont = last ? fonts.largeBold : fonts.smallBold;
    // With two points the labelled point is also the last, so both lines use the large bold font.
    // In longer measurements the large regular font sets the last point's leg and bearing apart
    // from its total.
    platform::Font* otherFont = !last ? fonts.smallRegular : points > 2 ? fonts.largeRegular : fonts.largeBold;
    MeasurementLabel label;
    label.lines[0] = MeasureInfoLine(bitmap, texts.total, firstFont);
    const int32_t h1 = label.lines[0].size.cy;
    if (points == 2) {
        label.lines[1] = MeasureInfoLine(bitmap, texts.bearing, otherFont);
        // Without a separator the spare margin moves above the first line: with v = 1 and texts 14
        // high, the tops are 2 and 16 and the height stays 31, as in a separated label.
        label.tops[0] = 2 * v;
        label.tops[1] = 2 * v + h1;
        label.count = 2;
        label.height = 3 * v + h1 + label.lines[1].size.cy;
        return label;
    }
    label.lines[1] = MeasureInfoLine(bitmap, texts.leg, otherFont);
    label.lines[2] = MeasureInfoLine(bitmap, texts.bearing, otherFont);
    const int32_t h2 = label.lines[1].size.cy;
    // The separator parts the total from the two leg lines. With v = 1 and texts 14 high, the tops
    // are 1, 16 and 30, the separator is at 15 and the height is 45.
    label.tops[0] = v;
    label.separator = v + h1;
    label.tops[1] = 2 * v + h1;
    label.tops[2] = 2 * v + h1 + h2;
    label.count = 3;
    label.height = 3 * v + h1 + h2 + label.lines[2].size.cy;
    return label;
}

// The label of point `i` (1 .. points - 1) in the mode; count 0 for none.
MeasurementLabel LabelForPoint(CBmp32& bitmap, MeasurementLabelMode mode, int32_t i, int32_t points,
                               const MeasurementTexts& texts, const MeasurementFonts& fonts)
{
    const bool last = i == points - 1;
    switch (mode) {
    case MeasurementLabelMode::TotalOnly:
        return last ? SingleLineLabel(bitmap, texts.total, fonts.smallBold) : MeasurementLabel{};
    case MeasurementLabelMode::Bearings:
        return last ? SeparatedLabel(bitmap, texts.total, texts.bearing, fonts.smallBold)
                    : SingleLineLabel(bitmap, texts.bearing, fonts.smallRegular);
    case MeasurementLabelMode::Full:
        return FullLabel(bitmap, texts, points, last, fonts);
    // An unlisted mode value yields count 0, which the caller takes as no box to draw.
    default:
        return MeasurementLabel{};
    }
}

// The half-pixel limits follow from pixel centres at whole numbers: column 0 begins at -0.5. In a
// view 800 pixels wide, a box 60 wide is still drawn until p.x reaches 859.5.
void DrawMeasurementLabel(CBmp32& bitmap, const CGeodeticCalibration& calibration, const CPoint2D& p,
                          const MeasurementLabel& label)
{
    // The span covers only the filled lines, so unused array entries cannot influence the box
    // width.
    const std::span<const InfoLine> lines(label.lines.data(), static_cast<size_t>(label.count));
    const int32_t widest = WidestInfoLine(lines);
    // A box is drawn while its point is on the view or the box can still
    // reach into it from beyond the right or bottom edge.
    if (!(p.x >= -0.5 && p.x < calibration.Width() + CInfoBox::WidthFor(widest) - 0.5 && p.y >= -0.5 &&
          p.y < calibration.Height() + label.height - 0.5))
        return;
    const CInfoBox box(p, widest, label.height);
    box.DrawFrame(bitmap);
    // The label's rows count from the box's top, so box.Top() is added to turn them into bitmap
    // rows.
    for (int32_t k = 0; k < label.count; ++k) box.DrawLine(bitmap, label.lines[static_cast<size_t>(k)],
                                                           box.Top() + label.tops[static_cast<size_t>(k)]);
    if (label.separator >= 0) box.DrawSeparator(bitmap, box.Top() + label.separator);
}

} // namespace

// Walks the points once, drawing marker, leg and label for each before moving on; a later leg can
// therefore cross an earlier box. An empty list draws nothing, and a single point gets its marker
// only.
void DrawDistanceMeasurement(CBmp32& bitmap, const CGeodeticCalibration& calibration,
                             const CPtrList<CGeoPos>& points, UnitId smallDistanceUnit, UnitId distanceUnit,
                             platform::Font* largeBold, platform::Font* largeRegular, platform::Font* smallBold,
                             platform::Font* smallRegular, MeasurementLabelMode labelMode)
{
    const int32_t count = points.Count();
    if (count == 0) return;
    const MeasurementFonts fonts{largeBold, largeRegular, smallBold, smallRegular};
    // Carries the last point's pixel into the next step, so each point is converted once and
    // consecutive legs join exactly.
    CPoint2D previous;
    calibration.GeoToPixel(previous, *points[0]);
    DrawMeasureMarkers(bitmap, previous);
    double total = 0.0;
    for (int32_t i = 1; i < count; ++i) {
        CPoint2D p;
        calibration.GeoToPixel(p, *points[i]);
        DrawMeasureMarkers(bitmap, p);
        bitmap.DrawLineAA(previous, p, OverlayColours.measureLine);
        // The total adds the unrounded legs, not their displayed texts, so display rounding does
        // not build up. Example: legs of 1000 and 500 give 1500 as total and 500 as leg at the
        // third point.
        const double leg = FlatDistance(*points[i - 1], *points[i]);
        total += leg;
        // All three texts are made in every mode, and LabelForPoint picks from them. The bearing
        // is that of the arriving leg, from the previous point to this one.
        const MeasurementTexts texts{DistanceText(total, distanceUnit, smallDistanceUnit),
                                     DistanceText(leg, distanceUnit, smallDistanceUnit),
                                     BearingText(GeoBearing(*points[i - 1], *points[i]))};
        const MeasurementLabel label = LabelForPoint(bitmap, labelMode, i, count, texts, fonts);
        if (label.count > 0) DrawMeasurementLabel(bitmap, calibration, p, label);
        previous = p;
    }
}

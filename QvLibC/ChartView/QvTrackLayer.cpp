// QvTrackLayer.cpp: DrawTrack and its subdivision, the time marks and the
// replay marker.
//
// Distances along the track are compared in 0.1 m, the unit of the points'
// cumulative distance; the excess of a point is its flat distance from the
// view centre minus the visible radius, in 0.1 m, rounded. All such sums are
// 64-bit: a cumulative distance may use the whole 32-bit range.
#include "QvLibC/ChartView/QvTrackLayer.h"

#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvFormatDateTime.h"
#include "QvLibC/ChartView/QvInfoBox.h"
#include "QvLibC/ChartView/QvOverlayColours.h"
#include "QvLibC/ChartView/QvOverlayDrawing.h"
#include "QvLibC/ChartView/QvWaypointLayer.h"
#include "QvLibC/Geodesy/QvGeodeticCalibration.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/Graphics/QvColourScheme.h"
#include "QvLibC/Nav/QvNavTrack.h"
#include "QvLibC/UI/QvScreenScale.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kTrackToleranceUnits = 8;        // screen units across: chord length before a split
constexpr int32_t kTrackToleranceStep = 25;        // segments between two coarsenings
constexpr double kTrackToleranceGrowth = 1.5;
constexpr int32_t kTrackMajorMarkSpacing = 25;     // pixels between marks on average, at least
constexpr int32_t kTrackMinorMarkSpacing = 5;
constexpr int32_t kTrackLabelOffset = 5;           // screen units right of the name's point
constexpr int32_t kTrackTimeLabelOffset = -5;      // screen units: time box ends left of the mark
constexpr int32_t kTrackReplayLabelDown = 10;      // screen units below the replay marker
constexpr int32_t kSecondsPerDayInt = 86400;
constexpr uint32_t kTrackBlack = 0xFF000000;

struct ReplayMarkerColours {
    uint32_t outline;
    uint32_t fill;
};
constexpr ReplayMarkerColours kReplayedTrackMarker{0xFF0000BF, 0x804040BF};
constexpr ReplayMarkerColours kOtherTrackOutsideMarker{0xFFFF0000, 0x80FF4040};   // replay time off its drawn part
constexpr ReplayMarkerColours kOtherTrackOnSegmentMarker{0xFF000000, 0x80808080};

CPoint2D TrackPixel(const CGeodeticCalibration& calibration, const CGeoPos& position)
{
    CPoint2D pixel;
    calibration.GeoToPixel(pixel, position);
    return pixel;
}

int64_t TrackExcess(const TrackDrawContext& context, const CGeoPos& position)
{
    // Clamped far inside the 64-bit range: a view radius may be anything.
    constexpr double kLargestExcess = 9.0e15;
    const double beyond = std::floor((FlatDistance(context.viewCentre, position) - context.visibleRadius) * 10.0 + 0.5);
    if (!(beyond > -kLargestExcess)) return static_cast<int64_t>(-kLargestExcess);
    if (beyond > kLargestExcess) return static_cast<int64_t>(kLargestExcess);
    return static_cast<int64_t>(beyond);
}

int64_t TrackDistanceBetween(const CNavTrack& track, int32_t a, int32_t b)
{
    return int64_t{track.Point(b).distance} - int64_t{track.Point(a).distance};
}

bool SamePosition(const CTrackPoint& a, const CTrackPoint& b)
{
    return a.latitude == b.latitude && a.longitude == b.longitude;
}

double LocalTime(double utc, int32_t utcOffset)
{
    return (utc * kMinutesPerDay + utcOffset) / kMinutesPerDay;
}

double UtcTime(double local, int32_t utcOffset)
{
    return (local * kMinutesPerDay - utcOffset) / kMinutesPerDay;
}

// Mark times are counted in whole milliseconds of local time, so that a mark
// falling exactly on a point's time (fixes come at whole seconds) is decided
// exactly, and stepping from mark to mark does not drift.
constexpr double kMillisecondsPerDay = 86400000.0;
constexpr int64_t kNoonMilliseconds = 43200000;

int64_t LocalMilliseconds(double utc, int32_t utcOffset)
{
    // Clamped to about 285,000 years either way, so that stepping can never
    // overflow; a time that is not a number counts as 0.
    constexpr double kLargest = 9.0e15;
    const double ms = std::floor(LocalTime(utc, utcOffset) * kMillisecondsPerDay + 0.5);
    if (std::isnan(ms)) return 0;
    return static_cast<int64_t>(std::clamp(ms, -kLargest, kLargest));
}

double MillisecondsToDateTime(int64_t milliseconds)
{
    return static_cast<double>(milliseconds) / kMillisecondsPerDay;
}

int64_t FloorDivide(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The first mark strictly after local time `local` (ms): a whole multiple of
// the interval, or for daily marks the next local noon.
int64_t NextMarkMilliseconds(int32_t interval, int64_t local)
{
    const int64_t step = int64_t{interval} * 1000;
    const int64_t origin = interval == kSecondsPerDayInt ? kNoonMilliseconds : 0;
    return (FloorDivide(local - origin, step) + 1) * step + origin;
}

// The point at fraction f of the way along the segment, rounded to a pixel.
CPoint2D TrackSegmentPoint(const TrackSegment& segment, double f)
{
    return CPoint2D{std::floor(segment.x1 + (segment.x2 - segment.x1) * f + 0.5),
                    std::floor(segment.y1 + (segment.y2 - segment.y1) * f + 0.5)};
}

// The chord a-b: halo lines, and the segment when a halo line showed.
void DrawTrackChord(TrackDrawContext& context, CTrackSegmentIndex& index, int32_t a, int32_t b, CPoint2D& pixelA,
                    const CPoint2D& pixelB, const CGeoPos& positionA)
{
    pixelA = TrackPixel(context.calibration, positionA);
    const double dx = pixelB.x - pixelA.x;
    const double dy = pixelB.y - pixelA.y;
    const double length = std::hypot(dx, dy);
    // Distinct points on one pixel leave no direction for the halo.
    if (!(length > 0.0)) return;
    const CPoint2D normal{dy / length, -dx / length};
    const uint32_t halo = OverlayColours.trackHalo;
    const bool first = context.bitmap.DrawLineAA(CPoint2D{pixelA.x + normal.x, pixelA.y + normal.y},
                                                 CPoint2D{pixelB.x + normal.x, pixelB.y + normal.y}, halo);
    const bool second = context.bitmap.DrawLineAA(CPoint2D{pixelA.x - normal.x, pixelA.y - normal.y},
                                                  CPoint2D{pixelB.x - normal.x, pixelB.y - normal.y}, halo);
    if (!first && !second) return;
    const TrackSegment segment{static_cast<float>(pixelA.x), static_cast<float>(pixelA.y),
                               static_cast<float>(pixelB.x), static_cast<float>(pixelB.y), a, b};
    const int32_t count = index.Append(segment);
    if (count % kTrackToleranceStep == 0) context.tolerance *= kTrackToleranceGrowth;
}

uint32_t TrackColour(const CNavTrack& track)
{
    const CColourScheme* scheme = ColourScheme;
    if (scheme == nullptr || !scheme->NightMode()) return track.Colour;
    return CColourScheme::Dim(track.Colour, scheme->DimFactor());
}

void DrawIndexedSegments(CBmp32& bitmap, const CTrackSegmentIndex& index, uint32_t colour)
{
    for (int32_t k = 0; k < index.Count(); ++k) {
        const TrackSegment& s = index.Segment(k);
        bitmap.DrawLineAA(CPoint2D{s.x1, s.y1}, CPoint2D{s.x2, s.y2}, colour);
    }
}

CStr TrackMarkLabel(double markTime, int32_t interval)
{
    const double timeOfDaySeconds = (markTime - std::floor(markTime)) * kSecondsPerDay;
    const bool withDate = timeOfDaySeconds < 1.0 || interval == kSecondsPerDayInt;
    return FormatDateTime(CStr(withDate ? "yyyy-mm-dd hh:nn" : "hh:nn"), markTime);
}

void DrawReplayMarker(CBmp32& bitmap, const CGeodeticCalibration& calibration, const CTrackSegmentIndex& index,
                      const TrackLayerOptions& options)
{
    const CNavTrack& track = *index.Track();
    const double t = options.replayTime;
    CPoint2D pixel;
    ReplayMarkerColours colours = options.replayedTrack ? kReplayedTrackMarker : kOtherTrackOutsideMarker;
    const int32_t k = index.FindSegmentByTime(t);
    if (k < 0) {
        if (t < track.Point(0).time) pixel = TrackPixel(calibration, TrackPointPosition(track.Point(0)));
        else if (t > track.Points().Last().time) pixel = TrackPixel(calibration, TrackPointPosition(track.Points().Last()));
        else return;   // in a stretch that is not drawn
    } else {
        const TrackSegment& segment = index.Segment(k);
        const double t1 = track.Point(segment.first).time;
        const double t2 = track.Point(segment.last).time;
        const double f = (t - t1) / (t2 - t1);
        if (!(f >= 0.0 && f <= 1.0)) return;
        pixel = TrackSegmentPoint(segment, f);
        if (!options.replayedTrack) colours = kOtherTrackOnSegmentMarker;
    }
    if (!CanAnchorTextAt(pixel)) return;
    float speed = 0.0f;
    float course = 0.0f;
    track.GetVelocityAtTime(t, speed, course);
    const double angle = course + calibration.Rotation();
    const double sine = std::sin(angle);
    const double cosine = std::cos(angle);
    if (BoatSymbol != nullptr && BoatSymbol->Count() > 0)
        DrawStyledPolyline(bitmap, pixel, BoatSymbol->Items(), BoatSymbol->Count(), sine, cosine, 1.0,
                           colours.outline, colours.fill);
    DrawRotatedCross(bitmap, pixel, sine, cosine, 1.0, kTrackBlack);
    const uint32_t labelFill = options.replayedTrack ? OverlayColours.timeLabelFill : OverlayColours.nameLabelFill;
    DrawTextLabel(bitmap, track.Name(), options.font, pixel, 0, kTrackReplayLabelDown, labelFill,
                  OverlayColours.labelText);
}

} // namespace

void DrawTrack(CBmp32& bitmap, const CGeodeticCalibration& calibration, const CGeoPos& viewCentre,
               double viewScale, double visibleRadius, CTrackSegmentIndex& index,
               const TrackLayerOptions& options)
{
    index.Clear();
    const CNavTrack* track = index.Track();
    if (track == nullptr || track->Count() < 2) return;
    TrackDrawContext context{ScaleX(kTrackToleranceUnits) * viewScale, visibleRadius, bitmap, calibration,
                             viewCentre};
    const int32_t last = track->Count() - 1;
    const CGeoPos lastPosition = TrackPointPosition(track->Point(last));
    const CPoint2D lastPixel = TrackPixel(calibration, lastPosition);
    const int64_t lastExcess = TrackExcess(context, lastPosition);
    CPoint2D firstPixel;
    int64_t firstExcess = 0;
    DrawTrackRange(context, index, 0, last, firstPixel, lastPixel, firstExcess, lastExcess, false);

    DrawIndexedSegments(bitmap, index, TrackColour(*track));
    if (track->Timed() && index.Count() > 0) {
        if (options.majorMarkInterval != 0)
            DrawTrackTimeMarks(bitmap, viewScale, index, options.majorMarkInterval, kTrackMajorMarkSpacing,
                               options.utcOffset, options.labels, options.font);
        if (options.minorMarkInterval != 0)
            DrawTrackTimeMarks(bitmap, viewScale, index, options.minorMarkInterval, kTrackMinorMarkSpacing,
                               options.utcOffset, false, options.font);
        if (options.replay) DrawReplayMarker(bitmap, calibration, index, options);
    }
    const CPoint2D& namePixel = index.Full() ? lastPixel : firstPixel;
    if (options.labels && !options.replay && CanAnchorTextAt(namePixel))
        DrawTextLabel(bitmap, track->Name(), options.font, namePixel, kTrackLabelOffset, 0,
                      OverlayColours.nameLabelFill, OverlayColours.labelText);
}

void DrawTrackRange(TrackDrawContext& context, CTrackSegmentIndex& index, int32_t a, int32_t b, CPoint2D& pixelA,
                    const CPoint2D& pixelB, int64_t& excessA, int64_t excessB, bool inside)
{
    const CNavTrack& track = *index.Track();
    const CGeoPos positionA = TrackPointPosition(track.Point(a));
    if (!inside) excessA = TrackExcess(context, positionA);
    const int64_t along = TrackDistanceBetween(track, a, b);
    // The track from a to b is at least as long as the way from a into the
    // visible circle and out again to b.
    if (!inside && along < excessB + excessA) {
        pixelA = TrackPixel(context.calibration, positionA);
        return;
    }
    if (static_cast<double>(along) >= context.tolerance * 10.0 && b - a > 1) {
        const int32_t middle = a + (b - a) / 2;
        const bool allInside = inside || excessA + along + excessB < 0;
        CPoint2D middlePixel;
        int64_t middleExcess = 0;
        DrawTrackRange(context, index, middle, b, middlePixel, pixelB, middleExcess, excessB, allInside);
        if (!index.Full())
            DrawTrackRange(context, index, a, middle, pixelA, middlePixel, excessA, middleExcess, allInside);
        return;
    }
    if (SamePosition(track.Point(a), track.Point(b))) {
        pixelA = pixelB;
        return;
    }
    DrawTrackChord(context, index, a, b, pixelA, pixelB, positionA);
}

void DrawTrackTimeMarks(CBmp32& bitmap, double viewScale, const CTrackSegmentIndex& index, int32_t interval,
                        int32_t minimumSpacing, int32_t utcOffset, bool labels, platform::Font* font)
{
    const CNavTrack* track = index.Track();
    // A negative interval would walk backwards for ever.
    if (track == nullptr || interval <= 0 || index.Count() == 0) return;
    const double marks = track->GetDurationSeconds() / interval;
    const double trackPixels = track->Points().Last().distance * 0.1 / viewScale;
    if (!(trackPixels / marks > minimumSpacing)) return;

    const int64_t step = int64_t{interval} * 1000;
    const int32_t lastPoint = track->Count() - 1;
    if (marks * 10.0 <= index.Count()) {
        // Few marks: find each one's segment.
        const int64_t end = LocalMilliseconds(track->Point(lastPoint).time, utcOffset);
        for (int64_t m = NextMarkMilliseconds(interval, LocalMilliseconds(track->Point(0).time, utcOffset)); m < end;
             m += step) {
            const double markTime = MillisecondsToDateTime(m);
            const int32_t k = index.FindSegmentByTime(UtcTime(markTime, utcOffset));
            if (k < 0) continue;
            const TrackSegment& segment = index.Segment(k);
            DrawTrackTimeMark(bitmap, segment, track->Point(segment.first).time, track->Point(segment.last).time,
                              markTime, utcOffset, interval, labels, font);
        }
        return;
    }
    // Many marks: walk the drawn segments, oldest first. A segment takes the
    // marks after its first point up to its last, so a mark on a point that
    // two segments share is drawn once; the track's own end gets none, as
    // above. Times that run backwards in a damaged track could make single
    // segments span more marks than the whole track has: the walk stops
    // after that many.
    int64_t budget = static_cast<int64_t>(std::min(marks, 1.0e9)) + index.Count() + 1;
    for (int32_t k = index.Count() - 1; k >= 0 && budget > 0; --k) {
        const TrackSegment& segment = index.Segment(k);
        const double firstTime = track->Point(segment.first).time;
        const double lastTime = track->Point(segment.last).time;
        const int64_t end = LocalMilliseconds(lastTime, utcOffset);
        const bool endsTrack = segment.last == lastPoint;
        for (int64_t m = NextMarkMilliseconds(interval, LocalMilliseconds(firstTime, utcOffset));
             (m < end || (m == end && !endsTrack)) && budget-- > 0; m += step)
            DrawTrackTimeMark(bitmap, segment, firstTime, lastTime, MillisecondsToDateTime(m), utcOffset, interval,
                              labels, font);
    }
}

void DrawTrackTimeMark(CBmp32& bitmap, const TrackSegment& segment, double firstTime, double lastTime,
                       double markTime, int32_t utcOffset, int32_t interval, bool labels, platform::Font* font)
{
    // Two points of one time leave no place along the segment: its start.
    const double span = lastTime - firstTime;
    const double f = span > 0.0 ? (UtcTime(markTime, utcOffset) - firstTime) / span : 0.0;
    const CPoint2D mark = TrackSegmentPoint(segment, f);
    if (!CanAnchorTextAt(mark)) return;   // far off the view (or no time to place it by)
    const double across = ScaleX(1) + 0.5;
    const double down = ScaleY(1) + 0.5;
    bitmap.DrawRect(CRectD{mark.x - across, mark.y - down, mark.x + across, mark.y + down}, 0, kTrackBlack, 0.0);
    if (!labels) return;
    DrawTextLabel(bitmap, TrackMarkLabel(markTime, interval), font, mark, kTrackTimeLabelOffset, 0,
                  OverlayColours.timeLabelFill, OverlayColours.labelText);
}

double NextTrackMarkTime(int32_t interval, double time, int32_t utcOffset)
{
    if (interval <= 0) return LocalTime(time, utcOffset);
    return MillisecondsToDateTime(NextMarkMilliseconds(interval, LocalMilliseconds(time, utcOffset)));
}

// The track layer on a 240 x 320 view at 10 m a pixel: the segment index it
// builds, pixels at chosen points, time marks on both sides of their spacing
// limits, the replay marker and a golden picture.
#include "QvLibC/ChartView/QvOverlayColours.h"
#include "QvLibC/ChartView/QvTrackLayer.h"
#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Graphics/QvColourScheme.h"
#include "QvLibC/UI/QvFont.h"
#include "tests/ChartView/TrackLayerTestSupport.h"
#include "tests/support/GoldenPicture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kTrackDay = 46000.0;                        // 2025-12-09, a DateTime
constexpr double kTrackStart = kTrackDay + 11.0 / 24.0;      // 11:00 UTC
constexpr uint32_t kTrackGrey = 0x808080;
constexpr uint32_t kTrackRed = 0xFF0000;

bool Reddish(uint32_t colour)
{
    const uint32_t r = (colour >> 16) & 0xFF;
    const uint32_t g = (colour >> 8) & 0xFF;
    const uint32_t b = colour & 0xFF;
    return r > g + 60 && r > b + 60;
}

bool Bluish(uint32_t colour)
{
    const uint32_t r = (colour >> 16) & 0xFF;
    const uint32_t b = colour & 0xFF;
    return b > r + 40;
}

class TrackLayer : public testing::Test {
protected:
    AnnotationTestRuntime m_runtime;
    OverlayTestScreen m_screen{240, 320};
    AnnotationTestView m_view{10.0};

    void Draw(CBmp32& bitmap, CTrackSegmentIndex& index, const TrackLayerOptions& options = {},
              double visibleRadius = -1.0)
    {
        DrawTrack(bitmap, m_view.Calibration(), m_view.Centre(), m_view.Scale(),
                  visibleRadius < 0.0 ? m_view.Radius() : visibleRadius, index, options);
    }
};

TEST_F(TrackLayer, ATwoPointTrackIsOneSegmentWithItsHalo)
{
    const auto track = m_view.Track({{40, 100}, {200, 100}}, kTrackStart, 600);
    CTrackSegmentIndex index(track.get());
    auto bitmap = AnnotationTarget();
    Draw(*bitmap, index);

    ASSERT_EQ(index.Count(), 1);
    EXPECT_EQ(index.Segment(0).first, 0);
    EXPECT_EQ(index.Segment(0).last, 1);
    EXPECT_NEAR(index.Segment(0).x1, 40.0, 0.05);
    EXPECT_NEAR(index.Segment(0).y2, 100.0, 0.05);
    EXPECT_TRUE(OverlayTestNearColour(*bitmap, 120, 100, kTrackRed));
    // Halo lines one pixel above and below: white at 0xC0 over grey.
    for (const int32_t y : {99, 101}) {
        SCOPED_TRACE(y);
        EXPECT_TRUE(OverlayTestNearColour(*bitmap, 120, y, 0xDFDFDF));
    }
    EXPECT_EQ(OverlayTestColour(*bitmap, 120, 103), kTrackGrey);
    EXPECT_EQ(OverlayTestColour(*bitmap, 20, 100), kTrackGrey);
}

TEST_F(TrackLayer, RepeatedPositionsMakeNoSegment)
{
    const auto track = m_view.Track({{40, 100}, {120, 100}, {120, 100}, {200, 100}}, kTrackStart, 600);
    CTrackSegmentIndex index(track.get());
    auto bitmap = AnnotationTarget();
    Draw(*bitmap, index);
    ASSERT_EQ(index.Count(), 2);
    EXPECT_EQ(index.Segment(0).first, 2);
    EXPECT_EQ(index.Segment(0).last, 3);
    EXPECT_EQ(index.Segment(1).first, 0);
    EXPECT_EQ(index.Segment(1).last, 1);
}

TEST_F(TrackLayer, TooShortTracksDrawNothing)
{
    for (const int32_t points : {0, 1}) {
        SCOPED_TRACE(points);
        auto track = m_view.Track({{40, 100}}, kTrackStart, 600);
        if (points == 0) track = m_view.Track({}, kTrackStart, 600);
        CTrackSegmentIndex index(track.get());
        index.Append(TrackSegment{});
        auto bitmap = AnnotationTarget();
        TrackLayerOptions options;
        options.labels = true;
        Draw(*bitmap, index, options);
        EXPECT_EQ(index.Count(), 0);
        EXPECT_EQ(CountColour(*bitmap, kTrackGrey), 240 * 320);
    }
}

TEST_F(TrackLayer, ATrackOutsideTheVisibleCircleIsCulledWhole)
{
    // 30 km of track running north 40 km east of the centre, seen within
    // 5 km: at 10 m a pixel it lies 4000 px off the view, its label too.
    auto track = std::make_unique<CNavTrack>(CNavTrack::WriteFile::No);
    for (int32_t i = 0; i <= 30; ++i)
        m_view.AppendTrackPoint(*track, CPoint2D{119.5 + 4000.0, 159.5 - i * 100.0}, kTrackStart + i / 1440.0);
    track->RecomputeDistances();
    track->SetName("Far");
    CTrackSegmentIndex index(track.get());
    auto bitmap = AnnotationTarget();
    TrackLayerOptions options;
    options.labels = true;
    options.majorMarkInterval = 60;
    Draw(*bitmap, index, options, 5000.0);
    EXPECT_EQ(index.Count(), 0);
    EXPECT_EQ(CountColour(*bitmap, kTrackGrey), 240 * 320);
}

TEST_F(TrackLayer, AFullIndexKeepsTheNewestTwoHundredSegmentsAndLabelsTheLastPoint)
{
    // A zigzag of 250 legs of 80 px, each its own chord, from (100, 10) to
    // (100, 310).
    auto track = std::make_unique<CNavTrack>(CNavTrack::WriteFile::No);
    for (int32_t i = 0; i <= 250; ++i)
        m_view.AppendTrackPoint(*track, CPoint2D{i % 2 == 0 ? 100.0 : 20.0, 10.0 + i * 1.2}, kTrackStart + i / 1440.0);
    track->RecomputeDistances();
    track->SetName("Zigzag");
    CTrackSegmentIndex index(track.get());
    auto bitmap = AnnotationTarget();
    TrackLayerOptions options;
    options.labels = true;
    Draw(*bitmap, index, options);
    ASSERT_EQ(index.Count(), CTrackSegmentIndex::kCapacity);
    EXPECT_EQ(index.Segment(0).last, 250);
    for (int32_t k = 1; k < index.Count(); ++k) ASSERT_LE(index.Segment(k).last, index.Segment(k - 1).first) << k;
    // The name's box starts 5 px right of the last point, not of the first:
    // its fill, 0xC0C0FFC0 over grey, in its margin.
    EXPECT_TRUE(OverlayTestNearColour(*bitmap, 100 + 5 + 2, 311, 0xB0DFB0));
    EXPECT_EQ(OverlayTestColour(*bitmap, 100 + 5 + 2, 11), kTrackGrey);
}

TEST_F(TrackLayer, NightModeDimsTheTrackColour)
{
    const auto track = m_view.Track({{40, 100}, {200, 100}}, kTrackStart, 600);
    CTrackSegmentIndex index(track.get());
    auto bitmap = AnnotationTarget();
    ColourScheme->SetNightMode(true);
    ColourScheme->SetDimFactor(128);
    Draw(*bitmap, index);
    ColourScheme->SetNightMode(false);
    EXPECT_TRUE(OverlayTestNearColour(*bitmap, 120, 100, 0x7F0000));
    EXPECT_FALSE(OverlayTestNearColour(*bitmap, 120, 100, kTrackRed));
}

// Next mark times, local and UTC in minutes of the day.
struct MarkRow {
    const char* name;
    int32_t interval;     // seconds
    double utcMinutes;    // of kTrackDay
    int32_t offset;       // minutes
    double localMinutes;  // expected, of kTrackDay
};

constexpr MarkRow kMarkRows[] = {
    {"on_the_hour_gives_the_next_hour", 3600, 11 * 60, 120, 14 * 60},
    {"within_the_hour", 3600, 11 * 60 + 20, 120, 14 * 60},
    {"just_before_the_hour", 3600, 11 * 60 + 59.99, 120, 14 * 60},
    {"ten_minutes_west_of_utc", 600, 11 * 60 + 1, -300, 6 * 60 + 10},
    {"across_local_midnight", 3600, 23 * 60 + 30, 60, 25 * 60},
    {"daily_before_noon", 86400, 9 * 60, 120, 12 * 60},
    {"daily_at_noon_gives_the_next_noon", 86400, 10 * 60, 120, 36 * 60},
    {"daily_after_noon", 86400, 15 * 60, 0, 36 * 60},
};

TEST(TrackMarks, NextMarkTimeFallsOnWholeIntervalsOfLocalTime)
{
    for (const MarkRow& row : kMarkRows) {
        SCOPED_TRACE(row.name);
        const double mark = NextTrackMarkTime(row.interval, kTrackDay + row.utcMinutes / 1440.0, row.offset);
        EXPECT_NEAR((mark - kTrackDay) * 1440.0, row.localMinutes, 1e-6);
    }
}

// One mark square is 3 x 3 black pixels on a 240 x 320 screen.
int32_t CountMarks(const CBmp32& bitmap)
{
    return CountColour(bitmap, 0x000000) / 9;
}

TEST_F(TrackLayer, MinorMarksNeedMoreThanFivePixelsBetweenThem)
{
    // One hour east along y = 200 from 13:00 local, a point a minute;
    // ten-minute marks at 13:10 .. 13:50, each on a point (the end is no
    // mark). 6 marks' worth of duration over the track: 33 px apart, then
    // 4.5 px.
    struct Case {
        double lengthPx;
        int32_t marks;
    };
    for (const Case c : {Case{200.0, 5}, Case{27.0, 0}}) {
        SCOPED_TRACE(c.lengthPx);
        auto track = std::make_unique<CNavTrack>(CNavTrack::WriteFile::No);
        for (int32_t i = 0; i <= 60; ++i)
            m_view.AppendTrackPoint(*track, CPoint2D{20.0 + c.lengthPx * i / 60.0, 200.0}, kTrackStart + i / 1440.0);
        track->RecomputeDistances();
        CTrackSegmentIndex index(track.get());
        auto bitmap = AnnotationTarget();
        TrackLayerOptions options;
        options.minorMarkInterval = 600;
        options.utcOffset = 120;
        Draw(*bitmap, index, options);
        EXPECT_EQ(CountMarks(*bitmap), c.marks);
    }
}

TEST_F(TrackLayer, MajorMarksNeedMoreThanTwentyFivePixelsBetweenThem)
{
    // Three hours, hourly marks at 14:00 and 15:00 local: 3 marks' worth.
    struct Case {
        double lengthPx;
        int32_t marks;
    };
    for (const Case c : {Case{78.0, 2}, Case{72.0, 0}}) {
        SCOPED_TRACE(c.lengthPx);
        auto track = std::make_unique<CNavTrack>(CNavTrack::WriteFile::No);
        for (int32_t i = 0; i <= 36; ++i)
            m_view.AppendTrackPoint(*track, CPoint2D{20.0 + c.lengthPx * i / 36.0, 200.0},
                                    kTrackStart + i * 5 / 1440.0);
        track->RecomputeDistances();
        CTrackSegmentIndex index(track.get());
        auto bitmap = AnnotationTarget();
        TrackLayerOptions options;
        options.majorMarkInterval = 3600;
        options.utcOffset = 120;
        Draw(*bitmap, index, options);
        EXPECT_EQ(CountMarks(*bitmap), c.marks);
    }
}

TEST_F(TrackLayer, ANegativeMarkIntervalDrawsNoMarks)
{
    const auto track = m_view.Track({{40, 100}, {200, 100}}, kTrackStart, 3600);
    CTrackSegmentIndex index(track.get());
    auto bitmap = AnnotationTarget();
    TrackLayerOptions options;
    options.majorMarkInterval = -600;
    options.minorMarkInterval = -60;
    Draw(*bitmap, index, options);
    EXPECT_EQ(CountMarks(*bitmap), 0);
}

TEST_F(TrackLayer, ADamagedTrackWhoseTimeRunsBackDrawsItsMarksAndEnds)
{
    // The middle point lies 30 years after the others (a damaged file): its
    // two segments span that time, more minutes than the track has in all.
    auto track = m_view.Track({{40, 100}, {120, 100}, {200, 100}}, kTrackStart, 60);
    const CTrackPoint middle = track->Point(1);
    auto damaged = std::make_unique<CNavTrack>(CNavTrack::WriteFile::No);
    damaged->AppendPoint(track->Point(0));
    damaged->AppendPoint(CTrackPoint{middle.time + 30 * 365.0, middle.latitude, middle.longitude, middle.distance});
    damaged->AppendPoint(track->Point(2));
    CTrackSegmentIndex index(damaged.get());
    auto bitmap = AnnotationTarget();
    TrackLayerOptions options;
    options.majorMarkInterval = 60;
    options.labels = true;
    Draw(*bitmap, index, options);
    EXPECT_EQ(index.Count(), 2);
}

TEST_F(TrackLayer, LabelsOfATrackFarOffTheViewAreLeftOut)
{
    // At 1 mm a pixel, a track on the other side of the earth lies some
    // 10^10 pixels away: no label can be placed there.
    AnnotationTestView closeUp(0.001);
    auto track = std::make_unique<CNavTrack>(CNavTrack::WriteFile::No);
    for (int32_t i = 0; i < 3; ++i)
        track->AppendPoint(CTrackPoint{kTrackStart + i / 1440.0, RadiansToTrackUnits(-0.5),
                                       RadiansToTrackUnits(-2.0 + i * 0.001), 0});
    track->RecomputeDistances();
    track->SetName("Far away");
    auto bitmap = AnnotationTarget();
    for (const bool replay : {false, true}) {
        SCOPED_TRACE(replay);
        CTrackSegmentIndex index(track.get());
        TrackLayerOptions options;
        options.labels = true;
        options.replay = replay;
        options.replayTime = kTrackStart;
        DrawTrack(*bitmap, closeUp.Calibration(), closeUp.Centre(), closeUp.Scale(), 1.0e8, index, options);
    }
    EXPECT_EQ(CountColour(*bitmap, kTrackGrey), 240 * 320);
}

TEST_F(TrackLayer, ReplayMarkerStandsOnTheTrackAtTheReplayTime)
{
    // North along x = 120 from y = 280 to 40: a point every 20 px, a minute apart.
    auto track = std::make_unique<CNavTrack>(CNavTrack::WriteFile::No);
    for (int32_t i = 0; i <= 12; ++i)
        m_view.AppendTrackPoint(*track, CPoint2D{120.0, 280.0 - i * 20.0}, kTrackStart + i / 1440.0);
    track->RecomputeDistances();
    track->SetName("Replay");

    struct Case {
        const char* name;
        double minutes;       // after the start
        bool replayed;
        double markerY;       // -1: none
        bool (*colour)(uint32_t);
    };
    const Case cases[] = {
        {"before_the_start_other_track", -5, false, 280, &Reddish},
        {"before_the_start_replayed_track", -5, true, 280, &Bluish},
        {"after_the_end", 20, false, 40, &Reddish},
        {"on_the_track", 6.5, true, 150, &Bluish},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTrackSegmentIndex index(track.get());
        auto bitmap = AnnotationTarget();
        TrackLayerOptions options;
        options.replay = true;
        options.replayedTrack = c.replayed;
        options.replayTime = kTrackStart + c.minutes / 1440.0;
        Draw(*bitmap, index, options);
        // The boat symbol's tip stands on the point, bow north: its body
        // lies below. 30 px below the tip, 8 px beside the track line.
        EXPECT_TRUE(c.colour(OverlayTestColour(*bitmap, 128, static_cast<int32_t>(c.markerY) + 30)))
            << std::hex << OverlayTestColour(*bitmap, 128, static_cast<int32_t>(c.markerY) + 30);
    }
}

// The mark's pixel as DrawTrackTimeMark places it on its drawn segment.
CPoint2D TrackMarkPixel(const CTrackSegmentIndex& index, double utc)
{
    const int32_t k = index.FindSegmentByTime(utc);
    EXPECT_GE(k, 0);
    const TrackSegment& s = index.Segment(k);
    const double t1 = index.Track()->Point(s.first).time;
    const double f = (utc - t1) / (index.Track()->Point(s.last).time - t1);
    return CPoint2D{std::floor(s.x1 + (s.x2 - s.x1) * f + 0.5), std::floor(s.y1 + (s.y2 - s.y1) * f + 0.5)};
}

TEST_F(TrackLayer, OverlayGoldenTrack)
{
    // A curving track of 80 minutes across local midnight (two hours east of
    // UTC) with hourly and ten-minute marks, the midnight mark labelled with
    // the date, and its name at its start; a straight track being replayed,
    // its marker halfway.
    auto curve = std::make_unique<CNavTrack>(CNavTrack::WriteFile::No);
    const double start = kTrackDay + 21.5 / 24.0;   // 21:30 UTC, 23:30 local
    for (int32_t i = 0; i <= 80; ++i) {
        const double a = i * 0.045;
        m_view.AppendTrackPoint(*curve, CPoint2D{120.0 + 80.0 * std::sin(a), 170.0 - 120.0 * std::cos(a * 0.7)},
                                start + i / 1440.0);
    }
    curve->RecomputeDistances();
    curve->SetName("Texel");
    curve->Colour = 0xFF0050C0;
    const auto straight = m_view.Track({{70, 150}, {100, 210}, {110, 290}}, start, 1200);
    straight->SetName("Helder");

    auto bitmap = AnnotationTarget();
    CFont font(CStr("Tahoma"), 7, 0);
    TrackLayerOptions options;
    options.majorMarkInterval = 3600;
    options.minorMarkInterval = 600;
    options.utcOffset = 120;
    options.labels = true;
    options.font = font.Handle();
    CTrackSegmentIndex curveIndex(curve.get());
    Draw(*bitmap, curveIndex, options);
    options.replay = true;
    options.replayedTrack = true;
    options.replayTime = start + 20.0 / 1440.0;
    CTrackSegmentIndex straightIndex(straight.get());
    Draw(*bitmap, straightIndex, options);

    const CPoint2D first = m_view.Pixel(TrackPointPosition(curve->Point(0)));
    const CPoint2D midnight = TrackMarkPixel(curveIndex, kTrackDay + 22.0 / 24.0);
    const CPoint2D replay = TrackMarkPixel(straightIndex, options.replayTime);
    const CPoint2D straightMidnight = TrackMarkPixel(straightIndex, kTrackDay + 22.0 / 24.0);
    const auto at = [](double v) { return static_cast<int32_t>(std::floor(v + 0.5)); };
    const GoldenTextArea text[] = {
        {TextLabelInside(*bitmap, "Texel", font.Handle(), at(first.x), at(first.y), 5, 0)},
        {TextLabelInside(*bitmap, "2025-12-10 00:00", font.Handle(), at(midnight.x), at(midnight.y), -5, 0)},
        {TextLabelInside(*bitmap, "Helder", font.Handle(), at(replay.x), at(replay.y), 0, 10)},
        {TextLabelInside(*bitmap, "2025-12-10 00:00", font.Handle(), at(straightMidnight.x), at(straightMidnight.y),
                         -5, 0)},
    };
    EXPECT_TRUE(MatchesGoldenPicture(*bitmap, OverlayGoldenPath("track-layer.png"), text, "track-layer.actual.png"));
}

} // namespace

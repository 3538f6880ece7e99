// The track layer and the annotations in the navigation chart view's paint:
// their places in the layer order, the track list drawn into its entries'
// indices, the boat's record following the recording track, and the
// compass needle moving up when the scale bar is off.
#include "QvLibC/ChartView/QvNavChartView.h"

#include "QvLibC/Nav/QvNavLogbook.h"
#include "QvLibC/Nav/QvTrackList.h"
#include "tests/ChartView/NavChartViewFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using TrackViewLayer = CNavChartView::PaintLayer;

// Each test sets options on one view of 240 by 320 pixels that shows the test chart and has the
// boat attached, draws it into a bitmap of the same size, and then checks what the paint left
// behind: the reported layers, the segment counts of the track indices, or the pixels themselves.
class NavChartViewTrackLayers : public testing::Test {
protected:
    void SetUp() override
    {
        m_view.SetBounds(0, 0, 240, 320);
        m_view.ShowChart(m_chart.get());
        m_view.Attach(nullptr, nullptr, &m_rig.Boat());
    }
    void TearDown() override { m_view.Detach(); }

    void RecordLayers()
    {
        // The lambda captures nothing, so the vector reaches it through the context pointer.
        // Nothing empties m_layers, so a second Draw in the same test would append its layers to
        // those of the first.
        m_view.OnPaintLayer = {[](void* context, TrackViewLayer layer) {
                                   static_cast<std::vector<TrackViewLayer>*>(context)->push_back(layer);
                               },
                               &m_layers};
    }
    // A track across the view through the screen points, a minute apart.
    std::unique_ptr<CNavTrack> TrackThrough(std::initializer_list<CPoint2D> pixels) const
    {
        auto track = std::make_unique<CNavTrack>(CNavTrack::WriteFile::No);
        int32_t i = 0;
        for (const CPoint2D& pixel : pixels) {
            CGeoPos position;
            // The pixels go through the calibration the view has at this moment, so the track runs
            // through them only while the view is neither moved nor zoomed afterwards.
            m_view.ViewCalibration()->PixelToGeo(position, pixel);
            // Times are in days, so 1 / 1440 is one minute: the first point gets 46000.5, the
            // second 46000.5 + 1 / 1440.
            track->AppendPoint(CTrackPoint{46000.5 + i++ / 1440.0, RadiansToTrackUnits(position.latitude),
                                           RadiansToTrackUnits(position.longitude), 0});
        }
        track->RecomputeDistances();
        return track;
    }

    // Members are destroyed in reverse order, so the view goes before the boat and the chart it
    // points to, and the library outlives them all.
    ScopedNavChartViewLibrary m_library;
    std::unique_ptr<CMXJ2Chart> m_chart = OpenNavChartViewTestChart();
    NavChartViewBoatRig m_rig;
    CNavChartView m_view{nullptr, 4};
    std::vector<TrackViewLayer> m_layers;
};

TEST_F(NavChartViewTrackLayers, TracksAndAnnotationsTakeTheirPlacesInTheLayerOrder)
{
    CNavLogbook logbook;
    m_rig.Boat().Logbook = &logbook;
    const auto recording = TrackThrough({{20, 40}, {100, 60}});
    m_rig.Boat().RecordingTrack = recording.get();
    CTrackList tracks;
    tracks.Add(TrackThrough({{20, 200}, {200, 220}}));
    m_view.EditTracks([&](auto& trackOptions) {
        trackOptions.TrackList = &tracks;
        trackOptions.DrawTrackList = true;
        trackOptions.DrawBoatTrack = true;
    });
    m_view.EditAnnotations([](auto& annotations) {
        annotations.DrawLogbook = true;
        annotations.DrawPositionCircle = true;
        annotations.DrawScaleBar = true;
        annotations.DrawCompassNeedle = true;
    });
    // The measurement has no switch among the options set here; one point is enough for its layer
    // to be expected.
    m_view.EditMeasurement([&](auto& points) { points.Add(m_view.ViewCentrePosition()); });
    RecordLayers();
    CBmp32 target(240, 320);
    m_view.Draw(target);
    // Comparing whole vectors checks more than the order: a missing, repeated or additional layer
    // fails too.
    EXPECT_EQ(m_layers, (std::vector<TrackViewLayer>{TrackViewLayer::Charts, TrackViewLayer::Logbook,
                                                     TrackViewLayer::TrackList, TrackViewLayer::BoatTrack,
                                                     TrackViewLayer::PositionCircle, TrackViewLayer::ScaleBar,
                                                     TrackViewLayer::CompassNeedle,
                                                     TrackViewLayer::DistanceMeasurement}));
    // The logbook and the track are locals that end with this body, before TearDown and before the
    // boat, so the boat must let go of them here. The check above is an EXPECT, so these lines run
    // even when it fails.
    m_rig.Boat().Logbook = nullptr;
    m_rig.Boat().RecordingTrack = nullptr;
}

TEST_F(NavChartViewTrackLayers, EveryShownTrackFillsItsOwnIndex)
{
    CTrackList tracks;
    tracks.Add(TrackThrough({{20, 200}, {200, 220}}));
    tracks.Add(TrackThrough({{20, 100}, {120, 100}, {200, 120}}));
    m_view.EditTracks([&](auto& trackOptions) { trackOptions.TrackList = &tracks; });
    CBmp32 target(240, 320);
    m_view.Draw(target);                              // the switch is off
    EXPECT_EQ(tracks.Entry(0).Count(), 0);
    m_view.EditTracks([](auto& trackOptions) { trackOptions.DrawTrackList = true; });
    m_view.Draw(target);
    // A track of n points gives n - 1 segments when all of it shows: two points give 1, three give
    // 2.
    EXPECT_EQ(tracks.Entry(0).Count(), 1);
    EXPECT_EQ(tracks.Entry(1).Count(), 2);
    // Point indices start at 0, so 2 is the third and last point of this track.
    EXPECT_EQ(tracks.Entry(1).Segment(0).last, 2);
}

TEST_F(NavChartViewTrackLayers, TheBoatsRecordFollowsTheRecordingTrackOnlyWhileItIsDrawn)
{
    const auto first = TrackThrough({{20, 40}, {100, 60}});
    const auto second = TrackThrough({{20, 140}, {100, 160}, {180, 170}});
    m_view.EditTracks([](auto& trackOptions) { trackOptions.DrawBoatTrack = true; });
    CBmp32 target(240, 320);
    m_rig.Boat().RecordingTrack = first.get();
    m_view.Draw(target);
    EXPECT_EQ(m_view.BoatTrackRecord.Track(), first.get());
    EXPECT_EQ(m_view.BoatTrackRecord.Count(), 1);

    m_rig.Boat().RecordingTrack = second.get();
    // The record is refilled, not extended: keeping the first track's segment would make the count
    // 3.
    m_view.Draw(target);
    EXPECT_EQ(m_view.BoatTrackRecord.Track(), second.get());
    EXPECT_EQ(m_view.BoatTrackRecord.Count(), 2);

    // The recording ends (its track may be deleted): the record lets go.
    m_rig.Boat().RecordingTrack = nullptr;
    m_view.Draw(target);
    EXPECT_EQ(m_view.BoatTrackRecord.Track(), nullptr);
    EXPECT_EQ(m_view.BoatTrackRecord.Count(), 0);
}

// The centre of the box around the pixels that differ between two pictures.
CPoint2D CentreOfDifference(const CBmp32& a, const CBmp32& b)
{
    // The box starts inside out, so the first differing pixel sets all four sides. Equal pictures
    // of 240 x 320 leave it so and give (119.5, 159.5), far from either place expected of the
    // needle. Both pictures must have the same size, as the loops take theirs from a.
    int32_t left = a.Width(), top = a.Height(), right = -1, bottom = -1;
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < a.Width(); ++x) {
            if (a.Row(y)[x] == b.Row(y)[x]) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    return CPoint2D{(left + right) / 2.0, (top + bottom) / 2.0};
}

TEST_F(NavChartViewTrackLayers, TheCompassNeedleMovesUpWhenTheScaleBarIsOff)
{
    struct Case {
        bool scaleBar;
        double needleY;       // reference units of a 240 x 320 screen: pixels
    };
    for (const Case c : {Case{true, 60.0}, Case{false, 25.0}}) {
        SCOPED_TRACE(c.scaleBar);
        m_view.EditAnnotations([&](auto& annotations) {
            annotations.DrawScaleBar = c.scaleBar;
            // The second case would otherwise start with the needle still on from the first, and
            // the two pictures would not differ.
            annotations.DrawCompassNeedle = false;
        });
        CBmp32 without(240, 320);
        m_view.Draw(without);
        // Only this switch changes between the two pictures, so the scale bar and the chart cancel
        // out and the differing pixels belong to the needle.
        m_view.EditAnnotations([](auto& annotations) { annotations.DrawCompassNeedle = true; });
        CBmp32 with(240, 320);
        m_view.Draw(with);
        const CPoint2D centre = CentreOfDifference(with, without);
        EXPECT_NEAR(centre.x, 25.0, 3.0);
        EXPECT_NEAR(centre.y, c.needleY, 3.0);
    }
}

} // namespace

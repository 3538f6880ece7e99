// The chart view tells its owner of a change once: an edit of the tracking
// settings and the replay tap move the view and notify no more often than
// a tracking step does, and inside an update bracket nothing is told until
// the bracket closes.
//
// The base viewer tells the owner of every new calibration itself, so a
// step that moves the view notifies more than once; the checks compare
// with a plain tracking step in the same state instead of fixing a count.
// The modes keep the rotation (follow) or move inside one update bracket
// (the zoom flag), so a step installs the same number of calibrations
// each time.
#include "QvLibC/ChartView/QvNavChartView.h"

#include "QvLibC/Nav/QvNavTrack.h"
#include "QvLibC/Nav/QvTrackList.h"
#include "QvLibC/Nav/QvTrackPoint.h"
#include "tests/ChartView/NavChartViewFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Tracking = CNavChartView::Tracking;

class NavChartViewNotificationsTest : public testing::Test {
protected:
    NavChartViewNotificationsTest()
    {
        m_view.SetBounds(0, 0, 240, 320);
        m_view.AddChart(m_chart.get());
        m_view.ShowChart(m_chart.get());
        m_view.Attach(nullptr, nullptr, &m_rig.Boat());
        m_view.OnChange = {[](void* context, void*) { ++*static_cast<int*>(context); }, &m_changes};
    }
    ~NavChartViewNotificationsTest() override { m_view.RemoveAllCharts(); }

    // How often the owner hears of a change while `action` runs.
    template <class Action> int ChangesDuring(Action&& action)
    {
        const int before = m_changes;
        action();
        return m_changes - before;
    }
    int ChangesOfATrackingStep()
    {
        return ChangesDuring([&] { m_view.UpdateTracking(); });
    }

    ScopedNavChartViewLibrary m_library;
    std::unique_ptr<CMXJ2Chart> m_chart = OpenNavChartViewTestChart();
    NavChartViewBoatRig m_rig;
    CNavChartView m_view{nullptr, 1};
    int m_changes = 0;
};

TEST_F(NavChartViewNotificationsTest, AnEditOfTheTrackingSettingsIsOneChangeWithItsMove)
{
    m_rig.Boat().Start();
    m_rig.Boat().SetPosition({52.98 * kDeg, 4.77 * kDeg});
    struct Row {
        const char* name;
        Tracking mode;
        bool zoomFlag;
    };
    const Row rows[] = {
        {"follow", Tracking::tmFollow, false},
        {"follow onto the best chart", Tracking::tmFollow, true},
        {"north up onto the best chart", Tracking::tmNorthUp, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int edit = ChangesDuring([&] {
            m_view.EditTracking([&](auto& tracking) {
                tracking.TrackingMode = row.mode;
                tracking.ZoomFlag = row.zoomFlag;
            });
        });
        ASSERT_TRUE(m_view.IsTracking());
        EXPECT_GE(edit, 1);
        EXPECT_EQ(edit, ChangesOfATrackingStep());
    }
    // Without tracking the view stays: the edit alone is the change.
    EXPECT_EQ(ChangesDuring([&] {
                  m_view.EditTracking([&](auto& tracking) { tracking.TrackingMode = Tracking::tmNone; });
              }),
              1);
    EXPECT_EQ(ChangesOfATrackingStep(), 0);
}

TEST_F(NavChartViewNotificationsTest, TheReplayTapIsOneChangeWithItsMove)
{
    // Two timed points a minute apart, drawn (as the track layer leaves its
    // index) from pixel (20, 300) to (220, 300).
    CTrackList tracks;
    auto track = std::make_unique<CNavTrack>(CNavTrack::WriteFile::No);
    const double t0 = 46000.5;
    track->AppendPoint({t0, RadiansToTrackUnits(52.98 * kDeg), RadiansToTrackUnits(4.74 * kDeg), 0});
    track->AppendPoint({t0 + 1.0 / 1440.0, RadiansToTrackUnits(52.98 * kDeg), RadiansToTrackUnits(4.76 * kDeg), 0});
    tracks.Add(std::move(track));
    tracks.Entry(0).Append({20.0f, 300.0f, 220.0f, 300.0f, 0, 1});
    m_view.EditTracks([&](auto& trackOptions) { trackOptions.TrackList = &tracks; });
    m_view.EditReplay([](auto& replay) { replay.Replay = true; });
    m_view.EditTracking([](auto& tracking) { tracking.TrackingMode = Tracking::tmFollow; });

    const int tap = ChangesDuring([&] {
        int32_t error = -1;
        m_view.PenDown(0, 0, 170, 300, error);
        m_view.PenUp(0, 0, 170, 300, error);
        EXPECT_EQ(error, 0);
    });
    ASSERT_EQ(m_view.Replaying().ReplayTrack, tracks.Track(0));
    ASSERT_TRUE(m_view.IsTracking());
    EXPECT_GE(tap, 1);
    EXPECT_EQ(tap, ChangesOfATrackingStep());
    m_view.EditReplay([](auto& replay) {
        replay.Replay = false;
        replay.ReplayTrack = nullptr;
    });
    m_view.EditTracks([](auto& trackOptions) { trackOptions.TrackList = nullptr; });
}

TEST_F(NavChartViewNotificationsTest, InsideAnUpdateBracketTheOwnerHearsOnceWhenItCloses)
{
    m_rig.Boat().Start();
    m_rig.Boat().SetPosition({52.98 * kDeg, 4.77 * kDeg});
    m_view.BeginUpdate();
    m_view.EditTracking([](auto& tracking) { tracking.TrackingMode = Tracking::tmNorthUp; });
    m_view.UpdateTracking();
    m_view.EditAnnotations([](auto& annotations) { annotations.DrawScaleBar = true; });
    m_view.NotifyChange();
    EXPECT_EQ(m_changes, 0);
    m_view.EndUpdate();
    EXPECT_EQ(m_changes, 1);
}

} // namespace

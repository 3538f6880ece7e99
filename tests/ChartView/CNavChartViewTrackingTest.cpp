// CNavChartViewTrackingTest.cpp: the tracking modes with the own ship
// moving over a test chart, the look-ahead, replay along a recorded track,
// and when tracking is on at all.
//
// The orientation is checked on the chart itself: a position 200 m from the
// boat in the direction a mode turns up must show straight above the boat
// (Mercator keeps directions), independently of how the viewer stores its
// rotation.
#include "QvLibC/ChartView/QvNavChartView.h"

#include "QvLibC/Geodesy/QvPolarVector.h"
#include "QvLibC/Nav/QvNavRoutePlan.h"
#include "QvLibC/Nav/QvNavRouter.h"
#include "QvLibC/Nav/QvNavTrack.h"
#include "QvLibC/Nav/QvRoute.h"
#include "QvLibC/Nav/QvWaypointDatabase.h"
#include "QvLibC/Nav/QvNavVectors.h"
#include "QvLibC/Nav/QvTrackPoint.h"
#include "tests/ChartView/NavChartViewFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>

namespace {

using Tool = CNavChartView::Tool;
using Tracking = CNavChartView::Tracking;

constexpr double kTrackingPi = std::numbers::pi;
// WGS 84.
constexpr double kTrackingSemiMajorAxis = 6378137.0;          // metres
constexpr double kTrackingEccentricitySquared = 0.00669437999014;

// The position `metres` from `from` along the true bearing (radians), with
// the ellipsoid's meridian and prime-vertical radii at `from`: over 200 m
// its direction is right to about 1e-5 radian.
CGeoPos TrackingAhead(const CGeoPos& from, double bearing, double metres)
{
    const double s = std::sin(from.latitude);
    const double w = 1.0 - kTrackingEccentricitySquared * s * s;
    const double meridian = kTrackingSemiMajorAxis * (1.0 - kTrackingEccentricitySquared) / std::pow(w, 1.5);
    const double primeVertical = kTrackingSemiMajorAxis / std::sqrt(w);
    return {from.latitude + metres * std::cos(bearing) / meridian,
            from.longitude + metres * std::sin(bearing) / (primeVertical * std::cos(from.latitude))};
}

// An angle wrapped into (-pi, pi].
double TrackingWrapped(double angle)
{
    return std::remainder(angle, 2.0 * kTrackingPi);
}

class CNavChartViewTrackingTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_view.SetBounds(0, 0, 240, 320);
        m_view.AddChart(m_chart.get());
        m_view.ShowChart(m_chart.get());
        m_view.Attach(nullptr, nullptr, &m_rig.Boat());
    }

    CPoint2D PixelOf(const CGeoPos& position) const
    {
        CPoint2D pixel;
        m_view.ViewCalibration()->GeoToPixel(pixel, position);
        return pixel;
    }

    // The screen direction (radians clockwise from up) from a to b.
    double ScreenDirection(const CGeoPos& a, const CGeoPos& b) const
    {
        const CPoint2D pa = PixelOf(a);
        const CPoint2D pb = PixelOf(b);
        return std::atan2(pb.x - pa.x, pa.y - pb.y);
    }

    CNavVectors& Vectors() { return m_rig.Boat().Vectors(); }

    ScopedNavChartViewLibrary m_library;
    std::unique_ptr<CMXJ2Chart> m_chart = OpenNavChartViewTestChart();
    NavChartViewBoatRig m_rig;
    CNavChartView m_view{nullptr, 1};
};

TEST_F(CNavChartViewTrackingTest, TrackingNeedsTheToolModePanAModeAndARunningBoatOrReplay)
{
    struct Row {
        const char* name;
        Tool toolMode;
        Tracking trackingMode;
        bool boat;
        bool running;
        bool trackingFlag;
        bool replay;
        bool tracking;
    };
    const Row rows[] = {
        {"running, chart up", Tool::Pan, Tracking::tmChartUp, true, true, false, false, true},
        {"no tracking mode", Tool::Pan, Tracking::tmNone, true, true, false, false, false},
        {"stopped boat", Tool::Pan, Tracking::tmChartUp, true, false, false, false, false},
        {"stopped boat, tracking flag", Tool::Pan, Tracking::tmChartUp, true, false, true, false, true},
        {"no boat", Tool::Pan, Tracking::tmChartUp, false, true, true, false, false},
        {"no boat, replay", Tool::Pan, Tracking::tmChartUp, false, false, false, true, true},
        {"waypoint tool", Tool::Waypoints, Tracking::tmChartUp, true, true, false, false, false},
        {"measurement tool in replay", Tool::Measurement, Tracking::tmChartUp, true, true, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.running) m_rig.Boat().Start();
        else m_rig.Boat().Stop();
        m_view.Boat = row.boat ? &m_rig.Boat() : nullptr;
        m_view.EditPenTools([&](auto& penTools) { penTools.ToolMode = row.toolMode; });
        m_view.EditTracking([&](auto& tracking) {
            tracking.TrackingMode = row.trackingMode;
            tracking.TrackingFlag = row.trackingFlag;
        });
        m_view.EditReplay([&](auto& replay) { replay.Replay = row.replay; });
        EXPECT_EQ(m_view.IsTracking(), row.tracking);
        EXPECT_EQ(m_view.CanPan(), !row.tracking);
    }

    // Nor while the pen draws a selection box (the waypoint tool's, with
    // modifier 1, which only an owner passes; it needs a selection).
    NavChartViewWaypoints waypoints;
    m_view.Attach(&waypoints.Manager(), nullptr, &m_rig.Boat());
    m_view.EditPenTools([](auto& penTools) {
        penTools.ToolMode = Tool::Waypoints;
        penTools.MultiSelect = true;
    });
    ASSERT_TRUE(m_view.CanPan());
    int32_t error = -1;
    m_view.PenDown(0, 1, 100, 100, error);
    EXPECT_FALSE(m_view.CanPan());
    m_view.PenUp(0, 1, 100, 100, error);
    EXPECT_TRUE(m_view.CanPan());
    m_view.Detach();
}

TEST_F(CNavChartViewTrackingTest, EachModePutsTheMovingBoatAtTheCentreAndTurnsItsDirectionUp)
{
    const float course = 1.0f;        // radians true
    const float heading = 0.5f;
    const float windOverWater = 2.0f; // direction of the wind-over-water vector
    Vectors().SetGroundTrack(CPolarVector(2.0f, course));
    Vectors().SetHeadingValue(heading);
    Vectors().SetRunValue(1.5f);
    Vectors().SetWindOverWater(CPolarVector(4.0f, windOverWater));
    m_rig.Boat().Start();

    struct Row {
        const char* name;
        Tracking mode;
        std::optional<double> up;          // true direction shown straight up
        std::optional<double> rotation;    // else: the rotation kept
    };
    const Row rows[] = {
        {"follow keeps the rotation", Tracking::tmFollow, std::nullopt, 0.3},
        {"chart up: the north-up chart's north", Tracking::tmChartUp, 0.0, std::nullopt},
        {"course up", Tracking::tmCourseUp, course, std::nullopt},
        {"head up", Tracking::tmHeadUp, heading, std::nullopt},
        {"leg up without a route follows", Tracking::tmLegUp, std::nullopt, 0.3},
        {"north up", Tracking::tmNorthUp, 0.0, std::nullopt},
        {"wind up: where the wind over water comes from", Tracking::tmWindUp, windOverWater - kTrackingPi,
         std::nullopt},
    };
    const CGeoPos track[] = {{52.98 * kDeg, 4.75 * kDeg}, {52.985 * kDeg, 4.76 * kDeg}, {52.95 * kDeg, 4.70 * kDeg}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_view.ShowChart(m_chart.get());
        m_view.SetRotation(0.3);
        m_view.EditTracking([&](auto& tracking) { tracking.TrackingMode = row.mode; });
        for (const CGeoPos& position : track) {
            m_rig.Boat().SetPosition(position);
            m_view.UpdateTracking();
            const CPoint2D boat = PixelOf(position);
            EXPECT_NEAR(boat.x, 119.5, 1e-3);
            EXPECT_NEAR(boat.y, 159.5, 1e-3);
            if (row.up) {
                EXPECT_NEAR(TrackingWrapped(ScreenDirection(position, TrackingAhead(position, *row.up, 200.0))), 0.0, 1e-3);
            }
            if (row.rotation) {
                EXPECT_NEAR(TrackingWrapped(m_view.Rotation() - *row.rotation), 0.0, 1e-6);
            }
        }
    }
}

TEST_F(CNavChartViewTrackingTest, LegUpTurnsTheActiveLegUpAndFollowsInReplay)
{
    NavChartViewWaypoints waypoints;
    int32_t error = -1;
    CRoute* route = waypoints.Manager().CreateDatabase().CreateRoute(error);
    ASSERT_EQ(error, 0);
    route->InsertPointAtLatLon(0, {52.97 * kDeg, 4.70 * kDeg}, 100.0f, error);
    route->InsertPointAtLatLon(1, {53.00 * kDeg, 4.80 * kDeg}, 100.0f, error);
    ASSERT_EQ(error, 0);
    CNavRoutePlan plan(*route, CRoutePlanSettings{});
    m_rig.Boat().AttachRouter(std::make_unique<CNavRouter>(plan, m_rig.Boat().RouterOwnShip()));
    CNavRouter& router = *m_rig.Boat().Router();
    router.LegBearing = 0.8f;                 // radians true
    router.LegBearingValid = true;
    Vectors().SetGroundTrack(CPolarVector(2.0f, 1.0f));
    m_rig.Boat().Start();
    const CGeoPos position = {52.98 * kDeg, 4.75 * kDeg};
    m_rig.Boat().SetPosition(position);
    m_view.EditTracking([&](auto& tracking) { tracking.TrackingMode = Tracking::tmLegUp; });
    m_view.UpdateTracking();
    EXPECT_NEAR(TrackingWrapped(ScreenDirection(position, TrackingAhead(position, 0.8, 200.0))), 0.0, 1e-3);
    EXPECT_NEAR(PixelOf(position).x, 119.5, 1e-3);

    // No active leg: as follow, the rotation kept.
    router.LegBearingValid = false;
    m_view.SetRotation(0.3);
    m_view.UpdateTracking();
    EXPECT_NEAR(TrackingWrapped(m_view.Rotation() - 0.3), 0.0, 1e-6);
    m_rig.Boat().AttachRouter(nullptr);       // the router goes before its plan
}

TEST_F(CNavChartViewTrackingTest, APositionTheViewCannotShowLeavesItWhereItIs)
{
    // "9000.000,N" is a latitude the NMEA fields accept; Mercator puts the
    // pole at infinity.
    m_rig.Boat().Start();
    m_view.EditTracking([&](auto& tracking) { tracking.TrackingMode = Tracking::tmNorthUp; });
    m_rig.Boat().SetPosition({90.0 * kDeg, 4.77 * kDeg});
    const CGeoPos centre = m_view.ViewCentrePosition();
    EXPECT_NO_THROW(m_view.UpdateTracking());
    EXPECT_EQ(m_view.ViewCentrePosition().latitude, centre.latitude);

    // Close to the poles, and across the antimeridian, the view still moves.
    for (const CGeoPos& position : {CGeoPos{89.9 * kDeg, 4.77 * kDeg}, CGeoPos{-89.999 * kDeg, -179.9 * kDeg}}) {
        m_rig.Boat().SetPosition(position);
        EXPECT_NO_THROW(m_view.UpdateTracking());
        EXPECT_NEAR(PixelOf(position).x, 119.5, 1e-3);
        EXPECT_NEAR(PixelOf(position).y, 159.5, 1e-3);
    }
}

TEST_F(CNavChartViewTrackingTest, NoModeOrNoPositionLeavesTheViewWhereItIs)
{
    m_rig.Boat().Start();
    m_view.EditTracking([&](auto& tracking) { tracking.TrackingMode = Tracking::tmNone; });
    m_rig.Boat().SetPosition({52.95 * kDeg, 4.70 * kDeg});
    const CGeoPos centre = m_view.ViewCentrePosition();
    m_view.UpdateTracking();
    EXPECT_EQ(m_view.ViewCentrePosition().latitude, centre.latitude);

    NavChartViewBoatRig unplaced;           // a boat that never had a position
    m_view.Boat = &unplaced.Boat();
    m_view.EditTracking([&](auto& tracking) {
        tracking.TrackingMode = Tracking::tmNorthUp;
        tracking.TrackingFlag = true;
    });
    m_view.UpdateTracking();
    EXPECT_EQ(m_view.ViewCentrePosition().latitude, centre.latitude);
}

TEST_F(CNavChartViewTrackingTest, ChartUpOutsideEveryChartKeepsTheRotation)
{
    m_rig.Boat().Start();
    m_view.SetRotation(0.3);
    m_view.EditTracking([&](auto& tracking) { tracking.TrackingMode = Tracking::tmChartUp; });
    const CGeoPos outside = {52.80 * kDeg, 4.40 * kDeg};
    m_rig.Boat().SetPosition(outside);
    m_view.UpdateTracking();
    EXPECT_NEAR(TrackingWrapped(m_view.Rotation() - 0.3), 0.0, 1e-6);
    EXPECT_NEAR(PixelOf(outside).x, 119.5, 1e-3);
}

TEST_F(CNavChartViewTrackingTest, TheLookAheadShiftsTheBoatAgainstItsMotion)
{
    // 240 x 320 with the reference 240 x 320: 75 units are 75 pixels, so the
    // shift is (240 - 75) / 240 = 0.6875 of the half width and at most 0.75
    // of the half height.
    struct Row {
        const char* name;
        Tracking mode;
        float course;
        float speed;             // m/s over ground
        CPoint2D pixel;
    };
    const Row rows[] = {
        {"standing still: the centre", Tracking::tmCourseUp, 0.7f, 0.0f, {119.5, 159.5}},
        {"1.5 m/s straight up the screen", Tracking::tmCourseUp, 0.7f, 1.5f, {119.5, 279.5}},
        {"faster: no further", Tracking::tmCourseUp, 0.7f, 4.0f, {119.5, 279.5}},
        {"0.75 m/s: half way (sin 45 degrees)", Tracking::tmCourseUp, 0.7f, 0.75f,
         {119.5, 320.0 * (1.0 + 0.75 * std::sin(kTrackingPi / 4.0)) * 0.5 - 0.5}},
        {"east in north up: to the left", Tracking::tmNorthUp, float(kTrackingPi / 2.0), 1.5f,
         {240.0 * (1.0 - 0.6875) * 0.5 - 0.5, 159.5}},
    };
    m_rig.Boat().Start();
    m_view.EditTracking([&](auto& tracking) { tracking.LookAhead = true; });
    const CGeoPos position = {52.98 * kDeg, 4.77 * kDeg};
    m_rig.Boat().SetPosition(position);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Vectors().SetGroundTrack(CPolarVector(row.speed, row.course));
        m_view.EditTracking([&](auto& tracking) { tracking.TrackingMode = row.mode; });
        m_view.UpdateTracking();
        EXPECT_NEAR(PixelOf(position).x, row.pixel.x, 1e-3);
        EXPECT_NEAR(PixelOf(position).y, row.pixel.y, 1e-3);
    }
}

TEST(CNavChartViewLookAhead, TheEdgeRoomIsInReferenceUnitsOfTheScreen)
{
    // A 480 x 640 screen: 75 reference units are 150 pixels across and
    // down, so a 240 x 320 view keeps (240 - 150) / 240 = 0.375 of its half
    // width and (320 - 150) / 320 = 0.53125 of its half height for the shift.
    ScopedNavChartViewLibrary library(480, 640);
    auto chart = OpenNavChartViewTestChart();
    NavChartViewBoatRig rig;
    CNavChartView view(nullptr, 1);
    view.SetBounds(0, 0, 240, 320);
    view.ShowChart(chart.get());
    view.Attach(nullptr, nullptr, &rig.Boat());
    view.EditTracking([&](auto& tracking) { tracking.LookAhead = true; });
    rig.Boat().Start();
    const CGeoPos position = {52.98 * kDeg, 4.77 * kDeg};
    rig.Boat().SetPosition(position);
    struct Row {
        const char* name;
        Tracking mode;
        float course;
        CPoint2D pixel;
    };
    const Row rows[] = {{"straight up the screen", Tracking::tmCourseUp, 0.7f, {119.5, 320.0 * 1.53125 * 0.5 - 0.5}},
                        {"east in north up", Tracking::tmNorthUp, float(kTrackingPi / 2.0),
                         {240.0 * 0.625 * 0.5 - 0.5, 159.5}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        rig.Boat().Vectors().SetGroundTrack(CPolarVector(1.5f, row.course));
        view.EditTracking([&](auto& tracking) { tracking.TrackingMode = row.mode; });
        view.UpdateTracking();
        CPoint2D pixel;
        view.ViewCalibration()->GeoToPixel(pixel, position);
        EXPECT_NEAR(pixel.x, row.pixel.x, 1e-3);
        EXPECT_NEAR(pixel.y, row.pixel.y, 1e-3);
    }
}

TEST_F(CNavChartViewTrackingTest, ThePlotPositionPlacesTheBoat)
{
    m_rig.Boat().Start();
    m_view.EditTracking([&](auto& tracking) {
        tracking.PlotPosition[0] = 0.25f;
        tracking.PlotPosition[1] = 0.75f;
        tracking.TrackingMode = Tracking::tmNorthUp;
    });
    const CGeoPos position = {52.98 * kDeg, 4.77 * kDeg};
    m_rig.Boat().SetPosition(position);
    m_view.UpdateTracking();
    EXPECT_NEAR(PixelOf(position).x, 59.5, 1e-3);
    EXPECT_NEAR(PixelOf(position).y, 239.5, 1e-3);
}

// A timed track of three points one minute apart, heading east.
std::unique_ptr<CNavTrack> ReplayTestTrack(const double (&times)[3])
{
    auto track = std::make_unique<CNavTrack>(CNavTrack::WriteFile::No);
    const double longitudes[3] = {4.74, 4.76, 4.78};
    for (int i = 0; i < 3; ++i) {
        track->AppendPoint({times[i], RadiansToTrackUnits(52.98 * kDeg), RadiansToTrackUnits(longitudes[i] * kDeg),
                            0});
    }
    return track;
}

TEST_F(CNavChartViewTrackingTest, ReplayFollowsTheTrackAtTheReplayTime)
{
    const double minute = 1.0 / 1440.0;
    const double t0 = 46000.5;
    auto track = ReplayTestTrack({t0, t0 + minute, t0 + 2 * minute});
    m_view.Boat = nullptr;                   // replay needs no boat
    m_view.EditReplay([&](auto& replay) {
        replay.Replay = true;
        replay.ReplayTrack = track.get();
    });
    m_view.EditTracking([&](auto& tracking) { tracking.TrackingMode = Tracking::tmNorthUp; });
    struct Row {
        const char* name;
        double time;
        double longitudeDeg;                 // where the view centre lands
        double toleranceDeg;
    };
    // Track points are whole units of 0.1 m of arc (about 1.5e-6 degree of
    // longitude here). Between two points the view places the pixel nearest
    // to the interpolated place: up to half a pixel (0.00025 degree) away,
    // also at the first point's own time, which already counts as on the
    // first leg. Before the first and from the last point on, no pixel.
    const Row rows[] = {{"before the first point", t0 - minute, 4.74, 2e-6},
                        {"at the first point", t0, 4.74, 2.6e-4},
                        {"a quarter along the first leg", t0 + 0.25 * minute, 4.745, 2.6e-4},
                        {"at the last point", t0 + 2 * minute, 4.78, 2e-6},
                        {"after the last point", t0 + 5 * minute, 4.78, 2e-6}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_view.EditReplay([&](auto& replay) { replay.ReplayTime = row.time; });
        CGeoPos tracked;
        ASSERT_TRUE(m_view.GetTrackedPosition(tracked));
        EXPECT_NEAR(tracked.longitude / kDeg, row.longitudeDeg, row.toleranceDeg);
        EXPECT_NEAR(tracked.latitude / kDeg, 52.98, 2e-4);
        m_view.UpdateTracking();
        EXPECT_NEAR(PixelOf(tracked).x, 119.5, 1e-3);
        EXPECT_NEAR(PixelOf(tracked).y, 159.5, 1e-3);
    }
}

TEST_F(CNavChartViewTrackingTest, ReplayOfAnUntimedTrackOrOfTwoPointsAtOneTimeStaysDefined)
{
    const double t0 = 46000.5;
    auto untimed = ReplayTestTrack({t0, t0 + 0.001, t0 + 0.002});
    untimed->SetTimed(false);
    m_view.EditReplay([&](auto& replay) {
        replay.Replay = true;
        replay.ReplayTrack = untimed.get();
        replay.ReplayTime = t0;
    });
    m_view.EditTracking([&](auto& tracking) { tracking.TrackingMode = Tracking::tmNorthUp; });
    CGeoPos tracked;
    EXPECT_FALSE(m_view.GetTrackedPosition(tracked));
    const CGeoPos centre = m_view.ViewCentrePosition();
    m_view.UpdateTracking();
    EXPECT_EQ(m_view.ViewCentrePosition().longitude, centre.longitude);

    // The first two points share their time: no fraction 0 / 0, the first
    // point itself.
    auto repeated = ReplayTestTrack({t0, t0, t0 + 0.001});
    m_view.EditReplay([&](auto& replay) { replay.ReplayTrack = repeated.get(); });
    ASSERT_TRUE(m_view.GetTrackedPosition(tracked));
    EXPECT_NEAR(tracked.longitude / kDeg, 4.74, 2e-6);
    m_view.UpdateTracking();
    EXPECT_NEAR(PixelOf(tracked).x, 119.5, 1e-3);
}

TEST_F(CNavChartViewTrackingTest, WithTheZoomFlagTheViewMovesOntoTheMostDetailedChart)
{
    // A detailed chart inside the test chart: 600 x 400 square pixels over a
    // fifth of its width.
    auto detailed = OpenTestChart(WriteTestChart("Detail", 600, 400, {4.74, 4.80, 52.97, 52.99414142797427}));
    m_view.AddChart(detailed.get());
    m_view.ShowChart(m_chart.get());
    // Projected metres a pixel (the ground size changes with the latitude
    // the view moves to).
    auto scale = [&] { return 1.0 / m_view.ViewCalibration()->Scale().x; };
    const double coarse = scale();
    m_rig.Boat().Start();
    const CGeoPos position = {52.98 * kDeg, 4.77 * kDeg};
    m_rig.Boat().SetPosition(position);
    m_view.EditTracking([&](auto& tracking) { tracking.TrackingMode = Tracking::tmNorthUp; });

    m_view.UpdateTracking();                 // the scale is kept
    EXPECT_NEAR(scale(), coarse, coarse * 1e-9);
    m_view.EditTracking([&](auto& tracking) { tracking.ZoomFlag = true; });
    m_view.UpdateTracking();
    EXPECT_NEAR(scale(), coarse / 5.0, coarse * 1e-6);   // the detailed chart's own pixels
    EXPECT_NEAR(PixelOf(position).x, 119.5, 1e-3);
    EXPECT_NEAR(PixelOf(position).y, 159.5, 1e-3);
    m_view.RemoveAllCharts();
}

TEST_F(CNavChartViewTrackingTest, EveryStepTellsTheOwner)
{
    // The owner's callbacks in their order: 'c' a change, 'k' a new view
    // calibration. The base viewer tells of a change before it reports the
    // new calibration; only the view's own change callback comes after it.
    std::string heard;
    auto change = [](void* context, void*) { *static_cast<std::string*>(context) += 'c'; };
    auto calibration = [](void* context, void*) { *static_cast<std::string*>(context) += 'k'; };
    m_view.OnChange = {change, &heard};
    m_view.OnCalibration = {calibration, &heard};
    m_rig.Boat().Start();
    m_rig.Boat().SetPosition({52.98 * kDeg, 4.77 * kDeg});
    m_view.EditTracking([&](auto& tracking) { tracking.TrackingMode = Tracking::tmNorthUp; });
    // The boat moves on and the next step follows it and tells the owner
    // once the view shows it there, heard from just before the step: the
    // edit above tells the owner by itself.
    m_rig.Boat().SetPosition({52.981 * kDeg, 4.771 * kDeg});
    heard.clear();
    m_view.UpdateTracking();
    ASSERT_NE(heard.find('k'), std::string::npos) << "the step moves the view";
    EXPECT_EQ(heard.back(), 'c') << heard;
    m_view.EditTracking([&](auto& tracking) { tracking.TrackingMode = Tracking::tmNone; });
    heard.clear();
    m_view.UpdateTracking();
    EXPECT_EQ(heard, "") << "no step without tracking";
}

} // namespace

namespace {

// The demo charts: Waddenzee west (about 21 m a pixel) and, inside it, the
// Marsdiep (about 10.6 m a pixel).
class CNavChartViewDemoTrackingTest : public testing::Test {
protected:
    void SetUp() override
    {
        WriteDemoChartSet();
        m_wadden = OpenTestChart("\\Storage Card\\MXJ2 Charts\\Demo\\Wadden\\Wadden.mxj2");
        m_marsdiep = OpenTestChart("\\Storage Card\\MXJ2 Charts\\Demo\\Wadden\\Marsdiep.mxj2");
        m_view.SetBounds(0, 0, 240, 320);
        m_view.AddChart(m_wadden.get());
        m_view.AddChart(m_marsdiep.get());
        m_view.ShowChart(m_wadden.get());
        m_view.Attach(nullptr, nullptr, &m_rig.Boat());
        m_rig.Boat().Start();
    }
    void TearDown() override { m_view.RemoveAllCharts(); }

    // Projected metres a pixel.
    double Scale() const { return 1.0 / m_view.ViewCalibration()->Scale().x; }

    ScopedNavChartViewLibrary m_library;
    std::unique_ptr<CMXJ2Chart> m_wadden;
    std::unique_ptr<CMXJ2Chart> m_marsdiep;
    NavChartViewBoatRig m_rig;
    CNavChartView m_view{nullptr, 1};
};

TEST_F(CNavChartViewDemoTrackingTest, WithTheZoomFlagTheShipSailingIntoTheMarsdiepAndOutAgainChangesCharts)
{
    // From the open Wadden Sea east of Texel's tip (outside the Marsdiep
    // chart) south-west into the Marsdiep and back, 0.002 degree a step.
    const CGeoPos outside = {53.08 * kDeg, 4.96 * kDeg};
    const CGeoPos inside = {53.00 * kDeg, 4.84 * kDeg};
    const double wadden = 1.0 / m_wadden->Calibration().Scale().x;
    const double marsdiep = 1.0 / m_marsdiep->Calibration().Scale().x;
    ASSERT_LT(marsdiep, wadden / 1.8);
    m_view.EditTracking([&](auto& tracking) {
        tracking.TrackingMode = Tracking::tmChartUp;
        tracking.ZoomFlag = true;
    });

    auto sail = [&](const CGeoPos& from, const CGeoPos& to) {
        constexpr int kSteps = 40;
        for (int i = 0; i <= kSteps; ++i) {
            const double f = double(i) / kSteps;
            const CGeoPos at = {from.latitude + (to.latitude - from.latitude) * f,
                                from.longitude + (to.longitude - from.longitude) * f};
            m_rig.Boat().SetPosition(at);
            m_view.UpdateTracking();
            CPoint2D pixel;
            m_view.ViewCalibration()->GeoToPixel(pixel, at);
            ASSERT_NEAR(pixel.x, 119.5, 1e-3) << "step " << i;
            ASSERT_NEAR(pixel.y, 159.5, 1e-3) << "step " << i;
        }
    };
    m_rig.Boat().SetPosition(outside);
    m_view.UpdateTracking();
    EXPECT_NEAR(Scale(), wadden, wadden * 1e-9);
    sail(outside, inside);
    EXPECT_NEAR(Scale(), marsdiep, marsdiep * 1e-9);
    sail(inside, outside);
    EXPECT_NEAR(Scale(), wadden, wadden * 1e-9);

    // Without the flag the scale stays what it is.
    m_view.EditTracking([&](auto& tracking) { tracking.ZoomFlag = false; });
    sail(outside, inside);
    EXPECT_NEAR(Scale(), wadden, wadden * 1e-9);
}

} // namespace

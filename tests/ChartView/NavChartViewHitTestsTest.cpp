// The chart view's hit tests through the control's tap-and-hold, as the
// stylus brings it: what is hit at which point, with the distances in
// reference units on a 96 dpi screen (240 x 320: a unit is a pixel) and a
// 192 dpi one (480 x 640: a unit is two pixels). Each table row gives the
// pen's offset in pixels for both screens.
#include "tests/ChartView/PenToolsFixture.h"

#include "QvLibC/ChartView/QvCurrentStationLayer.h"
#include "QvLibC/ChartView/QvOwnShipLayer.h"
#include "QvLibC/ChartView/QvWaypointLayer.h"
#include "QvLibC/Nav/QvDrawnObjectList.h"
#include "QvLibC/Nav/QvNavLogbook.h"
#include "QvLibC/Nav/QvNavRoutePlan.h"
#include "QvLibC/Nav/QvNavVectors.h"
#include "QvLibC/Nav/QvRoute.h"
#include "QvLibC/Nav/QvTimeSeriesSet.h"
#include "QvLibC/Nav/QvTrackList.h"
#include "QvLibC/Nav/QvWaypoint.h"
#include "QvLibC/Nav/QvWaypointDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <utility>

namespace {

// The own ship's vector handles in the order of HitTest.
struct VectorHandleRow {
    const char* name;
    CScreenHandle CNavChartView::*handle;
};
constexpr VectorHandleRow kVectorHandles[] = {
    {"current", &CNavChartView::CurrentEndHandle},
    {"heading", &CNavChartView::HeadingEndHandle},
    {"speed through water", &CNavChartView::SpeedThroughWaterHandle},
    {"first tack", &CNavChartView::FirstTackHandle},
    {"second tack", &CNavChartView::SecondTackHandle},
    {"water track", &CNavChartView::WaterTrackHandle},
    {"true wind", &CNavChartView::TrueWindHandle},
    {"relative wind", &CNavChartView::RelativeWindHandle},
};
constexpr int32_t kUnpainted = -1000;   // a handle's place before the paint draws it

constexpr uint32_t kHeadingGroupOptions = OwnShipOptionDraw | OwnShipOptionVectors | OwnShipOptionHeadingGroup;

// Vectors whose ends all lie on the view around a boat in its middle, at
// 50 pixels a m/s: 1 m/s over ground and through the water at 0.5 radian,
// a true wind of 2 m/s toward the north-west; none frozen by the start-up
// flags that Init sets.
void SetOnViewVectors(CNavVectors& vectors)
{
    vectors.Init({1.0f, 0.5f}, 0.5f, 1.0f, 0.0f);
    vectors.SetCurrentOff(false);
    vectors.SetLeewayOff(false);
    vectors.SetWindAbs({2.0f, float(-std::numbers::pi / 4)});
}

struct HitOffsetCase {
    const char* name;
    int32_t dx96, dy96;     // pen minus target, pixels on the 96 dpi screen
    int32_t dx192, dy192;   // the same on the 192 dpi screen
    bool hit;
};

class HitTestsTest : public testing::TestWithParam<ScreenShape> {
protected:
    bool Hi() const { return GetParam().dpi == 192; }
    int32_t Dx(const HitOffsetCase& c) const { return Hi() ? c.dx192 : c.dx96; }
    int32_t Dy(const HitOffsetCase& c) const { return Hi() ? c.dy192 : c.dy96; }
    // A point in reference units (so the same place on both screens).
    int32_t U(int32_t n) const { return Hi() ? 2 * n : n; }

    // Puts the own ship's vector handles off the view and paints: the
    // handles the paint drew are where the user sees their vectors end.
    void PaintHandles()
    {
        for (const VectorHandleRow& row : kVectorHandles) View().*row.handle = {kUnpainted, kUnpainted, false};
        m_view.Paint();
    }
    static bool Painted(const CScreenHandle& handle) { return handle.x != kUnpainted; }

    PenToolsView m_view{GetParam()};
    CNavChartView& View() { return m_view.View(); }
};

void ExpectNearPosition(const CGeoPos& a, const CGeoPos& b)
{
    EXPECT_NEAR(a.latitude, b.latitude, 1e-9);
    EXPECT_NEAR(a.longitude, b.longitude, 1e-9);
}

// The strict comparison at n units: n - 1 hits, n misses; on the 192 dpi
// screen a unit is two pixels, so 2n - 1 pixels still hit.
std::vector<HitOffsetCase> HitRadiusCases(int32_t n)
{
    return {
        {"on it", 0, 0, 0, 0, true},
        {"n-1 units across", n - 1, 0, 2 * n - 2, 0, true},
        {"half a unit short of n across", n - 1, 0, 2 * n - 1, 0, true},
        {"n units across", n, 0, 2 * n, 0, false},
        {"n units to the left", -n, 0, -2 * n, 0, false},
        {"n-1 units down and left", -(n - 1), n - 1, -(2 * n - 2), 2 * n - 2, true},
        {"n units up", 0, -n, 0, -2 * n, false},
    };
}

TEST_P(HitTestsTest, VectorHandlesAreHitWithinTwelveUnits)
{
    m_view.PlaceBoat(U(120), U(160));
    // A current of 1 m/s toward the north-west: its end 50 pixels from the
    // boat, away from the heading line's handles.
    m_view.Boat().Vectors().SetCurrent({1.0f, float(-std::numbers::pi / 4)});
    View().EditOwnShip([](auto& ownShip) { ownShip.OwnShipOptions = kHeadingGroupOptions; });
    PaintHandles();
    const CScreenHandle current = View().CurrentEndHandle;
    ASSERT_TRUE(Painted(current));
    EXPECT_NEAR(current.x, U(120) - 35.4, 1.0);
    EXPECT_NEAR(current.y, U(160) - 35.4, 1.0);
    for (const HitOffsetCase& c : HitRadiusCases(12)) {
        SCOPED_TRACE(c.name);
        m_view.Hold(current.x + Dx(c), current.y + Dy(c));
        EXPECT_EQ(View().CurrentEndHandle.Hit, c.hit);
    }
}

// The program draws the own ship as the simple marker, which draws no
// vectors: a handle that an earlier full presentation left is nothing the
// user can see, and neither the hit test nor the pen takes it. Each row
// paints the full presentation first, then the row's own paint.
TEST_P(HitTestsTest, AHandleTheLastPaintDidNotDrawIsNotHit)
{
    m_view.PlaceBoat(U(120), U(160));
    CNavVectors& vectors = m_view.Boat().Vectors();
    struct Row {
        const char* name;
        bool simpleMarker;
        uint32_t options;
        bool replay;
        bool hit;
    };
    const Row rows[] = {
        {"the full presentation", false, kHeadingGroupOptions, false, true},
        {"the simple marker", true, kHeadingGroupOptions, false, false},
        {"the own ship switched off", false, kHeadingGroupOptions & ~uint32_t(OwnShipOptionDraw), false, false},
        {"replay", false, kHeadingGroupOptions, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        vectors.SetCurrent({1.0f, float(-std::numbers::pi / 4)});
        View().EditReplay([](auto& replay) { replay.Replay = false; });
        View().EditOwnShip([](auto& ownShip) {
            ownShip.OwnShipOptions = kHeadingGroupOptions;
            ownShip.OwnShipSimpleMarker = false;
        });
        PaintHandles();
        const CScreenHandle drawn = View().CurrentEndHandle;
        ASSERT_TRUE(Painted(drawn));
        View().EditOwnShip([&](auto& ownShip) {
            ownShip.OwnShipOptions = row.options;
            ownShip.OwnShipSimpleMarker = row.simpleMarker;
        });
        View().EditReplay([&](auto& replay) { replay.Replay = row.replay; });
        m_view.Paint();
        m_view.Hold(drawn.x, drawn.y);
        EXPECT_EQ(View().CurrentEndHandle.Hit, row.hit);
        // Nor does a drag from there set the current.
        m_view.Drag(drawn.x, drawn.y, drawn.x + U(20), drawn.y);
        EXPECT_EQ(vectors.Current().Length() != 1.0f, row.hit);
    }
    View().EditReplay([](auto& replay) { replay.Replay = false; });
}

TEST_P(HitTestsTest, AISTargetsAreHitWithinTenUnitsAndTheOneDrawnLastWins)
{
    const int32_t x = U(80), y = U(90);
    View().AISScreenItems.Append({x, y, 244000111});
    View().AISScreenItems.Append({x + U(4), y, 244000222});   // drawn over the first
    for (const HitOffsetCase& c : HitRadiusCases(10)) {
        SCOPED_TRACE(c.name);
        m_view.Hold(x + U(4) + Dx(c), y + Dy(c));
        // Beside the second target, the first may still lie within reach.
        const bool nearFirst = std::abs(U(4) + Dx(c)) < U(10) && std::abs(Dy(c)) < U(10);
        EXPECT_EQ(View().Hits().AISHit, c.hit ? 244000222u : nearFirst ? 244000111u : 0u);
    }
}

TEST_P(HitTestsTest, MeasurementPointsAreHitWithinTenUnitsLastFirst)
{
    const int32_t x = U(150), y = U(60);
    View().EditMeasurement([&](auto& points) {
        points.Add(m_view.GeoAt(x, y));
        points.Add(m_view.GeoAt(x, y));
    });
    for (const HitOffsetCase& c : HitRadiusCases(10)) {
        SCOPED_TRACE(c.name);
        m_view.Hold(x + Dx(c), y + Dy(c));
        EXPECT_EQ(View().Hits().MeasurementHit, c.hit ? View().Measurement().Points()[1] : nullptr);
    }
}

TEST_P(HitTestsTest, APositionTheViewCannotPlaceIsNeverHit)
{
    const double nan = std::nan("");
    View().EditMeasurement([&](auto& points) { points.Add(CGeoPos{nan, nan}); });
    m_view.Hold(0, 0);
    EXPECT_EQ(View().Hits().MeasurementHit, nullptr);
}

TEST_P(HitTestsTest, TheHeldPointIsTestedBeforeTheOwnerHearsOfTheHold)
{
    static uint32_t heardHit;
    static int32_t heldX;
    heardHit = 0;
    heldX = -1;
    View().AISScreenItems.Append({U(40), U(40), 211000999});
    m_view.Control().OnTapAndHold = [](CControl* form, CControl* control, int32_t x, int32_t) {
        heardHit = static_cast<CNavChartViewerControl*>(control)->NavView()->Hits().AISHit;
        heldX = x;
        (void)form;
    };
    m_view.Hold(U(40) + 3, U(40));
    EXPECT_EQ(heardHit, 211000999u);
    EXPECT_EQ(heldX, U(40) + 3);
    ExpectNearPosition(View().CursorPosition(), m_view.GeoAt(U(40) + 3, U(40)));
}

TEST_P(HitTestsTest, NoHandleIsHitWithTheOwnShipOptionsAtTheirStartValue)
{
    // The full presentation is drawn, without vectors; the handles lie
    // where an earlier paint might have left them.
    for (const VectorHandleRow& row : kVectorHandles) View().*row.handle = {U(50), U(50), false};
    m_view.Boat().Vectors().Init({3.0f, 0.5f}, 0.5f, 3.0f, 0.0f);
    m_view.PlaceBoat(U(120), U(160));
    ASSERT_EQ(View().OwnShip().OwnShipOptions, OwnShipOptionDraw);
    m_view.Paint();
    m_view.Hold(U(50), U(50));
    for (const VectorHandleRow& row : kVectorHandles) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE((View().*row.handle).Hit);
    }
    // With every vector option on, each handle is hit where the paint drew
    // it, but the relative wind drawn at a fixed length.
    SetOnViewVectors(m_view.Boat().Vectors());
    View().EditOwnShip([](auto& ownShip) {
        ownShip.OwnShipOptions = OwnShipOptionDraw | OwnShipOptionVectors | OwnShipOptionWindVectors |
                                 OwnShipOptionTackVectors | OwnShipOptionFixedRelativeWind | OwnShipOptionHeadingGroup;
    });
    auto expectHitWherePainted = [&](const VectorHandleRow& row, bool hit) {
        SCOPED_TRACE(row.name);
        const CScreenHandle drawn = View().*row.handle;
        ASSERT_TRUE(Painted(drawn));
        m_view.Hold(drawn.x, drawn.y);
        EXPECT_EQ((View().*row.handle).Hit, hit);
    };
    PaintHandles();
    for (const VectorHandleRow& row : kVectorHandles)
        expectHitWherePainted(row, row.handle != &CNavChartView::RelativeWindHandle);
    View().EditOwnShip([](auto& ownShip) { ownShip.OwnShipOptions &= ~uint32_t(OwnShipOptionFixedRelativeWind); });
    PaintHandles();
    expectHitWherePainted(kVectorHandles[7], true);
}

TEST_P(HitTestsTest, VectorHandlesOfMeasuredValuesAreNotHit)
{
    m_view.PlaceBoat(U(120), U(160));
    CNavVectors& vectors = m_view.Boat().Vectors();
    SetOnViewVectors(vectors);
    View().EditOwnShip([](auto& ownShip) { ownShip.OwnShipOptions = kHeadingGroupOptions | OwnShipOptionWindVectors; });
    struct Row {
        const char* name;
        uint32_t mode;        // CNavVectors::SetMode bits
        int32_t currentSource;
        bool current, heading, trueWind;
    };
    const Row rows[] = {
        {"nothing measured", 0, 0, true, true, true},
        {"heading measured", CNavVectors::kHeadingMeasured, 0, false, false, true},
        {"speed through water measured", CNavVectors::kRunMeasured, 0, false, true, true},
        {"wind measured", CNavVectors::kWindMeasured, 0, true, true, false},
        {"current from the stations", 0, 3, false, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        vectors.SetMode(row.mode);
        m_view.Boat().CurrentSource = row.currentSource;
        // A measured value is still drawn; its handle only cannot be taken.
        PaintHandles();
        const std::pair<CScreenHandle CNavChartView::*, bool> handles[] = {
            {&CNavChartView::CurrentEndHandle, row.current},
            {&CNavChartView::HeadingEndHandle, row.heading},
            {&CNavChartView::TrueWindHandle, row.trueWind},
        };
        for (const auto& [handle, hit] : handles) {
            const CScreenHandle drawn = View().*handle;
            ASSERT_TRUE(Painted(drawn));
            m_view.Hold(drawn.x, drawn.y);
            EXPECT_EQ((View().*handle).Hit, hit);
        }
    }
}

// A route of three points at view pixels P0 (60, 100), P1 (160, 100) and
// P2 (160, 200) reference units: legs P0-P1 across and P1-P2 down.
class RouteHitTestsTest : public HitTestsTest {
protected:
    RouteHitTestsTest()
    {
        m_database = &m_view.Manager().CreateDatabase();
        int32_t error = -1;
        CRoute* route = m_database->CreateRoute(error);
        EXPECT_EQ(error, 0);
        for (const auto& [x, y] : {std::pair{60, 100}, {160, 100}, {160, 200}}) {
            route->InsertPointAtLatLon(route->PointCount(), m_view.GeoAt(U(x), U(y)), 50.0f, error);
            EXPECT_EQ(error, 0);
        }
        m_plan = std::make_unique<CNavRoutePlan>(*route, CRoutePlanSettings{});
    }
    ~RouteHitTestsTest() override
    {
        View().EditRoutes([](auto& routes) { routes.EditedRoute = nullptr; });
    }

    CWaypointDatabase* m_database = nullptr;
    std::unique_ptr<CNavRoutePlan> m_plan;
};

TEST_P(RouteHitTestsTest, PointsWithinEightUnitsLegsWithinTenPixels)
{
    View().EditRoutes([&](auto& routes) { routes.EditedRoute = m_plan.get(); });
    struct Row {
        const char* name;
        int32_t x96, y96, x192, y192;   // the pen
        CNavChartView::RouteHit kind;
        int32_t point96, point192;      // index, -1 none
    };
    const Row rows[] = {
        {"on P1", 160, 100, 320, 200, CNavChartView::RouteHit::Point, 1, 1},
        {"7 units left of P1 (on the leg)", 153, 100, 306, 200, CNavChartView::RouteHit::Point, 1, 1},
        // Legs are tried from the last point back; 8 pixels from P1 its
        // own leg is within 10 pixels, 16 pixels away only the one ending
        // at P1 is.
        {"8 units left of P1: a leg", 152, 100, 304, 200, CNavChartView::RouteHit::Leg, 1, 0},
        {"9 pixels below the first leg", 110, 109, 220, 209, CNavChartView::RouteHit::Leg, 0, 0},
        {"10 pixels below the first leg", 110, 110, 220, 210, CNavChartView::RouteHit::Nothing, -1, -1},
        {"9 pixels right of the second leg", 169, 150, 329, 300, CNavChartView::RouteHit::Leg, 1, 1},
        {"30 pixels beyond the last point: no leg after it", 160, 230, 320, 430, CNavChartView::RouteHit::Nothing, -1,
         -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int32_t x = Hi() ? row.x192 : row.x96, y = Hi() ? row.y192 : row.y96;
        const int32_t point = Hi() ? row.point192 : row.point96;
        m_view.Hold(x, y);
        EXPECT_EQ(View().Hits().RouteHitKind, row.kind);
        EXPECT_EQ(View().Hits().RouteHitPoint, point < 0 ? nullptr : &m_plan->Point(point));
        EXPECT_EQ(View().Hits().RouteHitRoute, point < 0 ? nullptr : m_plan.get());
        if (row.kind == CNavChartView::RouteHit::Point) {
            EXPECT_EQ(View().Hits().RouteHitOffsetX, U(160) - x);
            EXPECT_EQ(View().Hits().RouteHitOffsetY, U(100) - y);
        } else {
            EXPECT_EQ(View().Hits().RouteHitOffsetX, 0);
            EXPECT_EQ(View().Hits().RouteHitOffsetY, 0);
        }
    }
}

TEST_P(RouteHitTestsTest, ATapNearAPointWithoutCurrentOpensAnEmptyCurrentHandle)
{
    View().EditRoutes([&](auto& routes) { routes.EditedRoute = m_plan.get(); });
    m_plan->CurrentSwitch = 1;
    // 19 pixels right and 2 up of P1: beyond 8 units on both screens,
    // within 20 pixels, direction in (-pi/2, 0].
    const int32_t x = U(160) + 19, y = U(100) - 2;
    m_view.Hold(x, y);
    EXPECT_EQ(View().Hits().RouteHitKind, CNavChartView::RouteHit::Nothing);   // leg values not editable yet
    View().EditRoutes([&](auto& routes) { routes.RouteEditOptions = CNavChartView::kRouteEditLegValues; });
    m_view.Hold(x, y);
    EXPECT_EQ(View().Hits().RouteHitKind, CNavChartView::RouteHit::Current);
    EXPECT_EQ(View().Hits().RouteHitPoint, &m_plan->Point(1));
    EXPECT_EQ(View().Hits().RouteHitOffsetX, 0);
    EXPECT_EQ(View().Hits().RouteHitOffsetY, 0);
    View().EditRoutes([&](auto& routes) { routes.RouteEditOptions = CNavChartView::kRouteEditLegValues | CNavChartView::kRouteEditReportRelease; });
    m_view.Hold(x, y);
    EXPECT_EQ(View().Hits().RouteHitKind, CNavChartView::RouteHit::Nothing);
    // A current of 1 m/s to the east at 50 pixels a m/s: its handle 7 pixels
    // short of the tip at P1 + (50, 0).
    View().EditRoutes([&](auto& routes) { routes.RouteEditOptions = CNavChartView::kRouteEditLegValues; });
    m_plan->Point(1).SetCurrent({1.0f, float(std::numbers::pi / 2)});
    m_view.Hold(U(160) + 43 + U(5), U(100) + U(5));
    EXPECT_EQ(View().Hits().RouteHitKind, CNavChartView::RouteHit::Current);
    EXPECT_EQ(View().Hits().RouteHitOffsetX, 50 - 43 - U(5));   // to the tip
    EXPECT_EQ(View().Hits().RouteHitOffsetY, -U(5));
}

TEST_P(HitTestsTest, WaypointLabelsBySecondRectangleSymbolsByFirst)
{
    CWaypointDatabase& database = m_view.Manager().CreateDatabase();
    int32_t error = -1;
    CWaypoint* a = database.CreateWaypointAt(m_view.GeoAt(50, 50), error);
    CWaypoint* b = database.CreateWaypointAt(m_view.GeoAt(60, 50), error);
    ASSERT_NE(b, nullptr);
    View().DrawnObjects->Add(*a, {40, 40, 60, 60}, {40, 40, 100, 70}, PackWaypointPixel({50, 50}));
    View().DrawnObjects->Add(*b, {50, 40, 70, 60}, {50, 60, 120, 80}, PackWaypointPixel({60, 50}));
    struct Row {
        const char* name;
        int32_t x, y;
        CWaypoint* label;
        CWaypoint* symbol;
    };
    const Row rows[] = {
        {"left and top edges are inside", 40, 40, a, a},
        {"where both labels lie the later entry wins", 55, 65, b, nullptr},
        {"right edge outside", 100, 45, nullptr, nullptr},
        {"bottom edge of the later one outside", 110, 80, nullptr, nullptr},
        {"symbols overlap: the later one", 55, 45, a, b},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_view.Hold(row.x, row.y);
        EXPECT_EQ(View().Hits().WaypointLabelHit, row.label);
        EXPECT_EQ(View().HitTestWaypointSymbol(row.x, row.y), row.symbol);
    }
}

TEST_P(HitTestsTest, TracksWithinFiveUnitsAcrossGiveTheTimeThere)
{
    CTrackList tracks;
    // 100 s, drawn from (U(40), U(200)) to (U(140), U(200)).
    CNavTrack* shown =
        AddDrawnTwoPointTrack(tracks, 46000.0, 100.0, float(U(40)), float(U(200)), float(U(140)), float(U(200)));
    View().EditTracks([&](auto& trackOptions) { trackOptions.TrackList = &tracks; });
    DateTime time = 0.0;
    EXPECT_EQ(View().HitTestTrack(U(65), U(200) + U(4), time), shown);
    EXPECT_NEAR((time - 46000.0) * 86400.0, 25.0, 1e-6);
    EXPECT_EQ(View().HitTestTrack(U(65), U(200) + U(5), time), nullptr);
    View().EditTracks([](auto& trackOptions) { trackOptions.TrackList = nullptr; });
}

TEST_P(HitTestsTest, LogbookMarkersOfKindOneWithAPositionOnly)
{
    CNavLogbook logbook;
    CNavSnapshot snapshot;
    const CGeoPos at = m_view.GeoAt(U(70), U(70));
    snapshot.SetPosition(at.latitude, at.longitude);
    snapshot.SetFlag(CNavSnapshot::Flag::PositionValid, true);
    CLogbookEntry& own = logbook.AddEntry(CStr("own"), CStr(), snapshot);   // kind 0: not drawn
    m_view.Boat().Logbook = &logbook;
    m_view.Hold(U(70), U(70));
    EXPECT_EQ(View().Hits().LogbookHit, nullptr);
    own.EntryValue = 1;
    m_view.Hold(U(70) + U(9), U(70));
    EXPECT_EQ(View().Hits().LogbookHit, &own);
    own.Snapshot.SetFlag(CNavSnapshot::Flag::PositionValid, false);
    m_view.Hold(U(70), U(70));
    EXPECT_EQ(View().Hits().LogbookHit, nullptr);
    m_view.Boat().Logbook = nullptr;
}

TEST_P(HitTestsTest, SeriesPointsOnlyWithTheirOptionBit)
{
    CTimeSeriesSet series;
    CTimeSeriesFields fields;
    fields.position = m_view.GeoAt(U(30), U(250));
    CTimeSeries& gauge = series.Add(std::make_unique<CTimeSeries>(fields));
    View().EditStations([&](auto& stations) { stations.SeriesSet = &series; });
    m_view.Hold(U(30), U(250));
    EXPECT_EQ(View().Hits().EnvironmentHit, nullptr);
    View().EditStations([&](auto& stations) { stations.StationOptions = kStationOptionSeries; });
    m_view.Hold(U(30) - U(9), U(250) + U(9));
    EXPECT_EQ(View().Hits().EnvironmentHit, &gauge);
    View().EditStations([&](auto& stations) { stations.SeriesSet = nullptr; });
}

INSTANTIATE_TEST_SUITE_P(Screens, HitTestsTest, testing::Values(kScreen96, kScreen192),
                         [](const auto& info) { return std::to_string(info.param.dpi) + "dpi"; });
INSTANTIATE_TEST_SUITE_P(Screens, RouteHitTestsTest, testing::Values(kScreen96, kScreen192),
                         [](const auto& info) { return std::to_string(info.param.dpi) + "dpi"; });

} // namespace

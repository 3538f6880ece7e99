#include "QvLibC/ChartView/QvRouteLayer.h"

#include "QvLibC/ChartView/QvPointArray.h"
#include "QvLibC/ChartView/QvVectorScale.h"
#include "QvLibC/ChartView/QvWaypointLayer.h"
#include "QvLibC/Nav/QvNavRoutePlan.h"
#include "QvLibC/Nav/QvRoute.h"
#include "QvLibC/Nav/QvWaypointDatabase.h"
#include "QvLibC/Nav/QvWaypointManager.h"
#include "QvLibC/Nav/QvWaypointNamePrefix.h"
#include "QvLibC/UI/QvFont.h"
#include "tests/ChartView/LayerTestView.h"
#include "tests/support/GoldenPicture.h"

#include <memory>
#include <vector>

namespace {

constexpr uint32_t kRouteTestColour = 0xFF0000AF;   // the listed-route colour of the view
constexpr uint32_t kRouteGreen = 0x00FF00;
constexpr uint32_t kRouteRed = 0xFF0000;
constexpr uint32_t kRouteGrey = 0x7F7F7F;

// The own-ship symbol (an arrow, tip at the position) in BoatSymbol while
// the object lives, as the main window fills it.
class ScopedBoatSymbol {
public:
    ScopedBoatSymbol() : m_saved(std::move(BoatSymbol))
    {
        BoatSymbol = std::make_unique<CPointArray>();
        const CPoint2D points[] = {{0, 0}, {-20, 20}, {-10, 20}, {-10, 40}, {10, 40}, {10, 20}, {20, 20}};
        BoatSymbol->SetCount(7);
        for (int32_t i = 0; i < 7; ++i) (*BoatSymbol)[i] = points[i];
    }
    ~ScopedBoatSymbol() { BoatSymbol = std::move(m_saved); }
    ScopedBoatSymbol(const ScopedBoatSymbol&) = delete;
    ScopedBoatSymbol& operator=(const ScopedBoatSymbol&) = delete;

private:
    std::unique_ptr<CPointArray> m_saved;
};

class RouteLayerTest : public LayerTestView {
protected:
    RouteLayerTest()
    {
        InitRouteLayer();
        m_symbol = std::make_unique<CBmp32>(1, 1);
        m_manager = std::make_unique<CWaypointManager>(*m_symbol, *m_symbol, 0.0f, 0.0f, CStr("Tahoma"));
        m_database = &m_manager->CreateDatabase();
        m_scale.FixedMode = 0;
        m_scale.ViewScale = static_cast<float>(kLayerMetresPerPixel);
        m_request.viewCentre = At(119.5, 159.5);
        m_request.viewRadiusM = 200.0 * kLayerMetresPerPixel;   // centre to a corner, rounded up
        m_request.legBoxFont = &m_font7;
        m_request.routePointFont = &m_font7;
        m_request.levelWholeFont = &m_font7BoldItalic;
        m_request.levelDecimalsFont = &m_font6BoldItalic;
        m_request.routeColour = kRouteTestColour;
        m_request.textWithArrival = 0x00FFFFFF;
        m_request.textWithoutArrival = 0x00C0C0C0;
    }
    ~RouteLayerTest() override
    {
        m_plan.reset();
        m_manager.reset();
    }

    // A route through the pixels, each point with the arrival radius.
    CNavRoutePlan& MakePlan(const std::vector<CPoint2D>& pixels, float radiusM = 0.0f)
    {
        int32_t error = -1;
        CRoute* route = m_database->CreateRoute(error);
        EXPECT_EQ(error, 0);
        route->SetName(CStr("Ria"), error);
        for (const CPoint2D& p : pixels) {
            route->InsertPointAtLatLon(route->PointCount(), At(p.x, p.y), radiusM, error);
            EXPECT_EQ(error, 0);
        }
        m_plan = std::make_unique<CNavRoutePlan>(*route, CRoutePlanSettings{});
        return *m_plan;
    }
    void Draw() { DrawRoute(m_target, m_calibration, m_scale, *m_plan, m_request); }

    CFont m_font7{CStr("Tahoma"), 7, 0};
    CFont m_font7BoldItalic{CStr("Tahoma"), 7, kFontBold | kFontItalic};
    CFont m_font6BoldItalic{CStr("Tahoma"), 6, kFontBold | kFontItalic};
    std::unique_ptr<CBmp32> m_symbol;
    std::unique_ptr<CWaypointManager> m_manager;
    CWaypointDatabase* m_database = nullptr;
    std::unique_ptr<CNavRoutePlan> m_plan;
    CVectorScale m_scale;
    CRouteDrawRequest m_request;
};

} // namespace

// Which points get a marker: culled and merged ranges draw none, the active
// and the selected point get their own colours.
TEST_F(RouteLayerTest, MarkersOfDrawnPoints)
{
    CNavRoutePlan& plan = MakePlan({{40, 40}, {200, 40}, {200, 200}, {40, 200}});
    m_request.activePoint = &plan.Point(1);
    m_request.selectedPoint = &plan.Point(2);
    Draw();
    EXPECT_TRUE(Near(40, 40, kRouteGrey));
    EXPECT_TRUE(Near(200, 40, kRouteGreen));
    EXPECT_TRUE(Near(200, 200, kRouteRed));
    EXPECT_TRUE(Near(40, 200, kRouteGrey));
    // The centre line in the route colour, with a white casing on each side.
    EXPECT_TRUE(Near(120, 40, 0x0000AFu));
    EXPECT_TRUE(Near(120, 39, 0xFFFFFFu));
    EXPECT_TRUE(Near(120, 41, 0xFFFFFFu));
}

TEST_F(RouteLayerTest, PlanFarOutsideTheViewDrawsOnlyTheBoatLine)
{
    // 5 km and more east of the view: every point lies outside the view circle.
    CNavRoutePlan& plan = MakePlan({{900, 40}, {1400, 80}, {1900, 300}, {2400, 200}, {2900, 100}});
    Draw();
    EXPECT_EQ(TouchedIn(0, 0, kLayerViewWidth, kLayerViewHeight), 0);

    // The boat line still runs from the boat towards the active point.
    m_request.activePoint = &plan.Point(0);
    m_request.boatPixel = CPoint2D{20.0, 40.0};
    Draw();
    EXPECT_TRUE(Near(100, 40, kRouteGreen));
    EXPECT_TRUE(Near(100, 39, 0xFFFFFFu));
    EXPECT_EQ(TouchedIn(0, 0, kLayerViewWidth, 36), 0);
}

// Listed routes draw a range that is shorter along the route than 20
// reference units as one straight leg; its inner points get no marker.
TEST_F(RouteLayerTest, MergingShortRanges)
{
    struct Row {
        const char* name;
        bool merge;
        bool innerMarkers;
    };
    const Row rows[] = {{"listed_route_merged", true, false}, {"active_route_never_merged", false, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_target.Fill(kLayerBackground);
        // Five points 4 px apart, bent upwards in the middle, then a long leg.
        MakePlan({{100, 100}, {104, 96}, {108, 92}, {112, 96}, {116, 100}, {200, 100}});
        m_request.merge = row.merge;
        Draw();
        EXPECT_TRUE(Near(100, 100, kRouteGrey));
        EXPECT_TRUE(Near(200, 100, kRouteGrey));
        // The ranges are halved by index: 0..2 is short enough to merge, so
        // point 1 is skipped and the leg runs straight from point 0 to 2.
        EXPECT_EQ(Near(104, 96, kRouteGrey), row.innerMarkers);
        EXPECT_TRUE(Near(108, 92, kRouteGrey));
    }
}

// Chevrons every 100 reference units along the route (1 km at 10 m a
// pixel), pointing in the direction of travel.
TEST_F(RouteLayerTest, ChevronsPointAlongTravel)
{
    struct Row {
        const char* name;
        bool forward;
        int32_t armX;   // where the arms reach: behind the mark
    };
    const Row rows[] = {{"forward_points_right", true, 108}, {"backward_points_left", false, 132}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_target.Fill(kLayerBackground);
        // 200 px from x = 20: the mark at 1000 m lies near x = 120.
        CNavRoutePlan& plan = MakePlan({{20, 160}, {220, 160}});
        plan.Forward = row.forward;
        Draw();
        EXPECT_GT(TouchedIn(row.armX - 1, 153, row.armX + 2, 157), 0);
        EXPECT_GT(TouchedIn(row.armX - 1, 164, row.armX + 2, 168), 0);
        const int32_t otherSide = 240 - row.armX;
        EXPECT_EQ(TouchedIn(otherSide - 1, 150, otherSide + 2, 157), 0);
    }
}

// A leg of 100 pixels or more gets the information box's square at its
// middle; a shorter one none.
TEST_F(RouteLayerTest, LegInformationOnlyOnLongLegs)
{
    MakePlan({{20, 60}, {140, 60}, {140, 150}});
    m_request.styleBits = kRouteStyleLegLength;
    Draw();
    EXPECT_TRUE(Near(80, 58, 0x000000u));                  // square of +-2 units at (80, 60)
    EXPECT_FALSE(Near(138, 105, 0x000000u));               // the 90-pixel leg has none
    EXPECT_GT(TouchedIn(60, 65, 100, 80), 0);             // the leg length under the square
}

// The route name is written only beside the lowest-index point drawn: the
// plan's first point, or, when the beginning of the plan is culled, the
// point that starts the first leg reaching the view (here off the screen).
TEST_F(RouteLayerTest, RouteNameAtTheLowestPointDrawn)
{
    struct Row {
        const char* name;
        std::vector<CPoint2D> pixels;
        std::vector<CPoint2D> named;
        std::vector<CPoint2D> unnamed;
    };
    const Row rows[] = {
        {"first_point", {{30, 60}, {30, 160}, {30, 260}}, {{30, 60}}, {{30, 160}, {30, 260}}},
        {"culled_beginning", {{-3000, 160}, {-2000, 160}, {-1000, 160}, {30, 160}, {30, 260}}, {},
         {{30, 160}, {30, 260}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_target.Fill(kLayerBackground);
        MakePlan(row.pixels);
        m_request.otherPointOptions = kRoutePointRouteName;
        Draw();
        const auto ink = [&](const CPoint2D& p) {
            const int32_t x = static_cast<int32_t>(p.x);
            const int32_t y = static_cast<int32_t>(p.y);
            return TouchedIn(x + 10, y - 8, x + 60, y + 8);
        };
        for (const CPoint2D& p : row.named) EXPECT_GT(ink(p), 0);
        for (const CPoint2D& p : row.unnamed) EXPECT_EQ(ink(p), 0);
    }
}

// The first level bar runs down from the point by offset x 25 pixels a
// metre; its label at the bar's end shows the whole metres and the decimal
// digit without a separator, a negative value underlined instead of signed.
TEST_F(RouteLayerTest, FirstLevelLabelUnderlinesNegativeValues)
{
    struct Row {
        const char* name;
        float offsetM;
        bool underline;
    };
    const Row rows[] = {{"minus_1.25", -1.25f, true}, {"minus_0.04_rounds_to_0.0", -0.04f, false},
                        {"plus_2.0", 2.0f, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_target.Fill(kLayerBackground);
        CNavRoutePlan& plan = MakePlan({{120, 160}});
        CNavRoutePoint& point = plan.Point(0);
        point.Series.Data1 = 7;   // a series is linked: the levels may be drawn
        point.SetOffset(row.offsetM);
        m_request.otherPointOptions = kRoutePointFirstLevel | kRoutePointFirstLevelLabel;
        Draw();
        const int32_t y = static_cast<int32_t>(std::floor(160.0 + row.offsetM * 25.0 + 0.5));
        // The tick across the bar's end, in the bar colour (black).
        EXPECT_TRUE(Near(116, y, 0x000000u));
        // The label lies left of the bar; its underline 4 pixels below the tick.
        int32_t underline = 0;
        for (int32_t x = 90; x < 112; ++x) underline += Near(x, y + 4, 0x000000u, 40);
        EXPECT_EQ(underline > 4, row.underline);
    }
}

TEST_F(RouteLayerTest, LevelsNeedALinkedSeries)
{
    CNavRoutePlan& plan = MakePlan({{120, 160}});
    plan.Point(0).SetOffset(2.0f);
    m_request.otherPointOptions = kRoutePointFirstLevel;
    Draw();
    EXPECT_EQ(TouchedIn(110, 170, 130, 220), 0);
}

// A plan with everything switched on: corridor and proximity circles,
// chevrons, the leg information boxes, point texts with arrival times
// across midnight, the planned current and wind with their labels, the
// first level bar with its label, the boat symbol.
TEST_F(RouteLayerTest, RouteOverlayGolden)
{
    CNavRoutePlan& plan = MakePlan({{30, 290}, {30, 170}, {160, 40}, {140, 230}}, 150.0f);
    const DateTime departure = 46000.0 + 22.0 / 24.0;   // 22:00 UTC
    for (int32_t i = 0; i < plan.PointCount(); ++i)
        plan.Point(i).SetLegTiming(i == 0 ? 0.0 : 3600.0, departure + i / 24.0);
    CNavRoutePoint& p2 = plan.Point(2);
    p2.Series.Data1 = 1;
    p2.SetOffset(1.0f);
    p2.SetCurrent(CPolarPair{1.0f, 2.5f});       // 1 m/s towards 143 degrees
    p2.SetWind(CPolarPair{1.0f, -2.0f});         // 1 m/s, 245 degrees
    m_request.activePoint = &plan.Point(3);
    m_request.selectedPoint = &p2;
    m_request.boatSymbolPosition = At(215.0, 270.0);
    m_request.boatHeadingRad = -0.5f;
    m_request.boatFillRgb = 0xFF3F3F;
    m_request.styleBits = kRouteStyleLegInfo | kRouteStyleCorridor;
    const uint32_t texts = kRoutePointRouteName | kRoutePointName | kRoutePointDistance | kRoutePointArrival;
    m_request.otherPointOptions = texts | kRoutePointCircles;
    m_request.selectedPointOptions = texts | kRoutePointCurrent | kRoutePointCurrentLabel | kRoutePointWind |
                                     kRoutePointWindLabel | kRoutePointFirstLevel | kRoutePointFirstLevelLabel;
    ScopedBoatSymbol symbol;
    Draw();
    // The texts (point labels, leg boxes, vector and level labels), some
    // crossed by a leg.
    const GoldenTextArea text[] = {
        {CRectI{168, 26, 240, 56}},  {CRectI{74, 64, 112, 86}},   {CRectI{192, 88, 230, 110}},
        {CRectI{76, 110, 116, 146}}, {CRectI{132, 140, 170, 176}}, {CRectI{38, 158, 82, 186}},
        {CRectI{12, 234, 50, 272}},  {CRectI{38, 275, 110, 306}}, {CRectI{148, 214, 190, 246}},
        {CRectI{136, 56, 154, 70}},
    };
    EXPECT_TRUE(MatchesGoldenPicture(m_target, GoldenPath("route.png"), text, "route.actual.png"));
}

// The view's route display and style options as the painter's bits.
TEST_F(RouteLayerTest, OptionsFromTheView)
{
    CNavRoutePlan& plan = MakePlan({{30, 40}});
    struct Row {
        const char* name;
        uint32_t display;
        uint32_t style;
        int32_t currentSwitch;
        int32_t windSwitch;
        int32_t offsetSwitch;
        RoutePlanDrag drag;
        uint32_t styleBits;
        uint32_t points;
        uint32_t selected;
    };
    constexpr uint32_t kTexts = kRouteDisplayRouteName | kRouteDisplayPointNames | kRouteDisplayDistances;
    constexpr uint32_t kPlanVectorsLabelled = kRouteStyleOptionPlanVectors | kRouteStyleOptionPlanVectorLabels;
    constexpr uint32_t kLegLines = kRouteStyleOptionLegLength | kRouteStyleOptionLegTime | kRouteStyleOptionLegCourse |
                                   kRouteStyleOptionLegSpeed;
    using Drag = RoutePlanDrag;
    const Row rows[] = {
        {"texts", kTexts, 0, 0, 0, 0, Drag::None, 0x10, 0x27, 0x27},
        {"arrival_and_time_from_start", kRouteDisplayTimeFromStart, kRouteStyleOptionArrival, 0, 0, 0, Drag::None,
         0x10, 0x38, 0x38},
        {"arrival_without_time_from_start", 0, kRouteStyleOptionArrival, 0, 0, 0, Drag::None, 0x10, 0x28, 0x28},
        {"current_switch_only", 0, kRouteStyleOptionPlanVectors, 1, 0, 0, Drag::None, 0x10, 0x60, 0x60},
        {"currents_and_winds_labelled", 0, kPlanVectorsLabelled, 1, 1, 0, Drag::None, 0x10, 0x30E0, 0x30E0},
        {"switches_need_the_plan_vectors", 0, kRouteStyleOptionPlanVectorLabels, 1, 1, 0, Drag::None, 0x10, 0x20,
         0x20},
        {"levels_labelled", 0, kRouteStyleOptionLevels | kRouteStyleOptionLevelLabels, 0, 0, 1, Drag::None, 0x10,
         0xF20, 0xF20},
        {"leg_box_lines", 0, kLegLines, 0, 0, 0, Drag::None, 0x1F, 0x20, 0x20},
        {"dragging_the_current_labels_it", 0, kRouteStyleOptionPlanVectors, 1, 0, 0, Drag::Current, 0x10, 0x60, 0xE0},
        {"dragging_the_wind_labels_it", 0, kRouteStyleOptionPlanVectors, 0, 1, 0, Drag::Wind, 0x10, 0x1020, 0x3020},
        {"dragging_the_offset_labels_it", 0, kRouteStyleOptionLevels, 0, 0, 1, Drag::Offset, 0x10, 0x520, 0xF20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plan.CurrentSwitch = row.currentSwitch;
        plan.WindSwitch = row.windSwitch;
        plan.OffsetSwitch = row.offsetSwitch;
        const CRouteViewOptions o = RouteViewOptions(row.display, row.style, plan, row.drag);
        EXPECT_EQ(o.styleBits, row.styleBits);
        EXPECT_EQ(o.pointOptions, row.points);
        EXPECT_EQ(o.selectedPointOptions, row.selected);
    }
    EXPECT_EQ(ListedRoutePointOptions(kRouteDisplayListed | kTexts), kRoutePointRouteName | kRoutePointName | kRoutePointDistance);
}

// The unit's colours are registered at their day values while the library
// runs, dimmed in night mode, and back at their day values afterwards.
TEST(RouteLayerStartup, ColoursFollowTheColourScheme)
{
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ScopedLibrary library{{{StartupSlot::InitColourScheme, {&InitColourScheme}},
                               {StartupSlot::InitChartOverlays, {&InitRouteLayer}}}};
        EXPECT_EQ(RouteLayerColours[kRouteColourCasing], 0xFFFFFFFFu);
        EXPECT_EQ(RouteLayerColours[kRouteColourPlanWind], 0xFF0000CFu);
        EXPECT_EQ(RouteLayerTextColours[kRouteTextWindLabel], 0x00CF0000u);
        ColourScheme->SetNightMode(true);
        ColourScheme->SetMode(CColourScheme::kModeNight);
        EXPECT_EQ(RouteLayerColours[kRouteColourCasing], 0xFF7F7F7Fu);
        EXPECT_EQ(RouteLayerTextColours[kRouteTextWindLabel], 0x00670000u);
    }
    EXPECT_EQ(RouteLayerColours[kRouteColourCasing], 0xFFFFFFFFu);
}

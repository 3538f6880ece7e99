// CNavChartViewTest.cpp: the navigation chart view's construction and
// destruction (colour registrations), the model it attaches, its reaction
// to a new view calibration, and the parts of the paint that are the view's
// own: the boat-bound measurement point and the active-viewer marking.
#include "QvLibC/ChartView/QvNavChartView.h"

#include "QvLibC/ChartView/QvAisTargetLayer.h"
#include "QvLibC/ChartView/QvGridOverlayLayer.h"
#include "QvLibC/ChartView/QvWaypointLayer.h"
#include "QvLibC/ChartView/QvWaypointTool.h"
#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geodesy/QvMapProjections.h"
#include "QvLibC/Graphics/QvColourScheme.h"
#include "QvLibC/Nav/QvDrawnObjectList.h"
#include "QvLibC/Nav/QvGridDataSet.h"
#include "QvLibC/Nav/QvObjectSelection.h"
#include "QvLibC/Nav/QvTrackList.h"
#include "QvLibC/Nav/QvWaypoint.h"
#include "tests/ChartView/NavChartViewFixture.h"
#include "tests/support/GoldenPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using NavViewLayer = CNavChartView::PaintLayer;

class CNavChartViewTest : public testing::Test {
protected:
    // The view has its bounds before each test body starts; pixel (120, 160) is its middle. Tests
    // that need another size set the bounds again.
    void SetUp() override { m_view.SetBounds(0, 0, 240, 320); }

    // Records the layers as the view paints them.
    void RecordLayers()
    {
        // The callback is a captureless function with a context pointer, so the vector travels as
        // void* and the cast must name its exact type. The callback stays installed and the vector
        // keeps growing, so tests that draw more than once clear it in between.
        m_view.OnPaintLayer = {[](void* context, NavViewLayer layer) {
                                   static_cast<std::vector<NavViewLayer>*>(context)->push_back(layer);
                               },
                               &m_layers};
    }

    // Must stay ahead of the view: the view's constructor registers colours with the global colour
    // scheme and its destructor removes them, so the library has to be there for both.
    ScopedNavChartViewLibrary m_library;
    // The 4 is the viewer's bit, which comes back as the mark of the lists that Attach makes.
    CNavChartView m_view{nullptr, 4};
    std::vector<NavViewLayer> m_layers;
};

TEST_F(CNavChartViewTest, RegistersItsColoursSoThatNightModeDimsThemAndRemovesThemAtItsEnd)
{
    // The fixture's own view is already registered here, so the count covers its colours and the
    // difference below belongs to the second view alone.
    const int32_t before = ColourScheme->ColourCount();
    {
        // Night mode is on before the view is made, so the dimming seen first comes from the
        // registration itself and not from a later mode change.
        ColourScheme->SetNightMode(true);
        ColourScheme->SetMode(CColourScheme::kModeNight);
        CNavChartView view(nullptr, 2);
        // Registered variables are dimmed at once (alpha kept); the caption
        // entry keeps its value until the next mode change.
        EXPECT_EQ(view.Colours().DangerousTargetColour, 0xFF7F0000u);
        // Night halves each of the red, green and blue channels, rounding down: 0xFF becomes 0x7F,
        // and the hull's 0x7F becomes 0x3F. The alpha byte is left as it is, which is why the half
        // transparent black of the frame shade looks untouched.
        EXPECT_EQ(view.Colours().TargetColour, 0xFF7F7F4Fu);
        EXPECT_EQ(view.Colours().FrameShade, 0x7F000000u);
        EXPECT_EQ(view.Colours().HullColour, 0x3F3F3Fu);
        EXPECT_EQ(view.Colours().WarningColour, 0x7F1F1Fu);
        EXPECT_EQ(view.Colours().CaptionColour, 0x00FFFFFFu);
        // Setting the same mode again still runs the update over the entries, and this is what
        // brings the caption from 0xFFFFFF to 0x7F7F7F.
        ColourScheme->SetMode(CColourScheme::kModeNight);
        EXPECT_EQ(view.Colours().CaptionColour, 0x007F7F7Fu);
        ColourScheme->SetNightMode(false);
        ColourScheme->SetMode(CColourScheme::kModeDay);
        // The day values come back exactly. Doubling the dimmed ones could not do that, since 0x7F
        // would give 0xFE, so the scheme has to work from kept day values.
        EXPECT_EQ(view.Colours().DangerousTargetColour, 0xFFFF0000u);
        EXPECT_EQ(view.Colours().HullColour, 0x7F7F7Fu);
        EXPECT_EQ(view.Colours().CaptionColour, 0x00FFFFFFu);
        EXPECT_EQ(ColourScheme->ColourCount(), before + 4 + 6);   // the viewer's four, the view's six
    }
    // The scheme writes into the view's own colour variables, so an entry left behind by the
    // destructor would point into a view that is gone.
    EXPECT_EQ(ColourScheme->ColourCount(), before);
}

TEST_F(CNavChartViewTest, AttachRegistersTwoListsWithTheViewersBitAndDetachForgetsTheModel)
{
    NavChartViewWaypoints waypoints;
    NavChartViewBoatRig rig;
    CWaypointManager& manager = waypoints.Manager();
    // Serves as a non-null address for the three model references, which Attach has to reset to
    // null.
    int grid = 0;
    // The references below are only compared, never read.
    m_view.EditGrid([&](auto& gridOptions) { gridOptions.GridData = reinterpret_cast<CGridDataSet*>(&grid); });
    m_view.EditRoutes([&](auto& routes) {
        routes.RouteCollection = reinterpret_cast<CRoutePlanList*>(&grid);
        routes.PolarSet = reinterpret_cast<CPolarDiagramSet*>(&grid);
    });
    // The new lists are appended, so the old counts are also the indexes at which they are found
    // below.
    const int32_t drawnBefore = manager.DrawnListCount();
    const int32_t selectionsBefore = manager.SelectionCount();

    m_view.Attach(&manager, nullptr, &rig.Boat());
    EXPECT_EQ(m_view.Boat, &rig.Boat());
    EXPECT_EQ(m_view.WaypointManager, &manager);
    // Attach starts from a clean model: grid data, routes and polars set for an earlier one are
    // dropped, so they have to be set after attaching, not before.
    EXPECT_EQ(m_view.Grid().GridData, nullptr);
    EXPECT_EQ(m_view.Routes().RouteCollection, nullptr);
    EXPECT_EQ(m_view.Routes().PolarSet, nullptr);
    // A fatal check, because the next lines index the manager's lists at this position.
    ASSERT_EQ(manager.DrawnListCount(), drawnBefore + 1);
    ASSERT_EQ(manager.SelectionCount(), selectionsBefore + 1);
    EXPECT_EQ(m_view.DrawnObjects, &manager.DrawnList(drawnBefore));
    EXPECT_EQ(m_view.Selection, &manager.Selection(selectionsBefore));
    EXPECT_EQ(m_view.DrawnObjects->Mark(), 4);
    EXPECT_EQ(m_view.Selection->Mark(), 4);

    // A selection box that the pen starts (modifier 1, which only an owner
    // passes) copies the selection.
    auto chart = OpenNavChartViewTestChart();
    // The waypoint below is placed at the view's centre position, so a chart is shown first to
    // give the view a calibration.
    m_view.ShowChart(chart.get());
    int32_t error = -1;
    CWaypoint* selected = manager.CreateDatabase().CreateWaypointAt(m_view.ViewCentrePosition(), error);
    ASSERT_NE(selected, nullptr);
    m_view.Selection->Add(*selected);
    m_view.EditPenTools([](auto& penTools) {
        penTools.ToolMode = CNavChartView::Tool::Waypoints;
        penTools.MultiSelect = true;
    });
    // With the waypoint tool and multiple selection on, this press starts a box and copies the one
    // selected waypoint, which gives Detach something to discard.
    m_view.PenDown(0, 1, 100, 100, error);
    ASSERT_EQ(m_view.WaypointTool().SelectionCopy().size(), 1u);
    m_view.Detach();
    EXPECT_EQ(m_view.Boat, nullptr);
    EXPECT_EQ(m_view.WaypointManager, nullptr);
    EXPECT_EQ(m_view.DrawnObjects, nullptr);
    EXPECT_EQ(m_view.Selection, nullptr);
    EXPECT_TRUE(m_view.WaypointTool().SelectionCopy().empty());
    // Detach releases the storage of the copy as well, where a plain clear would leave the
    // capacity at 1 or more.
    EXPECT_EQ(m_view.WaypointTool().SelectionCopy().capacity(), 0u);
    // The manager keeps (and later frees) the two lists.
    EXPECT_EQ(manager.DrawnListCount(), drawnBefore + 1);
    EXPECT_EQ(manager.SelectionCount(), selectionsBefore + 1);
}

TEST_F(CNavChartViewTest, AttachWithoutAManagerMakesNoLists)
{
    NavChartViewBoatRig rig;
    // The boat is accepted without a manager, so both lists can be null on an attached view and
    // have to be checked before use.
    m_view.Attach(nullptr, nullptr, &rig.Boat());
    EXPECT_EQ(m_view.Boat, &rig.Boat());
    EXPECT_EQ(m_view.DrawnObjects, nullptr);
    EXPECT_EQ(m_view.Selection, nullptr);
}

TEST_F(CNavChartViewTest, ANewCalibrationRefreshesTheVectorScaleAndDiscardsTheGridGeometry)
{
    auto chart = OpenNavChartViewTestChart();
    m_view.ShowChart(chart.get());
    ASSERT_NE(m_view.ViewCalibration(), nullptr);
    EXPECT_GT(m_view.ViewScale(), 1.0);
    // The vector scale holds a float, so the view's double is narrowed in the same way before the
    // exact comparison.
    EXPECT_EQ(m_view.VectorScale.ViewScale, float(m_view.ViewScale()));

    m_view.GridGeometry.Add(new CGridSampleCell);
    m_view.GridGeometry.Add(new CGridSampleCell);
    // Cleared by hand, so that the true at the end can only come from the zoom.
    m_view.GridGeometryDirty = false;
    m_view.Zoom(2.0, {120.0, 160.0});
    EXPECT_EQ(m_view.VectorScale.ViewScale, float(m_view.ViewScale()));
    EXPECT_EQ(m_view.GridGeometry.Count(), 0);
    // The lattice is released and not just emptied; with the dirty flag set, a later paint has to
    // build it anew.
    EXPECT_EQ(m_view.GridGeometry.Capacity(), 0);
    EXPECT_TRUE(m_view.GridGeometryDirty);
}

// A data set of one wind series on a 2 x 2 grid whose points (0, 0) and
// (1, 1) lie on the view pixels `first` and `last`.
std::unique_ptr<CGridDataSet> ViewWindGrid(const CNavChartView& view, const CPoint2D& first, const CPoint2D& last)
{
    CCoordinateSystem mercator;
    MakeMercatorCoordinateSystem(mercator, 0.0, WGS84Datum);
    // Takes a view pixel to Mercator coordinates by way of its geographic position. The view must
    // already have a calibration, so a chart has to be shown before this helper is called.
    auto projected = [&](const CPoint2D& pixel) {
        CGeoPos position;
        view.ViewCalibration()->PixelToGeo(position, pixel);
        CPoint2D grid;
        GeoToProjected(grid, position, mercator);
        return grid;
    };
    CGeodeticCalibration calibration;
    // Starts at -1, so that the 0 expected below proves the call reported success and did not just
    // leave the variable alone.
    int32_t error = -1;
    // Ties grid point (0, 0) to the first pixel and (1, 1) to the last, which makes the expected
    // screen position of the lattice's origin known in advance.
    calibration.SetCalibration2({0.0, 0.0}, {1.0, 1.0}, projected(first), projected(last), 2, 2, mercator, error);
    EXPECT_EQ(error, 0);
    auto file = std::make_unique<CGridFile>();
    // The series is built on a reference to this geometry, so both are stored in the same file.
    // Each is held by its own unique_ptr, so the objects stay in place when the vectors grow.
    const CGridGeometry& geometry = *file->geometries.emplace_back(std::make_unique<CGridGeometry>(calibration, 2, 2, 2, 2));
    CGridSeries& wind = *file->series.emplace_back(
        std::make_unique<CGridSeries>(kGridKindWind, CGridSeries::Values::Vector, geometry, 1.0f));
    auto step = std::make_unique<CGridStep>();
    step->time = 46000.0;
    step->rowStride = 2;
    // Four grid points with two components each make 8 values.
    step->values.assign(8, 5.0f);   // (u, v) m/s at each point
    wind.AddStep(std::move(step), error);
    EXPECT_EQ(error, 0);
    auto dataSet = std::make_unique<CGridDataSet>();
    // From here on the data set owns the file with its geometry, series and step.
    dataSet->AddFile(std::move(file));
    return dataSet;
}

TEST_F(CNavChartViewTest, AnotherGridDataSetGetsItsOwnWindLattice)
{
    auto chart = OpenNavChartViewTestChart();
    m_view.ShowChart(chart.get());
    auto wide = ViewWindGrid(m_view, {40.0, 40.0}, {200.0, 200.0});
    auto narrow = ViewWindGrid(m_view, {60.0, 100.0}, {180.0, 220.0});
    struct Row {
        const char* name;
        const CGridDataSet* data;
        CPoint2D firstPoint;      // the view pixel of grid point (0, 0)
    };
    // Going back to the first data set shows that the lattice follows the current data, not merely
    // whether a set has been seen before.
    const Row rows[] = {
        {"the first data set", wide.get(), {40.0, 40.0}},
        {"another one", narrow.get(), {60.0, 100.0}},
        {"the first again", wide.get(), {40.0, 40.0}},
    };
    CBmp32 target(240, 320);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Changing the data set has to discard the lattice even though the view has not moved; the
        // Draw that follows builds the new one. The const_cast is needed because the option holds
        // a non-const pointer.
        m_view.EditGrid([&](auto& grid) { grid.GridData = const_cast<CGridDataSet*>(row.data); });
        m_view.Draw(target);
        const CGridSeries* wind = row.data->FindSeries(kGridKindWind, 0);
        // Fatal when empty, because cell 0 is read below.
        ASSERT_GT(m_view.GridGeometry.Count(), 0);
        // Cells carry a pointer to their series, so a lattice kept from the previous data set
        // would show up here even where the grid coordinates agree.
        for (const CGridSampleCell* cell : m_view.GridGeometry) EXPECT_EQ(cell->Series, wind);
        const CGridSampleCell* origin = m_view.GridGeometry[0];
        EXPECT_EQ(origin->GridX, 0.0);
        EXPECT_EQ(origin->GridY, 0.0);
        // The pixel has gone through the geographic and Mercator forms and back, so a thousandth
        // of a pixel is allowed for rounding.
        EXPECT_NEAR(origin->Screen.x, row.firstPoint.x, 1e-3);
        EXPECT_NEAR(origin->Screen.y, row.firstPoint.y, 1e-3);
    }
    // The same data set again keeps the lattice until the view moves.
    const CGridSampleCell* kept = m_view.GridGeometry[0];
    // The contour interval goes through the same edit call but does not affect the wind cells: the
    // flag stays false and the first cell is still the same object.
    m_view.EditGrid([](auto& grid) { grid.ContourInterval = 250; });
    EXPECT_FALSE(m_view.GridGeometryDirty);
    EXPECT_EQ(m_view.GridGeometry[0], kept);
    // The data sets are locals and go before the fixture's view does, so the view must not keep a
    // pointer to one.
    m_view.EditGrid([](auto& grid) { grid.GridData = nullptr; });
}

TEST_F(CNavChartViewTest, WithoutACalibrationOnlyTheChartsAndTheActiveViewerMarkingArePainted)
{
    NavChartViewBoatRig rig;
    m_view.Attach(nullptr, nullptr, &rig.Boat());
    // The boat has a position and its track is switched on, so the missing calibration is what
    // keeps these layers away.
    rig.Boat().SetPosition({53.0 * kDeg, 4.8 * kDeg});
    m_view.EditAnnotations([](auto& annotations) {
        annotations.DrawScaleBar = true;
        annotations.DrawCompassNeedle = true;
    });
    m_view.EditTracks([](auto& trackOptions) { trackOptions.DrawBoatTrack = true; });
    RecordLayers();
    CBmp32 target(240, 320);
    m_view.Draw(target);
    // No chart is shown, so there is no calibration to place anything with. The charts layer is
    // still painted, as it also fills the background.
    EXPECT_EQ(m_layers, (std::vector<NavViewLayer>{NavViewLayer::Charts}));

    m_layers.clear();
    m_view.EditAnnotations([](auto& annotations) { annotations.DrawActiveViewer = true; });
    m_view.Draw(target);
    // The marking is drawn in target pixels and needs no calibration.
    EXPECT_EQ(m_layers, (std::vector<NavViewLayer>{NavViewLayer::Charts, NavViewLayer::ActiveViewer}));
}

TEST_F(CNavChartViewTest, TheBoatBoundMeasurementPointFollowsTheBoatUnlessItIsBeingDragged)
{
    auto chart = OpenNavChartViewTestChart();
    m_view.ShowChart(chart.get());
    NavChartViewBoatRig rig;
    m_view.Attach(nullptr, nullptr, &rig.Boat());
    auto geoAt = [&](double x, double y) {
        CGeoPos position;
        m_view.ViewCalibration()->PixelToGeo(position, {x, y});
        return position;
    };
    auto expectAt = [](const CGeoPos* point, const CGeoPos& position) {
        EXPECT_EQ(point->latitude, position.latitude);
        EXPECT_EQ(point->longitude, position.longitude);
    };
    CBmp32 target(240, 320);
    // The measurement tool's tap on the boat adds a point bound to it.
    m_view.EditPenTools([](auto& penTools) { penTools.ToolMode = CNavChartView::Tool::Measurement; });
    // The boat is put exactly under the pixel that the pen taps next, so that the tap counts as
    // one on the boat.
    rig.Boat().SetPosition(geoAt(120, 160));
    int32_t error = -1;
    m_view.PenDown(0, 0, 120, 160, error);
    m_view.PenUp(0, 0, 120, 160, error);
    ASSERT_EQ(m_view.Measurement().Points().Count(), 1);
    // The address of the stored point, used to check that the later steps move and drag this same
    // point and do not replace it.
    CGeoPos* bound = m_view.Measurement().Points()[0];
    ASSERT_EQ(m_view.Measurement().BoatBoundPoint(), bound);

    // Two pixels to the right of the tap, so a point that failed to follow would differ clearly.
    const CGeoPos first = geoAt(122, 160);
    rig.Boat().SetPosition(first);
    m_view.Draw(target);
    // Compared without a tolerance: painting copies the boat's position into the point as it is.
    expectAt(bound, first);

    NavChartViewBoatRig unplaced;                 // a boat without a position: the point stays
    // The boat is exchanged directly, without Attach, so the measurement and its bound point
    // remain as they were.
    m_view.Boat = &unplaced.Boat();
    m_view.Draw(target);
    expectAt(bound, first);
    m_view.Boat = &rig.Boat();

    // Held by the pen, the point stays where it is while the boat moves on.
    m_view.PenDown(0, 0, 122, 160, error);
    ASSERT_EQ(m_view.Measurement().DraggedPoint(), bound);
    // The boat is now at x = 124 and the held point at 122. Painting must not pull the point away
    // from the pen, yet the two are close enough for the release to bind them again.
    rig.Boat().SetPosition(geoAt(124, 160));
    m_view.Draw(target);
    expectAt(bound, first);

    // Let go near the boat, it is bound again and follows it.
    m_view.PenUp(0, 0, 122, 160, error);
    EXPECT_EQ(error, 0);
    // The boat moves once more after the release, so the last check shows a live binding and not a
    // single jump to the boat.
    const CGeoPos later = geoAt(126, 160);
    rig.Boat().SetPosition(later);
    m_view.Draw(target);
    expectAt(bound, later);
}

TEST_F(CNavChartViewTest, TheWaypointLayerIsPaintedByItsSwitchOrTheWaypointTools)
{
    auto chart = OpenNavChartViewTestChart();
    m_view.ShowChart(chart.get());
    NavChartViewWaypoints waypoints;
    CWaypointManager& manager = waypoints.Manager();
    m_view.Attach(&manager, nullptr, nullptr);
    CWaypointFields fields;
    fields.name = "Den Helder";
    fields.position = {m_view.ViewCentrePosition().latitude, m_view.ViewCentrePosition().longitude, 0.0};
    CWaypoint waypoint(GUID{1, 0, 0, {}}, fields, &manager.CreateDatabase(), manager);
    // The list only borrows: the waypoint is a local object, and a list that owned its items would
    // try to delete it.
    CPtrList<CWaypoint> list{ListOrder::Unsorted, nullptr, 1, ListOwnership::Borrows, ListDuplicates::Allow};
    list.Add(&waypoint);
    struct Row {
        const char* name;
        bool data;
        uint32_t options;
        CNavChartView::Tool toolMode;
        bool painted;
    };
    using Tool = CNavChartView::Tool;
    // The layer needs data in every case. Given data, either the draw option or one of the two
    // tools Waypoints and PanEdit is enough; the route tool is not.
    const Row rows[] = {{"no data", false, kWaypointOptionDraw, Tool::Pan, false},
                        {"switched off", true, 0, Tool::Pan, false},
                        {"switched on", true, kWaypointOptionDraw, Tool::Pan, true},
                        {"waypoint tool", true, 0, Tool::Waypoints, true},
                        {"pan over the edit waypoints", true, 0, Tool::PanEdit, true},
                        {"route tool", true, 0, Tool::Routes, false}};
    RecordLayers();
    CBmp32 target(240, 320);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Inside the lambda, waypoints means the view's options and hides the outer object of that
        // name.
        m_view.EditWaypoints([&](auto& waypoints) {
            waypoints.WaypointLayerData = row.data ? &list : nullptr;
            waypoints.WaypointOptions = row.options;
        });
        m_view.EditPenTools([&](auto& penTools) { penTools.ToolMode = row.toolMode; });
        // Emptied for each row, so the count below is what this one paint added: 1 for the single
        // waypoint, or 0.
        m_view.DrawnObjects->Clear();
        m_layers.clear();
        m_view.Draw(target);
        const bool painted = std::find(m_layers.begin(), m_layers.end(), NavViewLayer::Waypoints) != m_layers.end();
        EXPECT_EQ(painted, row.painted);
        // What the painter drew goes into the view's drawn-object list.
        EXPECT_EQ(m_view.DrawnObjects->Count(), row.painted ? 1 : 0);
    }
    m_view.Detach();
    // The waypoint is destroyed before the manager, so it is taken out of the manager's proximity
    // list first.
    manager.ProximityWaypoints().Remove(&waypoint);
}

// Everything switched on that this test can give data: the layers painted
// must come in the fixed order (the enumeration's), each at most once.
TEST_F(CNavChartViewTest, TheLayersComeInTheirFixedOrder)
{
    auto chart = OpenNavChartViewTestChart();
    m_view.ShowChart(chart.get());
    NavChartViewWaypoints waypoints;
    CWaypointManager& manager = waypoints.Manager();
    NavChartViewBoatRig rig;
    m_view.Attach(&manager, nullptr, &rig.Boat());
    rig.Boat().Start();
    rig.Boat().SetPosition(m_view.ViewCentrePosition());
    CWaypointFields fields;
    fields.name = "Texel";
    fields.position = {m_view.ViewCentrePosition().latitude, m_view.ViewCentrePosition().longitude, 0.0};
    CWaypoint waypoint(GUID{2, 0, 0, {}}, fields, &manager.CreateDatabase(), manager);
    CPtrList<CWaypoint> list{ListOrder::Unsorted, nullptr, 1, ListOwnership::Borrows, ListDuplicates::Allow};
    list.Add(&waypoint);
    m_view.EditWaypoints([&](auto& waypoints) {
        waypoints.WaypointLayerData = &list;
        waypoints.WaypointOptions = kWaypointOptionDraw;
    });
    // Adds a measurement point directly, without the pen, so that the measurement has something to
    // paint.
    m_view.EditMeasurement([&](auto& points) { points.Add(m_view.ViewCentrePosition()); });
    CTrackList tracks;
    m_view.EditTracks([&](auto& trackOptions) { trackOptions.TrackList = &tracks; });
    m_view.EditAIS([&](auto& ais) { ais.AISOptions = AisOptionDraw; });
    m_view.EditAnnotations([](auto& annotations) {
        // The loop runs over the addresses of the switches, so each assignment sets the view's own
        // option and not a copy.
        for (bool* layerSwitch : {&annotations.DrawPositionCircle, &annotations.DrawCursor,
                                  &annotations.DrawCompassNeedle, &annotations.DrawActiveViewer,
                                  &annotations.DrawLogbook, &annotations.DrawScaleBar})
            *layerSwitch = true;
    });
    m_view.EditTracks([](auto& trackOptions) {
        for (bool* layerSwitch : {&trackOptions.DrawBoatTrack, &trackOptions.TrackLabels, &trackOptions.DrawTrackList})
            *layerSwitch = true;
    });
    // The waypoint tool's selection box, drawn by the pen from (60, 60) to
    // (100, 100) with modifier 1 (which only an owner passes); its move
    // also places the cursor, which is shown once a pen move placed it.
    m_view.EditPenTools([](auto& penTools) {
        penTools.ToolMode = CNavChartView::Tool::Waypoints;
        penTools.MultiSelect = true;
    });
    int32_t error = -1;
    m_view.PenDown(0, 1, 60, 60, error);
    // 8 is the pressed flag and 1 the modifier given at the press. The box is painted while the
    // pen is still down, which is why PenUp comes after Draw.
    m_view.PenMove(8 | 1, 100, 100, error);
    RecordLayers();
    CBmp32 target(240, 320);
    m_view.Draw(target);
    m_view.PenUp(0, 1, 100, 100, error);
    // The order check below would also pass if these two layers were absent, so their presence is
    // checked on its own.
    EXPECT_NE(std::find(m_layers.begin(), m_layers.end(), NavViewLayer::Cursor), m_layers.end());
    EXPECT_NE(std::find(m_layers.begin(), m_layers.end(), NavViewLayer::SelectionBox), m_layers.end());
    // Guards front() and back(), which must not be called on an empty vector.
    ASSERT_GE(m_layers.size(), 3u);
    EXPECT_EQ(m_layers.front(), NavViewLayer::Charts);
    EXPECT_EQ(m_layers.back(), NavViewLayer::ActiveViewer);
    // The strict comparison covers both rules at once: a layer out of order and a layer painted
    // twice would each fail it. A new layer therefore needs an enumeration value that matches its
    // place in the paint.
    for (size_t i = 1; i < m_layers.size(); ++i) {
        EXPECT_LT(int32_t(m_layers[i - 1]), int32_t(m_layers[i])) << "layer " << i;
    }
    m_view.DrawnObjects->Clear();         // the waypoint goes before the manager
    m_view.Detach();
    manager.ProximityWaypoints().Remove(&waypoint);
}

// The background of a view without charts is the viewer's mixed grey.
uint32_t ActiveViewerGrey(uint32_t level)
{
    // The level goes into all three colour channels under full alpha: 0x40 gives 0xFF404040.
    return 0xFF000000u | level << 16 | level << 8 | level;
}

TEST_F(CNavChartViewTest, TheActiveViewerMarkingFramesTheTargetAndShadesItsCaption)
{
    m_view.EditAnnotations([](auto& annotations) { annotations.DrawActiveViewer = true; });
    // Fatal, because the shaded values expected below are worked out from a background level of
    // 0x80.
    ASSERT_EQ(m_view.MixedBackground(), ActiveViewerGrey(0x80));
    CBmp32 target(240, 320);
    m_view.Draw(target);
    // Outer frame black, inner frame half black over the grey: 0x80 x 128 / 256.
    for (const auto& [x, y] : {std::pair{0, 0}, {239, 0}, {0, 319}, {239, 319}, {120, 0}, {0, 160}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        // The outer frame is the outermost ring of pixels: columns 0 and 239, rows 0 and 319.
        EXPECT_EQ(target.Row(y)[x], ActiveViewerGrey(0));
    }
    for (const auto& [x, y] : {std::pair{1, 1}, {238, 1}, {238, 318}, {120, 1}, {238, 160}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_EQ(target.Row(y)[x], ActiveViewerGrey(0x40));
    }
    // One pixel further in, the background is unchanged, so each frame is a single pixel wide.
    EXPECT_EQ(target.Row(2)[2], ActiveViewerGrey(0x80));
    EXPECT_EQ(target.Row(160)[120], ActiveViewerGrey(0x80));

    // The caption's background: from x = 2, ending at row height - 3; the
    // text over it in white.
    platform::PixelSize size;
    // Measured with the view's own caption font, since the size of the box follows from the text's
    // extent.
    target.GetTextExtent("active viewer", m_view.Font(CNavChartView::ViewFont::Caption).Handle(), size);
    ASSERT_GT(size.cx, 10);
    // The box is as many rows high as the text and ends at row 317. With a text 12 high it covers
    // rows 306 to 317, and row 305 is plain background.
    EXPECT_EQ(target.Row(317)[2], ActiveViewerGrey(0x40));
    EXPECT_EQ(target.Row(318 - size.cy)[2], ActiveViewerGrey(0x40));
    EXPECT_EQ(target.Row(317 - size.cy)[2], ActiveViewerGrey(0x80));
    // The last shaded column lies 3 past the text's extent counted from x = 2. With a text 60 wide
    // the box covers columns 2 to 65, and column 66 is plain.
    EXPECT_EQ(target.Row(317)[2 + size.cx + 3], ActiveViewerGrey(0x40));
    EXPECT_EQ(target.Row(317)[2 + size.cx + 4], ActiveViewerGrey(0x80));
}

TEST_F(CNavChartViewTest, TheActiveViewerCaptionPicture)
{
    m_view.EditAnnotations([](auto& annotations) { annotations.DrawActiveViewer = true; });
    // Replaces the fixture's 240 x 320 with a strip that has room for little more than the
    // caption, matching the bitmap's size.
    m_view.SetBounds(0, 0, 120, 24);
    CBmp32 target(120, 24);
    m_view.Draw(target);
    // The caption's text, inside its shaded background: ink compared within
    // tolerances (FreeType draws it).
    platform::PixelSize size;
    target.GetTextExtent("active viewer", m_view.Font(CNavChartView::ViewFont::Caption).Handle(), size);
    // The box starts at x = 2 and y = 22 - size.cy in a target 24 high. The text area starts one
    // pixel further in on both axes, which leaves the box's left and top edges outside the
    // tolerance.
    const GoldenTextArea text[] = {{CRectI{3, 23 - size.cy, 6 + size.cx, 22}}};
    EXPECT_TRUE(MatchesGoldenPicture(target, std::string(QV_SOURCE_DIR) + "/tests/fixtures/chartview/active-viewer.png",
                                     text, "active-viewer.actual.png"));
}

TEST_F(CNavChartViewTest, TheActiveViewerCaptionInTheProgramsLanguages)
{
    m_view.EditAnnotations([](auto& annotations) { annotations.DrawActiveViewer = true; });
    m_view.SetBounds(0, 0, 120, 24);
    auto draw = [&](int32_t language) {
        ScopedChartViewLanguage scoped(language);
        auto target = std::make_unique<CBmp32>(120, 24);
        m_view.Draw(*target);
        return target;
    };
    // Reads both bitmaps over the size of the first, so the two must have equal dimensions, as the
    // ones from draw do.
    auto same = [](const CBmp32& a, const CBmp32& b) {
        for (int32_t y = 0; y < a.Height(); ++y)
            for (int32_t x = 0; x < a.Width(); ++x)
                if (a.Row(y)[x] != b.Row(y)[x]) return false;
        return true;
    };
    const auto english = draw(LanguageEnglish);
    // This difference also shows that a change of language reaches the painted caption; without
    // it, the equal pictures below would prove nothing.
    EXPECT_FALSE(same(*draw(LanguageDutch), *english));    // "actief venster"
    EXPECT_TRUE(same(*draw(LanguageGerman), *english));    // no German text: English
    EXPECT_TRUE(same(*draw(LanguageSwedish), *english));
}

TEST_F(CNavChartViewTest, TheActiveViewerMarkingOnSmallTargets)
{
    struct Row {
        const char* name;
        int32_t size;
        uint32_t corner;          // pixel (0, 0)
        uint32_t inside;          // pixel (1, 1)
    };
    // At 4 x 4 the outer ring leaves 2 x 2 pixels, which stay plain; at 5 x 5 it leaves 3 x 3, and
    // the inner frame is drawn on their rim. Sizes 4 and 5 thus lie on either side of the inner
    // frame's limit.
    const Row rows[] = {{"2 x 2: nothing", 2, ActiveViewerGrey(0x80), ActiveViewerGrey(0x80)},
                        {"4 x 4: the outer frame", 4, ActiveViewerGrey(0), ActiveViewerGrey(0x80)},
                        {"5 x 5: both frames", 5, ActiveViewerGrey(0), ActiveViewerGrey(0x40)}};
    m_view.EditAnnotations([](auto& annotations) { annotations.DrawActiveViewer = true; });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The view and the bitmap shrink together, so the frames fall on the bitmap's own edges.
        m_view.SetBounds(0, 0, row.size, row.size);
        CBmp32 target(row.size, row.size);
        m_view.Draw(target);
        EXPECT_EQ(target.Row(0)[0], row.corner);
        // Pixel (1, 1) lies left of the caption's box, which starts at x = 2, so it shows the
        // inner frame or the background and not the caption's shade.
        EXPECT_EQ(target.Row(1)[1], row.inside);
    }
}

} // namespace

// The chart view paints the AIS targets and then the own ship: by their
// switches, never in replay, the own ship only with a valid position, as
// the simple marker (which leaves the vector handles alone) or the full
// presentation (which writes them).
#include "QvLibC/ChartView/QvNavChartView.h"

#include "QvLibC/ChartView/QvAisTargetLayer.h"
#include "QvLibC/ChartView/QvOwnShipLayer.h"
#include "QvLibC/ChartView/QvWaypointLayer.h"
#include "QvLibC/Nav/QvAisShip.h"
#include "QvLibC/Nav/QvAisTargetList.h"
#include "QvLibC/Nav/QvNavVectors.h"
#include "tests/ChartView/NavChartViewFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using ShipViewLayer = CNavChartView::PaintLayer;

// Sets up a 240 x 320 view of the test chart with a boat attached and logs the layers it
// announces, so a test can change one switch or position and compare the next paint.
class NavChartViewShipLayersTest : public testing::Test {
protected:
    NavChartViewShipLayersTest()
    {
        m_view.SetBounds(0, 0, 240, 320);
        m_view.ShowChart(m_chart.get());
        m_view.Attach(nullptr, nullptr, &m_rig.Boat());
        // The lambda captures nothing and gets the log through the context pointer, so &m_layers
        // must stay the very type the cast names.
        m_view.OnPaintLayer = {[](void* context, ShipViewLayer layer) {
                                   static_cast<std::vector<ShipViewLayer>*>(context)->push_back(layer);
                               },
                               &m_layers};
        // The main window fills the boat symbol.
        const CPoint2D arrow[] = {{0, 0}, {-20, 20}, {-10, 20}, {-10, 40}, {10, 40}, {10, 20}, {20, 20}};
        BoatSymbol->SetCount(7);
        for (int32_t i = 0; i < 7; ++i) (*BoatSymbol)[i] = arrow[i];
    }

    // Draws once and returns the AIS and own ship layers in the order announced. Clearing the log
    // first keeps out layers of an earlier draw, and the filter makes the result independent of
    // other layers.
    std::vector<ShipViewLayer> Paint()
    {
        m_layers.clear();
        m_target.Fill(0xFFFFFFFF);
        m_view.Draw(m_target);
        std::vector<ShipViewLayer> ship;
        std::copy_if(m_layers.begin(), m_layers.end(), std::back_inserter(ship), [](ShipViewLayer layer) {
            return layer == ShipViewLayer::AISTargets || layer == ShipViewLayer::OwnShip;
        });
        return ship;
    }

    // Members are built in this order and destroyed in reverse, so the library is up before the
    // chart, boat and view and outlasts them.
    ScopedNavChartViewLibrary m_library;
    std::unique_ptr<CMXJ2Chart> m_chart = OpenNavChartViewTestChart();
    NavChartViewBoatRig m_rig;
    CNavChartView m_view{nullptr, 4};
    std::vector<ShipViewLayer> m_layers;
    CBmp32 m_target{240, 320};
};

} // namespace

TEST_F(NavChartViewShipLayersTest, AisTargetsThenTheOwnShipBySwitchesNeverInReplay)
{
    const CGeoPos centre = m_view.ViewCentrePosition();
    CAisShip* ship = m_rig.Boat().AisTargets().CreateShip(244000001);
    ASSERT_NE(ship, nullptr);
    // With both positions at the view centre, the target is in view whichever of them the painter
    // uses.
    ship->reportedPosition = ship->predictedPosition = centre;
    ship->positionValid = 1;
    ship->stale = 0;

    EXPECT_EQ(Paint(), std::vector<ShipViewLayer>{}) << "no position yet, AIS layer off";
    // Only the position changes after the empty paint, so the own ship's switch is already on in
    // this view.
    m_rig.Boat().SetPosition(centre);
    EXPECT_EQ(Paint(), std::vector<ShipViewLayer>{ShipViewLayer::OwnShip});
    m_view.EditAIS([&](auto& ais) { ais.AISOptions = AisOptionDraw; });
    EXPECT_EQ(Paint(), (std::vector<ShipViewLayer>{ShipViewLayer::AISTargets, ShipViewLayer::OwnShip}));
    ASSERT_EQ(m_view.AISScreenItems.Count(), 1);
    EXPECT_EQ(m_view.AISScreenItems[0].identifier, 244000001U);
    m_view.EditOwnShip([&](auto& ownShip) { ownShip.OwnShipOptions = 0; });
    EXPECT_EQ(Paint(), std::vector<ShipViewLayer>{ShipViewLayer::AISTargets});
    // With both layers switched on again, only the replay flag can account for the empty result.
    m_view.EditOwnShip([&](auto& ownShip) { ownShip.OwnShipOptions = OwnShipOptionDraw; });
    m_view.EditReplay([&](auto& replay) { replay.Replay = true; });
    EXPECT_EQ(Paint(), std::vector<ShipViewLayer>{});
}

TEST_F(NavChartViewShipLayersTest, SimpleMarkerLeavesTheHandlesTheFullPresentationWritesThem)
{
    CNavVectors& vectors = m_rig.Boat().Vectors();
    vectors.SetVectorMask(CNavBoat::kRunningVectorMask);
    vectors.SetWindAbsVector(CPolarVector(2.0f, 3.14159265f));   // true wind from the north: drawn 100 px up
    m_rig.Boat().SetPosition(m_view.ViewCentrePosition());
    m_view.EditOwnShip([&](auto& ownShip) {
        ownShip.OwnShipSimpleMarker = true;
        ownShip.OwnShipOptions = OwnShipOptionDraw | OwnShipOptionVectors | OwnShipOptionWindVectors;
    });
    // The handle starts left of and above the view; x still at -5 after the paint shows it was not
    // written.
    m_view.TrueWindHandle = {-5, -5, false};
    Paint();
    EXPECT_EQ(m_view.TrueWindHandle.x, -5);
    // The marker's heading line runs north from the boat (pixel 119.5, 159.5).
    EXPECT_NE(m_target.Row(60)[119] & 0xFFFFFF, 0xFFFFFFu);

    m_view.EditOwnShip([&](auto& ownShip) { ownShip.OwnShipSimpleMarker = false; });
    Paint();
    // The boat is at pixel (119.5, 159.5), so 100 px up is about (119.5, 59.5), within 1 of (120,
    // 60).
    EXPECT_NEAR(m_view.TrueWindHandle.x, 120, 1);
    EXPECT_NEAR(m_view.TrueWindHandle.y, 160 - 100, 1);
}

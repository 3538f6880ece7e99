/*
 * Exercises a waypoint manager as a whole: what a new one holds, what it registers with a colour
 * scheme and gives back, and how a deleted waypoint leaves the places that refer to it. The
 * fixture's manager works with the test's own m_scheme, while the last test builds a manager on
 * the global ColourScheme and must start that part of the library first. Registration lasts as
 * long as the manager, so the tests count scheme entries before and after its destruction.
 */
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Graphics/QvColourScheme.h"
#include "tests/Nav/WaypointTestSupport.h"
#include "tests/support/ExceptionMessage.h"

using CWaypointManagerTest = WaypointModelTest;

TEST_F(CWaypointManagerTest, StartsWithTheDefaultObjectsOnly)
{
    CWaypointManager& manager = Manager();
    ASSERT_EQ(manager.Groups().Count(), 1);
    ASSERT_EQ(manager.CallbackGroups().Count(), 1);
    ASSERT_EQ(manager.Types().Count(), 1);
    EXPECT_TRUE(IsNullGuid(manager.Groups()[0]->Guid()));
    EXPECT_TRUE(IsNullGuid(manager.CallbackGroups()[0]->Guid()));
    EXPECT_TRUE(IsNullGuid(manager.Types()[0]->Guid()));
    EXPECT_EQ(manager.DefaultGroup().Flags(), CWaypointObject::FlagDefaultGroup);
    EXPECT_EQ(manager.DefaultType().Flags(), CWaypointObject::FlagDefaultType);
    // One sum covers all these containers: counts are not negative, so a total of 0 means that
    // each is empty.
    EXPECT_EQ(manager.WaypointList().Count() + manager.RouteList().Count() + manager.ProximityWaypoints().Count() +
                  manager.WaypointsWithoutDatabase().Count() + manager.RoutesWithoutDatabase().Count() +
                  manager.DatabaseCount() + manager.DrawnListCount() + manager.SelectionCount(),
              0);
    EXPECT_EQ(manager.DefaultLabelPosition(), 5);
    // 2024-05-17 10:30:00 UTC in seconds since 2000-01-01.
    EXPECT_EQ(manager.DefaultType().Created(), 769257000u);
    EXPECT_EQ(m_scheme.CallbackCount(), 1u);
    // The three colours belong to the default type, the only type so far. The single callback is
    // the manager's.
    EXPECT_EQ(m_scheme.RegisteredCount(), 3u);
}

TEST_F(CWaypointManagerTest, ReleasesTheColourScheme)
{
    // Destroys the manager while m_scheme lives on, so the scheme can still be asked what is left
    // in it.
    m_manager.reset();
    EXPECT_EQ(m_scheme.CallbackCount(), 0u);
    EXPECT_EQ(m_scheme.RegisteredCount(), 0u);
}

TEST_F(CWaypointManagerTest, ReportingAWaypointTwiceThrows)
{
    CWaypoint& waypoint = NewWaypoint();
    // NewWaypoint has already reported the waypoint to the manager, so this call is the second
    // report of the same GUID.
    EXPECT_EQ(ExceptionMessageOf([&] { Manager().NotifyAddedWaypoint(waypoint); }),
              "CWaypointManager::NotifyAddedWaypoint: duplicate GUID");
    CRoute& route = NewRoute();
    EXPECT_EQ(ExceptionMessageOf([&] { Manager().NotifyAddedRoute(route); }),
              "CWaypointManager::NotifyAddedRoute: duplicate GUID");
}

TEST_F(CWaypointManagerTest, RemovalReachesListsSelectionsAndGroups)
{
    CWaypoint& marked = NewWaypoint();
    CWaypoint& plain = NewWaypoint();
    CDrawnObjectList& drawn = Manager().AddDrawnList(std::make_unique<CDrawnObjectList>(50, 1, Manager()));
    CObjectSelection& selection = Manager().AddSelection(std::make_unique<CObjectSelection>(100, 2, Manager()));
    // The same waypoint goes in twice, around another one. Three entries must shrink to one, so a
    // removal that stopped at the first match would fail here.
    drawn.Add(marked, {}, {}, {});
    drawn.Add(plain, {}, {}, {});
    drawn.Add(marked, {}, {}, {});
    selection.Add(marked);
    int32_t error = -1;
    CWaypointGroup* group = Database().CreateGroup("g", error);
    group->AddWaypoint(marked, error);
    group->AddWaypoint(plain, error);
    marked.Delete(error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(drawn.Count(), 1) << "both entries of the removed waypoint go";
    EXPECT_EQ(selection.Items().Count(), 0);
    EXPECT_EQ(group->Members().Count(), 1);
    EXPECT_EQ(CheckWaypointModel(Manager()), "");
}

// The main window passes no scheme: the manager follows the toolkit's.
TEST(CWaypointManagerToolkitScheme, FollowsTheGlobalColourScheme)
{
    ScopedLibrary library({{StartupSlot::InitPixelTables, {&InitPixelTables}},
                           {StartupSlot::InitColourScheme, {&InitColourScheme}}});
    ASSERT_NE(ColourScheme, nullptr);
    // The global scheme may already hold entries, so the test compares with these starting counts
    // and not with zero.
    const int32_t colours = ColourScheme->ColourCount();
    const int32_t callbacks = ColourScheme->CallbackCount();
    auto image = SolidBitmap(1, 1, 0xFF8040C0);
    {
        // The inner block ends the manager's life before the last two counts are read.
        CWaypointManager manager(*image, *image, 0.0f, 0.0f, CStr("Tahoma"));
        EXPECT_EQ(ColourScheme->ColourCount(), colours + 3);
        EXPECT_EQ(ColourScheme->CallbackCount(), callbacks + 1);
        ColourScheme->SetNightMode(true);
        ColourScheme->SetMode(CColourScheme::kModeNight);
        // The symbol pixel is read straight after the mode change, so the prepared images must
        // have been rebuilt by then, from the day colour and with the scheme's own factor.
        EXPECT_EQ(manager.DefaultType().Symbol(0).Row(0)[0], CColourScheme::Dim(0xFF8040C0, ColourScheme->DimFactor()));
        ColourScheme->SetNightMode(false);
        ColourScheme->SetMode(CColourScheme::kModeDay);
        EXPECT_EQ(manager.DefaultType().Symbol(0).Row(0)[0], 0xFF8040C0u);
    }
    EXPECT_EQ(ColourScheme->ColourCount(), colours);
    EXPECT_EQ(ColourScheme->CallbackCount(), callbacks);
}

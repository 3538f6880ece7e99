/*
 * Drives routes, their points and the waypoints those points can link to through one fixture,
 * which supplies the manager, new routes and new waypoints. The tests insert points, then read
 * back what the route derives from them: names, cumulative distances and courses. Others follow
 * the link between point and waypoint from both ends as waypoints move or are deleted and as
 * routes are copied or destroyed. Points are placed along the equator or a meridian, so expected
 * distances are whole multiples of one degree of arc.
 */
#include "QvLibC/Base/QvErrors.h"
#include "tests/Nav/WaypointTestSupport.h"

namespace {

// One degree of arc on the sphere of radius 6371007.181 m.
constexpr double kMetresPerDegree = 6371007.181 * std::numbers::pi / 180.0;

// Positions are held in radians, so the tests write degrees and convert here; the third component
// stays zero.
CGeoPos3 Deg(double lat, double lon)
{
    return {lat * kDegree, lon * kDegree, 0.0};
}

} // namespace

using CRouteTest = WaypointModelTest;

// Renaming point 1 to "Lighthouse" frees the number 2 while 1 and 3 remain in use. The fourth
// point therefore becomes "2", not "4": names come from a search for a gap, not from the count or
// the index.
TEST_F(CRouteTest, PointNamesAreTheSmallestFreeNumbers)
{
    CRoute& route = NewRoute();
    int32_t error = -1;
    // Inserting at PointCount() appends, and the null waypoint makes the point free-standing with
    // the given position.
    for (int i = 0; i < 3; ++i) route.InsertPoint(route.PointCount(), nullptr, Deg(0, i), 50.0f, error);
    EXPECT_EQ(route.Point(0).Name(), "1");
    EXPECT_EQ(route.Point(1).Name(), "2");
    EXPECT_EQ(route.Point(2).Name(), "3");
    route.Point(1).SetName("Lighthouse", error);
    EXPECT_EQ(error, 0);
    route.InsertPoint(3, nullptr, Deg(0, 3), 50.0f, error);
    EXPECT_EQ(route.Point(3).Name(), "2");
}

// Starts with the point at 1° east, appends 2° and then puts 0° in front. Distances count from the
// first point, so the old first point goes from 0 to one degree and the last from one degree to
// two.
TEST_F(CRouteTest, InsertingAtTheFrontShiftsTheDistances)
{
    CRoute& route = NewRoute();
    int32_t error = -1;
    route.InsertPoint(0, nullptr, Deg(0, 1), 50.0f, error);
    EXPECT_EQ(route.Point(0).CumulativeDistance(), 0.0);
    EXPECT_EQ(route.Point(0).CourseToNext(), 0.0f) << "one point has no leg";
    route.InsertPoint(1, nullptr, Deg(0, 2), 50.0f, error);
    route.InsertPoint(0, nullptr, Deg(0, 0), 50.0f, error);
    ASSERT_EQ(route.PointCount(), 3);
    EXPECT_EQ(route.Point(0).CumulativeDistance(), 0.0);
    EXPECT_NEAR(route.Point(1).CumulativeDistance(), kMetresPerDegree, 1e-6);
    EXPECT_NEAR(route.Point(2).CumulativeDistance(), 2.0 * kMetresPerDegree, 1e-6);
    EXPECT_DOUBLE_EQ(route.GetDistanceBetween(0, 2), route.GetDistanceBetween(2, 0));
    // Along the equator towards the east and back.
    EXPECT_NEAR(route.Point(0).CourseToNext(), std::numbers::pi / 2.0, 1e-6);
    // Courses are signed: west is -π/2, not 3π/2.
    EXPECT_NEAR(route.Point(1).CourseToPrevious(), -std::numbers::pi / 2.0, 1e-6);
}

TEST_F(CRouteTest, LinkedPointsFollowTheirWaypoint)
{
    CRoute& route = NewRoute();
    CWaypoint& waypoint = NewWaypoint(0.0, 0.0);
    int32_t error = -1;
    route.InsertPoint(0, nullptr, Deg(1, 0), 50.0f, error);
    // Inserting at index 0 pushes the free point at 1° north to index 1, which is why the
    // distances below are read from Point(1).
    CRoutePoint* linked = route.InsertPoint(0, &waypoint, Deg(5, 5), 50.0f, error);
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->Position().latitude, 0.0) << "the waypoint's position wins";
    EXPECT_NEAR(route.Point(1).CumulativeDistance(), kMetresPerDegree, 1e-6);
    EXPECT_NEAR(linked->CourseToNext(), 0.0, 1e-6) << "due north";

    // A linked point takes its position from the waypoint, so a direct move is refused with an
    // error and changes nothing.
    linked->SetPosition(Deg(3, 3), error);
    EXPECT_EQ(error, ErrWptRoutePointAttached);
    EXPECT_EQ(linked->Position().latitude, 0.0);

    // Moving the waypoint has to refresh the route's distances too: from 1° south to the free
    // point at 1° north is two degrees.
    waypoint.SetPosition(Deg(-1, 0), error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(linked->Position().latitude, -1.0 * kDegree);
    EXPECT_NEAR(route.Point(1).CumulativeDistance(), 2.0 * kMetresPerDegree, 1e-6);
    EXPECT_EQ(CheckWaypointModel(Manager()), "");

    linked->SetWaypoint(nullptr, error);
    EXPECT_EQ(waypoint.RoutePoints(), nullptr) << "the last unlink frees the list";
    // Once unlinked, the point accepts a position of its own; from 2° north to 1° north leaves one
    // degree.
    linked->SetPosition(Deg(2, 0), error);
    EXPECT_EQ(error, 0);
    EXPECT_NEAR(route.Point(1).CumulativeDistance(), kMetresPerDegree, 1e-6);
}

// One waypoint is used by two routes, at index 0 and at index 1, so deletion has to reach links in
// several routes. The points themselves stay and keep the waypoint's last position.
TEST_F(CRouteTest, DeletingAWaypointUnlinksItsPointsWhereTheyStand)
{
    CRoute& first = NewRoute();
    CRoute& second = NewRoute();
    CWaypoint& waypoint = NewWaypoint(10.0, 20.0);
    int32_t error = -1;
    first.InsertPoint(0, &waypoint, {}, 50.0f, error);
    second.InsertPoint(0, nullptr, Deg(0, 0), 50.0f, error);
    second.InsertPoint(1, &waypoint, {}, 50.0f, error);
    waypoint.Delete(error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(first.PointCount(), 1);
    EXPECT_EQ(first.Point(0).Waypoint(), nullptr);
    EXPECT_EQ(second.Point(1).Waypoint(), nullptr);
    EXPECT_DOUBLE_EQ(second.Point(1).Position().latitude, 10.0 * kDegree);
    EXPECT_EQ(CheckWaypointModel(Manager()), "");
}

TEST_F(CRouteTest, DestroyingARouteUnlinksItsPoints)
{
    CWaypoint& waypoint = NewWaypoint();
    int32_t error = -1;
    {
        CRoute& route = NewRoute();
        route.InsertPoint(0, &waypoint, {}, 50.0f, error);
        route.InsertPoint(1, &waypoint, {}, 50.0f, error);
        // The list holds one entry per linked point, not per route, so one route using the
        // waypoint twice counts as two.
        ASSERT_EQ(waypoint.RoutePoints()->Count(), 2);
        route.Delete(error);
        EXPECT_EQ(error, 0);
    }
    EXPECT_EQ(waypoint.RoutePoints(), nullptr);
    // A route outside any database, destroyed with the manager, and a
    // database destroyed with linked points: ASan sees any stale link.
    CRoute& outside = Manager().CreateRouteWithoutDatabase("outside");
    // A route without a database is read-only, so the insertion returns null and reports the error
    // instead of linking.
    EXPECT_TRUE(outside.IsReadOnly());
    EXPECT_EQ(outside.InsertPoint(0, &waypoint, {}, 50.0f, error), nullptr);
    EXPECT_EQ(error, ErrWptReadOnly);
    // This route is left linked when the body ends, so teardown has to cope with a live link.
    CRoute& kept = NewRoute();
    kept.InsertPoint(0, &waypoint, {}, 50.0f, error);
    EXPECT_EQ(CheckWaypointModel(Manager()), "");
}

TEST_F(CRouteTest, AssignCopiesPointsAndLinksOnlyWithReferences)
{
    CRoute& source = NewRoute();
    CWaypoint& waypoint = NewWaypoint(0.0, 0.0);
    int32_t error = -1;
    source.InsertPoint(0, &waypoint, {}, 25.0f, error);
    source.InsertPoint(1, nullptr, Deg(0, 1), 30.0f, error);
    CRoute& plain = NewRoute();
    // Gives the target a link of its own first, which Assign must remove along with the old point.
    plain.InsertPoint(0, &waypoint, {}, 50.0f, error);
    plain.Assign(source, WithReferences::No, error);
    EXPECT_EQ(error, 0);
    ASSERT_EQ(plain.PointCount(), 2);
    EXPECT_EQ(plain.Point(0).Waypoint(), nullptr);
    EXPECT_EQ(plain.Point(1).ArrivalRadius(), 30.0f);
    EXPECT_NEAR(plain.Point(1).CumulativeDistance(), kMetresPerDegree, 1e-6);
    EXPECT_NEAR(plain.Point(0).CourseToNext(), std::numbers::pi / 2.0, 1e-6);
    CRoute& linked = NewRoute();
    linked.Assign(source, WithReferences::Yes, error);
    EXPECT_EQ(linked.Point(0).Waypoint(), &waypoint);
    // The two entries are the source's point and this copy's point; a link left behind by the
    // plain route would make three.
    EXPECT_EQ(waypoint.RoutePoints()->Count(), 2);
    EXPECT_EQ(CheckWaypointModel(Manager()), "");
}

// Across managers a copied point cannot keep the source's waypoint. It links to the registered
// counterpart only if that lies close to the copied position; the two cases put the limit
// somewhere between 0.5 m and 2 m.
TEST_F(CRouteTest, AssignFromAnotherManagerLinksOnlyNearPairs)
{
    CWaypointManager other(*m_image, *m_image, 0.0f, 0.0f, CStr("Tahoma"));
    CWaypointDatabase& otherDatabase = other.CreateDatabase();
    int32_t error = -1;
    CWaypoint* far = otherDatabase.CreateWaypoint(Deg(0, 0), error);
    CWaypoint* near = otherDatabase.CreateWaypoint(Deg(0, 1), error);
    CRoute* source = otherDatabase.CreateRoute(error);
    source->InsertPoint(0, far, {}, 50.0f, error);
    source->InsertPoint(1, near, {}, 50.0f, error);
    // Counterparts: one 2 m away from the copied point, one 0.5 m away.
    const double twoMetres = 2.0 / 6371007.181;
    // Metres divided by the sphere's radius give radians, so the offset can be added directly as
    // latitude.
    const double halfMetre = 0.5 / 6371007.181;
    CWaypoint& farPair = NewWaypoint();
    farPair.SetPosition({twoMetres, 0.0, 0.0}, error);
    CWaypoint& nearPair = NewWaypoint();
    nearPair.SetPosition({halfMetre, 1.0 * kDegree, 0.0}, error);
    Manager().AddCorrespondence(*far, farPair);
    Manager().AddCorrespondence(*near, nearPair);
    CRoute& copy = NewRoute();
    copy.Assign(*source, WithReferences::Yes, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(copy.Point(0).Waypoint(), nullptr);
    EXPECT_EQ(copy.Point(0).Position().latitude, 0.0) << "unlinked points keep the copied position";
    EXPECT_EQ(copy.Point(1).Waypoint(), &nearPair);
    EXPECT_EQ(CheckWaypointModel(Manager()), "");
}

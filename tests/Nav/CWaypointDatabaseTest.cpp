/*
 * Checks how a waypoint database names new objects, what defaults it gives them, how deleting a
 * type reaches other databases, and that a read-only database refuses changes. Each test builds
 * its objects through the shared fixture, changes them, and then reads the state back from the
 * objects, the database and the manager. Calls that can fail report through an int32_t reference,
 * which the tests start at -1 so that a later 0 must have been written by the call.
 * CheckWaypointModel returns a text that is empty when the model is consistent, so it can be
 * compared with "" or with an earlier result.
 */
#include "QvLibC/Base/QvErrors.h"
#include "tests/Nav/WaypointTestSupport.h"

#include <functional>

using CWaypointDatabaseTest = WaypointModelTest;

TEST_F(CWaypointDatabaseTest, NewWaypointNamesReuseFreedNumbers)
{
    CWaypoint& wp1 = NewWaypoint();
    CWaypoint& wp2 = NewWaypoint();
    CWaypoint& wp3 = NewWaypoint();
    EXPECT_EQ(wp1.Name(), "wp1");
    EXPECT_EQ(wp2.Name(), "wp2");
    EXPECT_EQ(wp3.Name(), "wp3");
    int32_t error = -1;
    wp2.Delete(error);
    EXPECT_EQ(error, 0);
    // With wp1 and wp3 still there, the lowest free number is 2, so the gap is filled before wp4
    // is used.
    EXPECT_EQ(NewWaypoint().Name(), "wp2");
}

TEST_F(CWaypointDatabaseTest, NewRouteNamesCountInTheLanguage)
{
    // Set before the first route is made, because the name is stored at creation; it holds until
    // the test ends.
    ScopedLanguage german(LanguageGerman);
    CRoute& first = NewRoute();
    EXPECT_EQ(first.Name(), "Route 1");
    CRoute& second = NewRoute();
    CRoute& third = NewRoute();
    EXPECT_EQ(third.Name(), "Route 3");
    int32_t error = -1;
    second.Delete(error);
    EXPECT_EQ(NewRoute().Name(), "Route 2");
    EXPECT_TRUE(Database().Dirty());
}

TEST_F(CWaypointDatabaseTest, NewWaypointDefaults)
{
    CWaypoint& waypoint = NewWaypoint(52.0, 184.0);
    EXPECT_EQ(waypoint.ProximityDistance(), 0.0f);
    // A distance of 0 keeps a waypoint out of the proximity list.
    EXPECT_FALSE(Manager().ProximityWaypoints().Contains(&waypoint));
    EXPECT_EQ(waypoint.LabelPosition(), 5);
    EXPECT_EQ(&waypoint.Type(), &Manager().DefaultType());
    EXPECT_EQ(waypoint.FloatAttribute(), -1.0f);
    EXPECT_TRUE(Manager().DefaultGroup().HasMember(waypoint));
    EXPECT_TRUE(Manager().DefaultCallbackGroup().HasMember(waypoint));
    // Longitudes wrap into the range of -180 to 180 degrees: 184 - 360 = -176, compared in radians
    // with a little room for rounding.
    EXPECT_NEAR(waypoint.Position().longitude, -176.0 * kDegree, 1e-12);
    // Exact equality: creation has to put one and the same time on the waypoint and on its
    // database.
    EXPECT_EQ(waypoint.Created(), waypoint.Modified());
    EXPECT_EQ(Database().Modified(), waypoint.Created());
}

TEST_F(CWaypointDatabaseTest, DeletingATypeRetypesItsWaypointsEverywhere)
{
    int32_t error = -1;
    CWaypointType* type = Database().CreateType("buoy", *m_image, *m_image, false, 0.0f, 0.0f, {}, error);
    CWaypoint& here = NewWaypoint();
    here.SetType(*type, error);
    CWaypointDatabase& other = Manager().CreateDatabase();
    CWaypoint* there = other.CreateWaypoint({}, error);
    there->SetType(*type, error);
    // Creating and typing the waypoint are changes too; cleared here, the flag checked below can
    // come only from the type's deletion.
    other.ClearDirty();
    type->Delete(error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(&here.Type(), &Manager().DefaultType());
    EXPECT_EQ(&there->Type(), &Manager().DefaultType());
    EXPECT_TRUE(other.Dirty());
    EXPECT_EQ(Manager().Types().Count(), 1);
    EXPECT_EQ(CheckWaypointModel(Manager()), "");
}

TEST_F(CWaypointDatabaseTest, ReadOnlyRefusesEveryChange)
{
    CWaypoint& waypoint = NewWaypoint();
    CRoute& route = NewRoute();
    int32_t error = -1;
    CRoutePoint* point = route.InsertPoint(0, nullptr, {}, 50.0f, error);
    CWaypointGroup* group = Database().CreateGroup("g", error);
    CWaypointCallbackGroup* callbacks = Database().CreateCallbackGroup("c", error);
    CWaypointType* type = Database().CreateType("t", *m_image, *m_image, false, 0.0f, 0.0f, {}, error);
    // Everything the rows work on has to exist by now, since creating it would be refused from
    // here on.
    Database().SetReadOnly(true);
    Database().ClearDirty();
    const std::string before = CheckWaypointModel(Manager());
    struct Row {
        const char* name;
        std::function<void(int32_t&)> change;
    };
    // Refused deletes must leave their objects alive, as later rows use them again: the waypoint
    // is still handed to the route point and the group after its own delete row. The two assigns
    // of an object to itself must be refused as well, although they would change nothing.
    const Row rows[] = {
        {"create waypoint", [&](int32_t& e) { EXPECT_EQ(Database().CreateWaypoint({}, e), nullptr); }},
        {"create route", [&](int32_t& e) { EXPECT_EQ(Database().CreateRoute(e), nullptr); }},
        {"create group", [&](int32_t& e) { EXPECT_EQ(Database().CreateGroup("x", e), nullptr); }},
        {"create callback group", [&](int32_t& e) { EXPECT_EQ(Database().CreateCallbackGroup("x", e), nullptr); }},
        {"create type",
         [&](int32_t& e) {
             EXPECT_EQ(Database().CreateType("x", *m_image, *m_image, false, 0.0f, 0.0f, {}, e), nullptr);
         }},
        {"waypoint name", [&](int32_t& e) { waypoint.SetName("x", e); }},
        {"waypoint position", [&](int32_t& e) { waypoint.SetPosition({0.1, 0.1, 0.0}, e); }},
        {"waypoint proximity", [&](int32_t& e) { waypoint.SetProximityDistance(5.0f, e); }},
        {"waypoint subname", [&](int32_t& e) { waypoint.SetSubName("x", e); }},
        {"waypoint type", [&](int32_t& e) { waypoint.SetType(*type, e); }},
        {"waypoint assign", [&](int32_t& e) { waypoint.Assign(waypoint, WithReferences::Yes, e); }},
        {"waypoint delete", [&](int32_t& e) { waypoint.Delete(e); }},
        {"route insert", [&](int32_t& e) { EXPECT_EQ(route.InsertPoint(0, nullptr, {}, 1.0f, e), nullptr); }},
        {"route point position", [&](int32_t& e) { point->SetPosition({0.2, 0.2, 0.0}, e); }},
        {"route point waypoint", [&](int32_t& e) { point->SetWaypoint(&waypoint, e); }},
        {"route assign", [&](int32_t& e) { route.Assign(route, WithReferences::No, e); }},
        {"route delete", [&](int32_t& e) { route.Delete(e); }},
        {"group add", [&](int32_t& e) { group->AddWaypoint(waypoint, e); }},
        {"group delete", [&](int32_t& e) { group->Delete(e); }},
        {"callback group delete", [&](int32_t& e) { callbacks->Delete(e); }},
        {"type symbol", [&](int32_t& e) { type->SetSymbol(*m_image, *m_image, true, 0.0f, 0.0f, e); }},
        {"type delete", [&](int32_t& e) { type->Delete(e); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Fresh for each row, so that no row passes on the code left by the one before.
        int32_t code = -1;
        row.change(code);
        EXPECT_EQ(code, ErrWptReadOnly);
    }
    EXPECT_FALSE(Database().Dirty());
    EXPECT_EQ(waypoint.Name(), "wp1");
    // The one point is that inserted before the lock.
    EXPECT_EQ(route.PointCount(), 1);
    EXPECT_EQ(CheckWaypointModel(Manager()), before);
}

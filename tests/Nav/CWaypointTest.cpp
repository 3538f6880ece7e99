/*
 * Tests single waypoints through their setters, together with the conversion of a date to waypoint
 * time. A setter reports through an error argument, and a refused or unchanged value must leave
 * both the data and the Modified stamp as they were. To make a stamp visible, the tests move the
 * fixture's clock with Advance between two calls. Where a change also touches manager data, such
 * as the proximity list, CheckWaypointModel compares the whole model and returns an empty text
 * when it agrees.
 */
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Nav/QvWaypointTime.h"
#include "tests/Nav/WaypointTestSupport.h"

namespace {

struct TimeRow {
    const char* name;
    // Days with a fraction, so one second is 1/86400.
    DateTime value;
    uint32_t expected;
};

// 36526 = 2000-01-01, 86236.26961805555 = 2136-02-07 06:28:15.
const TimeRow kTimeRows[] = {
    {"before_2000", 36000.0, 0},
    {"nan", std::nan(""), 0},
    {"start", 36526.0, 0},
    {"point_six_seconds_rounds_up", 36526.0 + 0.6 / 86400.0, 1},
    {"point_four_seconds_rounds_down", 36526.0 + 0.4 / 86400.0, 0},
    {"one_day", 36527.0, 86400},
    {"last_second", 86236.26961805555, 4294967295u},
    {"after_2136", 90000.0, 4294967295u},
};

} // namespace

// Waypoint time is an unsigned 32-bit count of seconds from day 36526. Earlier dates and NaN give
// 0, later ones stop at 4294967295 instead of wrapping round, and fractions go to the nearest
// second: 0.6 s gives 1 and 0.4 s gives 0.
TEST(ToWaypointTime, ClampsAndRounds)
{
    for (const TimeRow& row : kTimeRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ToWaypointTime(row.value), row.expected);
    }
}

using CWaypointTest = WaypointModelTest;

TEST_F(CWaypointTest, SetNameLimitsAndUnchangedText)
{
    CWaypoint& waypoint = NewWaypoint();
    // Starts at a value that is not success, so a 0 afterwards proves that the setter wrote it.
    int32_t error = -1;
    waypoint.SetName(CStr(std::string(255, 'a')), error);
    EXPECT_EQ(error, 0);
    const uint32_t modified = waypoint.Modified();
    // Five seconds in milliseconds. Without this step a wrong touch would write the same second
    // again and go unnoticed.
    Advance(5000);
    waypoint.SetName(CStr(std::string(256, 'b')), error);
    EXPECT_EQ(error, ErrWptNameTooLong);
    EXPECT_EQ(waypoint.Name().Length(), 255);
    // The length is 255 for a cut-off text of b's as well, so the first letter shows that the old
    // name was kept.
    EXPECT_EQ(waypoint.Name()[0], 'a');
    waypoint.SetName(CStr(std::string(255, 'a')), error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(waypoint.Modified(), modified) << "same text: no touch";
    waypoint.SetName(CStr(std::string(255, 'A')), error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(waypoint.Modified(), modified + 5) << "a change of letter case is a change";
}

TEST_F(CWaypointTest, WaypointOutsideADatabaseIsReadOnly)
{
    CWaypointFields fields;
    fields.name = "outside";
    fields.proximityDistance = 10.0f;
    // The proximity distance is given at creation, because the setters below refuse any change to
    // this waypoint.
    CWaypoint& waypoint = Manager().CreateWaypointWithoutDatabase(fields);
    EXPECT_EQ(waypoint.Flags(), 0);
    EXPECT_TRUE(waypoint.IsReadOnly());
    int32_t error = 0;
    waypoint.SetName("x", error);
    EXPECT_EQ(error, ErrWptReadOnly);
    waypoint.SetPosition({0.1, 0.1, 0.0}, error);
    EXPECT_EQ(error, ErrWptReadOnly);
    // Zero would take a writable waypoint off the proximity list. The refusal must come before the
    // list is touched, which the model check at the end confirms.
    waypoint.SetProximityDistance(0.0f, error);
    EXPECT_EQ(error, ErrWptReadOnly);
    waypoint.SetSubName("s", error);
    EXPECT_EQ(error, ErrWptReadOnly);
    waypoint.Delete(error);
    EXPECT_EQ(error, ErrWptReadOnly);
    EXPECT_EQ(waypoint.Name(), "outside");
    EXPECT_EQ(CheckWaypointModel(Manager()), "");
}

TEST_F(CWaypointTest, SetPositionWrapsLongitudeAndIgnoresEqualPositions)
{
    CWaypoint& waypoint = NewWaypoint();
    int32_t error = -1;
    waypoint.SetPosition({0.5, 3.5, 12.0}, error);
    EXPECT_EQ(error, 0);
    // Longitudes are radians, and one beyond pi comes back on the other side: 3.5 - 6.2832 =
    // -2.7832.
    EXPECT_DOUBLE_EQ(waypoint.Position().longitude, 3.5 - 2.0 * std::numbers::pi);
    const uint32_t modified = waypoint.Modified();
    Advance(3000);
    // The comparison has to use the wrapped value. The raw 3.5 differs from the stored -2.7832 and
    // would count as a move.
    waypoint.SetPosition({0.5, 3.5, 12.0}, error);   // equal after wrapping
    EXPECT_EQ(error, 0);
    EXPECT_EQ(waypoint.Modified(), modified);
    // A position without height sets the height to 0, here from 12, and counts as a change.
    waypoint.SetLatLon({0.5, 0.25}, error);
    EXPECT_EQ(waypoint.Position().height, 0.0);
    EXPECT_EQ(waypoint.Modified(), modified + 3);
}

TEST_F(CWaypointTest, ProximityListFollowsTheDistance)
{
    CWaypoint& waypoint = NewWaypoint();
    // Looks the waypoint up by address in the manager's list, afresh on each call.
    auto listed = [&] { return Manager().ProximityWaypoints().Contains(&waypoint); };
    EXPECT_FALSE(listed());
    struct Step {
        float distance;
        bool listed;
    };
    // A waypoint is listed exactly while its distance is above zero. The steps cover entering,
    // staying (50 to 80), leaving, a negative value while not listed, and leaving directly through
    // a negative value.
    const Step steps[] = {{50.0f, true}, {80.0f, true}, {0.0f, false}, {-5.0f, false}, {20.0f, true}, {-1.0f, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.distance);
        int32_t error = -1;
        waypoint.SetProximityDistance(step.distance, error);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(listed(), step.listed);
        // The count shows what Contains cannot: going from 50 to 80 must not list the waypoint a
        // second time.
        EXPECT_EQ(Manager().ProximityWaypoints().Count(), step.listed ? 1 : 0);
    }
}

TEST_F(CWaypointTest, SubNameIsStoredOnlyWhenNotEmpty)
{
    CWaypoint& waypoint = NewWaypoint();
    int32_t error = -1;
    // Compares addresses, not texts: without a sub-name the getter returns a reference to the
    // manager's one shared empty text.
    EXPECT_EQ(&waypoint.GetSubName(), &Manager().EmptyText());
    waypoint.SetSubName("Harbour", error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(waypoint.GetSubName(), "Harbour");
    waypoint.SetSubName(CStr(std::string(256, 'x')), error);
    EXPECT_EQ(error, ErrWptNameTooLong);
    EXPECT_EQ(waypoint.GetSubName(), "Harbour");
    // An empty text removes the stored sub-name, so HasSubName turns false again.
    waypoint.SetSubName("", error);
    EXPECT_FALSE(waypoint.HasSubName());
}

TEST_F(CWaypointTest, AssignCopiesLinksWithTheirOwnMarks)
{
    CWaypoint& source = NewWaypoint();
    source.AddLink("a.html", "A");
    source.AddLink("b.html", "B");
    source.AddLink("c.html", "C");
    // Marks by index: the third link becomes the first mark and the first link the second. The
    // crossed order exposes a copy that simply marks from the front.
    source.MarkLinks(2, 0);
    int32_t error = -1;
    source.SetProximityDistance(30.0f, error);
    CWaypoint& copy = NewWaypoint(10.0, 10.0);
    copy.Assign(source, WithReferences::No, error);
    ASSERT_EQ(error, 0);
    ASSERT_NE(copy.Links(), nullptr);
    EXPECT_EQ(copy.Links()->Count(), 3);
    // Marks are pointers into a waypoint's own link list. The copy must translate them to its own
    // entries, because the source's pointers would dangle once the source is deleted.
    EXPECT_EQ(copy.MarkedLink1(), (*copy.Links())[2]);
    EXPECT_EQ(copy.MarkedLink2(), (*copy.Links())[0]);
    EXPECT_NE(copy.MarkedLink1(), source.MarkedLink1());
    EXPECT_EQ(copy.MarkedLink1()->LinkText1, "c.html");
    EXPECT_EQ(copy.Position().latitude, source.Position().latitude);
    EXPECT_EQ(copy.Name(), source.Name());
    EXPECT_NE(CompareGuids(copy.Guid(), source.Guid()), 0) << "the GUID is never copied";
    EXPECT_EQ(CheckWaypointModel(Manager()), "") << "the copied proximity distance keeps the list rule";
}

TEST_F(CWaypointTest, AssignFromAnotherManagerMapsTheType)
{
    CWaypoint& target = NewWaypoint();
    CWaypointManager other(*m_image, *m_image, 0.0f, 0.0f, CStr("Tahoma"));
    CWaypointDatabase& otherDatabase = other.CreateDatabase();
    int32_t error = -1;
    CWaypointType* otherType = otherDatabase.CreateType("buoy", *m_image, *m_image, false, 0.0f, 0.0f, {}, error);
    ASSERT_NE(otherType, nullptr);
    CWaypoint* source = otherDatabase.CreateWaypoint({0.1, 0.2, 0.0}, error);
    source->SetType(*otherType, error);
    CWaypointType* ownType = Database().CreateType("mine", *m_image, *m_image, false, 0.0f, 0.0f, {}, error);
    // The target starts with a type of its own, so falling back to the default type shows up as a
    // change.
    target.SetType(*ownType, error);

    target.Assign(*source, WithReferences::Yes, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(&target.Type(), &Manager().DefaultType()) << "no pair: the default type";

    // A type belongs to its manager, so Assign cannot take over the source's pointer. It looks for
    // a registered pair, and this one leads from the other manager's type to the target's.
    Manager().AddCorrespondence(*otherType, *ownType);
    target.Assign(*source, WithReferences::Yes, error);
    EXPECT_EQ(&target.Type(), ownType);
    EXPECT_EQ(CheckWaypointModel(Manager()), "");
}

TEST_F(CWaypointTest, ErrorsLeaveTheWaypointUnchanged)
{
    CWaypoint& waypoint = NewWaypoint();
    int32_t error = -1;
    // The sub-name must be set before the database becomes read-only, since later it would be
    // refused.
    waypoint.SetSubName("kept", error);
    Database().SetReadOnly(true);
    const uint32_t modified = waypoint.Modified();
    const CGeoPos3 position = waypoint.Position();
    Advance(60000);
    waypoint.SetPosition({0.3, 0.3, 0.0}, error);
    EXPECT_EQ(error, ErrWptReadOnly);
    waypoint.SetSubName("other", error);
    EXPECT_EQ(error, ErrWptReadOnly);
    waypoint.SetType(Manager().DefaultType(), error);
    EXPECT_EQ(error, ErrWptReadOnly);
    EXPECT_EQ(waypoint.Position().latitude, position.latitude);
    EXPECT_EQ(waypoint.GetSubName(), "kept");
    EXPECT_EQ(waypoint.Modified(), modified);
}

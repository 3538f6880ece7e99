// The invariants of the waypoint model (default groups vs counters, the
// proximity list vs distances, route points vs links, marks vs lists, no
// reference to a destroyed object) checked after every step of a scripted
// sequence and of a seeded random sequence of a few thousand operations.
// Under AddressSanitizer any reference left to a destroyed object fails too.
#include "QvLibC/Base/QvErrors.h"
#include "tests/Nav/WaypointTestSupport.h"

#include <random>

using WaypointModelInvariantsTest = WaypointModelTest;

// Failures are EXPECTs, so a broken step is reported under its name and the script carries on to
// the end. A reference to a waypoint must not be used after the step that deletes it: a is last
// touched by its own Delete, b and c likewise.
TEST_F(WaypointModelInvariantsTest, ScriptedAddsAndDeletes)
{
    int32_t error = -1;
    auto check = [&](const char* step) { EXPECT_EQ(CheckWaypointModel(Manager()), "") << step; };
    CWaypoint& a = NewWaypoint(0.0, 0.0);
    CWaypoint& b = NewWaypoint(0.0, 1.0);
    CWaypoint& c = NewWaypoint(1.0, 1.0);
    check("three waypoints");
    a.SetProximityDistance(50.0f, error);
    b.SetProximityDistance(50.0f, error);
    check("proximity");
    CWaypointGroup* group = Database().CreateGroup("g", error);
    CWaypointCallbackGroup* callbacks = Database().CreateCallbackGroup("c", error);
    group->AddWaypoint(a, error);
    group->AddWaypoint(b, error);
    callbacks->AddWaypoint(b, error);
    check("groups");
    CRoute& route = NewRoute();
    // The fourth insert goes in at index 1, so the route reads a, a, b, c. Waypoint a then has two
    // route points to hold, and the leg between them has length zero.
    route.InsertPoint(0, &a, {}, 50.0f, error);
    route.InsertPoint(1, &b, {}, 50.0f, error);
    route.InsertPoint(2, &c, {}, 50.0f, error);
    route.InsertPoint(1, &a, {}, 50.0f, error);
    check("route");
    // Both lists can use mark 1, because a waypoint keeps its drawn marks and its selection marks
    // in separate fields.
    Manager().AddSelection(std::make_unique<CObjectSelection>(100, 1, Manager())).Add(b);
    Manager().AddDrawnList(std::make_unique<CDrawnObjectList>(50, 1, Manager())).Add(a, {}, {}, {});
    check("marks");
    // At this moment a is in the proximity list, a group, the drawn list and two route points. All
    // of these have to let go of it in the one call.
    a.Delete(error);
    check("delete a");
    // b was in this group and in the callback group. Its group counter must fall to 0, which puts
    // it back in the default group, while its callback group counter stays at 1.
    group->Delete(error);
    check("delete group");
    // The route point linked to b has to take the new position exactly, and the cumulative
    // distances from that point on have to follow.
    b.SetPosition({0.01, 0.02, 0.0}, error);
    check("move b");
    b.Delete(error);
    check("delete b");
    // c is still alive here, so its list of route points must be gone and not merely empty; the
    // check rejects an empty list that is kept.
    route.Delete(error);
    check("delete route");
    callbacks->Delete(error);
    c.Delete(error);
    check("delete all");
    // The model check mostly compares lists with one another, so a waypoint left behind
    // consistently everywhere would pass it. The counts are therefore tested directly.
    EXPECT_EQ(Manager().WaypointList().Count(), 0);
    EXPECT_EQ(Manager().DefaultGroup().Members().Count(), 0);
    EXPECT_EQ(Manager().ProximityWaypoints().Count(), 0);
}

namespace {

// Drives one manager with random operations. Step performs an operation and stores the error it
// gave beside the error it should have given; the caller compares the two and then checks the
// model. The databases, the drawn list and the selection belong to the manager's model and are not
// removed when a RandomModel ends, so a later run on the same manager meets what an earlier one
// left.
class RandomModel {
public:
    RandomModel(CWaypointManager& manager, CBmp32& image, uint32_t seed)
        : m_manager(manager), m_image(image), m_random(seed)
    {
        // With two databases, one can be read-only while the other still takes changes.
        m_databases[0] = &manager.CreateDatabase();
        m_databases[1] = &manager.CreateDatabase();
        // Each list has a bit of its own, also across runs on one manager.
        const auto drawnMark = static_cast<uint16_t>(1u << (2 * (seed % 8)));
        // Seed 1 gives drawn mark 4 and selection mark 8, seed 2 gives 16 and 32. The largest
        // remainder, 7, gives bits 14 and 15, which still fit the 16-bit mark. Seeds that are
        // equal modulo 8 would share bits.
        const auto selectionMark = static_cast<uint16_t>(drawnMark << 1);
        m_drawn = &manager.AddDrawnList(std::make_unique<CDrawnObjectList>(50, drawnMark, manager));
        m_selection = &manager.AddSelection(std::make_unique<CObjectSelection>(100, selectionMark, manager));
    }

    // One random operation; its name, for the failure message.
    const char* Step()
    {
        // The position of a name is its case number in the switch below, so the two must be
        // changed together. A name without a case would fall to the default branch and do nothing.
        static constexpr const char* kNames[] = {
            "create waypoint", "delete waypoint", "move waypoint", "proximity", "create route", "insert point",
            "delete route", "relink point", "create group", "join group", "leave group", "delete group",
            "create type", "set type", "delete type", "drawn list", "selection", "read-only", "assign waypoint",
            "assign route"};
        const int op = Pick(static_cast<int>(std::size(kNames)));
        const char* const name = kNames[static_cast<std::size_t>(op) % std::size(kNames)];
        int32_t error = -1;
        // Each case reads the read-only state before it acts, because a Delete can destroy the
        // object that would be asked.
        bool expectReadOnly = false;
        switch (op) {
        case 0: {
            CWaypointDatabase& database = *m_databases[Pick(2)];
            // The caps on waypoints, routes, groups and types bound the cost of the full model
            // check after each step. An operation that returns early leaves the stored pair of
            // errors as it was; that pair already matched, or is still 0 and 0, so the caller's
            // comparison holds again.
            if (m_manager.WaypointList().Count() >= 60) return name;
            expectReadOnly = database.ReadOnly();
            database.CreateWaypoint({Angle(1.4), Angle(3.2), 0.0}, error);
            break;
        }
        case 1: if (CWaypoint* w = AnyWaypoint()) { expectReadOnly = w->IsReadOnly(); w->Delete(error); } else return name; break;
        case 2: if (CWaypoint* w = AnyWaypoint()) { expectReadOnly = w->IsReadOnly(); w->SetPosition({Angle(1.4), Angle(3.5), 0.0}, error); } else return name; break;
        case 3: {
            // Only a distance above zero belongs in the proximity list, so 0 and -3 both have to
            // take the waypoint out, and -3 must be accepted without an error. Going from 50 to 80
            // must not list it twice.
            static constexpr float kDistances[] = {0.0f, 50.0f, -3.0f, 80.0f};
            CWaypoint* w = AnyWaypoint();
            if (w == nullptr) return name;
            expectReadOnly = w->IsReadOnly();
            w->SetProximityDistance(kDistances[Pick(4)], error);
            break;
        }
        case 4: {
            CWaypointDatabase& database = *m_databases[Pick(2)];
            if (m_manager.RouteList().Count() >= 8) return name;
            expectReadOnly = database.ReadOnly();
            database.CreateRoute(error);
            break;
        }
        case 5: {
            CRoute* route = AnyRoute();
            if (route == nullptr || route->PointCount() >= 12) return name;
            expectReadOnly = route->IsReadOnly();
            // About half of the points are free, the others linked. A linked point is also given a
            // random position, but the check wants it exactly on its waypoint, so the link has to
            // win.
            CWaypoint* w = Pick(2) == 0 ? AnyWaypoint() : nullptr;
            // The + 1 lets the point go in behind the last one: with 3 points the index is 0 to 3.
            route->InsertPoint(Pick(route->PointCount() + 1), w, {Angle(1.4), Angle(3.2), 0.0}, 50.0f, error);
            break;
        }
        case 6: if (CRoute* r = AnyRoute()) { expectReadOnly = r->IsReadOnly(); r->Delete(error); } else return name; break;
        case 7: {
            CRoute* route = AnyRoute();
            // A route without points must be skipped, since Pick needs at least one choice.
            if (route == nullptr || route->PointCount() == 0) return name;
            expectReadOnly = route->IsReadOnly();
            // One draw in three removes the link. Only the route's read-only state decides the
            // expected error; that of the waypoint plays no part, although its list of route
            // points changes.
            route->Point(Pick(route->PointCount())).SetWaypoint(Pick(3) == 0 ? nullptr : AnyWaypoint(), error);
            break;
        }
        case 8: {
            CWaypointDatabase& database = *m_databases[Pick(2)];
            if (m_manager.Groups().Count() + m_manager.CallbackGroups().Count() >= 12) return name;
            expectReadOnly = database.ReadOnly();
            if (Pick(2) == 0) database.CreateGroup("g", error);
            else database.CreateCallbackGroup("c", error);
            break;
        }
        case 9:
        case 10: {
            CWaypointGroupBase* group = AnyGroup();
            CWaypoint* w = AnyWaypoint();
            if (group == nullptr || w == nullptr) return name;
            expectReadOnly = group->IsReadOnly();
            // Adding a waypoint that is already a member, or removing one that is not, is expected
            // to give no error; only a read-only group refuses.
            if (op == 9) group->AddWaypoint(*w, error);
            else group->RemoveWaypoint(*w, error);
            break;
        }
        case 11: if (CWaypointGroupBase* g = AnyGroup()) { expectReadOnly = g->IsReadOnly(); g->Delete(error); } else return name; break;
        case 12: {
            CWaypointDatabase& database = *m_databases[Pick(2)];
            if (m_manager.Types().Count() >= 5) return name;
            expectReadOnly = database.ReadOnly();
            database.CreateType("t", m_image, m_image, Pick(2) == 0, 0.0f, 0.0f, {}, error);
            break;
        }
        case 13: {
            CWaypoint* w = AnyWaypoint();
            if (w == nullptr) return name;
            expectReadOnly = w->IsReadOnly();
            // Pick needs a non-empty list here. The default type provides for that, as it refuses
            // to be deleted.
            w->SetType(*m_manager.Types()[Pick(m_manager.Types().Count())], error);
            break;
        }
        case 14: {
            CWaypointType* type = m_manager.Types()[Pick(m_manager.Types().Count())];
            expectReadOnly = type->IsReadOnly();   // the default type always is
            // Waypoints may still use this type. Each of them must end up with a type that the
            // manager lists, or the next check fails.
            type->Delete(error);
            break;
        }
        case 15: {
            CWaypoint* w = AnyWaypoint();
            // One draw in four clears, one removes and two add, so the list tends to fill. The
            // same waypoint may be added repeatedly. These calls give no error, hence the return
            // that skips the stored pair.
            const int what = Pick(4);
            if (what == 0) m_drawn->Clear();
            else if (w != nullptr && what == 1) m_drawn->Remove(*w);
            else if (w != nullptr) m_drawn->Add(*w, {}, {}, {});
            return name;
        }
        case 16: {
            CWaypoint* w = AnyWaypoint();
            const int what = Pick(4);
            if (what == 0) m_selection->Clear();
            else if (w != nullptr && what == 1) m_selection->Remove(*w);
            else if (w != nullptr) m_selection->Add(*w);
            return name;
        }
        case 17: {
            // Mostly writable, so that changes happen.
            CWaypointDatabase& database = *m_databases[Pick(2)];
            // A read-only database always becomes writable, and a writable one becomes read-only
            // one time in four. In the long run each is read-only about a fifth of the time.
            database.SetReadOnly(!database.ReadOnly() && Pick(4) == 0);
            return name;
        }
        case 18: {
            CWaypoint* target = AnyWaypoint();
            // Both draws come from the same list, so a target that exists means a source exists
            // too. They can be the same object, which makes assignment to itself part of the test.
            CWaypoint* source = AnyWaypoint();
            if (target == nullptr) return name;
            expectReadOnly = target->IsReadOnly();
            target->Assign(*source, WithReferences::Yes, error);
            break;
        }
        case 19: {
            CRoute* target = AnyRoute();
            CRoute* source = AnyRoute();
            if (target == nullptr) return name;
            expectReadOnly = target->IsReadOnly();
            target->Assign(*source, Pick(2) == 0 ? WithReferences::Yes : WithReferences::No, error);
            break;
        }
        default: return name;
        }
        m_lastError = error;
        // A read-only refusal is the only error allowed; any other code from a writable object
        // counts as a failure.
        m_expected = expectReadOnly ? ErrWptReadOnly : ErrNone;
        return name;
    }

    int32_t LastError() const { return m_lastError; }
    int32_t ExpectedError() const { return m_expected; }

private:
    // The distribution includes both ends, so the result is 0 to n - 1 and n must be at least 1. A
    // seed repeats its sequence with the same standard library, but another library may map the
    // generator's numbers differently.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    // Angles are in radians. A limit of 1.4 keeps latitudes short of the poles, while 3.2 and 3.5
    // let longitudes pass pi and so cross the 180 degree meridian.
    double Angle(double limit) { return std::uniform_real_distribution<double>(-limit, limit)(m_random); }
    CWaypoint* AnyWaypoint()
    {
        const int32_t n = m_manager.WaypointList().Count();
        return n == 0 ? nullptr : m_manager.WaypointList()[Pick(n)];
    }
    CRoute* AnyRoute()
    {
        const int32_t n = m_manager.RouteList().Count();
        return n == 0 ? nullptr : m_manager.RouteList()[Pick(n)];
    }
    // A group of either kind, the default ones included.
    CWaypointGroupBase* AnyGroup()
    {
        const int32_t groups = m_manager.Groups().Count();
        // One draw covers both lists, groups first. With 3 groups and 2 callback groups, n = 3 is
        // callback group 0.
        const int32_t n = Pick(groups + m_manager.CallbackGroups().Count());
        if (n < groups) return m_manager.Groups()[n];
        return m_manager.CallbackGroups()[n - groups];
    }

    CWaypointManager& m_manager;
    CBmp32& m_image;
    std::mt19937 m_random;
    CWaypointDatabase* m_databases[2] = {};
    CDrawnObjectList* m_drawn = nullptr;
    CObjectSelection* m_selection = nullptr;
    int32_t m_lastError = 0;
    int32_t m_expected = 0;
};

} // namespace

// Both seeds run on the same manager, so the second run starts with the objects of the first. Its
// own two databases are the only ones it switches, so a database left read-only by the first run
// stays so.
TEST_F(WaypointModelInvariantsTest, RandomOperationsKeepEveryInvariant)
{
    for (const uint32_t seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        RandomModel model(Manager(), *m_image, seed);
        for (int step = 0; step < 2500; ++step) {
            const char* name = model.Step();
            // ASSERT ends the test at the first mismatch, since further steps on a broken model
            // could reach destroyed objects and would only hide the step that did the damage.
            ASSERT_EQ(model.LastError(), model.ExpectedError()) << "step " << step << ": " << name;
            const std::string broken = CheckWaypointModel(Manager());
            ASSERT_EQ(broken, "") << "step " << step << ": " << name;
        }
    }
}

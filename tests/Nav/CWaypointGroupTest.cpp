/*
 * Checks the membership rules of waypoint groups and callback groups, two independent kinds that
 * behave alike. Each kind has a default group holding the waypoints that are in no other group of
 * that kind, so joining a group takes a waypoint out of the default one and leaving the last group
 * puts it back. The tests move waypoints through adding, removing, deleting and assigning, and
 * most end with a check of the whole model.
 */
#include "QvLibC/Base/QvErrors.h"
#include "tests/Nav/WaypointTestSupport.h"

using CWaypointGroupTest = WaypointModelTest;

TEST_F(CWaypointGroupTest, JoiningAndLeavingKeepsTheDefaultGroupComplete)
{
    CWaypoint& waypoint = NewWaypoint();
    EXPECT_TRUE(Manager().DefaultGroup().HasMember(waypoint));
    EXPECT_TRUE(Manager().DefaultCallbackGroup().HasMember(waypoint));
    // Membership in the default group is not counted.
    EXPECT_EQ(waypoint.GroupCount(), 0);
    int32_t error = -1;
    CWaypointGroup* a = Database().CreateGroup("A", error);
    CWaypointGroup* b = Database().CreateGroup("B", error);
    a->AddWaypoint(waypoint, error);
    EXPECT_FALSE(Manager().DefaultGroup().HasMember(waypoint));
    EXPECT_TRUE(Manager().DefaultCallbackGroup().HasMember(waypoint)) << "the kinds are independent";
    b->AddWaypoint(waypoint, error);
    a->AddWaypoint(waypoint, error);
    EXPECT_EQ(waypoint.GroupCount(), 2) << "a second add of the same member changes nothing";
    a->RemoveWaypoint(waypoint, error);
    // Still in B, so the default group must not take it back yet.
    EXPECT_FALSE(Manager().DefaultGroup().HasMember(waypoint));
    b->RemoveWaypoint(waypoint, error);
    EXPECT_TRUE(Manager().DefaultGroup().HasMember(waypoint));
    EXPECT_EQ(waypoint.GroupCount(), 0);
    EXPECT_EQ(CheckWaypointModel(Manager()), "");
}

TEST_F(CWaypointGroupTest, DeletingAGroupReturnsItsMembers)
{
    CWaypoint& only = NewWaypoint();
    CWaypoint& shared = NewWaypoint();
    int32_t error = -1;
    CWaypointCallbackGroup* doomed = Database().CreateCallbackGroup("doomed", error);
    CWaypointCallbackGroup* other = Database().CreateCallbackGroup("other", error);
    doomed->AddWaypoint(only, error);
    doomed->AddWaypoint(shared, error);
    other->AddWaypoint(shared, error);
    doomed->Delete(error);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(Manager().DefaultCallbackGroup().HasMember(only));
    // The other group still holds this one, so it does not fall back to the default.
    EXPECT_FALSE(Manager().DefaultCallbackGroup().HasMember(shared));
    EXPECT_EQ(shared.CallbackGroupCount(), 1);
    // The default callback group and "other" remain.
    EXPECT_EQ(Manager().CallbackGroups().Count(), 2);
    EXPECT_EQ(CheckWaypointModel(Manager()), "");
}

TEST_F(CWaypointGroupTest, DefaultGroupsAreReadOnlyAndNamedInTheLanguage)
{
    int32_t error = 0;
    Manager().DefaultGroup().Delete(error);
    EXPECT_EQ(error, ErrWptReadOnly);
    Manager().DefaultCallbackGroup().SetName("x", error);
    EXPECT_EQ(error, ErrWptReadOnly);
    struct Row {
        int32_t language;
        const char* name;
    };
    // French has no text of its own here and gets the English one.
    const Row rows[] = {{LanguageEnglish, "Ungrouped"},
                        {LanguageGerman, "Nicht gruppiert"},
                        {LanguageDutch, "Niet gegroepeerd"},
                        {LanguageDanish, "Ugrupperet"},
                        {LanguageFrench, "Ungrouped"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScopedLanguage language(row.language);
        // The same group objects are asked under each language, so the name has to be looked up at
        // the call and not kept from creation.
        EXPECT_EQ(Manager().DefaultGroup().GetName(), row.name);
        EXPECT_EQ(Manager().DefaultCallbackGroup().GetName(), row.name);
    }
}

TEST_F(CWaypointGroupTest, AssignCopiesMembersOnlyWithReferences)
{
    CWaypoint& a = NewWaypoint();
    CWaypoint& b = NewWaypoint();
    int32_t error = -1;
    CWaypointGroup* source = Database().CreateGroup("source", error);
    source->AddWaypoint(a, error);
    source->AddWaypoint(b, error);
    CWaypointGroup* target = Database().CreateGroup("target", error);
    target->AddWaypoint(a, error);
    target->Assign(*source, WithReferences::No, error);
    EXPECT_EQ(target->Name(), "source");
    // Without references the name is copied but the members stay: target still holds just a, and
    // two groups are now called "source".
    EXPECT_EQ(target->Members().Count(), 1);
    target->Assign(*source, WithReferences::Yes, error);
    // Now b comes in, while a, already a member, is not entered twice.
    EXPECT_EQ(target->Members().Count(), 2);
    // One each for source and target.
    EXPECT_EQ(a.GroupCount(), 2);
    EXPECT_EQ(CheckWaypointModel(Manager()), "");
}

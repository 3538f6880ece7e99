/*
 * Tests the building blocks of the waypoint lists: the order of GUIDs, the search and numbering of
 * names, the handling of duplicates, and the mark bits that tie a waypoint to the drawn lists and
 * selections holding it. The GUID tests work on bare bytes, while the others create real waypoints
 * through the fixture's manager. The last test ends with the full model check, which compares
 * marks and lists independently.
 */
#include "QvLibC/Nav/QvWaypointObjectList.h"
#include "tests/Nav/WaypointTestSupport.h"

namespace {

// All bytes but one are zero, so a comparison of two such GUIDs depends only on the chosen
// positions. The index must be 0 to 15.
GUID GuidWithByte(int index, uint8_t value)
{
    uint8_t bytes[16] = {};
    bytes[index] = value;
    return GuidFromBytes(bytes);
}

struct NameRow {
    const char* name;
    std::vector<const char*> names;
    const char* expected;
};

} // namespace

TEST(CompareGuids, ReadsTheGuidAsALittleEndianNumber)
{
    EXPECT_LT(CompareGuids(GuidWithByte(0, 1), GuidWithByte(0, 2)), 0);
    EXPECT_GT(CompareGuids(GuidWithByte(15, 1), GuidWithByte(0, 0xFF)), 0) << "byte 15 is the most significant";
    // Byte 12 set to 1 is worth 256 units of byte 11, so it outweighs 0xFF there, across the
    // border between two 32-bit words.
    EXPECT_GT(CompareGuids(GuidWithByte(12, 1), GuidWithByte(11, 0xFF)), 0);
    EXPECT_GT(CompareGuids(GuidWithByte(4, 0x80), GuidWithByte(3, 0xFF)), 0) << "words compared unsigned";
    EXPECT_EQ(CompareGuids(GuidWithByte(7, 9), GuidWithByte(7, 9)), 0);
    uint8_t mixed[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const GUID guid = GuidFromBytes(mixed);
    // Bytes 1, 2, 3, 4 are read lowest first, giving 0x04030201; bytes 7 and 8 give 0x0807 the
    // same way.
    EXPECT_EQ(guid.Data1, 0x04030201u);
    EXPECT_EQ(guid.Data3, 0x0807);
    uint8_t back[16];
    GuidToBytes(guid, back);
    EXPECT_TRUE(std::equal(std::begin(back), std::end(back), std::begin(mixed)));
}

using WaypointObjectListTest = WaypointModelTest;

// The lowest free number from 1 upwards is taken. In the row with a blank and a plus sign, "wp 5"
// and "wp+6" use up 5 and 6, so the answer is wp7, while wp0 and wp-3 use up nothing.
TEST_F(WaypointObjectListTest, MakeUniqueNameExamples)
{
    const NameRow rows[] = {
        {"gap_at_three", {"wp1", "wp2", "wp4"}, "wp3"},
        {"gap_at_one", {"wp2", "wp3"}, "wp1"},
        {"case_and_repeats", {"WP1", "wp1", "wp2"}, "wp3"},
        {"empty", {}, "wp1"},
        {"nothing_counts", {"wp0", "wp-3", "wpx", "wp"}, "wp1"},
        {"blank_and_plus_count", {"wp1", "wp2", "wp3", "wp4", "wp 5", "wp+6"}, "wp7"},
        {"other_prefix", {"route1", "w1"}, "wp1"},
    };
    for (const NameRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh database for each row keeps the names of earlier rows out of the search.
        CWaypointDatabase& database = Manager().CreateDatabase();
        int32_t error = -1;
        for (const char* name : row.names) database.CreateWaypoint({0.0, 0.0, 0.0}, error)->SetName(name, error);
        EXPECT_EQ(MakeUniqueName(database.WaypointList(), CStr("wp")), row.expected);
    }
}

TEST_F(WaypointObjectListTest, FindByNameIgnoresCaseAndTakesTheFrontMatch)
{
    CWaypoint& a = NewWaypoint();
    CWaypoint& b = NewWaypoint();
    int32_t error = -1;
    a.SetName("WP7", error);
    b.SetName("wp7", error);
    const auto& list = Database().WaypointList();
    const int32_t found = FindByName(list, CStr("wp7"));
    ASSERT_GE(found, 0);
    // Which of the two stands in front depends on their GUIDs, so the expected index is worked out
    // and not written as a number.
    EXPECT_EQ(found, std::min(list.IndexOfGuid(a.Guid()), list.IndexOfGuid(b.Guid())));
    EXPECT_EQ(FindByName(list, CStr("wp8")), -1);
}

TEST_F(WaypointObjectListTest, DuplicateGuidsRefusedExceptByTheProximityList)
{
    CWaypoint& waypoint = NewWaypoint();
    CWaypointObjectList<CWaypoint> refusing;
    EXPECT_EQ(refusing.Add(&waypoint), 0);
    EXPECT_EQ(refusing.Add(&waypoint), -1);
    EXPECT_EQ(refusing.Count(), 1);
    CWaypointObjectList<CWaypoint> allowing(ListDuplicates::Allow);
    allowing.Add(&waypoint);
    allowing.Add(&waypoint);
    EXPECT_EQ(allowing.Count(), 2);
    // Remove takes out a single entry, so the second one stays.
    EXPECT_GE(allowing.Remove(&waypoint), 0);
    EXPECT_EQ(allowing.Count(), 1);
    CWaypoint& other = NewWaypoint();
    EXPECT_EQ(refusing.Remove(&other), -1);
    EXPECT_EQ(refusing.Count(), 1);
}

TEST_F(WaypointObjectListTest, DrawnListAndSelectionKeepTheirMarks)
{
    CWaypoint& a = NewWaypoint();
    CWaypoint& b = NewWaypoint();
    CDrawnObjectList& drawn = Manager().AddDrawnList(std::make_unique<CDrawnObjectList>(50, 0x0004, Manager()));
    CObjectSelection& selection = Manager().AddSelection(std::make_unique<CObjectSelection>(100, 0x0010, Manager()));
    EXPECT_EQ(drawn.Remove(a), -1) << "no mark: no search";
    drawn.Add(a, {}, {}, {});
    drawn.Add(b, {}, {}, {});
    drawn.Add(a, {}, {}, {});
    EXPECT_EQ(a.DrawnMarks(), 0x0004);
    // The entries are a, b, a. The result 2 shows that the search runs from the back, and the mark
    // may go only with the last entry of a waypoint.
    EXPECT_EQ(drawn.Remove(a), 2);
    EXPECT_EQ(a.DrawnMarks(), 0x0004) << "still held by entry 0";
    drawn.Clear();
    EXPECT_EQ(drawn.Count(), 0);
    EXPECT_EQ(a.DrawnMarks() | b.DrawnMarks(), 0);
    selection.Add(a);
    selection.Add(b);
    EXPECT_EQ(selection.Remove(a), 0);
    EXPECT_EQ(a.SelectionMarks(), 0);
    EXPECT_EQ(b.SelectionMarks(), 0x0010);
    EXPECT_EQ(CheckWaypointModel(Manager()), "");
}

// CEllipsoidTableTest.cpp: the built-in ellipsoid array (order, lookups,
// values against PROJ's copy of the published tables) and user ellipsoids.
#include "QvLibC/Geodesy/QvEllipsoidTable.h"

#include "QvLibC/Base/QvCriticalSection.h"
#include "tests/Geodesy/ProjOracle.h"
#include "tests/support/ScopedHeapRefusal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <future>
#include <new>
#include <string>
#include <thread>
#include <vector>

// Strict order also rules out duplicate codes. FindByCode reports an insertion position for a
// missing code, which has a meaning only in an ascending array.
TEST(CEllipsoidTable, BuiltInRowsStrictlyAscendingByPackedCode)
{
    const CEllipsoidTable table;
    for (int32_t i = 1; i < kBuiltInEllipsoidCount; ++i) {
        SCOPED_TRACE(kBuiltInEllipsoidRows[i].code);
        EXPECT_LT(CEllipsoidTable::BuiltIn(i - 1).code, CEllipsoidTable::BuiltIn(i).code);
    }
    for (int32_t i = 0; i < kBuiltInEllipsoidCount; ++i) {
        const CEllipsoid& r = CEllipsoidTable::BuiltIn(i);
        SCOPED_TRACE(kBuiltInEllipsoidRows[i].code);
        EXPECT_EQ(r.kind, EllipsoidKind::BuiltIn);
        // Built-in rows carry class level 1 or 3; user records, tested further down, carry 0.
        EXPECT_TRUE(r.classLevel == 1 || r.classLevel == 3);
        EXPECT_GT(r.inverseFlattening, 190.0);
        EXPECT_NE(r.citation[0], '\0');
        // A coarse check on units and digits: an axis left in feet would be near 20.9 million and
        // fail.
        EXPECT_NEAR(r.a, 6378000.0, 2000.0);
    }
}

TEST(CEllipsoidTable, FindByCode)
{
    struct Row { const char* name; const char* code; bool found; int32_t index; };
    // For a missing code, index is the place where it would be inserted. Letters pack from the top
    // byte down, so WEX (0x57455800) sorts just after WE (0x57450000, index 54) and gives 55.
    // Lower-case letters have higher character codes than capitals, so "we" lands past the end, at
    // 57. Adding a built-in row shifts these numbers.
    constexpr Row kRows[] = {
        {"first", "AA", true, 0},
        {"wgs84", "WE", true, 54},
        {"last", "WS", true, 56},
        {"before_first", "A", false, 0},
        {"after_last", "ZZ", false, 57},
        {"one_letter_packs_to_0x57000000", "W", false, 50},
        {"three_letters_pack_to_0x57455800", "WEX", false, 55},
        {"lower_case_is_another_code", "we", false, 57},
        {"empty", "", false, 0},
    };
    const CEllipsoidTable table;
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // Starts at -1, which is no valid result, so a lookup that fails without setting index is
        // noticed.
        int32_t index = -1;
        EXPECT_EQ(CEllipsoidTable::FindByCode(row.code, index), row.found);
        EXPECT_EQ(index, row.index);
    }
}

TEST(CEllipsoidTable, PublishesWgs84WhileAlive)
{
    // Holds only if no other table is alive at this moment, so a table with static lifetime in the
    // test program would break this test.
    EXPECT_EQ(WGS84Ellipsoid, nullptr);
    {
        const CEllipsoidTable table;
        // ASSERT rather than EXPECT, because the following lines dereference the pointer.
        ASSERT_NE(WGS84Ellipsoid, nullptr);
        EXPECT_EQ(WGS84Ellipsoid, &CEllipsoidTable::BuiltIn(54));
        EXPECT_STREQ(WGS84Ellipsoid->name, "WGS 1984");
        EXPECT_EQ(WGS84Ellipsoid->a, 6378137.0);
        EXPECT_EQ(WGS84Ellipsoid->inverseFlattening, 298.257223563);
        EXPECT_EQ(WGS84Ellipsoid->f, 1.0 / 298.257223563);
        // Compared exactly, so the record must form b as a - f * a; an equivalent formula such as
        // a * (1 - f) could differ in the last bit.
        EXPECT_EQ(WGS84Ellipsoid->b, 6378137.0 - WGS84Ellipsoid->f * 6378137.0);
        EXPECT_NEAR(WGS84Ellipsoid->b, 6356752.3142, 0.00005);   // NIMA TR8350.2 Table 3.3
        // The tolerance is half a unit in the last printed digit of the reference value, and the
        // same goes for b above and ep2 below.
        EXPECT_NEAR(WGS84Ellipsoid->e2, 6.69437999014e-3, 0.5e-14);
        EXPECT_NEAR(WGS84Ellipsoid->ep2, 6.73949674228e-3, 0.5e-14);
    }
    EXPECT_EQ(WGS84Ellipsoid, nullptr);
}

namespace {

// "a=6377563.396" -> 6377563.396; the text after the '=' as a double.
double ProjDefinitionValue(const char* definition)
{
    const char* value = std::strchr(definition, '=') + 1;
    double result = 0.0;
    std::from_chars(value, value + std::strlen(value), result);
    return result;
}

// Semi-major and semi-minor axis of one of PROJ's built-in ellipsoids.
bool FindProjEllipsoid(const char* id, double& a, double& b)
{
    for (const PJ_ELLPS* e = proj_list_ellps(); e->id != nullptr; ++e) {
        if (std::strcmp(e->id, id) != 0) continue;
        a = ProjDefinitionValue(e->major);
        const double second = ProjDefinitionValue(e->ell);
        // The second value is either the semi-minor axis itself or the inverse flattening. For WGS
        // 84 the latter gives 6378137 - 6378137 / 298.257223563 = 6356752.3142.
        b = (e->ell[0] == 'b') ? second : a - a / second;
        return true;
    }
    return false;
}

} // namespace

TEST(CEllipsoidTable, ValuesAgreeWithProjEllipsoids)
{
    // PROJ's own list of the same published ellipsoids: both axes to 3 mm
    // (PROJ gives some by a semi-minor axis rounded to the millimetre, and
    // its Modified Airy is 2 mm off the published inverse flattening).
    struct Row { const char* code; const char* projEllipsoid; };
    // Two PROJ names occur twice, aust_SA for AN and SA, intl for HA and IN, because the table
    // keeps separate records for ellipsoids of equal shape.
    constexpr Row kRows[] = {
        {"AA", "airy"}, {"AM", "mod_airy"}, {"AN", "aust_SA"}, {"BN", "bess_nam"},
        {"BR", "bessel"}, {"CC", "clrk66"}, {"CG", "clrk80ign"}, {"DA", "andrae"},
        {"DB", "delmbr"}, {"EA", "evrst30"}, {"EB", "evrstSS"}, {"EC", "evrst56"},
        {"ED", "evrst69"}, {"EE", "evrst48"}, {"FA", "fschr60m"}, {"FC", "fschr68"},
        {"FM", "fschr60"}, {"HA", "intl"}, {"HE", "helmert"}, {"HO", "hough"},
        {"IN", "intl"}, {"KA", "krass"}, {"PM", "plessis"}, {"RE", "GRS67"}, {"RF", "GRS80"},
        {"SA", "aust_SA"}, {"WB", "walbeck"}, {"WC", "WGS66"}, {"WD", "WGS72"}, {"WE", "WGS84"},
        {"WS", "WGS60"},
    };
    const CEllipsoidTable table;
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.code);
        int32_t index = 0;
        // Stops here on an unknown code, so that the axes of some other row are not compared by
        // mistake.
        ASSERT_TRUE(CEllipsoidTable::FindByCode(row.code, index));
        const CEllipsoid& r = CEllipsoidTable::BuiltIn(index);
        double a = 0.0;
        double b = 0.0;
        ASSERT_TRUE(FindProjEllipsoid(row.projEllipsoid, a, b)) << row.projEllipsoid;
        EXPECT_NEAR(r.a, a, 0.003);
        EXPECT_NEAR(r.b, b, 0.003);
    }
}

TEST(CEllipsoidTable, ValuesAgreeWithEpsgEllipsoids)
{
    // The EPSG dataset in PROJ's database; EPSG defines some in feet, which
    // PROJ converts. Both axes to the millimetre.
    struct Row { const char* code; const char* epsgCode; };
    constexpr Row kRows[] = {
        {"AA", "7001"}, {"AT", "7041"}, {"BM", "7005"}, {"BR", "7004"}, {"CA", "7007"},
        {"CE", "7013"}, {"CJ", "7055"}, {"EB", "7016"}, {"HE", "7020"}, {"IA", "7049"},
        {"IN", "7022"}, {"PR", "7027"}, {"RE", "7036"}, {"RF", "7019"}, {"ST", "7028"},
        {"WD", "7043"}, {"WE", "7030"},
    };
    const CEllipsoidTable table;
    PJ_CONTEXT* context = proj_context_create();
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.code);
        int32_t index = 0;
        ASSERT_TRUE(CEllipsoidTable::FindByCode(row.code, index));
        const CEllipsoid& r = CEllipsoidTable::BuiltIn(index);
        PJ* ellipsoid = proj_create_from_database(context, "EPSG", row.epsgCode,
                                                  PJ_CATEGORY_ELLIPSOID, 0, nullptr);
        ASSERT_NE(ellipsoid, nullptr);
        double a = 0.0;
        double b = 0.0;
        // Returns both axes in metres. The two null arguments decline the flag for a computed
        // semi-minor axis and the inverse flattening.
        proj_ellipsoid_get_parameters(context, ellipsoid, &a, &b, nullptr, nullptr);
        EXPECT_NEAR(r.a, a, 0.001);
        EXPECT_NEAR(r.b, b, 0.001);
        // Each object is released before the context it was created in.
        proj_destroy(ellipsoid);
    }
    proj_context_destroy(context);
}

TEST(CEllipsoidTable, UserEllipsoids)
{
    CEllipsoidTable table;
    // Finding alone never adds: on an empty list the result is null, and the count at the end
    // confirms that no extra record appeared.
    EXPECT_EQ(table.FindUserEllipsoid(6378388.0, 297.0), nullptr);

    const CEllipsoid* first = table.FindOrAddUserEllipsoid(6378388.0, 297.0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->code, 0u);
    EXPECT_EQ(first->kind, EllipsoidKind::User);
    EXPECT_EQ(first->classLevel, 0u);
    EXPECT_STREQ(first->name, "");
    EXPECT_STREQ(first->region, "");
    EXPECT_STREQ(first->citation, "");
    EXPECT_EQ(first->a, 6378388.0);
    EXPECT_EQ(first->b, 6378388.0 - (1.0 / 297.0) * 6378388.0);

    // Equal to the built-in "IN" and still a user record, never found by code.
    int32_t index = 0;
    ASSERT_TRUE(CEllipsoidTable::FindByCode("IN", index));
    EXPECT_NE(first, &CEllipsoidTable::BuiltIn(index));

    // Adding the same values again returns the existing record, so pointer equality can stand for
    // equality of user ellipsoids within one table.
    EXPECT_EQ(table.FindOrAddUserEllipsoid(6378388.0, 297.0), first);
    EXPECT_EQ(table.FindUserEllipsoid(6378388.0, 297.0), first);

    // The next double above 6378388 is only about 9.3e-10 m larger, yet it gets its own record:
    // values are matched exactly, without tolerance.
    const CEllipsoid* nextBit = table.FindOrAddUserEllipsoid(std::nextafter(6378388.0, 7e6), 297.0);
    EXPECT_NE(nextBit, first);
    const CEllipsoid* otherFlattening = table.FindOrAddUserEllipsoid(6378388.0, 297.5);
    EXPECT_NE(otherFlattening, first);
    EXPECT_EQ(table.UserEllipsoids().Count(), 3);
}

TEST(CEllipsoidTable, ConcurrentFindOrAddGivesOneRecord)
{
    CEllipsoidTable table;
    constexpr int kThreads = 8;
    // Starting gate: the tasks wait on the shared future until start is set, which makes their
    // calls overlap as much as possible. If search and insertion were not one step under the lock,
    // two threads could both miss the record and both add it.
    std::promise<void> start;
    std::shared_future<void> go = start.get_future().share();
    std::vector<std::future<const CEllipsoid*>> results;
    for (int i = 0; i < kThreads; ++i)
        results.push_back(std::async(std::launch::async, [&table, go] {
            go.wait();
            return static_cast<const CEllipsoid*>(table.FindOrAddUserEllipsoid(6378300.0, 296.0));
        }));
    start.set_value();
    const CEllipsoid* first = results[0].get();
    for (int i = 1; i < kThreads; ++i) EXPECT_EQ(results[i].get(), first);
    // Read only after get has returned for every task, so no thread is still changing the list.
    EXPECT_EQ(table.UserEllipsoids().Count(), 1);
}

TEST(CEllipsoidTable, RefusedAllocationLeavesListAndLockUsable)
{
    CEllipsoidTable table;
    table.FindOrAddUserEllipsoid(6378300.0, 296.0);
    // Fill the list's capacity so that only the record allocation remains.
    while (table.UserEllipsoids().Count() < table.UserEllipsoids().Capacity())
        table.FindOrAddUserEllipsoid(6378300.0 + table.UserEllipsoids().Count(), 296.0);
    const int32_t count = table.UserEllipsoids().Count();
    {
        // The inner scope limits the refusal to the one call under test, so the checks and the
        // thread below can allocate again.
        ScopedHeapRefusal refusal(1000);
        EXPECT_THROW(table.FindOrAddUserEllipsoid(1.0, 300.0), std::bad_alloc);
    }
    // The failed call must leave no empty or half-made entry behind.
    EXPECT_EQ(table.UserEllipsoids().Count(), count);
    // The lock was left on the way out: another thread can take it.
    std::thread other([&table] {
        EXPECT_TRUE(table.Lock().TryEnter());
        table.Lock().Leave();
    });
    other.join();
    // The very values that failed before are now accepted. The join comes first, so the other
    // thread has already left the lock.
    EXPECT_NE(table.FindOrAddUserEllipsoid(1.0, 300.0), nullptr);
}

// CDatumTableTest.cpp: the built-in datum rows (presence, order, classes,
// parameters), lookups by code and level, the worked conversions, and the
// user-defined and position-shift datums.
#include "QvLibC/Geodesy/QvDatumTable.h"
#include "tests/Geodesy/GeodesyTestSupport.h"

#include "QvLibC/Base/QvErrors.h"
#include "tests/support/ScopedHeapRefusal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <future>
#include <new>
#include <numbers>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {



// Fixture that gives each test its own CDatumTable. The table publishes WGS84Datum, RDOldDatum and
// WGS84Ellipsoid while it lives, so tests may use these pointers without setting them up. Its
// lists of user and shift datums start empty, which is why the tests can check absolute counts.
class CDatumTableTest : public testing::Test {
protected:
    // Finds a built-in row by code without regard to class level, so rows of class 2 and 3 can be
    // reached too. It returns a reference to the table's own record, so its address can be
    // compared with published pointers.
    static const CDatum& Row(const char* code)
    {
        int32_t index = 0;
        EXPECT_TRUE(FindBuiltInDatumIndex(code, index)) << code;
        return CDatumTable::BuiltIn(index);
    }

    CDatumTable m_table;
};

// Rows with all seven parameters fixed by this program, in the published
// coordinate-frame form (m, arc seconds, ppm), with ellipsoid and class.
struct FullRow {
    // Key for Row(); the lookup ignores case, but the codes here are written as they are stored.
    const char* code;
    // Ellipsoid code in its text form. The tests pack it with PackEllipsoidCode before comparing,
    // as ellipsoid records hold the packed form.
    const char* ellipsoid;
    double tX, tY, tZ, rX, rY, rZ, ds;
    // Lowest level at which FindByCode gives the datum: a class 2 row is found at levels 2 and 3,
    // but not at 1.
    uint8_t classLevel;
};
// A selection of the built-in rows, not the whole table. A change to the parameters, ellipsoid or
// class of one of these datums must be made here as well.
constexpr FullRow kFullRows[] = {
    {"WGE", "WE", 0, 0, 0, 0, 0, 0, 0, 1},
    {"WGC", "WD", 0, 0, 4.5, 0, 0, -0.554, 0.219, 2},
    {"RD", "BR", 565.04, 49.91, 465.84, 0.4094, -0.3597, 1.8685, 4.0772, 1},
    {"RD-OLD", "BR", 593.16, 26.15, 478.54, 0, 0, 0, 0, 1},
    {"EUR-A", "IN", -87, -96, -120, 0, 0, 0, 0, 1},
    {"NAS-C", "CC", -8, 160, 176, 0, 0, 0, 0, 1},
    {"OGB-M", "AA", 375, -111, 431, 0, 0, 0, 0, 1},
    {"TOY-A", "BR", -148, 507, 685, 0, 0, 0, 0, 1},
    {"KGS", "WE", 0, 0, 0, 0, 0, 0, 0, 1},
    {"NAR-C", "RF", 0, 0, 0, 0, 0, 0, 0, 1},
    {"ACC", "WO", -199, 32, 322, 0, 0, 0, 0, 3},
    {"BD72", "IN", -99.1, 53.3, -112.5, -0.419, 0.83, -1.885, -1, 3},
    {"BEK", "CG", -465.05, 440.83, 41.4, 3.88771, 11.3482, 27.4139, 15.289, 3},
    {"BRE", "BR", 674.374, 15.056, 405.346, 0, 0, 0, 0, 3},
    {"GDS", "RF", 0, 0, 0, 0, 0, 0, 0, 3},
    {"GRX", "RF", -199.87, 74.79, 246.62, 0, 0, 0, 0, 3},
    {"HUY", "RF", -56.94, 67.91, 19.32, -0.2, -0.32, -0.42, -1.09, 3},
    {"KKJ", "IN", -96.1, -82.4, -121.8, -4.8, -0.35, 1.38, 1.5, 3},
    {"LIS", "IN", -231, 102.6, 26.8, -0.615, 0.198, -0.881, 1.79, 3},
    {"LUX", "IN", -193, 13.7, -39.3, 0.41, 2.933, -2.688, 0.43, 3},
    {"MAR", "IN", 186, 482, 151, 0, 0, 0, 0, 3},
    {"MGI", "BR", 577.3, 90.1, 463.9, -5.137, -1.474, -5.297, 2.42, 3},
    {"NGO", "BM", 278.3, 93, 474.5, -7.889, -0.05, 6.61, 6.21, 3},
    {"NTF", "CG", -168, -60, 320, 0, 0, 0, 0, 3},
    {"PAL", "CF", -223, -70, 271, 0, 0, 0, 0, 3},
    {"PD", "BR", 598.1, 73.7, 418.2, -0.202, -0.045, 2.455, 6.7, 2},
    {"RTS", "BR", 414.1, 41.3, 603.1, 0.855, -2.141, 7.023, 0, 2},
    {"SGA", "SG", 0, 0, 4, 0, 0, -0.6, 0, 3},
    {"SGB", "SN", -1.1, -0.3, -0.9, 0, 0, -0.169, 0, 3},
    {"SPX", "CC", 30, 430, 368, 0, 0, 0, 0, 3},
    {"TIN", "EB", -541.8, 667.65, -63.42, -0.478, -0.24, -4.019, 9.139, 3},
    // Three-parameter rows of NIMA TR8350.2 Appendix B.
    {"ADI-M", "CD", -166, -15, 204, 0, 0, 0, 0, 1},
    {"ARF-M", "CD", -143, -90, -294, 0, 0, 0, 0, 1},
    {"EUR-M", "IN", -87, -98, -121, 0, 0, 0, 0, 1},
    {"HKD", "IN", -156, -271, -189, 0, 0, 0, 0, 1},
    {"IND-P", "EF", 283, 682, 231, 0, 0, 0, 0, 1},
    {"KEA", "EE", -11, 851, 5, 0, 0, 0, 0, 1},
    {"OHA-M", "CC", 61, -285, -181, 0, 0, 0, 0, 1},
    {"SAN-M", "SA", -57, 1, -41, 0, 0, 0, 0, 1},
    {"TOY-M", "BR", -148, 507, 685, 0, 0, 0, 0, 1},
};

// The complete set of class 3 codes. ClassCounts compares it with the table as a set, so a class 3
// datum that is added, removed or moved to another class must be changed here too.
const char* const kClass3Codes[] = {"ACC", "BD72", "BEK", "BRE", "GDS", "GRX", "HUY",
                                    "KKJ", "LIS", "LUX", "MAR", "MGI", "NGO", "NTF",
                                    "PAL", "SGA", "SGB", "SPX", "TIN"};

} // namespace

// Walks the whole table once and checks what the lookups and users of a row count on: order,
// unique codes, non-empty texts and a usable ellipsoid.
TEST_F(CDatumTableTest, EveryRowPresentAscendingAndUnique)
{
    for (int32_t i = 0; i < kBuiltInDatumCount; ++i) {
        const CDatum& d = CDatumTable::BuiltIn(i);
        SCOPED_TRACE(d.code);
        EXPECT_EQ(d.code, kBuiltInDatumRows[i].code);
        // Strictly less, so this excludes duplicates as well as a wrong order. Row 0 has no row
        // before it.
        if (i > 0) {
            EXPECT_LT(std::strcmp(CDatumTable::BuiltIn(i - 1).code, d.code), 0);
        }
        // Codes contain only capitals, digits and hyphens. Because they are also unique, a lookup
        // that ignores case cannot match two rows.
        for (const char* c = d.code; *c != '\0'; ++c)
            EXPECT_TRUE((*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '-');
        // Starts at a value that is no valid row, so a lookup that reports success without setting
        // the index is noticed.
        int32_t index = -1;
        EXPECT_TRUE(FindBuiltInDatumIndex(d.code, index));
        EXPECT_EQ(index, i);
        EXPECT_EQ(d.origin, DatumOrigin::BuiltIn);
        EXPECT_NE(d.name[0], '\0');
        EXPECT_NE(d.region[0], '\0');
        EXPECT_NE(d.citation[0], '\0');
        // Every row's ellipsoid exists and is available at the row's level.
        ASSERT_NE(d.ellipsoid, nullptr);
        EXPECT_EQ(d.ellipsoid->code, PackEllipsoidCode(kBuiltInDatumRows[i].ellipsoidCode));
        EXPECT_LE(d.ellipsoid->classLevel, d.classLevel);
    }
    EXPECT_STREQ(CDatumTable::BuiltIn(0).code, "ACC");
    EXPECT_STREQ(CDatumTable::BuiltIn(kBuiltInDatumCount - 1).code, "ZAN");
}

// Pins the number of rows in each class. The three add up to the whole table: 229 + 3 + 19 = 251,
// which agrees with "ZAN" at index 250.
TEST_F(CDatumTableTest, ClassCounts)
{
    std::set<std::string> class2;
    std::set<std::string> class3;
    int class1 = 0;
    for (int32_t i = 0; i < kBuiltInDatumCount; ++i) {
        const CDatum& d = CDatumTable::BuiltIn(i);
        if (d.classLevel == 1) ++class1;
        else if (d.classLevel == 2) class2.insert(d.code);
        else if (d.classLevel == 3) class3.insert(d.code);
        else ADD_FAILURE() << d.code << " has class " << int(d.classLevel);
    }
    // Class 1 is too large to list, so only its size is checked. Classes 2 and 3 are compared code
    // by code.
    EXPECT_EQ(class1, 229);
    EXPECT_EQ(class2, (std::set<std::string>{"PD", "RTS", "WGC"}));
    EXPECT_EQ(class3, (std::set<std::string>(std::begin(kClass3Codes), std::end(kClass3Codes))));
}

TEST_F(CDatumTableTest, RowsCarryTheirParameters)
{
    for (const FullRow& row : kFullRows) {
        SCOPED_TRACE(row.code);
        const CDatum& d = Row(row.code);
        EXPECT_EQ(d.ellipsoid->code, PackEllipsoidCode(row.ellipsoid));
        EXPECT_EQ(d.classLevel, row.classLevel);
        // The expected numbers go through FromPublished, so the comparison is made in the stored
        // form, with its units and signs, and can be exact.
        EXPECT_EQ(d.parameters, CDatumParameters::FromPublished(row.tX, row.tY, row.tZ, row.rX,
                                                                row.rY, row.rZ, row.ds));
    }
}

// The flag needs both zero parameters and the WGS 84 ellipsoid itself. The loop collects all
// flagged rows, so one flagged by mistake fails the test just as a missing one does.
TEST_F(CDatumTableTest, OnlyWgeAndKgsAreWgs84Identical)
{
    std::set<std::string> identical;
    for (int32_t i = 0; i < kBuiltInDatumCount; ++i)
        if (CDatumTable::BuiltIn(i).wgs84Identical) identical.insert(CDatumTable::BuiltIn(i).code);
    EXPECT_EQ(identical, (std::set<std::string>{"KGS", "WGE"}));
    // Zero rows on GRS 80 are a different ellipsoid record.
    EXPECT_FALSE(Row("NAR-C").wgs84Identical);
    EXPECT_FALSE(Row("GDS").wgs84Identical);
}

// On success the index is the row's position; on failure it is where the code would have to be
// inserted: 0 for "AAA" and the empty code, 251 for "ZZZ".
TEST_F(CDatumTableTest, FindBuiltInDatumIndex)
{
    struct Case { const char* name; const char* code; bool found; int32_t index; };
    // An index of -1 means that the position is not checked for that case.
    const Case cases[] = {
        {"first", "ACC", true, 0},
        {"last", "ZAN", true, 250},
        {"before_first", "AAA", false, 0},
        {"after_last", "ZZZ", false, 251},
        {"lower_case", "zan", true, 250},
        {"mixed_case", "Rd-Old", true, -1},
        {"empty", "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // -2 is not an expected index in any case, so an index left untouched cannot pass where a
        // position is checked.
        int32_t index = -2;
        EXPECT_EQ(FindBuiltInDatumIndex(c.code, index), c.found);
        if (c.index >= 0) {
            EXPECT_EQ(index, c.index);
        }
    }
    int32_t rd = 0;
    int32_t rdOld = 0;
    int32_t toyB = 0;
    int32_t toyB1 = 0;
    ASSERT_TRUE(FindBuiltInDatumIndex("RD", rd));
    ASSERT_TRUE(FindBuiltInDatumIndex("RD-OLD", rdOld));
    ASSERT_TRUE(FindBuiltInDatumIndex("TOY-B", toyB));
    ASSERT_TRUE(FindBuiltInDatumIndex("TOY-B1", toyB1));
    // A code that is the beginning of another sorts directly before it here, and the search must
    // tell the two apart.
    EXPECT_EQ(rdOld, rd + 1);
    EXPECT_EQ(toyB1, toyB + 1);
}

// A datum is found when its class is not above the level asked for. A datum barred by its class
// gives the same result as an unknown code: null and ErrDatumUnknown.
TEST_F(CDatumTableTest, FindByCodeLevelRules)
{
    struct Case { const char* name; const char* code; uint32_t level; const char* found; };
    const Case cases[] = {
        {"wgs84_level_1", "WGE", 1, "WGE"},
        {"lower_case", "wge", 1, "WGE"},
        {"class_2_below_level", "PD", 1, nullptr},
        {"class_2_at_level", "PD", 2, "PD"},
        {"class_2_above_level", "RTS", 3, "RTS"},
        {"class_3_at_level_2", "ACC", 2, nullptr},
        {"class_3_at_level_3", "acc", 3, "ACC"},
        {"class_1_at_level_0", "EUR-A", 0, nullptr},
        {"unknown", "XYZ", 3, nullptr},
        {"empty", "", 3, nullptr},
        {"prefix_of_a_code", "RD-", 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at neither 0 nor ErrDatumUnknown, so the test sees that the lookup sets the error
        // on success as well as on failure.
        int32_t error = -1;
        const CDatum* d = m_table.FindByCode(c.code, c.level, error);
        if (c.found == nullptr) {
            EXPECT_EQ(d, nullptr);
            EXPECT_EQ(error, ErrDatumUnknown);
            // The number is checked besides the name, so that the value of the error code cannot
            // change unnoticed.
            EXPECT_EQ(error, 0x80014);
        } else {
            ASSERT_NE(d, nullptr);
            EXPECT_STREQ(d->code, c.found);
            EXPECT_EQ(error, 0);
        }
    }
    int32_t error = -1;
    EXPECT_STREQ(m_table.FindByCode("WGE", 1, error)->name, "WGS 1984");
}

// The pointers must lead to the built-in records themselves, not to copies, so addresses are
// compared.
TEST_F(CDatumTableTest, PublishesWgs84AndRdOldWhileAlive)
{
    ASSERT_NE(WGS84Datum, nullptr);
    EXPECT_EQ(WGS84Datum, &Row("WGE"));
    EXPECT_TRUE(WGS84Datum->wgs84Identical);
    EXPECT_EQ(WGS84Datum->classLevel, 1);
    EXPECT_EQ(WGS84Datum->ellipsoid, WGS84Ellipsoid);
    EXPECT_EQ(RDOldDatum, &Row("RD-OLD"));
    EXPECT_STREQ(RDOldDatum->name, "Bessel (NL.RD)");
    EXPECT_STREQ(RDOldDatum->citation, "Source unknown");
}

// Plain TEST, since the fixture's own table would still be alive when the inner one is destroyed.
// The block ends the table's life before the pointers are checked again.
TEST(CDatumTable, DestructionClearsPublishedPointers)
{
    {
        const CDatumTable table;
        EXPECT_NE(WGS84Datum, nullptr);
        EXPECT_NE(RDOldDatum, nullptr);
        EXPECT_NE(WGS84Ellipsoid, nullptr);
    }
    EXPECT_EQ(WGS84Datum, nullptr);
    EXPECT_EQ(RDOldDatum, nullptr);
    EXPECT_EQ(WGS84Ellipsoid, nullptr);
}

// The expected texts spell characters beyond ASCII as single bytes, where UTF-8 would need two. A
// hex escape takes in all hex digits that follow it; the letters r, l and S after these escapes
// are not hex digits, so the strings need no splitting.
TEST_F(CDatumTableTest, TextsAreWindows1252)
{
    EXPECT_STREQ(Row("KKJ").name, "Kartastokoordinaatij\xE4rjestelm\xE4");
    EXPECT_STREQ(Row("EUR-S").region, "Iraq, Isra\xEBl, Jordan, Kuwait, Lebanon, Saudi Arabia, Syria");
    EXPECT_STREQ(Row("HIT").region, "Chile (near 53\xB0S)");
    EXPECT_STREQ(Row("ATF").name, "Astro Beacon \"E\" 1945");
}

TEST_F(CDatumTableTest, WorkedConversionsToWgs84)
{
    // Degrees; tolerances of the printed digits.
    struct Case {
        const char* name; const char* code; double lat, lon;
        double expectLat, expectLon, expectHeight, angleTolerance, heightTolerance;
    };
    // An angle of 1e-9 degrees is about 0.1 mm on the ground, and 1e-8 about 1 mm.
    const Case cases[] = {
        {"european_1950", "EUR-A", 52.0, 5.0, 51.999211665, 4.998717930, 41.2661, 1e-9, 1e-4},
        {"rd_seven_parameters", "RD", 52.155, 5.387, 52.15401180, 5.38656473, 43.350, 1e-8, 1e-3},
        {"rd_old_three_parameters", "RD-OLD", 52.155, 5.387, 52.15400969, 5.38656675, 43.278, 1e-8, 1e-3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGeoPos3 out;
        // The target datum comes before the position, and the source datum last. The input has no
        // height and counts as lying on the source ellipsoid, so the resulting height is the
        // distance between the two ellipsoid surfaces at that place.
        DatumTransform(out, *WGS84Datum, CGeoPos{Radians(c.lat), Radians(c.lon)}, Row(c.code));
        EXPECT_NEAR(Degrees(out.latitude), c.expectLat, c.angleTolerance);
        EXPECT_NEAR(Degrees(out.longitude), c.expectLon, c.angleTolerance);
        EXPECT_NEAR(out.height, c.expectHeight, c.heightTolerance);
    }
}

// User datums are shared: asking again with the same ellipsoid and parameters gives the existing
// record, and a difference in either gives a new one.
TEST_F(CDatumTableTest, UserDatums)
{
    // The published translation of EUR-A, so that the result can be compared with the built-in row
    // below.
    const CDatumParameters stored = CDatumParameters::FromPublished(-87, -96, -120, 0, 0, 0, 0);
    const CEllipsoid* international = m_table.Ellipsoids().FindOrAddUserEllipsoid(6378388.0, 297.0);
    const CEllipsoid* bessel = m_table.Ellipsoids().FindOrAddUserEllipsoid(6377397.155, 299.1528128);

    const CDatum* first = m_table.FindOrAddUserDatum(international, stored);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m_table.FindOrAddUserDatum(international, stored), first);
    const CDatum* onBessel = m_table.FindOrAddUserDatum(bessel, stored);
    EXPECT_NE(onBessel, first);
    CDatumParameters nudged = stored;
    // The next double above 1, the smallest possible change. Parameters are matched exactly,
    // without a tolerance.
    nudged.scale = std::nextafter(1.0, 2.0);
    EXPECT_NE(m_table.FindOrAddUserDatum(international, nudged), first);
    // One each for first, onBessel and nudged; the repeated request added nothing.
    EXPECT_EQ(m_table.UserDatums().Count(), 3);

    // A user datum has empty texts and class 0, which no built-in row has.
    EXPECT_STREQ(first->code, "");
    EXPECT_STREQ(first->name, "");
    EXPECT_STREQ(first->region, "");
    EXPECT_STREQ(first->citation, "");
    EXPECT_EQ(first->classLevel, 0);
    EXPECT_EQ(first->origin, DatumOrigin::User);
    EXPECT_EQ(first->ellipsoid, international);
    EXPECT_EQ(first->parameters, stored);
    // A chart's own copy of EUR-A converts as the built-in row does.
    CGeoPos3 viaUser;
    CGeoPos3 viaBuiltIn;
    const CGeoPos position{Radians(48.0), Radians(2.0)};
    DatumTransform(viaUser, *WGS84Datum, position, *first);
    DatumTransform(viaBuiltIn, *WGS84Datum, position, Row("EUR-A"));
    // Exact equality, as both datums have the same ellipsoid size and the same parameters and so
    // go through the same arithmetic.
    EXPECT_EQ(viaUser.latitude, viaBuiltIn.latitude);
    EXPECT_EQ(viaUser.longitude, viaBuiltIn.longitude);
}

// A shift datum is defined by a reference position and the offset to WGS 84 there. As with user
// datums, an equal request gives the same record.
TEST_F(CDatumTableTest, ShiftDatums)
{
    // A zero offset moves nothing, so the datum counts as identical to WGS 84 wherever its
    // reference lies.
    const CDatum* zero = m_table.FindOrAddShiftDatum(CGeoPos{Radians(52.0), Radians(4.0)}, CGeoPos{});
    ASSERT_NE(zero, nullptr);
    EXPECT_TRUE(zero->wgs84Identical);
    EXPECT_EQ(zero->origin, DatumOrigin::PositionShift);

    const CGeoPos reference{Radians(52.0), Radians(4.0)};
    // In radians: about 64 m to the north and, at 52 degrees north, about 79 m to the west.
    const CGeoPos offset{1e-5, -2e-5};
    const CDatum* shift = m_table.FindOrAddShiftDatum(reference, offset);
    ASSERT_NE(shift, nullptr);
    EXPECT_EQ(m_table.FindOrAddShiftDatum(reference, offset), shift);
    EXPECT_NE(shift, zero);
    EXPECT_FALSE(shift->wgs84Identical);
    EXPECT_EQ(shift->ellipsoid, WGS84Ellipsoid);
    EXPECT_EQ(shift->shiftPosition.latitude, reference.latitude);
    EXPECT_EQ(shift->shiftOffset.longitude, offset.longitude);
    // No rotation and a scale of 1: the shift is expressed as a translation on the WGS 84
    // ellipsoid.
    EXPECT_EQ(shift->parameters.rX, 0.0);
    EXPECT_EQ(shift->parameters.scale, 1.0);
    EXPECT_STREQ(shift->code, "");
    EXPECT_EQ(shift->classLevel, 0);

    CGeoPos3 out;
    DatumTransform(out, *WGS84Datum, reference, *shift);
    // At the reference position the translation must reproduce the offset almost exactly: 1e-15
    // rad is a few nanometres.
    EXPECT_NEAR(out.latitude, reference.latitude + offset.latitude, 1e-15);
    EXPECT_NEAR(out.longitude, reference.longitude + offset.longitude, 1e-15);
    EXPECT_NEAR(out.height, 0.0, 1e-6);
    // The record with the zero offset is kept in the list too, and the repeated request added
    // none.
    EXPECT_EQ(m_table.ShiftDatums().Count(), 2);
}

TEST_F(CDatumTableTest, IsKnownDatum)
{
    for (int32_t i = 0; i < kBuiltInDatumCount; ++i)
        EXPECT_TRUE(m_table.IsKnownDatum(&CDatumTable::BuiltIn(i))) << CDatumTable::BuiltIn(i).code;
    // The copy has an address outside the table and must still be known, so built-in datums cannot
    // be recognised by address alone.
    const CDatum copy = Row("NAS-C");
    EXPECT_TRUE(m_table.IsKnownDatum(&copy));

    const CDatum* user = m_table.FindOrAddUserDatum(WGS84Ellipsoid, CDatumParameters{1, 2, 3, 0, 0, 0, 1});
    const CDatum* shift = m_table.FindOrAddShiftDatum(CGeoPos{0.1, 0.2}, CGeoPos{1e-6, 0.0});
    EXPECT_TRUE(m_table.IsKnownDatum(user));
    EXPECT_TRUE(m_table.IsKnownDatum(shift));

    // Has the same ellipsoid and parameters as the user datum registered above but was never added
    // to the table. Equal contents do not make a user datum known.
    CDatum stranger;
    stranger.Set(DatumOrigin::User, "", "", "", "", 0, WGS84Ellipsoid, CDatumParameters{1, 2, 3, 0, 0, 0, 1},
                 CGeoPos{}, CGeoPos{});
    EXPECT_FALSE(m_table.IsKnownDatum(&stranger));
    EXPECT_FALSE(m_table.IsKnownDatum(nullptr));
}

// Eight threads ask for the same two datums at once. Search and insertion must act as one step,
// otherwise two threads could both find nothing and each add a record.
TEST_F(CDatumTableTest, ConcurrentFindOrAddGivesOneRecord)
{
    constexpr int kThreads = 8;
    // Used as a starting gate: the tasks wait on copies of the shared future until set_value lets
    // them all go, which makes it likelier that their calls overlap.
    std::promise<void> start;
    std::shared_future<void> go = start.get_future().share();
    std::vector<std::future<std::pair<const CDatum*, const CDatum*>>> results;
    for (int i = 0; i < kThreads; ++i)
        results.push_back(std::async(std::launch::async, [this, go] {
            go.wait();
            const CDatum* shift = m_table.FindOrAddShiftDatum(CGeoPos{0.9, 0.07}, CGeoPos{3e-6, 1e-6});
            const CDatum* user = m_table.FindOrAddUserDatum(WGS84Ellipsoid, CDatumParameters{5, 0, 0, 0, 0, 0, 1});
            return std::make_pair(shift, user);
        }));
    // Must come before the first get(), which would otherwise wait forever for a task that is
    // itself still waiting.
    start.set_value();
    const auto first = results[0].get();
    // Compares both pointers of the pair, so all threads must have received the same shift datum
    // and the same user datum.
    for (int i = 1; i < kThreads; ++i) EXPECT_EQ(results[i].get(), first);
    EXPECT_EQ(m_table.ShiftDatums().Count(), 1);
    EXPECT_EQ(m_table.UserDatums().Count(), 1);
}

// An allocation that fails halfway must leave no trace: the exception reaches the caller, the
// lists stay as they were and the lock is released.
TEST_F(CDatumTableTest, RefusedAllocationLeavesListsAndLockUsable)
{
    const CDatumParameters stored{1, 2, 3, 0, 0, 0, 1};
    {
        // Refusal lasts until the end of this block, so the checks and the thread below can
        // allocate again.
        ScopedHeapRefusal refusal(1000);
        EXPECT_THROW(m_table.FindOrAddUserDatum(WGS84Ellipsoid, stored), std::bad_alloc);
        EXPECT_THROW(m_table.FindOrAddShiftDatum(CGeoPos{0.1, 0.1}, CGeoPos{1e-6, 0.0}), std::bad_alloc);
    }
    EXPECT_EQ(m_table.UserDatums().Count(), 0);
    EXPECT_EQ(m_table.ShiftDatums().Count(), 0);
    // The lock is tried from another thread, because a re-entrant lock still held by this thread
    // would let this thread in again and hide the mistake.
    std::thread other([this] {
        EXPECT_TRUE(m_table.Lock().TryEnter());
        m_table.Lock().Leave();
    });
    other.join();
    // The same request now succeeds, so the earlier failure did not spoil the list for later
    // additions.
    EXPECT_NE(m_table.FindOrAddUserDatum(WGS84Ellipsoid, stored), nullptr);
}

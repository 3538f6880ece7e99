// CGeodeticDatabaseTest.cpp: the geodetic database brought up through its
// start-up slot and torn down by LibraryFinalize, and its failure path.
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvLibrary.h"
#include "tests/Geodesy/GeodesyTestSupport.h"
#include "tests/support/ScopedHeapRefusal.h"
#include "tests/support/ScopedLibrary.h"
#include "tests/support/ScopedStartupSlots.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::pair<StartupSlot, StartupEntry> GeodesySlot()
{
    return {StartupSlot::CreateGeodeticDatabase, StartupEntry{&CreateGeodeticDatabase}};
}

void ExpectAllPointersNull()
{
    EXPECT_EQ(GeodeticDatabase, nullptr);
    EXPECT_EQ(WGS84Datum, nullptr);
    EXPECT_EQ(RDOldDatum, nullptr);
    EXPECT_EQ(WGS84Ellipsoid, nullptr);
    EXPECT_EQ(DefaultCoordinateSystem, nullptr);
}

} // namespace

TEST(CGeodeticDatabase, RegisterFillsItsStartupSlot)
{
    const ScopedStartupSlots slots;
    EXPECT_EQ(GetStartupSlot(StartupSlot::CreateGeodeticDatabase).Initialize, nullptr);
    RegisterGeodesyStartup();
    EXPECT_EQ(GetStartupSlot(StartupSlot::CreateGeodeticDatabase).Initialize, &CreateGeodeticDatabase);
    EXPECT_EQ(GetStartupSlot(StartupSlot::CreateGeodeticDatabase).ExitProcedureFirst, nullptr);
}

TEST(CGeodeticDatabase, LiveFromStartupToFinalisation)
{
    ExpectAllPointersNull();
    {
        const ScopedLibrary library({GeodesySlot()});
        ASSERT_NE(GeodeticDatabase, nullptr);
        ASSERT_NE(GeodeticDatabase->DatumTable(), nullptr);
        ASSERT_NE(WGS84Datum, nullptr);
        ASSERT_NE(RDOldDatum, nullptr);
        ASSERT_NE(WGS84Ellipsoid, nullptr);
        EXPECT_STREQ(WGS84Datum->code, "WGE");
        EXPECT_STREQ(RDOldDatum->code, "RD-OLD");
        EXPECT_EQ(WGS84Ellipsoid->code, PackEllipsoidCode("WE"));
        EXPECT_EQ(WGS84Datum->ellipsoid, WGS84Ellipsoid);

        // The default coordinate system lives in the database and was filled
        // after the datum table: Geographic on WGS 84, everything else zero.
        ASSERT_EQ(DefaultCoordinateSystem, &GeodeticDatabase->DefaultSystem());
        CCoordinateSystem expected{};
        expected.type = CoordinateSystemType::Geographic;
        expected.kind = ProjectionKind::Unknown;
        expected.datum = WGS84Datum;
        ExpectSameRecord(*DefaultCoordinateSystem, expected);
        EXPECT_STREQ(CoordinateSystemTypeName(DefaultCoordinateSystem->type).Text(), "Geographic");

        int32_t error = -1;
        EXPECT_EQ(GeodeticDatabase->DatumTable()->FindByCode("WGE", 1, error), WGS84Datum);
        EXPECT_EQ(error, 0);
        // User records live as long as the database.
        const CDatum* user = GeodeticDatabase->DatumTable()->FindOrAddUserDatum(
            WGS84Ellipsoid, CDatumParameters{1.0, 2.0, 3.0, 0.0, 0.0, 0.0, 1.0});
        EXPECT_TRUE(GeodeticDatabase->DatumTable()->IsKnownDatum(user));
    }
    ExpectAllPointersNull();
    // The exit procedure already ran; running it again does nothing.
    DestroyGeodeticDatabase();
    ExpectAllPointersNull();
}

TEST(CGeodeticDatabase, RefusedAllocationLeavesNoDatabase)
{
    {
        const ScopedLibrary library;
        const int32_t registered = ExitProcedures->Count();
        {
            ScopedHeapRefusal refusal(1);
            EXPECT_THROW(CreateGeodeticDatabase(), CException);
        }
        // The exit procedure was registered before the object existed.
        EXPECT_EQ(ExitProcedures->Count(), registered + 1);
        ExpectAllPointersNull();
    }
    ExpectAllPointersNull();
}

#include "QvLibC/NavMsg/QvNavMsgSounder.h"
#include "tests/NavMsg/support/NMEADeviceBench.h"
#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

namespace {

using SounderBench = NMEADeviceBench<CNavMsgSounder>;

TEST(CNavMsgSounder, ClearanceFromEachSentence)
{
    struct Row {
        const char* name;
        const char* sentence;
        bool valid;
        double clearance;
    };
    // Keel 1.5 m below the transducer, transducer 0.5 m below the surface.
    constexpr Row kRows[] = {
        {"dbt_metres_win", "$SDDBT,32.8,f,10.0,M,5.4,F", true, 8.5},
        {"dbt_feet_only", "$SDDBT,32.8,f,,M,,F", true, 32.8 * 0.3048 - 1.5},
        {"dbt_fathoms_only", "$SDDBT,,f,,M,5.0,F", true, 5.0 * 1.8288 - 1.5},
        {"dbk_unchanged", "$SDDBK,,f,4.2,M,,F", true, 4.2},
        {"dbs_both_offsets", "$SDDBS,,f,12.0,M,,F", true, 10.0},
        {"dpt_own_offset_unused", "$SDDPT,5.3,0.4,", true, 3.8},
        {"dbt_without_depth", "$SDDBT,,f,,M,,F", false, kNavMsgNoValue},
        {"dpt_without_depth", "$SDDPT,,0.4,", false, kNavMsgNoValue},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        SounderBench bench;
        bench.device->KeelDepthBelowTransducer = 1.5F;
        bench.device->TransducerDepth = 0.5F;
        bench.Feed(row.sentence);
        EXPECT_EQ(bench.device->ClearanceValid(), row.valid);
        EXPECT_NEAR(bench.device->Clearance(), row.clearance, 1e-4);
    }
}

TEST(CNavMsgSounder, DepthBelowSurfaceAndTransducerPreferred)
{
    SounderBench bench;
    CNavMsgSounder& sounder = *bench.device;
    double t = 1.0;
    for (; t < 5.0; t += 1.0) bench.Feed("$SDDBK,,f,4.0,M,,F", t);
    EXPECT_EQ(sounder.ClearanceTracker().CurrentSource(), kSounderSourceDBK);
    // DPT at the same 1 Hz takes over at its second sentence (it has an interval then).
    bench.Feed("$SDDPT,6.0,,", t + 0.5);
    bench.Feed("$SDDPT,6.0,,", t + 1.5);
    EXPECT_EQ(sounder.ClearanceTracker().CurrentSource(), kSounderSourceDPT);
    EXPECT_NEAR(sounder.Clearance(), 6.0, 1e-6);
    // DBK at 1 Hz is not faster than 0.4 of DPT's interval: DPT stays.
    for (int i = 0; i < 3; ++i) {
        bench.Feed("$SDDBK,,f,4.0,M,,F", t + 2.0 + i);
        bench.Feed("$SDDPT,6.0,,", t + 2.5 + i);
    }
    EXPECT_EQ(sounder.ClearanceTracker().CurrentSource(), kSounderSourceDPT);
    // DBK at 5 Hz takes back once its smoothed interval is below 0.4 of DPT's 1 s.
    for (int i = 0; i < 8; ++i) bench.Feed("$SDDBK,,f,4.0,M,,F", t + 5.0 + 0.2 * i);   // its smoothed interval falls below 0.4 s
    EXPECT_EQ(sounder.ClearanceTracker().CurrentSource(), kSounderSourceDBK);
    EXPECT_NEAR(sounder.Clearance(), 4.0, 1e-6);
}

TEST(CNavMsgSounder, PreferredSourceMuchSlowerDoesNotTakeOver)
{
    SounderBench bench;
    CNavMsgSounder& sounder = *bench.device;
    for (int i = 0; i < 40; ++i) {
        bench.Feed("$SDDBT,,f,4.0,M,,F", 1.0 + i * 0.25);                   // 4 Hz
        if (i % 12 == 3) bench.Feed("$SDDPT,6.0,,", 1.1 + i * 0.25);        // every 3 s: over 2.5 x slower
    }
    EXPECT_EQ(sounder.ClearanceTracker().CurrentSource(), kSounderSourceDBT);
    EXPECT_EQ(ExceptionMessageOf([&] { sounder.HandleUKC(0x10, 1, 1.0F); }),
              "CNavMsgSounder::HandleUKC: unsupported formatter");
}

}  // namespace

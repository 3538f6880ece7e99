/*
 * Checks how CNavMsgDataAge chooses between several sources of the same value. For each key it
 * tracks the usual time between receptions; a source that is not current may take over when its
 * interval is clearly shorter than that of the current one. The tests pass in the times
 * themselves, so no real clock is involved. Receive records a reception and returns the outcome,
 * and Takes adds the decision and makes the winner current.
 */
#include "QvLibC/NavMsg/QvNavMsgDataAge.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t kTicksPerSecond = 1000;        // a counter in milliseconds
constexpr int64_t kSecond = kTicksPerSecond;

struct Reception {
    int32_t key;
    int64_t interval;
    int64_t currentInterval;
    bool isCurrent;
};

// Update both records and reports, so calling this twice is two receptions. An interval of -1
// means none could be measured.
Reception Receive(CNavMsgDataAge& age, int32_t key, int64_t now)
{
    Reception r{key, 0, 0, false};
    age.Update(key, now, r.interval, r.currentInterval, r.isCurrent);
    return r;
}

// What a device does with a value of `key`: take it when current or faster.
bool Takes(CNavMsgDataAge& age, int32_t key, int64_t now, float ratio)
{
    const Reception r = Receive(age, key, now);
    const bool take = r.isCurrent || CNavMsgDataAge::IsFasterSource(r.interval, r.currentInterval, ratio, kTicksPerSecond);
    // A refused source is still recorded, so its interval can win at a later reception.
    if (take) age.SetCurrentSource(key);
    return take;
}

constexpr int32_t kGGA = 0x10;
constexpr int32_t kRMC = 0x4000;

TEST(CNavMsgDataAge, FirstAndSecondReception)
{
    CNavMsgDataAge age(10.0f, kTicksPerSecond);
    EXPECT_EQ(age.Timeout(), 10 * kSecond);
    EXPECT_TRUE(Takes(age, kGGA, 0, 0.75f));                    // no current source yet
    Reception r = Receive(age, kRMC, 100);
    // A single reception gives no gap to measure, and without an interval a source cannot count as
    // faster.
    EXPECT_EQ(r.interval, -1);
    EXPECT_FALSE(r.isCurrent);
    EXPECT_FALSE(CNavMsgDataAge::IsFasterSource(r.interval, r.currentInterval, 0.75f, kTicksPerSecond));
    r = Receive(age, kRMC, 1100);
    EXPECT_EQ(r.interval, kSecond);
}

TEST(CNavMsgDataAge, CandidateMustBeClearlyFaster)
{
    struct Row { const char* name; int64_t candidateGap; bool taken; };
    // The limit is 0.75 x 1000 = 750 ms: a gap of 800 stays above it, 700 falls below.
    const Row rows[] = {{"0.8_s_not_taken", 800, false}, {"0.7_s_taken", 700, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CNavMsgDataAge age(30.0f, kTicksPerSecond);
        // Current source: GGA every second; candidate RMC at its own steady gap.
        bool taken = false;
        int64_t nextGGA = 0;
        // GGA has come at 0, 1000 and 2000 by then, so its interval is known before the candidate
        // is first compared.
        int64_t nextRMC = 2 * kSecond + 5;                     // once GGA has an interval
        while (nextRMC < 10 * kSecond) {
            // Merges the two streams in time order, with GGA first on a tie, so the times passed
            // on do not go backwards.
            if (nextGGA <= nextRMC) {
                Takes(age, kGGA, nextGGA, 0.75f);
                nextGGA += kSecond;
            } else {
                // Takes stands on the left so that it still runs once taken is true; the other way
                // round, later receptions would go unrecorded.
                taken = Takes(age, kRMC, nextRMC, 0.75f) || taken;
                nextRMC += row.candidateGap;
            }
        }
        EXPECT_EQ(taken, row.taken);
    }
}

TEST(CNavMsgDataAge, SilentCurrentSourceIsReplaced)
{
    CNavMsgDataAge age(30.0f, kTicksPerSecond);
    for (int64_t t = 0; t <= 5 * kSecond; t += kSecond) Takes(age, kGGA, t, 0.75f);    // GGA 1 s, stops at 5 s
    ASSERT_EQ(age.CurrentSource(), kGGA);
    // RMC every 2 s. 0.4 x silence > 2 s / 0.75 once GGA is silent > 6.67 s.
    struct Row { int64_t now; bool taken; };
    // At 10 s GGA has been silent for 5 s: 0.4 x 5 x 0.75 = 1.5 s, below the 2 s of RMC. At 12 s
    // it is 0.4 x 7 x 0.75 = 2.1 s, and RMC takes over.
    const Row rows[] = {{6 * kSecond, false}, {8 * kSecond, false}, {10 * kSecond, false},
                        {12 * kSecond, true}};
    // Gives RMC a first reception, so the one at 6 s already has an interval of 2 s.
    Receive(age, kRMC, 4 * kSecond);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.now);
        EXPECT_EQ(Takes(age, kRMC, row.now, 0.75f), row.taken);
    }
}

TEST(CNavMsgDataAge, CloseReceptionsAndTimeout)
{
    CNavMsgDataAge age(10.0f, kTicksPerSecond);
    Receive(age, kGGA, 0);
    EXPECT_EQ(Receive(age, kGGA, 1000).interval, 1000);
    EXPECT_EQ(Receive(age, kGGA, 1005).interval, -1);           // 5 ms apart
    // Counted from 1005: the close reception gave no interval but did move the last time. From
    // 1000 the average would be (3 x 1000 + 1005) x 25 / 100 = 1001.
    EXPECT_EQ(Receive(age, kGGA, 2005).interval, 1000);
    EXPECT_EQ(Receive(age, kGGA, 3005).interval, 1000);
    // A new gap weighs one quarter against the old average: 5000 x 25 / 100 = 1250.
    EXPECT_EQ(Receive(age, kGGA, 5005).interval, (3 * 1000 + 2000) * 25 / 100);
    Receive(age, kRMC, 20000);                                  // GGA silent for 15 s: forgotten
    EXPECT_EQ(age.SourceCount(), 1);
    // The old average went with the forgotten entry, so GGA starts again without an interval.
    EXPECT_EQ(Receive(age, kGGA, 21000).interval, -1);
    age.SetCurrentSource(kGGA);
    // Being current depends on the key alone; a gap of 1 ms is too short for an interval but does
    // not matter here.
    EXPECT_TRUE(Receive(age, kGGA, 21001).isCurrent);
}

TEST(CNavMsgDataAge, IsFasterSourceLimits)
{
    // With no interval known for the current source (-1), a candidate wins once its own exceeds 10
    // ms. A current interval of 0 cannot be beaten.
    EXPECT_TRUE(CNavMsgDataAge::IsFasterSource(500, -1, 0.75f, kTicksPerSecond));
    EXPECT_FALSE(CNavMsgDataAge::IsFasterSource(500, 0, 0.75f, kTicksPerSecond));
    EXPECT_FALSE(CNavMsgDataAge::IsFasterSource(10, -1, 0.75f, kTicksPerSecond));   // 10 ms is too short
    EXPECT_TRUE(CNavMsgDataAge::IsFasterSource(11, -1, 0.75f, kTicksPerSecond));
}

} // namespace

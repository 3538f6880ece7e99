// The clocks: the host's answers have the documented shape, and an
// installed time source answers instead until it is removed.
#include "platform/SystemTime.h"

#include "tests/support/FakeTimeSource.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

using namespace platform;

TEST(SystemTime, HostClockIsUtcAndCountsNanoseconds)
{
    // Read before the clock under test, so both describe nearly the same moment.
    const std::time_t before = std::time(nullptr);
    const SystemTime now = GetSystemTimeUtc();
    std::tm utc{};
    gmtime_r(&before, &utc);
    EXPECT_EQ(now.year, utc.tm_year + 1900);       // a year boundary in between is not expected
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_LE(now.milliseconds, 999);

    int64_t frequency = 0;
    ASSERT_TRUE(QueryPerformanceFrequency(frequency));
    EXPECT_EQ(frequency, 1000000000);
    const int64_t first = QueryPerformanceCounter();
    // Even a sleep of zero must not let the counter go back. Equal readings are allowed.
    SleepMilliseconds(0);
    EXPECT_GE(QueryPerformanceCounter(), first);
}

TEST(SystemTime, InstalledSourceAnswersUntilRemoved)
{
    {
        // The fake answers from here to the end of the inner block. Its destructor gives the
        // clocks back to the host, which the checks after the block rely on.
        FakeTimeSource fake(FakeTimeSource::UtcMs(1999, 12, 31, 23, 59, 59, 999));
        SystemTime now = GetSystemTimeUtc();
        EXPECT_EQ(now.year, 1999);
        EXPECT_EQ(now.dayOfWeek, 5);                   // a Friday
        EXPECT_EQ(now.milliseconds, 999);
        const int64_t counter = QueryPerformanceCounter();
        const int64_t milliseconds = MonotonicMilliseconds();
        // The fake clock moves with the sleep: one millisecond after 23:59:59.999 carries through
        // every field into 1 January 2000, a Saturday.
        SleepMilliseconds(1);
        now = GetSystemTimeUtc();
        EXPECT_EQ(now.year, 2000);
        EXPECT_EQ(now.month, 1);
        EXPECT_EQ(now.day, 1);
        EXPECT_EQ(now.hour, 0);
        EXPECT_EQ(now.dayOfWeek, 6);
        // A millisecond is a thousandth of the frequency in counter ticks, so counter and
        // millisecond clock must have advanced together.
        EXPECT_EQ(QueryPerformanceCounter() - counter, FakeTimeSource::kFrequency / 1000);
        EXPECT_EQ(MonotonicMilliseconds() - milliseconds, 1);
        fake.RemoveCounter();
        // Starts at -1 so that the 0 checked below must have been written by the failing call.
        int64_t frequency = -1;
        EXPECT_FALSE(QueryPerformanceFrequency(frequency));
        EXPECT_EQ(frequency, 0);
    }
    int64_t frequency = 0;
    EXPECT_TRUE(QueryPerformanceFrequency(frequency));
    EXPECT_EQ(frequency, 1000000000);
}

} // namespace

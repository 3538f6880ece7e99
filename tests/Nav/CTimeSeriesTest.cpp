/*
 * Writes a small synthetic series file into a temporary device root, describes it with matching
 * fields and asks the series for values and trends at chosen times. The file has to exist before a
 * query, and its layout has to agree with the fields, so both are built from the same constants.
 * The tests cover interpolation, the ends of the series, reuse of a loaded window and unusable
 * input. A last test looks up series in a set by GUID and needs no file.
 */
#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Nav/QvTimeSeriesSet.h"
#include "QvLibC/Nav/QvWaypointGuids.h"
#include "tests/Nav/NavFileTestSupport.h"
#include "tests/support/TempDeviceRoot.h"

namespace {

constexpr int32_t kInterval = 3600;          // s
constexpr int32_t kSampleCount = 200;
constexpr int32_t kExtraLength = 12;
const DateTime kStart = 45292.0;             // 2024-01-01 00:00
const char* const kPath = "\\series.ts";

// Rising by 0.01 an hour, with a steady stretch at 50..53 and a falling one
// at 80..83.
std::vector<float> Samples()
{
    // Sample k is 1 + 0.01k, so an expected value can be read off the hour: hour 120 gives 2.2.
    std::vector<float> samples;
    for (int k = 0; k < kSampleCount; ++k) samples.push_back(1.0f + 0.01f * static_cast<float>(k));
    // These replace the ramp's 1.50 to 1.53 with values that hardly move, so the trend there is
    // neither the ramp's nor a fall.
    const float steady[] = {1.0f, 1.0f, 1.002f, 1.004f};
    const float falling[] = {2.0f, 1.9f, 1.8f, 1.7f};
    for (int k = 0; k < 4; ++k) {
        samples[static_cast<std::size_t>(50 + k)] = steady[k];
        samples[static_cast<std::size_t>(80 + k)] = falling[k];
    }
    return samples;
}

// Header (80 bytes, version at 16), the name's bytes, the extra block
// (extra length + 4) of version 0x01000001, then the samples.
Bytes SeriesFile(uint32_t version, const std::string& name)
{
    // The filler is non-zero, so samples read from a wrong offset would come out as huge negative
    // floats rather than as plausible zeros.
    Bytes out(16, 0xEE);
    PutU32(out, version);
    out.resize(80, 0xEE);
    PutText(out, name);
    // With the name "Tide" the samples start at byte 84 in the older version and at 80 + 4 + 16 =
    // 100 in this one.
    if (version >= 0x01000001) out.resize(out.size() + kExtraLength + 4, 0xDD);
    for (float sample : Samples()) PutF32(out, sample);
    return out;
}

CTimeSeriesFields Fields(const char* path = kPath)
{
    CTimeSeriesFields fields;
    fields.name = "Tide";
    fields.dataFile = path;
    fields.seriesStart = kStart;
    // The end is the time of the last sample, 199 hours after the start, not one interval past it.
    fields.seriesEnd = AddSeconds(kStart, int64_t{kInterval} * (kSampleCount - 1));
    fields.interval = kInterval;
    // Five days cover 120 of the 200 hourly samples, so one window cannot hold the whole series.
    fields.windowLength = 5 * 86400;
    fields.extraLength = kExtraLength;
    return fields;
}

// A DateTime counts days, so hours are divided by 24; a fractional hour falls between two samples.
DateTime AtHour(double hour)
{
    return kStart + hour / 24.0;
}

} // namespace

// Both file versions must give the same results, which holds only if the extra block is skipped in
// the newer one and not in the older.
TEST(CTimeSeries, ValuesAndTrends)
{
    const TempDeviceRoot device;   // a root of its own: another test's may be gone
    for (const uint32_t version : {0x01000000u, 0x01000001u}) {
        SCOPED_TRACE(version);
        WriteDeviceFile(kPath, SeriesFile(version, "Tide"));
        CTimeSeries series(Fields());
        struct Row {
            const char* name;
            double hour;
            float value;
            int32_t trend;
        };
        // Values between samples are linear: at 120.25 a quarter of the way from 2.20 to 2.21 is
        // 2.2025, and at 51.5 the middle of 1.000 and 1.002 is 1.001.
        const Row rows[] = {
            {"on_a_sample", 120.0, 2.2f, CTimeSeries::Rising},
            {"between_samples", 120.25, 2.2025f, CTimeSeries::Rising},
            {"steady_slope_0.003", 51.5, 1.001f, CTimeSeries::Steady},
            {"falling", 81.0, 1.9f, CTimeSeries::Falling},
            {"before_two_days_in", 10.0, 1.1f, CTimeSeries::Rising},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            // Reset for each row, so a trend left from the previous row cannot satisfy the check.
            int32_t trend = -1;
            EXPECT_NEAR(series.ValueAt(AtHour(row.hour), trend), row.value, 1e-5f);
            EXPECT_EQ(trend, row.trend);
        }
    }
}

// Both limits are exclusive: the start itself and hour 198, one interval before the end at hour
// 199, already give zero although samples exist there. The trend keeps its 7, and no window is
// loaded because the range is checked before any reading.
TEST(CTimeSeries, OutsideTheSeriesGivesZeroAndKeepsTheTrend)
{
    const TempDeviceRoot device;   // a root of its own: another test's may be gone
    WriteDeviceFile(kPath, SeriesFile(0x01000001, "Tide"));
    CTimeSeries series(Fields());
    int32_t trend = 7;
    EXPECT_EQ(series.ValueAt(kStart, trend), 0.0f);
    EXPECT_EQ(series.ValueAt(AtHour(kSampleCount - 2), trend), 0.0f) << "series end - interval";
    EXPECT_EQ(trend, 7);
    EXPECT_EQ(series.WindowLoads(), 0);
}

TEST(CTimeSeries, AWindowServesLaterQueriesWithoutReading)
{
    const TempDeviceRoot device;   // a root of its own: another test's may be gone
    WriteDeviceFile(kPath, SeriesFile(0x01000001, "Tide"));
    CTimeSeries series(Fields());
    int32_t trend = 0;
    series.ValueAt(AtHour(100.0), trend);
    EXPECT_EQ(series.WindowLoads(), 1);
    // Hours 101 to 120 must all come from the window loaded for hour 100; hour 190 then lies
    // outside it and costs a second load.
    for (int h = 1; h <= 20; ++h) series.ValueAt(AtHour(100.0 + h), trend);
    EXPECT_EQ(series.WindowLoads(), 1);
    series.ValueAt(AtHour(190.0), trend);
    EXPECT_EQ(series.WindowLoads(), 2);
}

// Hour 100 lies well inside the series, where the intact file would give 2.0, so the zero comes
// from the unusable setting or file and not from the range check.
TEST(CTimeSeries, GuardsAgainstUnusableSeries)
{
    const TempDeviceRoot device;   // a root of its own: another test's may be gone
    WriteDeviceFile(kPath, SeriesFile(0x01000001, "Tide"));
    WriteDeviceFile("\\short.ts", Bytes(40, 0));
    struct Row {
        const char* name;
        int32_t interval;
        int32_t windowLength;
        const char* path;
    };
    const Row rows[] = {
        {"interval_zero", 0, 5 * 86400, kPath},
        {"interval_negative", -3600, 5 * 86400, kPath},
        {"window_of_three_samples", 3600, 3 * 3600, kPath},
        {"file_missing", 3600, 5 * 86400, "\\missing.ts"},
        {"file_shorter_than_its_header", 3600, 5 * 86400, "\\short.ts"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CTimeSeriesFields fields = Fields(row.path);
        // Replaced after Fields() has worked out the series end from the normal interval, so only
        // the interval itself is bad.
        fields.interval = row.interval;
        fields.windowLength = row.windowLength;
        CTimeSeries series(fields);
        int32_t trend = -1;
        EXPECT_EQ(series.ValueAt(AtHour(100.0), trend), 0.0f);
    }
}

TEST(CTimeSeriesSet, FindsTheFirstSeriesWithTheGuid)
{
    CTimeSeriesSet set;
    CTimeSeriesFields fields = Fields();
    fields.guid = CreateObjectGuid();
    CTimeSeries& first = set.Add(std::make_unique<CTimeSeries>(fields));
    // Carries the same GUID as the first, so the lookup must return the earlier entry. The
    // reference from the first Add also has to stay valid after this one.
    set.Add(std::make_unique<CTimeSeries>(fields));
    EXPECT_EQ(FindTimeSeriesByGuid(set, fields.guid), &first);
    EXPECT_EQ(FindTimeSeriesByGuid(set, GUID{}), nullptr);
}

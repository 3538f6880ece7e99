// Fuzz target TimeSeries: a time series file made of the input bytes (after
// the first 8, which give the interval and the window length in seconds, as
// a series' builder would take them from elsewhere). Whatever they hold,
// values are read without a crash, a hang or a read outside the window.
//
// Beyond surviving: a level lies between the smallest and the largest
// sample of the file (a level between two samples, or 0 where none was
// read), and a time outside the series gives 0 without touching the trend.
#include "QvLibC/Nav/QvTimeSeries.h"
#include "fuzz/NavFuzzDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kSeriesStart = 45000.0;
constexpr double kSeriesEnd = 45012.5;
constexpr int32_t kNameLength = 5;          // "Level"

void Check(bool condition)
{
    if (!condition) std::abort();
}

// The range of the file's samples and 0; false when a sample is not finite.
bool SampleRange(const uint8_t* file, size_t size, int32_t extraLength, float& low, float& high)
{
    uint32_t version = 0;
    if (size >= 20) std::memcpy(&version, file + 16, 4);
    size_t offset = static_cast<size_t>(CTimeSeries::kHeaderBytes) + kNameLength;
    if (version >= CTimeSeries::kVersionWithExtra) offset += static_cast<size_t>(extraLength) + 4;
    low = high = 0.0f;
    for (; offset + 4 <= size; offset += 4) {
        float sample = 0.0f;
        std::memcpy(&sample, file + offset, 4);
        if (!std::isfinite(sample)) return false;
        low = std::min(low, sample);
        high = std::max(high, sample);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitNavFuzzDevice("vaerlo-fuzz-timeseries");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8 || size > (1u << 20)) return 0;
    int32_t interval = 0;
    int32_t windowLength = 0;
    std::memcpy(&interval, data, 4);
    std::memcpy(&windowLength, data + 4, 4);
    WriteNavFuzzFile("series.ts", data + 8, size - 8);
    CTimeSeriesFields fields;
    fields.name = "Level";
    fields.dataFile = "\\series.ts";
    fields.seriesStart = kSeriesStart;
    fields.seriesEnd = kSeriesEnd;
    fields.interval = interval;
    fields.windowLength = windowLength;
    fields.extraLength = static_cast<int32_t>(data[0]);
    CTimeSeries series(fields);
    float low = 0.0f;
    float high = 0.0f;
    const bool finite = SampleRange(data + 8, size - 8, fields.extraLength, low, high);
    for (const double t : {45000.1, 45001.0, 45001.01, 45003.7, 45006.0, 45012.4}) {
        int32_t trend = -1;
        const float level = series.ValueAt(t, trend);
        // A rounding step of the interpolation may pass a sample by an ulp.
        const float slack = (high - low) * 1e-6f;
        if (finite && std::isfinite(high - low)) Check(level >= low - slack && level <= high + slack);
    }
    for (const double t : {44999.0, kSeriesStart, kSeriesEnd, 45013.0}) {
        int32_t trend = -1;
        Check(series.ValueAt(t, trend) == 0.0f && trend == -1);
    }
    return 0;
}

// Fuzz target TimeSeries: a time series file made of the input bytes (after
// the first 8, which give the interval and the window length in seconds, as
// a series' builder would take them from elsewhere). Whatever they hold,
// values are read without a crash, a hang or a read outside the window.
#include "QvLibC/Nav/QvTimeSeries.h"
#include "fuzz/NavFuzzDevice.h"

#include <cstring>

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
    fields.seriesStart = 45000.0;
    fields.seriesEnd = 45012.5;
    fields.interval = interval;
    fields.windowLength = windowLength;
    fields.extraLength = static_cast<int32_t>(data[0]);
    CTimeSeries series(fields);
    int32_t trend = 0;
    for (const double t : {45000.1, 45001.0, 45001.01, 45003.7, 45006.0, 45012.4, 44999.0})
        (void)series.ValueAt(t, trend);
    return 0;
}

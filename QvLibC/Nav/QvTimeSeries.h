// QvTimeSeries.h: a sequence of levels at a fixed interval, read from its
// file a window at a time, with the level's trend (rising, falling, steady).
//
// Times are DateTime values (days since 1899-12-30); interval and window
// length are whole seconds. Sample k of the file belongs to series start +
// k x interval. The window starts at the last sample time at or before two
// days before the query time that loaded it.
//
// Series file, as far as it is read here (little-endian): version u32 at
// byte 16; an 80-byte header; then L bytes (L = length of the series' name)
// and, from version 0x01000001 on, extra length + 4 bytes; then the samples
// as IEEE floats. Reads stay inside the file; samples that are not read
// (outside the file, before the series start, after a read error) are 0.
#pragma once

#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvGuid.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Geodesy/QvGeoPos.h"

#include <cstdint>
#include <vector>

struct CTimeSeriesFields {
    GUID guid;
    CStr name;
    CStr dataFile;
    CGeoPos position;          // WGS 84, radians
    DateTime seriesStart = 0.0;
    DateTime seriesEnd = 0.0;
    int32_t interval = 0;      // seconds between samples
    int32_t windowLength = 0;  // seconds a window covers
    int32_t extraLength = 0;   // bytes before the samples from version 0x01000001 on (plus 4)
};

class CTimeSeries {
public:
    enum Trend : int32_t { Rising = 0, Falling = 1, Steady = 2 };
    static constexpr uint32_t kVersionWithExtra = 0x01000001;
    static constexpr int32_t kHeaderBytes = 80;
    static constexpr int32_t kMaxWindowSamples = 1 << 20;   // larger windows are refused

    explicit CTimeSeries(const CTimeSeriesFields& fields) : m_fields(fields) {}

    const CTimeSeriesFields& Fields() const { return m_fields; }
    const GUID& Guid() const { return m_fields.guid; }
    DateTime WindowStart() const { return m_windowStart; }
    int32_t WindowLoads() const { return m_windowLoads; }

    // The level at t, linear between the samples around it; trend from the
    // two samples before and the two after. 0 (trend untouched) when t is
    // not strictly inside (series start, series end - interval), and when
    // the interval or window cannot give four samples around t.
    float ValueAt(DateTime t, int32_t& trend);
    // A window of window length / interval samples starting at the sample
    // time at or before t - 2 days.
    void LoadWindow(DateTime t);

private:
    bool UsableWindow() const;
    DateTime WindowEnd() const;
    void ReadSamples(DateTime windowEnd);

    CTimeSeriesFields m_fields;
    std::vector<float> m_samples;
    DateTime m_windowStart = 0.0;
    int32_t m_windowLoads = 0;
};

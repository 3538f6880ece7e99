/*
 * Gives the level and trend of a series at a time while holding just one window of its samples in
 * memory. ValueAt checks the time, calls LoadWindow when the samples around it are not covered,
 * and interpolates. LoadWindow fixes the window start on the sample grid before ReadSamples runs,
 * because the file offset is derived from that start. Read failures are not reported: the samples
 * concerned stay 0 and count as levels.
 */
#include "QvLibC/Nav/QvTimeSeries.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvFileMode.h"
#include "QvLibC/Base/QvFileStream.h"
#include "QvLibC/Base/QvStreamFunctions.h"
#include "QvLibC/Nav/QvTimeDifference.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSecondsPerDayD = 86400.0;
constexpr double kWindowLeadSeconds = 172800.0;   // the window starts two days before the query
constexpr int64_t kVersionOffset = 16;
// Compared with a difference of levels, so it is in the level's own unit, not per second.
constexpr float kSteadySlope = 0.005f;

} // namespace

// Also guards the divisions by the interval in the other methods, so it must be checked before
// them.
bool CTimeSeries::UsableWindow() const
{
    if (m_fields.interval <= 0 || m_fields.windowLength <= 0) return false;
    const int32_t n = m_fields.windowLength / m_fields.interval;
    return n >= 4 && n <= kMaxWindowSamples;
}

DateTime CTimeSeries::WindowEnd() const
{
    return AddSeconds(m_windowStart, m_fields.windowLength);
}

void CTimeSeries::LoadWindow(DateTime t)
{
    ++m_windowLoads;
    m_windowStart = (t * kSecondsPerDayD - kWindowLeadSeconds) / kSecondsPerDayD;
    m_samples.clear();
    m_samples.shrink_to_fit();
    if (!UsableWindow()) return;
    // On the sample grid: window sample j is file sample first + j, so the
    // window must start at a sample time (floor), or values and trends
    // would be read up to one interval off when the interval does not
    // divide two days.
    const int64_t offset = SignedSecondsBetween(m_fields.seriesStart, m_windowStart);
    // Division truncates towards zero, so negative offsets need the step down: with interval 3600,
    // offset -1800 gives 0 and becomes -1, while 5400 gives 1.
    int64_t first = offset / m_fields.interval;
    if (offset < 0 && offset % m_fields.interval != 0) --first;
    m_windowStart = AddSeconds(m_fields.seriesStart, first * m_fields.interval);
    m_samples.assign(static_cast<std::size_t>(m_fields.windowLength / m_fields.interval), 0.0f);
    ReadSamples(WindowEnd());
}

void CTimeSeries::ReadSamples(DateTime windowEnd)
{
    int32_t error = ErrNone;
    CFileStream file(m_fields.dataFile, kFileModeReadShareRead, error);
    if (error != ErrNone) return;
    uint32_t version = 0;
    file.Seek(kVersionOffset, 0, error);
    if (error != ErrNone || !StreamRead32(file, version, error)) return;
    const int64_t n = static_cast<int64_t>(m_samples.size());
    // Signed: a window that begins before the series start keeps zeros for
    // the samples before it.
    const int64_t firstIndex = SignedSecondsBetween(m_fields.seriesStart, m_windowStart) / m_fields.interval;
    // A window that starts after the series end gives a negative count here, which the clamp turns
    // into 0.
    int64_t count = windowEnd < m_fields.seriesEnd
                        ? n
                        : SignedSecondsBetween(m_windowStart, m_fields.seriesEnd) / m_fields.interval;
    count = std::clamp<int64_t>(count, 0, n);
    int64_t skip = 0;   // window samples before the file's first sample
    // With firstIndex -48 and count 96, the first 48 samples stay 0 and the other 48 are read from
    // file sample 0 on.
    if (firstIndex < 0) skip = std::min<int64_t>(-firstIndex, count);
    count -= skip;
    // A 10-byte name and sample 100 give 80 + 10 + 400 = 490; an extra length of 20 adds 24 more.
    int64_t offset = kHeaderBytes + m_fields.name.Length() + 4 * (firstIndex + skip);
    if (version >= kVersionWithExtra) offset += static_cast<int64_t>(m_fields.extraLength) + 4;
    if (offset < 0 || offset >= file.GetSize()) return;
    // Whole floats only: a partial sample at the end of the file is not read.
    count = std::min<int64_t>(count, (file.GetSize() - offset) / 4);
    if (count <= 0) return;
    file.Seek(offset, 0, error);
    if (error != ErrNone) return;
    float* target = m_samples.data() + skip;
    for (int64_t i = 0; i < count; ++i)
        if (!StreamRead32c(file, target[i], error)) {
            target[i] = 0.0f;
            return;
        }
}

float CTimeSeries::ValueAt(DateTime t, int32_t& trend)
{
    const double lastTime = (m_fields.seriesEnd * kSecondsPerDayD - m_fields.interval) / kSecondsPerDayD;
    if (!(t > m_fields.seriesStart && t < lastTime) || !UsableWindow()) return 0.0f;
    const int32_t interval = m_fields.interval;
    // Interpolation and trend need one sample before t's interval and two after its start. The
    // window start is initially 0, so a present-day time loads the first window here.
    if (AddSeconds(t, -interval) < m_windowStart || t > WindowEnd() || AddSeconds(t, 2 * interval) > WindowEnd())
        LoadWindow(t);
    const int64_t seconds = SignedSecondsBetween(m_windowStart, t);
    const int64_t i = seconds / interval;
    // A window length of two days or less ends before it can cover t, so such a series gives 0
    // with the trend untouched.
    if (i < 1 || i + 2 >= static_cast<int64_t>(m_samples.size())) return 0.0f;   // clamped: no sample outside
    const auto at = [&](int64_t k) { return m_samples[static_cast<std::size_t>(k)]; };
    const float a = at(i - 1);
    const float b = at(i);
    const float c = at(i + 1);
    const float d = at(i + 2);
    // Levels 1.00, 1.01, 1.03 and 1.04 give 1.035 - 1.005 = 0.03, which is Rising.
    const float slope = (c + d) * 0.5f - (a + b) * 0.5f;
    if (static_cast<double>(slope) < -static_cast<double>(kSteadySlope)) trend = Falling;
    else if (static_cast<double>(slope) > static_cast<double>(kSteadySlope)) trend = Rising;
    else trend = Steady;
    // With interval 600 and 173100 seconds, i is 288 and f is 0.5, halfway between b and c.
    const float position = static_cast<float>(seconds) / static_cast<float>(interval);
    const float f = position - std::floor(position);
    return b + (c - b) * f;
}

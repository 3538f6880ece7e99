/*
 * Keeps UTC as the high-resolution clock's time plus an offset in days. Samples enter through
 * HandleTime, which decides where their date comes from, builds a full UTC time and passes it to
 * SetFromSample to be blended into the offset. RestartSettling must come before a connection's
 * samples, because a freshly made clock ignores them. Methods call one another with the lock
 * already held, so it has to stay recursive.
 */
#include "QvLibC/NavMsg/QvGPSClock.h"

#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvStartupSlots.h"
#include "platform/SystemTime.h"

#include <cmath>

CGPSClock* GPSClock = nullptr;

namespace {

constexpr float kSettleSeconds = 6.0F;
// |new offset - offset| in days times this is the difference in seconds / 5.
constexpr float kWeightPerDay = 17280.0F;
constexpr float kMinimumWeight = 0.05F;

} // namespace

void CGPSClock::Create()
{
    RegisterExitProcedure(&CGPSClock::Destroy);
    GPSClock = new CGPSClock();
}

void CGPSClock::Destroy()
{
    delete GPSClock;
    GPSClock = nullptr;
}

int64_t CGPSClock::TicksPerSecond()
{
    if (CHighResolutionClock::Frequency > 0) return CHighResolutionClock::Frequency;
    int64_t frequency = 0;
    // The fallback of 1 keeps the divisions by this rate from dividing by zero.
    return platform::QueryPerformanceFrequency(frequency) && frequency > 0 ? frequency : 1;
}

int64_t CGPSClock::Counter()
{
    int64_t counter = 0;
    CHighResolutionClock::GetCounter(counter);
    return counter;
}

DateTime CGPSClock::Now()
{
    CCriticalSectionLock guard(m_lock);
    return CHighResolutionClock::Now() + m_offset;
}

DateTime CGPSClock::TimeAtStamp(int64_t stamp)
{
    CCriticalSectionLock guard(m_lock);
    const DateTime now = CHighResolutionClock::Now() + m_offset;
    const double ageSeconds = static_cast<double>(Counter() - stamp) / static_cast<double>(TicksPerSecond());
    return now - ageSeconds / kSecondsPerDay;
}

int32_t CGPSClock::GetTimeOffset()
{
    CCriticalSectionLock guard(m_lock);
    return m_displayTimeOffset;
}

void CGPSClock::SetTimeOffset(int32_t minutes)
{
    CCriticalSectionLock guard(m_lock);
    m_displayTimeOffset = minutes;
}

// Every connection starts afresh: the receiver may be another one, with
// another date (a log from years ago, a unit with the week-rollover fault),
// and its fixes must be dated by its own time, not by the last receiver's.
// Until its first sample the clock is the handheld's own.
void CGPSClock::RestartSettling()
{
    CCriticalSectionLock guard(m_lock);
    m_dateMode = GPSDateMode::NoSamples;
    m_offset = 0.0;
    m_offsetValid = false;
    m_settleTime = kSettleSeconds;
    m_settled = false;
    m_settleDeadline = 0;
}

void CGPSClock::CheckSettled(int64_t stamp)
{
    CCriticalSectionLock guard(m_lock);
    if (m_settled) return;
    if (m_settleDeadline != 0) {
        // The receive stamp decides, not the moment of handling, so a dated sample that waited
        // past the deadline can still supply the date.
        if (stamp >= m_settleDeadline) m_settled = true;
        return;
    }
    const float settleTicks = static_cast<float>(TicksPerSecond()) * m_settleTime;
    m_settleDeadline = Counter() + static_cast<int64_t>(settleTicks);
}

bool CGPSClock::IsSettled()
{
    CCriticalSectionLock guard(m_lock);
    if (!m_settled && m_settleDeadline != 0 && Counter() >= m_settleDeadline) m_settled = true;
    return m_settled;
}

DateTime CGPSClock::DayOfTimeNearNow(DateTime timeOfDay)
{
    // Now includes the current offset, so after the first sample the day is judged by the
    // corrected clock, not by the handheld's.
    return RoundToWhole(timeOfDay, Now()) + timeOfDay;
}

void CGPSClock::HandleTime(DateTime date, DateTime timeOfDay, int64_t stamp)
{
    CCriticalSectionLock guard(m_lock);
    CheckSettled(stamp);
    if (m_settled) {
        switch (m_dateMode) {
        // Settled without a sample, as after construction: the offset stays untouched.
        case GPSDateMode::NoSamples: return;
        // A date that turns up once this mode has settled is ignored until RestartSettling.
        case GPSDateMode::FromClock: SetFromSample(DayOfTimeNearNow(timeOfDay), stamp); return;
        case GPSDateMode::FromGPS:
            SetFromSample(date != 0.0 ? date + timeOfDay : DayOfTimeNearNow(timeOfDay), stamp);
            return;
        }
        return;
    }
    DateTime t = 0.0;
    if (date != 0.0) {
        t = date + timeOfDay;
        // One dated sample is enough, even if earlier undated ones had chosen FromClock.
        m_settled = true;
        m_dateMode = GPSDateMode::FromGPS;
    } else {
        t = DayOfTimeNearNow(timeOfDay);
        if (m_dateMode != GPSDateMode::FromGPS) m_dateMode = GPSDateMode::FromClock;
    }
    SetFromSample(t, stamp);
}

void CGPSClock::SetFromSample(DateTime t, int64_t stamp)
{
    CCriticalSectionLock guard(m_lock);
    const int64_t counter = Counter();
    const DateTime now = CHighResolutionClock::Now();
    const double ageDays =
        static_cast<double>(counter - stamp) / (static_cast<double>(TicksPerSecond()) * kSecondsPerDay);
    // The sample is compared with the handheld's time at its receipt, not now. Received 0.5 s ago
    // with t = 12:00:12 and the handheld now at 12:00:10.5, it gives 12:00:12 - 12:00:10 = +2 s;
    // without the age the offset would be 0.5 s short.
    const double newOffset = t - (now - ageDays);
    if (m_offsetValid) {
        const float difference = static_cast<float>(std::fabs(newOffset - m_offset)) * kWeightPerDay;
        // A difference of 2 s gives weight 0.4 and moves the offset by 0.8 s; 0.1 s gives 0.02,
        // raised to 0.05, and moves it by 5 ms. The cap at 1 keeps a large jump from overshooting
        // the new offset.
        const double weight = difference <= kMinimumWeight ? kMinimumWeight : difference >= 1.0F ? 1.0F : difference;
        m_offset = (1.0 - weight) * m_offset + weight * newOffset;
    } else {
        m_offset = newOffset;
        m_offsetValid = true;
    }
    m_lastSampleStamp = stamp;
    m_lastSampleTime = t;
}

double CGPSClock::Offset()
{
    CCriticalSectionLock guard(m_lock);
    return m_offset;
}

bool CGPSClock::OffsetValid()
{
    CCriticalSectionLock guard(m_lock);
    return m_offsetValid;
}

GPSDateMode CGPSClock::DateMode()
{
    CCriticalSectionLock guard(m_lock);
    return m_dateMode;
}

void RegisterNavMsgStartup()
{
    // GPSClock stays null until Create runs from this slot.
    SetStartupSlot(StartupSlot::GPSClockCreate, {&CGPSClock::Create});
}

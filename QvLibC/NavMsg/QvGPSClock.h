// QvGPSClock.h: the process-wide UTC clock that follows the GPS.
//
// The handheld's own clock (CHighResolutionClock::Now, a DateTime in days) is
// corrected by an offset that the GPS device keeps up to date with every
// time it receives (RMC, GGA, GLL, the Garmin position record): a jump of
// 5 s or more takes effect at once, smaller differences are smoothed (1 s
// moves the offset by a fifth, 0.25 s and less by 5 % per sample).
//
// Settling: after construction the clock is settled with date mode 0, so
// samples are ignored and Now is the handheld's clock. When a GPS connects
// the device calls RestartSettling, which forgets the last receiver's offset
// and date mode; the first sample then starts a 6 s settling period, a
// sample with a date settles at once (date mode 2: dates come from the GPS
// until the next connection), a sample at or after the deadline settles
// with date mode 1 (dates come from the clock).
//
// Times are DateTime values (days since 1899-12-30, UTC); stamps are
// CHighResolutionClock::GetCounter ticks. Every member takes the clock's
// recursive lock; lock order: this lock, then the high-resolution clock's.
// The display time offset (minutes) is the shell's "UTC offset" setting.
#pragma once

#include "QvLibC/Base/QvCriticalSection.h"
#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvObject.h"

#include <cstdint>

enum class GPSDateMode : int32_t { NoSamples = 0, FromClock = 1, FromGPS = 2 };

class CGPSClock : public CObject {
public:
    CGPSClock() = default;
    CGPSClock(const CGPSClock&) = delete;
    CGPSClock& operator=(const CGPSClock&) = delete;

    // Start-up slot GPSClockCreate: registers Destroy as exit procedure, then
    // makes the clock and publishes it in GPSClock.
    static void Create();
    // Exit procedure: deletes the clock and clears GPSClock.
    static void Destroy();

    // CHighResolutionClock::Now + offset.
    DateTime Now();
    // The UTC time at which the counter read `stamp`.
    DateTime TimeAtStamp(int64_t stamp);

    int32_t GetTimeOffset();
    void SetTimeOffset(int32_t minutes);

    // A new connection: no date mode, no offset, settle time 6 s, not
    // settled, no deadline.
    void RestartSettling();
    // Not settled: with a deadline, settles when stamp has reached it;
    // without one, sets the deadline to now + the settle time.
    void CheckSettled(int64_t stamp);
    // Settles when the counter has reached the deadline; the settled flag.
    bool IsSettled();

    // One sample: date in whole days (0: the sentence carried none), timeOfDay
    // the UTC time of day in days, stamp the receive stamp.
    void HandleTime(DateTime date, DateTime timeOfDay, int64_t stamp);
    // Moves the offset toward the one that the sample (UTC t received at
    // stamp) shows.
    void SetFromSample(DateTime t, int64_t stamp);

    // For the owner and tests.
    double Offset();
    bool OffsetValid();
    GPSDateMode DateMode();

private:
    static int64_t TicksPerSecond();
    static int64_t Counter();
    DateTime DayOfTimeNearNow(DateTime timeOfDay);

    double m_offset = 0.0;                 // days: GPS UTC - CHighResolutionClock::Now
    bool m_offsetValid = false;
    int64_t m_lastSampleStamp = 0;
    DateTime m_lastSampleTime = 0.0;
    CCriticalSection m_lock;
    bool m_settled = true;
    GPSDateMode m_dateMode = GPSDateMode::NoSamples;
    float m_settleTime = 6.0F;             // seconds
    int64_t m_settleDeadline = 0;          // ticks; 0: not begun
    int32_t m_displayTimeOffset = 0;       // minutes
};

// The process's clock between GPSClockCreate and the library's finalisation.
extern CGPSClock* GPSClock;

// Fills the instrument link's start-up slot (StartupSlot::GPSClockCreate);
// the program's main calls it before LibraryInitialize.
void RegisterNavMsgStartup();

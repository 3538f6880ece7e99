// QvNMEASimulatorThread.h: the NMEA simulator's worker "NMEASimulator".
//
// Ticks its port (QvNMEASimulatorPort.h) about every 100 ms by the clock
// (CHighResolutionClock::Now), pacing itself: the measured length of each
// tick is compared with 100 ms and the sleep corrected by at most 20 ms. The
// first tick advances the boat by about a second. Everything it makes
// reaches the owner's thread as events (QueueToOwner); it touches nothing of
// the owner's. Time comes from platform/SystemTime.h, so a fake clock steps
// it in tests.
#pragma once

#include "QvLibC/Base/QvThread.h"

#include <cstdint>

class CNMEASimulatorPort;

class CNMEASimulatorThread : public CThread {
public:
    static constexpr int32_t kTickMs = 100;
    static constexpr int32_t kMaxLagMs = 20;

    explicit CNMEASimulatorThread(CNMEASimulatorPort& port);

    void Execute(int32_t& error) override;
    // On the worker after Execute failed: without an owner's queue to
    // report to, the failure is logged and the exception dropped.
    void HandleException(int32_t& error, CException* exception, bool& deleteException) override;

    int32_t LagMs() const { return m_lagMs; }

private:
    void Pace(double dtSeconds);

    CNMEASimulatorPort& m_port;
    int32_t m_lagMs = 0;
};

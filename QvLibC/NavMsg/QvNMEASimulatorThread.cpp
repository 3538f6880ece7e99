/*
 * Steps a simulator port on a worker thread until termination is asked for. Each pass measures the
 * time since the previous one, has the port advance by that span, posts the change and then
 * sleeps, with the accumulated lag taken off the sleep.
 */
#include "QvLibC/NavMsg/QvNMEASimulatorThread.h"

#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/Base/QvMainThreadEventQueue.h"
#include "QvLibC/NavMsg/QvNMEASimulatorPort.h"
#include "platform/CodePage.h"
#include "platform/Log.h"
#include "platform/SystemTime.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kFirstTickDays = 1.0 / kSecondsPerDay;     // the first tick moves the boat by a second
} // namespace

CNMEASimulatorThread::CNMEASimulatorThread(CNMEASimulatorPort& port)
    : CThread(nullptr, "NMEASimulator"), m_port(port)
{
}

void CNMEASimulatorThread::Execute(int32_t& error)
{
    error = 0;
    DateTime last = CHighResolutionClock::Now() - kFirstTickDays;
    // Looked at once per pass, so a stop can take one tick plus one sleep.
    while (!Terminated) {
        const DateTime now = CHighResolutionClock::Now();
        const double dt = (now - last) * kSecondsPerDay;
        last = now;
        m_port.Tick(now, dt);
        m_port.PostStateChange();
        Pace(dt);
    }
}

void CNMEASimulatorThread::Pace(double dtSeconds)
{
    const auto measuredMs = static_cast<int32_t>(std::lround(dtSeconds * 1000.0));
    // The error carries over between ticks: a measured 110 ms raises a lag of 0 to 10, so the next
    // sleep is 90 ms. The clamp keeps the sleep within 80 to 120 ms, even after the first tick's
    // 1000 ms.
    m_lagMs = std::clamp(m_lagMs + measuredMs - kTickMs, -kMaxLagMs, kMaxLagMs);
    platform::SleepMilliseconds(kTickMs - m_lagMs);
}

void CNMEASimulatorThread::HandleException(int32_t&, CException* exception, bool& deleteException)
{
    if (MainThreadEventQueue != nullptr) return;          // the owner hears of it through the completion event
    const std::string reason = exception != nullptr ? platform::Cp1252ToUtf8(exception->Message().View()) : "failure";
    platform::Log(platform::LogLevel::Error, "NMEASimulator stopped: " + reason);
    deleteException = true;
}

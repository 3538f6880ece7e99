// NMEADeviceBench.h: one device on a real NMEA 0183 host over a fake port.
// Sentences fed to the port go through the real receiver and dispatch, so a
// device sees exactly what it would see from an instrument; stamps are given
// in seconds and turned into counter ticks of a 10 MHz counter (the clock's
// frequency while the bench lives, as the library start-up here does not
// bring the clock up). Written sentences are kept; numbers are rendered with
// a German user locale around, which must not change them.
#pragma once

#include "tests/NavMsg/NMEATestSupport.h"

#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAProtocol.h"
#include "QvLibC/NavMsg/QvNavMsgHost.h"
#include "tests/NavMsg/support/FakeNavMsgLink.h"
#include "tests/NavMsg/support/ScopedNavMsgProtocols.h"
#include "tests/support/ScopedLibrary.h"
#include "tests/support/ScopedLocaleSettings.h"

#include <cmath>
#include <memory>
#include <string>

template <typename Device>
class NMEADeviceBench {
public:
    NMEADeviceBench()
    {
        m_savedFrequency = CHighResolutionClock::Frequency;
        CHighResolutionClock::Frequency = kTicksPerSecond;
        device = std::make_unique<Device>(nullptr);
        device->SetHost(new CNavMsgHost(nullptr, &port, kNavMsgProtocolNMEA0183));   // deleted with the device
        device->Open({}, {});
    }
    ~NMEADeviceBench()
    {
        device.reset();
        CHighResolutionClock::Frequency = m_savedFrequency;
    }
    NMEADeviceBench(const NMEADeviceBench&) = delete;
    NMEADeviceBench& operator=(const NMEADeviceBench&) = delete;

    static int64_t Ticks(double seconds)
    {
        return static_cast<int64_t>(std::llround(seconds * static_cast<double>(kTicksPerSecond)));
    }
    // "$HCHDG,..." without checksum, received at `seconds`.
    void Feed(const std::string& body, double seconds = 1.0)
    {
        const std::string text = WithChecksum(body);
        port.Deliver(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()),
                     Ticks(seconds));
    }

    static constexpr int64_t kTicksPerSecond = 10'000'000;
    ScopedLibrary library;
    ScopedNMEAProtocol nmea{&MakeConnectAtOnce};
    ScopedLocaleSettings locale{platform::kLocaleGerman};   // a decimal comma must not reach a sentence
    FakeNavMsgPort port{nullptr};
    std::unique_ptr<Device> device;

private:
    int64_t m_savedFrequency = 0;
};

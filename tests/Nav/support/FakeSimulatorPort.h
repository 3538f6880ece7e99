// FakeSimulatorPort.h: a stand-in for the NMEA simulator port (port class
// 2) for tests of the own ship: its channel is a flag, written bytes are
// kept, and Deliver feeds sentences as the simulator thread would hand them
// over. ScopedFakeSimulatorPorts registers its maker with the device
// manager while it lives (the simulator's own maker is restored after).
#pragma once

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "QvLibC/NavMsg/QvNavMsgPort.h"

#include <string>

class FakeSimulatorPort : public CNavMsgPort {
public:
    FakeSimulatorPort(CNavMsgDeviceManager* manager, const CStr& name)
        : CNavMsgPort(manager, kNavMsgPortClassSimulator, CStr(), name, 0, true)
    {
    }
    void Open(int32_t& error) override { error = ErrNone; }
    void Close() override {}
    void WriteBytes(const uint8_t* bytes, int32_t length, int32_t) override
    {
        written.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    }

    std::string written;
};

class ScopedFakeSimulatorPorts {
public:
    ScopedFakeSimulatorPorts() : m_saved(SetNavMsgSimulatorPortMaker(&Make)) {}
    ~ScopedFakeSimulatorPorts() { SetNavMsgSimulatorPortMaker(m_saved); }
    ScopedFakeSimulatorPorts(const ScopedFakeSimulatorPorts&) = delete;
    ScopedFakeSimulatorPorts& operator=(const ScopedFakeSimulatorPorts&) = delete;

private:
    static CNavMsgPort* Make(CNavMsgDeviceManager* manager, const CStr& name)
    {
        return new FakeSimulatorPort(manager, name);
    }
    NavMsgSimulatorPortMaker m_saved = nullptr;
};

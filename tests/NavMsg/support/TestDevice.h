// TestDevice.h: a navigation-message device for tests: takes the sentences
// it is told to, speaks NMEA 0183 and, when asked, Garmin; records its
// packets and the callbacks it fires, in order.
#pragma once

#include "QvLibC/NavMsg/QvNavMsgDevice.h"

#include <string>
#include <vector>

class TestDevice : public CNavMsgDevice {
public:
    TestDevice(CNavMsgDeviceManager* manager, bool speaksGarmin = false)
        : CNavMsgDevice(manager, kNavMsgDeviceGPS), m_speaksGarmin(speaksGarmin)
    {
        AcceptSentence(NMEAFormatterId("GLL"));
        AcceptSentence(NMEAFormatterId("RMC"));
        NoDataCallback = StateCallback::Bind<&TestDevice::OnNoData>(*this);
        DataResumedCallback = StateCallback::Bind<&TestDevice::OnResumed>(*this);
    }
    // Closes while the recording members still exist (the base would close
    // after they are gone).
    ~TestDevice() override { Close(0); }
    bool IsProtocolSupported(int32_t protocolId) override
    {
        return protocolId == 2 || (m_speaksGarmin && protocolId == 1);
    }
    void HandlePacket(const CNMEAPacket& packet) override { formatters.push_back(packet.Formatter); }

    // Open with this device's recording callbacks.
    void OpenRecorded()
    {
        Open(DeviceCallback::Bind<&TestDevice::OnOpened>(*this), ClosedCallback::Bind<&TestDevice::OnClosed>(*this));
    }

    std::vector<uint32_t> formatters;
    std::vector<std::string> events;          // "opened", "closed 2 65552", "no-data 2", "resumed 2"

private:
    void OnOpened(CNavMsgDevice*) { events.push_back("opened"); }
    void OnClosed(CNavMsgDevice*, int32_t state, int32_t error)
    {
        events.push_back("closed " + std::to_string(state) + " " + std::to_string(error));
    }
    void OnNoData(CNavMsgDevice*, int32_t state) { events.push_back("no-data " + std::to_string(state)); }
    void OnResumed(CNavMsgDevice*, int32_t state) { events.push_back("resumed " + std::to_string(state)); }

    bool m_speaksGarmin;
};

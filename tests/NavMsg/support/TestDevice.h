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
        NoDataCallback = {&TestDevice::OnNoData, this};
        DataResumedCallback = {&TestDevice::OnResumed, this};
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
    void OpenRecorded() { Open({&TestDevice::OnOpened, this}, {&TestDevice::OnClosed, this}); }

    std::vector<uint32_t> formatters;
    std::vector<std::string> events;          // "opened", "closed 2 65552", "no-data 2", "resumed 2"

private:
    static void OnOpened(void* context, CNavMsgDevice*) { static_cast<TestDevice*>(context)->events.push_back("opened"); }
    static void OnClosed(void* context, CNavMsgDevice*, int32_t state, int32_t error)
    {
        static_cast<TestDevice*>(context)->events.push_back("closed " + std::to_string(state) + " " +
                                                            std::to_string(error));
    }
    static void OnNoData(void* context, CNavMsgDevice*, int32_t state)
    {
        static_cast<TestDevice*>(context)->events.push_back("no-data " + std::to_string(state));
    }
    static void OnResumed(void* context, CNavMsgDevice*, int32_t state)
    {
        static_cast<TestDevice*>(context)->events.push_back("resumed " + std::to_string(state));
    }

    bool m_speaksGarmin;
};

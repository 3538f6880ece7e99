// FakeNavMsgLink.h: stand-ins for the two ends of a host in tests: a port
// kind whose channel is a flag (opens fail on request, written bytes are
// kept) and a protocol whose receiver records what it got and whose connect
// transfer finishes at once (or not, on request).
#pragma once

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/NavMsg/QvNavMsgDevice.h"
#include "QvLibC/NavMsg/QvNavMsgHost.h"
#include "QvLibC/NavMsg/QvNavMsgPort.h"
#include "QvLibC/NavMsg/QvNavMsgProtocol.h"
#include "QvLibC/NavMsg/QvNavMsgTransfer.h"

#include <memory>
#include <string>

class FakeNavMsgPort : public CNavMsgPort {
public:
    explicit FakeNavMsgPort(CNavMsgDeviceManager* manager, const char* path = "FAKE1:")
        : CNavMsgPort(manager, kNavMsgPortClassSerial, path, path, 1, true)
    {
    }
    void Open(int32_t& error) override
    {
        ++opens;
        error = openError;
        if (error == ErrNone) channelOpen = true;
    }
    void Close() override
    {
        ++closes;
        channelOpen = false;
    }
    void WriteBytes(const uint8_t* bytes, int32_t length, int32_t) override
    {
        written.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    }

    int32_t openError = ErrNone;
    bool channelOpen = false;
    int opens = 0;
    int closes = 0;
    std::string written;
};

class RecordingReceiver : public CNavMsgReceiver {
public:
    void Receive(const uint8_t* bytes, int32_t count, int64_t timeStamp) override
    {
        received.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
        lastStamp = timeStamp;
    }
    void Reset() override {}

    std::string received;
    int64_t lastStamp = 0;
};

// A connect transfer that finishes at once unless told to wait.
class FakeConnectTransfer : public CNavMsgTransfer {
public:
    FakeConnectTransfer(CNavMsgDevice* device, bool finishAtOnce) : CNavMsgTransfer(device), m_atOnce(finishAtOnce) {}
    void ConnectToDevice(bool& done) override { done = m_atOnce; }

private:
    bool m_atOnce;
};

class CNMEAProtocol;

// A maker of the NMEA 0183 generic transfer (CNMEAProtocol::SetTransferMaker)
// whose connect is done at once, so that devices open without a handshake.
inline std::unique_ptr<CNavMsgTransfer> MakeConnectAtOnce(CNavMsgDevice* device, CNMEAProtocol*)
{
    return std::make_unique<FakeConnectTransfer>(device, true);
}

class FakeProtocol : public CNavMsgProtocol {
public:
    FakeProtocol(CNavMsgHost* host, int32_t id) : CNavMsgProtocol(host, id)
    {
        auto receiver = std::make_unique<RecordingReceiver>();
        Receiving = receiver.get();
        SetReceiver(std::move(receiver));
    }
    std::unique_ptr<CNavMsgTransfer> TransferCreate(CNavMsgDevice* device) override
    {
        return std::make_unique<FakeConnectTransfer>(device, FinishConnectAtOnce);
    }

    RecordingReceiver* Receiving = nullptr;
    static inline bool FinishConnectAtOnce = true;
};

// Registers the fake protocol for both ids while it lives.
class ScopedFakeProtocols {
public:
    ScopedFakeProtocols()
    {
        m_garmin = SetNavMsgProtocolMaker(kNavMsgProtocolGarmin, &MakeGarmin);
        m_nmea = SetNavMsgProtocolMaker(kNavMsgProtocolNMEA0183, &MakeNMEA);
        FakeProtocol::FinishConnectAtOnce = true;
    }
    ~ScopedFakeProtocols()
    {
        SetNavMsgProtocolMaker(kNavMsgProtocolGarmin, m_garmin);
        SetNavMsgProtocolMaker(kNavMsgProtocolNMEA0183, m_nmea);
    }
    ScopedFakeProtocols(const ScopedFakeProtocols&) = delete;
    ScopedFakeProtocols& operator=(const ScopedFakeProtocols&) = delete;

private:
    static std::unique_ptr<CNavMsgProtocol> MakeGarmin(CNavMsgHost* host)
    {
        return std::make_unique<FakeProtocol>(host, kNavMsgProtocolGarmin);
    }
    static std::unique_ptr<CNavMsgProtocol> MakeNMEA(CNavMsgHost* host)
    {
        return std::make_unique<FakeProtocol>(host, kNavMsgProtocolNMEA0183);
    }
    NavMsgProtocolMaker m_garmin = nullptr;
    NavMsgProtocolMaker m_nmea = nullptr;
};

// QvNavMsgAISReceiver.h: the AIS receiver (device kind 0).
//
// Receives the AIS radio messages that a transponder relays as VDM (other
// vessels) and VDO (own vessel) sentences, joins the sentences of a
// multi-sentence message, de-armours the payload and hands every complete
// message to its owner; it does not interpret the messages.
//
// Reassembly: one slot per sequential message id 0 .. 9 for VDM and another
// ten for VDO. A message's fragments must arrive in order, with the same
// fragment count and radio channel, within kAisFragmentTimeoutSeconds of the
// first; anything else drops the partial message (a fragment 1 then starts a
// new one). Ids above 9 and payloads longer than one AIS message can hold
// (168 characters) are refused. User-interface thread only.
#pragma once

#include "QvLibC/NavMsg/NMEA/QvNMEASentenceData.h"
#include "QvLibC/NavMsg/QvAisBitBuffer.h"
#include "QvLibC/NavMsg/QvAisFragmentBuffer.h"
#include "QvLibC/NavMsg/QvNavMsgDevice.h"
#include "QvLibC/NavMsg/QvNavMsgProtocol.h"

#include <array>
#include <cstdint>

class CNavMsgAISReceiver;

constexpr int32_t kAisFragmentSlots = 10;
// A radio message's sentences follow each other within milliseconds; a
// partner missing for this long is lost.
constexpr double kAisFragmentTimeoutSeconds = 5.0;

class CNavMsgAISReceiver : public CNavMsgDevice {
public:
    // (device, sentence of the last fragment, the message's bits)
    using MessageCallback =
        CCallback<void(CNavMsgAISReceiver* device, const CNMEAPacket* packet, const CAisBitBuffer& message)>;

    explicit CNavMsgAISReceiver(CNavMsgDeviceManager* manager);

    void HandlePacket(const CNMEAPacket& packet) override;
    bool IsProtocolSupported(int32_t protocolId) override { return protocolId == kNavMsgProtocolNMEA0183; }

    void HandleVDM(const CNMEAPacket& packet);
    void HandleVDO(const CNMEAPacket& packet);

    MessageCallback OnMessage;

private:
    using Slots = std::array<CAisFragmentBuffer, kAisFragmentSlots>;

    void HandleFragment(Slots& slots, const NMEAVDMData& sentence, const CNMEAPacket& packet);
    void Deliver(std::string_view payload, int32_t fillBits, const CNMEAPacket& packet);
    // A partial message older than the fragment time-out (or stamped in the
    // future: the clock was reset) is dropped.
    bool Expired(const CAisFragmentBuffer& slot, int64_t stamp) const;
    void ForgetExpired(Slots& slots, int64_t stamp) const;

    Slots m_vdmSlots;
    Slots m_vdoSlots;
    CAisBitBuffer m_message;                      // reused for every delivered message
};

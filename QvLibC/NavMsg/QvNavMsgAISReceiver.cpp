/*
 * Turns VDM and VDO sentences into complete AIS messages for one callback. HandlePacket sorts a
 * packet by formatter, the handler parses it, and HandleFragment delivers a single sentence at
 * once or collects the parts in the slot of their message id. Both kinds share this path but keep
 * separate slots, so equal ids in the two streams cannot mix. Deliver decodes the joined payload
 * into one shared bit buffer.
 */
#include "QvLibC/NavMsg/QvNavMsgAISReceiver.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAParsers.h"

CNavMsgAISReceiver::CNavMsgAISReceiver(CNavMsgDeviceManager* manager) : CNavMsgDevice(manager, kNavMsgDeviceAISReceiver)
{
    AcceptSentence(NMEAFormatterId("VDM"));
    AcceptSentence(NMEAFormatterId("VDO"));
}

void CNavMsgAISReceiver::HandlePacket(const CNMEAPacket& packet)
{
    // A proprietary sentence carries its manufacturer code in Formatter, so it is turned away
    // before the comparisons.
    if (packet.IsProprietary() || packet.IsQuery()) return;
    if (packet.Formatter == NMEAFormatterId("VDM")) HandleVDM(packet);
    else if (packet.Formatter == NMEAFormatterId("VDO")) HandleVDO(packet);
}

// !AIVDM,2,1,7,A,53aL=FP000010=5J22...,0*75: 0 fragment count, 1 fragment
// number, 2 sequential message id (empty for a single sentence), 3 radio
// channel, 4 armoured payload, 5 fill bits of the last fragment.
void CNavMsgAISReceiver::HandleVDM(const CNMEAPacket& packet)
{
    NMEAVDMData vdm;
    NMEAParseVDM(packet, vdm);
    HandleFragment(m_vdmSlots, vdm, packet);
}

void CNavMsgAISReceiver::HandleVDO(const CNMEAPacket& packet)
{
    NMEAVDMData vdo;
    NMEAParseVDO(packet, vdo);
    HandleFragment(m_vdoSlots, vdo, packet);
}

void CNavMsgAISReceiver::HandleFragment(Slots& slots, const NMEAVDMData& s, const CNMEAPacket& packet)
{
    // Runs before the checks, so a single or malformed sentence also clears out expired partial
    // messages of its kind.
    ForgetExpired(slots, packet.TimeStamp);
    if (!s.fragmentCountValid || !s.fragmentNumberValid || !s.payloadValid || !s.fillBitsValid) return;
    if (s.fillBits > kAisMaxFillBits) return;
    const std::string_view text(s.payload);
    if (s.fragmentCount == 1) {
        if (s.fragmentNumber == 1) Deliver(text, s.fillBits, packet);
        return;
    }
    if (s.fragmentCount == 0 || !s.messageIdValid || s.messageId >= kAisFragmentSlots) return;
    CAisFragmentBuffer& slot = slots[s.messageId];
    const char channel = s.channelValid ? s.channel : 0;
    // After part 1 of 3 the slot holds one fragment, so only part 2 of 3 on the same channel
    // continues it; a repeated part 1 starts over.
    const bool continues = slot.FragmentsReceived() > 0 && s.fragmentNumber == slot.FragmentsReceived() + 1 &&
                           s.fragmentCount == slot.FragmentCount && channel == slot.Channel;
    if (!continues) {
        slot.Reset();                             // whatever was there belongs to another message
        if (s.fragmentNumber != 1) return;
        slot.FragmentCount = s.fragmentCount;
        slot.Channel = channel;
        slot.FirstStamp = packet.TimeStamp;
    }
    if (!slot.Append(text)) {                     // longer than any AIS message
        slot.Reset();
        return;
    }
    // Parts are taken strictly in order, so reaching the last number means none is missing.
    if (s.fragmentNumber < s.fragmentCount) return;
    Deliver(slot.Payload(), s.fillBits, packet);
    slot.Reset();
}

void CNavMsgAISReceiver::Deliver(std::string_view payload, int32_t fillBits, const CNMEAPacket& packet)
{
    if (!OnMessage) return;
    int32_t error = ErrNone;
    // The next message overwrites m_message, so the callback must copy the bits it wants to keep.
    // A payload that fails to decode is dropped without a callback.
    AisDearmourPayload(m_message, CStr(payload), fillBits, error);
    if (error != ErrNone) return;
    OnMessage(this, &packet, m_message);
}

bool CNavMsgAISReceiver::Expired(const CAisFragmentBuffer& slot, int64_t stamp) const
{
    const auto limit = static_cast<int64_t>(kAisFragmentTimeoutSeconds * static_cast<double>(CHighResolutionClock::Frequency));
    return stamp - slot.FirstStamp > limit || stamp < slot.FirstStamp;
}

void CNavMsgAISReceiver::ForgetExpired(Slots& slots, int64_t stamp) const
{
    for (CAisFragmentBuffer& slot : slots)
        if (slot.FragmentsReceived() > 0 && Expired(slot, stamp)) slot.Reset();
}

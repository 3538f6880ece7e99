/*
 * Keeps the speed through the water from NMEA VHW sentences. HandlePacket picks one speed field,
 * lets NavMsgTakeFromSource decide whether the source may deliver it, and stores it through
 * SetSpeed, which raises the change bit.
 */
#include "QvLibC/NavMsg/QvNavMsgSpeedLog.h"

#include "QvLibC/NavMsg/NMEA/QvNMEAParsers.h"

namespace {
constexpr float kSpeedLogArbitrationFactor = 0.75F;
}

CNavMsgSpeedLog::CNavMsgSpeedLog(CNavMsgDeviceManager* manager) : CNavMsgDevice(manager, kNavMsgDeviceSpeedLog)
{
    AcceptSentence(NMEAFormatterId("VHW"));
}

void CNavMsgSpeedLog::OnDisconnected(int32_t)
{
    // The stamp 0 is not stored: for an invalid value the setter returns first, so
    // m_speedTimeStamp keeps the last reception.
    SetSpeed(kNavMsgNoValue, false, 0);
    // A fresh tracker forgets the current source and its intervals.
    m_speedTracker = CNavMsgDataAge(kSpeedTimeoutSeconds);
}

// $VWVHW,,T,,M,3.5,N,6.5,K: 0-3 headings (unused), 4 speed in knots, 6 speed
// in km/h; the km/h field wins (it has the finer unit), both arrive in m/s.
void CNavMsgSpeedLog::HandlePacket(const CNMEAPacket& packet)
{
    if (packet.IsProprietary() || packet.IsQuery() || packet.Formatter != NMEAFormatterId("VHW")) return;
    NMEAVHWData vhw;
    NMEAParseVHW(packet, vhw);
    float speed = 0.0F;
    if (vhw.speedFromKmhValid) speed = vhw.speedFromKmh;
    else if (vhw.speedFromKnotsValid) speed = vhw.speedFromKnots;
    else return;
    if (NavMsgTakeFromSource(m_speedTracker, kSpeedLogSourceVHW, packet.TimeStamp, kSpeedLogArbitrationFactor))
        SetSpeed(speed, true, packet.TimeStamp);
}

void CNavMsgSpeedLog::SetSpeed(float speed, bool valid, int64_t stamp)
{
    if (NavMsgSetMeasured(m_speed, m_speedValid, m_speedTimeStamp, speed, valid, stamp))
        ChangeBits |= kSpeedLogChangeSpeed;
}

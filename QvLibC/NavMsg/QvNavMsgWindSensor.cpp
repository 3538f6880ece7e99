/*
 * Turns MWV and VWR sentences into one apparent wind vector and records when it changes.
 * HandlePacket finds the handler by formatter; the handler checks the fields, turns the angle the
 * wind comes from into the direction the air moves, and calls HandleWind, where source arbitration
 * decides whether the reading reaches SetWind. SetWind scales, wraps and stores it and raises the
 * change bit, which this class sets but does not clear.
 */
#include "QvLibC/NavMsg/QvNavMsgWindSensor.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAParsers.h"

namespace {

constexpr float kWindArbitrationFactor = 0.75F;

struct WindSentenceRow {
    uint32_t formatter;
    void (CNavMsgWindSensor::*handle)(const CNMEAPacket&);
};

}  // namespace

CNavMsgWindSensor::CNavMsgWindSensor(CNavMsgDeviceManager* manager) : CNavMsgDevice(manager, kNavMsgDeviceWindSensor)
{
    AcceptSentence(NMEAFormatterId("MWV"));
    AcceptSentence(NMEAFormatterId("VWR"));
}

void CNavMsgWindSensor::OnDisconnected(int32_t)
{
    // SetWind does not store the stamp of an invalid wind. The fresh tracker forgets which source
    // was taken before the disconnection.
    SetWind({}, false, 0);
    m_windTracker = CNavMsgDataAge(kWindTimeoutSeconds);
}

void CNavMsgWindSensor::HandlePacket(const CNMEAPacket& packet)
{
    if (packet.IsProprietary() || packet.IsQuery()) return;
    static constexpr WindSentenceRow kSentences[] = {
        {NMEAFormatterId("MWV"), &CNavMsgWindSensor::HandleMWV},
        {NMEAFormatterId("VWR"), &CNavMsgWindSensor::HandleVWR},
    };
    for (const WindSentenceRow& row : kSentences)
        if (row.formatter == packet.Formatter) return (this->*row.handle)(packet);
}

// $WIMWV,045.0,R,10.0,N,A: 0 angle the wind comes from (degrees off the bow,
// clockwise), 1 reference R relative / T true, 2-3 speed and unit, 4 status.
// Only the relative wind with status "A" is taken.
void CNavMsgWindSensor::HandleMWV(const CNMEAPacket& packet)
{
    NMEAMWVData mwv;
    NMEAParseMWV(packet, mwv);
    if (!mwv.statusValid || mwv.status != 'A' || !mwv.referenceValid || mwv.reference != 'R' || !mwv.angleValid ||
        !mwv.speedValid)
        return;
    // 45 degrees R gives 225, which SetWind wraps to -135: the air moves aft and to port.
    HandleWind(kWindSourceMWV, packet.TimeStamp, {mwv.speed, mwv.angle + kPiF});
}

// $IIVWR,045.0,L,12.6,N,6.5,M,23.3,K: 0-1 angle off the bow (0-180 degrees)
// and side, then the speed in knots, m/s and km/h; m/s first.
void CNavMsgWindSensor::HandleVWR(const CNMEAPacket& packet)
{
    NMEAVWRData vwr;
    NMEAParseVWR(packet, vwr);
    float speed = 0.0F;
    if (vwr.speedMetresPerSecondValid) speed = vwr.speedMetresPerSecond;
    else if (vwr.speedFromKmhValid) speed = vwr.speedFromKmh;
    else if (vwr.speedFromKnotsValid) speed = vwr.speedFromKnots;
    else return;
    if (!vwr.angleValid || !vwr.sideValid) return;
    float direction = 0.0F;
    // The port side counts as negative: 45 L is -45, plus 180 gives 135, air moving aft and to
    // starboard.
    if (vwr.side == 'R') direction = vwr.angle + kPiF;
    else if (vwr.side == 'L') direction = kPiF - vwr.angle;
    else return;
    HandleWind(kWindSourceVWR, packet.TimeStamp, {speed, direction});
}

void CNavMsgWindSensor::HandleWind(int32_t source, int64_t stamp, const CNavMsgWind& wind)
{
    if (source != kWindSourceMWV && source != kWindSourceVWR)
        throw CException("CNavMsgWindSensor::HandleWind: unsupported formatter");
    if (NavMsgTakeFromSource(m_windTracker, source, stamp, kWindArbitrationFactor)) SetWind(wind, true, stamp);
}

void CNavMsgWindSensor::SetWind(const CNavMsgWind& wind, bool valid, int64_t stamp)
{
    if (m_windValid != valid) {
        // A flip in validity raises the bit even when the vector itself compares equal.
        m_windValid = valid;
        if (!valid) m_wind = {};
        ChangeBits |= kWindChangeWind;
    }
    if (!valid) return;
    m_windTimeStamp = stamp;
    const CNavMsgWind held{wind.speed * SpeedFactor, NormalizeAngleF(wind.direction)};
    // Compared after scaling, so a new SpeedFactor counts as a change at the next reading; an
    // equal reading only renews the stamp.
    if (held.speed != m_wind.speed || held.direction != m_wind.direction) {
        m_wind = held;
        ChangeBits |= kWindChangeWind;
    }
}

/*
 * Derives the own ship's true heading from three kinds of heading sentence. HandlePacket picks the
 * handler by formatter; the handler parses, adds deviation and variation where the sentence needs
 * them, and passes the sum to Take. Take asks the source tracker whether this kind of sentence may
 * set the value, and SetHeading stores it and marks the change.
 */
#include "QvLibC/NavMsg/QvNavMsgCompass.h"

#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAParsers.h"

namespace {

constexpr float kCompassArbitrationFactor = 0.75F;
constexpr float kTableStepsPerRadian = 2.5464790F;    // 16 entries / 2 pi

// Pairs a formatter with its handler. A new sentence kind needs a row in the table and an
// AcceptSentence call in the constructor, or AcceptsPacket turns it away.
struct CompassSentenceRow {
    uint32_t formatter;
    void (CNavMsgCompass::*handle)(const CNMEAPacket&);
};

}  // namespace

CNavMsgCompass::CNavMsgCompass(CNavMsgDeviceManager* manager) : CNavMsgDevice(manager, kNavMsgDeviceCompass)
{
    AcceptSentence(NMEAFormatterId("HDG"));
    AcceptSentence(NMEAFormatterId("HDM"));
    AcceptSentence(NMEAFormatterId("HDT"));
}

void CNavMsgCompass::OnDisconnected(int32_t)
{
    SetHeading(kNavMsgNoValue, false, 0);
    m_sentenceVariationValid = false;
    // A fresh tracker has no current source, so the next connection starts the competition anew.
    m_headingTracker = CNavMsgDataAge(kHeadingTimeoutSeconds);
}

void CNavMsgCompass::HandlePacket(const CNMEAPacket& packet)
{
    if (packet.IsProprietary() || packet.IsQuery()) return;
    static constexpr CompassSentenceRow kSentences[] = {
        {NMEAFormatterId("HDG"), &CNavMsgCompass::HandleHDG},
        {NMEAFormatterId("HDM"), &CNavMsgCompass::HandleHDM},
        {NMEAFormatterId("HDT"), &CNavMsgCompass::HandleHDT},
    };
    for (const CompassSentenceRow& row : kSentences)
        if (row.formatter == packet.Formatter) return (this->*row.handle)(packet);
}

float CNavMsgCompass::GetDeviation(float heading) const
{
    float a = NormalizeAngleF(heading);
    if (a < 0.0F) a += kTwoPiF;
    const float x = a * kTableStepsPerRadian;
    // Written as negated comparisons because a comparison with NaN is false; the cast to an index
    // below needs x in range.
    if (!(x < 16.0F) || !(x >= 0.0F)) return DeviationTable[0];        // 2 pi itself, and NaN
    const auto i = static_cast<std::size_t>(x);
    const std::size_t j = i + 1 == DeviationTable.size() ? 0 : i + 1;
    const float f = x - static_cast<float>(i);
    return DeviationTable[i] + (DeviationTable[j] - DeviationTable[i]) * f;
}

void CNavMsgCompass::SetHeading(float heading, bool valid, int64_t stamp)
{
    if (NavMsgSetMeasured(m_heading, m_headingValid, m_headingTimeStamp, NormalizeAngleF(heading), valid, stamp))
        ChangeBits |= kCompassChangeHeading;
}

// $HCHDG,101.2,,,3.5,W: 0 sensor heading (degrees magnetic), 1-2 deviation
// and E/W, 3-4 variation and E/W; the parser gives radians, east positive.
void CNavMsgCompass::HandleHDG(const CNMEAPacket& packet)
{
    NMEAHDGData hdg;
    NMEAParseHDG(packet, hdg);
    if (!hdg.headingValid) return;
    float h = hdg.heading;
    // The table is read with the sensor heading, so deviation has to be added before variation.
    if (UseDeviationTable) h += GetDeviation(h);
    else if (hdg.deviationValid) h += hdg.deviation;
    // West is negative: 101.2 degrees with 3.5 W and no deviation gives 97.7.
    if (UseOwnVariation) h += OwnVariation;
    else if (hdg.variationValid) h += hdg.variation;
    // Kept even when the own variation is in use or Take refuses the heading, so that GetVariation
    // can fall back on it.
    if (hdg.variationValid) {
        m_sentenceVariation = hdg.variation;
        m_sentenceVariationValid = true;
    }
    Take(kCompassSourceHDG, h, packet.TimeStamp);
}

bool CNavMsgCompass::GetVariation(float& variation) const
{
    variation = UseOwnVariation ? OwnVariation : m_sentenceVariation;
    if (UseOwnVariation || m_sentenceVariationValid) return true;
    // m_sentenceVariation may still hold a value from before a disconnect, which clears only its
    // flag.
    variation = 0.0F;
    return false;
}

// $HCHDM,238.5,M: 0 magnetic heading (degrees). The own variation applies
// whether or not it is switched on (it is 0 unless set).
void CNavMsgCompass::HandleHDM(const CNMEAPacket& packet)
{
    NMEAHeadingData hdm;
    NMEAParseHDM(packet, hdm);
    if (!hdm.headingValid) return;
    float h = hdm.heading;
    if (UseDeviationTable) h += GetDeviation(h);
    h += OwnVariation;
    Take(kCompassSourceHDM, h, packet.TimeStamp);
}

// $HEHDT,274.07,T: 0 true heading (degrees), taken as it is.
void CNavMsgCompass::HandleHDT(const CNMEAPacket& packet)
{
    NMEAHeadingData hdt;
    NMEAParseHDT(packet, hdt);
    if (!hdt.headingValid) return;
    Take(kCompassSourceHDT, hdt.heading, packet.TimeStamp);
}

void CNavMsgCompass::Take(int32_t source, float heading, int64_t stamp)
{
    if (NavMsgTakeFromSource(m_headingTracker, source, stamp, kCompassArbitrationFactor)) SetHeading(heading, true, stamp);
}

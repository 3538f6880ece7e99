#include "QvLibC/NavMsg/QvNavMsgSounder.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAParsers.h"

namespace {

// A depth sentence's factor against the current source: the preferred pair
// (DBS, DPT) takes over from the other pair unless clearly slower (2.5), and
// is given up only to a much faster one (0.4).
constexpr float kSameRankFactor = 0.75F;
constexpr float kToPreferredFactor = 2.5F;
constexpr float kFromPreferredFactor = 0.4F;

bool IsPreferredDepthSource(int32_t source) { return source == kSounderSourceDBS || source == kSounderSourceDPT; }

// DBK, DBS and DBT carry the same depth in feet, metres and fathoms (the
// parser converts all three to metres); metres first.
bool PickDepthMetres(const NMEADepthData& depth, float& metres)
{
    if (depth.depthMetresValid) metres = depth.depthMetres;
    else if (depth.depthFromFeetValid) metres = depth.depthFromFeet;
    else if (depth.depthFromFathomsValid) metres = depth.depthFromFathoms;
    else return false;
    return true;
}

bool ParseDepthMetres(void (*parse)(const CNMEAPacket&, NMEADepthData&), const CNMEAPacket& packet, float& metres)
{
    NMEADepthData depth;
    parse(packet, depth);
    return PickDepthMetres(depth, metres);
}

struct SounderSentenceRow {
    uint32_t formatter;
    void (CNavMsgSounder::*handle)(const CNMEAPacket&);
};

}  // namespace


CNavMsgSounder::CNavMsgSounder(CNavMsgDeviceManager* manager) : CNavMsgDevice(manager, kNavMsgDeviceSounder)
{
    AcceptSentence(NMEAFormatterId("DBK"));
    AcceptSentence(NMEAFormatterId("DBS"));
    AcceptSentence(NMEAFormatterId("DBT"));
    AcceptSentence(NMEAFormatterId("DPT"));
}

void CNavMsgSounder::OnDisconnected(int32_t)
{
    SetClearance(kNavMsgNoValue, false, 0);
    m_clearanceTracker = CNavMsgDataAge(kClearanceTimeoutSeconds);
}

void CNavMsgSounder::HandlePacket(const CNMEAPacket& packet)
{
    if (packet.IsProprietary() || packet.IsQuery()) return;
    static constexpr SounderSentenceRow kSentences[] = {
        {NMEAFormatterId("DBK"), &CNavMsgSounder::HandleDepthBelowKeel},
        {NMEAFormatterId("DBS"), &CNavMsgSounder::HandleDepthBelowSurface},
        {NMEAFormatterId("DBT"), &CNavMsgSounder::HandleDepthBelowTransducer},
        {NMEAFormatterId("DPT"), &CNavMsgSounder::HandleDPT},
    };
    for (const SounderSentenceRow& row : kSentences)
        if (row.formatter == packet.Formatter) return (this->*row.handle)(packet);
}

// $SDDBK,26.2,f,8.0,M,4.3,F: depth below the keel in feet, metres, fathoms.
void CNavMsgSounder::HandleDepthBelowKeel(const CNMEAPacket& packet)
{
    float depth = 0.0F;
    if (ParseDepthMetres(&NMEAParseDBK, packet, depth)) HandleUKC(kSounderSourceDBK, packet.TimeStamp, depth);
}

// $SDDBT,32.8,f,10.0,M,5.4,F: depth below the transducer.
void CNavMsgSounder::HandleDepthBelowTransducer(const CNMEAPacket& packet)
{
    float depth = 0.0F;
    if (ParseDepthMetres(&NMEAParseDBT, packet, depth))
        HandleUKC(kSounderSourceDBT, packet.TimeStamp, depth - KeelDepthBelowTransducer);
}

// $SDDBS,39.4,f,12.0,M,6.5,F: depth below the surface.
void CNavMsgSounder::HandleDepthBelowSurface(const CNMEAPacket& packet)
{
    float depth = 0.0F;
    if (ParseDepthMetres(&NMEAParseDBS, packet, depth))
        HandleUKC(kSounderSourceDBS, packet.TimeStamp, depth - (TransducerDepth + KeelDepthBelowTransducer));
}

// $SDDPT,10.0,-1.5,100: 0 depth below the transducer (metres), 1 the
// sounder's own offset (not used: the device's offsets hold), 2 range.
void CNavMsgSounder::HandleDPT(const CNMEAPacket& packet)
{
    NMEADPTData dpt;
    NMEAParseDPT(packet, dpt);
    if (dpt.depthValid) HandleUKC(kSounderSourceDPT, packet.TimeStamp, dpt.depth - KeelDepthBelowTransducer);
}

void CNavMsgSounder::HandleUKC(int32_t source, int64_t stamp, float clearance)
{
    if (source != kSounderSourceDBK && source != kSounderSourceDBT && !IsPreferredDepthSource(source))
        throw CException("CNavMsgSounder::HandleUKC: unsupported formatter");
    const bool currentPreferred = IsPreferredDepthSource(m_clearanceTracker.CurrentSource());
    float factor = kSameRankFactor;
    if (IsPreferredDepthSource(source) && !currentPreferred) factor = kToPreferredFactor;
    if (!IsPreferredDepthSource(source) && currentPreferred) factor = kFromPreferredFactor;
    if (NavMsgTakeFromSource(m_clearanceTracker, source, stamp, factor)) SetClearance(clearance, true, stamp);
}

void CNavMsgSounder::SetClearance(float clearance, bool valid, int64_t stamp)
{
    if (NavMsgSetMeasured(m_clearance, m_clearanceValid, m_clearanceTimeStamp, clearance, valid, stamp))
        ChangeBits |= kSounderChangeClearance;
}

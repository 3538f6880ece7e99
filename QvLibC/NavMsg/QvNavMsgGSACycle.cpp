/*
 * Gathers the satellites of successive GSA sentences in one list that Take fills and Count
 * measures. Take expects the system that SystemOf works out for the same sentence. Complete only
 * closes the cycle and keeps the list, so Count still gives the finished cycle's total until the
 * next Take clears it.
 */
#include "QvLibC/NavMsg/QvNavMsgGSACycle.h"

#include "QvLibC/NavMsg/NMEA/QvNMEAPacket.h"

#include <algorithm>

uint8_t NavMsgSystemOfTalker(uint32_t talker)
{
    struct Row {
        uint32_t talker;
        uint8_t system;
    };
    static constexpr Row kTalkers[] = {
        {NMEATalkerId("GP"), 1}, {NMEATalkerId("GL"), 2}, {NMEATalkerId("GA"), 3}, {NMEATalkerId("GB"), 4},
        {NMEATalkerId("BD"), 4}, {NMEATalkerId("GQ"), 5}, {NMEATalkerId("QZ"), 5}, {NMEATalkerId("GI"), 6},
    };
    for (const Row& row : kTalkers)
        if (row.talker == talker) return row.system;
    return 0;
}

uint8_t CNavMsgGSACycle::SystemOf(const NMEAGSAData& gsa, uint32_t talker)
{
    return gsa.systemIdValid ? gsa.systemId : NavMsgSystemOfTalker(talker);
}

// System 0 on either side matches every system.
bool CNavMsgGSACycle::Lists(uint8_t system, uint8_t number) const
{
    return std::any_of(m_listed.begin(), m_listed.end(), [&](const Satellite& s) {
        return s.number == number && (s.system == system || s.system == 0 || system == 0);
    });
}

bool CNavMsgGSACycle::Take(const NMEAGSAData& gsa, uint8_t system)
{
    bool begins = !m_open;
    // Tested before anything is added. With number 5 of system 1 listed, a GSA with 5 of system 2
    // continues the cycle, but one with 5 of system 0 begins a new one.
    for (int32_t i = 0; i < 12 && !begins; ++i) begins = gsa.satellitesValid[i] && Lists(system, gsa.satellites[i]);
    if (begins) m_listed.clear();
    m_open = true;
    for (int32_t i = 0; i < 12; ++i) {
        // The same number twice in one sentence is one satellite.
        if (gsa.satellitesValid[i] && !Lists(system, gsa.satellites[i])) m_listed.push_back({system, gsa.satellites[i]});
    }
    return begins;
}

bool CNavMsgGSACycle::Complete()
{
    const bool wasOpen = m_open;
    m_open = false;
    return wasOpen;
}

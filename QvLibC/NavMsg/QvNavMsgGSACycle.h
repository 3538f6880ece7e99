// QvNavMsgGSACycle.h: the GSA sentences of one fix cycle.
//
// A receiver that uses several constellations sends one GSA per
// constellation in every cycle ($GNGSA once for GPS, once for GLONASS, ...),
// NMEA 4.10 receivers with a system id in each, older ones without. The
// satellites in use are all that the cycle's GSAs list, not only the last
// one's. The GSAs of a cycle come one after the other: a GSA continues the
// cycle while no other sentence came between and it lists no satellite the
// cycle already has (a receiver that repeats its GPS satellites under "GP"
// and "GN" begins anew there, with the same result); any other sentence
// completes the cycle.
//
// A satellite is a number within its system: the GSA's system id, else the
// system its talker names ("GP" GPS, ...), else 0, which stands for any.
#pragma once

#include "QvLibC/NavMsg/NMEA/QvNMEASentenceData.h"

#include <cstdint>
#include <vector>

// GSA system ids (NMEA 4.10): 1 GPS, 2 GLONASS, 3 Galileo, 4 BeiDou, 5 QZSS,
// 6 NavIC, of the talkers that name one ("GP", "GL", "GA", "GB" or "BD", "GQ"
// or "QZ", "GI"); 0 for any other talker ("GN").
uint8_t NavMsgSystemOfTalker(uint32_t talker);

class CNavMsgGSACycle {
public:
    // The system a GSA's numbers belong to (0: not known); talker: the
    // sentence's (CNMEAPacket::Talker).
    static uint8_t SystemOf(const NMEAGSAData& gsa, uint32_t talker);
    // Takes a GSA's satellites; true when it begins a new cycle (the
    // satellites listed before are forgotten).
    bool Take(const NMEAGSAData& gsa, uint8_t system);
    // Another sentence: true when a cycle was open (the caller resolves it).
    bool Complete();
    // Satellites listed so far in the cycle.
    int32_t Count() const { return static_cast<int32_t>(m_listed.size()); }

private:
    struct Satellite {
        uint8_t system;
        uint8_t number;
    };
    bool Lists(uint8_t system, uint8_t number) const;

    bool m_open = false;
    std::vector<Satellite> m_listed;
};

// QvNMEAMagellanMessage.h: one Magellan proprietary message ("CMD", "CSM",
// "VER", "WPL", "RTE"): "$PMGN" and the text type + ",field"...
#pragma once

#include "QvLibC/NavMsg/NMEA/QvNMEAProprietaryMessage.h"

class CNMEAMagellanMessage : public CNMEAProprietaryMessage {
public:
    static constexpr uint32_t kManufacturer = NMEAFormatterId("MGN");

    // A proprietary "MGN" packet: the type is the first three characters,
    // the fields are split from the fifth on (four characters or less: one
    // empty field).
    bool Read(const CNMEAPacket& packet);
    void Build(CNMEAPacket& packet) const;
};

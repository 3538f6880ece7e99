// QvNMEAFurunoMessage.h: one Furuno proprietary message ("wpl", "rtc",
// "xfr"): "$PFEC" and the text ",GP" + type + ",field"...
#pragma once

#include "QvLibC/NavMsg/NMEA/QvNMEAProprietaryMessage.h"

class CNMEAFurunoMessage : public CNMEAProprietaryMessage {
public:
    static constexpr uint32_t kManufacturer = NMEAFormatterId("FEC");

    // A proprietary packet (of any manufacturer unless `onlyFuruno`): the text
    // from its second character; up to the first comma the first part, whose
    // last three characters are the type; every later part one field.
    bool Read(const CNMEAPacket& packet, bool onlyFuruno);
    void Build(CNMEAPacket& packet) const;
};

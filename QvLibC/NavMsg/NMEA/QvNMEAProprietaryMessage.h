// QvNMEAProprietaryMessage.h: a message of a unit's proprietary sentences
// (Furuno "$PFEC", Magellan "$PMGN"): a three-letter type and its fields.
// The packet is proprietary (flag 1) with the manufacturer code and one field
// holding the message text; the dialects (QvNMEAFurunoMessage.h,
// QvNMEAMagellanMessage.h) differ in how type and fields sit in that text.
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAFields.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAPacket.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>

class CNMEAProprietaryMessage {
public:
    // Type and fields; the fields are copied as they are.
    void Set(const char* type, std::initializer_list<CStr> fields);

    CStr Type;
    CNMEAFields Fields;

protected:
    // "," and each field after the type.
    CStr JoinedFields() const;
    // Every comma-separated part of `text`, the one after the last comma
    // included, as a field; false when they do not fit into the fields.
    bool SplitFields(std::string_view text);
    // The packet of manufacturer `code` carrying `text`.
    static void Fill(CNMEAPacket& packet, uint32_t code, const CStr& text);
    // Field 0 of a proprietary packet of the manufacturer (any when code is 0).
    static bool TextOf(const CNMEAPacket& packet, uint32_t code, std::string_view& text);
};

/*
 * Converts proprietary sentences between a packet, whose single field holds the whole message
 * text, and a message with a type and separate fields. Reading takes that text through TextOf,
 * cuts off the type and leaves the rest to SplitFields. Building runs the other way: JoinedFields
 * puts the commas back and Fill wraps the text in a cleared packet.
 */
#include "QvLibC/NavMsg/NMEA/QvNMEAProprietaryMessage.h"

#include "QvLibC/NavMsg/NMEA/QvNMEAFurunoMessage.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAMagellanMessage.h"

namespace {

constexpr std::size_t kProprietaryTypeLength = 3;

} // namespace

void CNMEAProprietaryMessage::Set(const char* type, std::initializer_list<CStr> fields)
{
    Type = type;
    Fields.Clear();
    for (const CStr& field : fields) Fields.Add(field.View());
}

CStr CNMEAProprietaryMessage::JoinedFields() const
{
    CStr text;
    for (int32_t i = 0; i < Fields.Count(); ++i) {
        text += ',';
        text += Fields.String(i);
    }
    return text;
}

bool CNMEAProprietaryMessage::SplitFields(std::string_view text)
{
    Fields.Clear();
    // Empty parts count: "a,,b" gives "a", "" and "b", and a text without a comma, even an empty
    // one, gives one field.
    for (;;) {
        const std::size_t comma = text.find(',');
        if (!Fields.Add(text.substr(0, comma))) return false;
        if (comma == std::string_view::npos) return true;
        text.remove_prefix(comma + 1);
    }
}

void CNMEAProprietaryMessage::Fill(CNMEAPacket& packet, uint32_t code, const CStr& text)
{
    packet.Clear();
    packet.Talker = 'P';
    packet.Formatter = code;
    packet.Flags = kNMEAFlagProprietary;
    packet.Fields.Add(text.View());
}

bool CNMEAProprietaryMessage::TextOf(const CNMEAPacket& packet, uint32_t code, std::string_view& text)
{
    if (!packet.IsProprietary() || (code != 0 && packet.Formatter != code) || packet.Fields.Count() < 1) return false;
    text = packet.Fields.View(0);
    return true;
}

// ---- Furuno ------------------------------------------------------------------------------

bool CNMEAFurunoMessage::Read(const CNMEAPacket& packet, bool onlyFuruno)
{
    std::string_view text;
    if (!TextOf(packet, onlyFuruno ? kManufacturer : 0, text)) return false;
    text.remove_prefix(text.empty() ? 0 : 1);
    const std::size_t comma = text.find(',');
    const std::string_view first = text.substr(0, comma);
    // The type is the last three characters of the first part: ",GPxfr,1" leaves "GPxfr", five
    // long, so the cut at 2 gives "xfr". A shorter part is taken whole.
    Type = CStr(first.substr(first.size() > kProprietaryTypeLength ? first.size() - kProprietaryTypeLength : 0));
    Fields.Clear();
    return comma == std::string_view::npos || SplitFields(text.substr(comma + 1));
}

void CNMEAFurunoMessage::Build(CNMEAPacket& packet) const { Fill(packet, kManufacturer, ",GP" + Type + JoinedFields()); }

// ---- Magellan ----------------------------------------------------------------------------

bool CNMEAMagellanMessage::Read(const CNMEAPacket& packet)
{
    constexpr std::size_t kFieldsStart = 4;
    std::string_view text;
    if (!TextOf(packet, kManufacturer, text)) return false;
    Type = CStr(text.substr(0, kProprietaryTypeLength));
    // Skips the type and its comma, so "CMD,X,1" splits "X,1". A bare "CMD" splits an empty text
    // and ends with one empty field, not none.
    return SplitFields(text.size() > kFieldsStart ? text.substr(kFieldsStart) : std::string_view{});
}

void CNMEAMagellanMessage::Build(CNMEAPacket& packet) const { Fill(packet, kManufacturer, Type + JoinedFields()); }

// Sections: the brand table; the connect; registration.
#include "QvLibC/NavMsg/NMEA/QvNMEA0183Transfer.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAProtocol.h"
#include "QvLibC/NavMsg/QvNavMsgDevice.h"

#include <cstring>

namespace {

// Turns the brand and model of a generic unit into the capabilities its transfer reports.
// ConnectToDevice picks a row of a constant table and copies its mask, route limits and text rules
// into the transfer base, so the connect ends in the same call. A text rule is a maximum length
// plus a character map, which MakeNMEATextRule fills by asking MapCharacter about each entry.
// RegisterNMEA0183Transfer hooks the class into the protocol and has to run before a generic
// transfer is wanted.
constexpr int32_t kNoLength = -1;                     // no such text, no route numbers
constexpr int32_t kAnyModel = -1;

struct TextSpec {
    int32_t length = kNoLength;                       // kNoLength: left as the base set it
    NMEACharacterMap map = NMEACharacterMap::Printable;
};

// One row of the capabilities of a brand (and model).
struct BrandCapabilities {
    int32_t brand;
    int32_t model;                                // kAnyModel: every model not listed before
    uint32_t mask;
    TextSpec routeName;
    int32_t lowestRoute;
    int32_t highestRoute;
    int32_t routePointLimit;
    TextSpec waypointName;
    TextSpec waypointComment;
};

constexpr TextSpec kUnsupported{};
// Masks combine the bits listed in the header: 0x155 is 0x100 + 0x40 + 0x10 + 0x04 + 0x01, so
// position data, waypoints and routes; 0x144 lacks 0x10 and 0x01, so no routes. Within a brand the
// kAnyModel row must stay last.
constexpr BrandCapabilities kBrandCapabilities[] = {
    {1, kAnyModel, 0x155, {6, NMEACharacterMap::Printable}, kNoLength, kNoLength, 99,
     {6, NMEACharacterMap::Printable}, kUnsupported},
    {3, kAnyModel, 0x100, kUnsupported, kNoLength, kNoLength, 0, kUnsupported, kUnsupported},
    {5, kAnyModel, 0x155, kUnsupported, 1, 99, 99, {6, NMEACharacterMap::UpperSpaceDash},
     {22, NMEACharacterMap::UpperSpaceDash}},
    {6, 1, 0x144, kUnsupported, kNoLength, kNoLength, 99, {6, NMEACharacterMap::UpperAlphanumeric},
     {22, NMEACharacterMap::UpperAlphanumeric}},
    {6, 2, 0x144, kUnsupported, kNoLength, kNoLength, 99, {3, NMEACharacterMap::Digits},
     {22, NMEACharacterMap::UpperAlphanumeric}},
    {6, 3, 0x144, kUnsupported, kNoLength, kNoLength, 99, {3, NMEACharacterMap::Digits},
     {20, NMEACharacterMap::UpperAlphanumeric}},
    {6, 4, 0x144, kUnsupported, kNoLength, kNoLength, 99, {3, NMEACharacterMap::Digits},
     {20, NMEACharacterMap::UpperAlphanumeric}},
    {6, kAnyModel, 0x144, kUnsupported, kNoLength, kNoLength, 99, kUnsupported, kUnsupported},
};

// The first matching row wins: brand 6 with model 2 gets its own row, with model 9 the kAnyModel
// row. Null means the brand has no row at all.
const BrandCapabilities* FindBrand(int32_t brand, int32_t model)
{
    for (const BrandCapabilities& row : kBrandCapabilities)
        if (row.brand == brand && (row.model == model || row.model == kAnyModel)) return &row;
    return nullptr;
}

enum class SmallLetters : uint8_t { Refused, Kept, Capitals };

// What a character map allows besides digits and capitals (every map here
// allows both but Digits, which allows no letters).
struct CharacterMapRow {
    NMEACharacterMap map;
    const char* others;            // further characters allowed as they are
    SmallLetters small;
    bool capitals;
};

// Printable has no row because MapCharacter settles it before searching here. A map added to the
// enum without a row would allow no character.
constexpr CharacterMapRow kCharacterMaps[] = {
    {NMEACharacterMap::UpperSpaceDash, " -", SmallLetters::Capitals, true},
    {NMEACharacterMap::UpperAlphanumeric, "", SmallLetters::Capitals, true},
    {NMEACharacterMap::Digits, "", SmallLetters::Refused, false},
    {NMEACharacterMap::FurunoName, "-", SmallLetters::Capitals, true},
    {NMEACharacterMap::FurunoText1, " &()+-/=?_", SmallLetters::Capitals, true},
    {NMEACharacterMap::FurunoText2, " #&'_", SmallLetters::Capitals, true},
    {NMEACharacterMap::MagellanName, " ", SmallLetters::Capitals, true},
    {NMEACharacterMap::MagellanText, " #%&'()+-./:<=>@", SmallLetters::Kept, true},
};

uint8_t MapCharacter(NMEACharacterMap map, int c)
{
    if (map == NMEACharacterMap::Printable) {
        // The range test comes first because strchr also finds the terminator, so c = 0 would
        // otherwise count as a listed character.
        if (c < 32 || c > 126 || std::strchr("!$*,\\^~", c) != nullptr) return 0;
        return static_cast<uint8_t>(c);
    }
    for (const CharacterMapRow& row : kCharacterMaps) {
        if (row.map != map) continue;
        if (c >= '0' && c <= '9') return static_cast<uint8_t>(c);
        if (c >= 'A' && c <= 'Z') return row.capitals ? static_cast<uint8_t>(c) : 0;
        if (c >= 'a' && c <= 'z') {
            if (row.small == SmallLetters::Kept) return static_cast<uint8_t>(c);
            // Shifts to the capital: 'b' is 98, and 98 - 97 + 65 gives 66, 'B'.
            return row.small == SmallLetters::Capitals ? static_cast<uint8_t>(c - 'a' + 'A') : 0;
        }
        // c > 0 keeps the terminator of the list from matching, so entry 0 of the map stays 0.
        return c > 0 && std::strchr(row.others, c) != nullptr ? static_cast<uint8_t>(c) : 0;
    }
    return 0;
}

// A text the unit lacks keeps the base's "unsupported" record.
void ApplyTextSpec(const TextSpec& spec, CNavMsgTextRule& rule)
{
    if (spec.length != kNoLength) rule = MakeNMEATextRule(spec.length, spec.map);
}

} // namespace

// maxLength must not be negative, since the cast would turn -1 into 4294967295; ApplyTextSpec
// filters kNoLength out before calling.
CNavMsgTextRule MakeNMEATextRule(int32_t maxLength, NMEACharacterMap map)
{
    CNavMsgTextRule rule;
    rule.MaxLength = static_cast<uint32_t>(maxLength);
    for (int c = 0; c < static_cast<int>(rule.Map.size()); ++c) rule.Map[static_cast<std::size_t>(c)] = MapCharacter(map, c);
    return rule;
}

// ---- the connect --------------------------------------------------------------------------

CNMEA0183Transfer::CNMEA0183Transfer(CNavMsgDevice* device) : CNMEATransfer(device) {}

void CNMEA0183Transfer::ConnectToDevice(bool& done)
{
    const CNavMsgDevice* device = Device();
    const BrandCapabilities* row = device != nullptr ? FindBrand(device->Brand(), device->Model()) : nullptr;
    // A missing device ends here too. The throw comes before the first assignment, so a failed
    // connect leaves the capabilities as they were.
    if (row == nullptr) throw CException("CNMEA0183Transfer::ConnectToDevice: unhandled device brand in case.");
    CapabilityMask = row->mask;
    ApplyTextSpec(row->routeName, TextRule1);
    // The limits are unsigned, so a kNoLength route number is stored as 4294967295, the unsigned
    // form of the -1 that marks unnumbered routes.
    CountLimits = {static_cast<uint32_t>(row->lowestRoute), static_cast<uint32_t>(row->highestRoute),
                   static_cast<uint32_t>(row->routePointLimit)};
    ApplyTextSpec(row->waypointName, TextRule2);
    ApplyTextSpec(row->waypointComment, TextRule3);
    done = true;
}


// ---- registration ---------------------------------------------------------------------------

void RegisterNMEA0183Transfer()
{
    CNMEAProtocol::SetTransferMaker(NMEATransferKind::Generic0183,
                                    [](CNavMsgDevice* device, CNMEAProtocol*) -> std::unique_ptr<CNavMsgTransfer> {
                                        // The transfer needs only the device, so the protocol
                                        // argument goes unused; ownership passes to the caller.
                                        return std::make_unique<CNMEA0183Transfer>(device);
                                    });
}

// MXJ2HeaderBytes.h: header payloads and whole chart files built field by
// field from the stored format, independent of the library's writers, so
// that each test can set one stored value to anything. Defaults make a
// sound 1000 x 600 chart in Mercator on WGS 84.
#pragma once

#include "QvLibC/Base/QvMemoryStream.h"
#include "QvLibC/MXJ2/QvMXJ2Constants.h"
#include "QvLibC/MXJ2/QvMXJ2File.h"
#include "tests/MXJ2/MXJ2FileBytes.h"

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

// Turns settable header values into the stored bytes of a chart, in two stages. The Put helpers
// append one value at a time to a byte vector. MXJ2Layout4HeaderBytes::Payload() and
// MXJ2Layout3SectionBytes::Section() use them to write the shared fields in each layout's own
// order, reading the values at the call, so a test must change them first. Layout4Chart then
// frames whole payloads as blocks, while Layout3Chart scrambles the section whose texts and dates
// already carry their own scrambling. The writers do no validation, which lets invalid values
// reach the reader under test.
inline void PutF64(std::vector<uint8_t>& out, double v)
{
    PutU64(out, std::bit_cast<uint64_t>(v));
}
// The u32 length counts bytes and no terminator follows, so an empty text still takes four bytes
// and a zero byte inside a text is kept.
inline void PutText(std::vector<uint8_t>& out, const std::string& text)
{
    PutU32(out, static_cast<uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}
// ScrambleString's rule written out: byte i XOR low byte of (key + 1 + i).
inline std::string ScrambledText(const std::string& text, int32_t key)
{
    std::string out(text);
    // The sum is cut to its low byte, so it wraps: with key 0xF1 byte 0 is XORed with 0xF2 and
    // byte 14 with 0x00. Applying the same key twice restores the text.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(static_cast<uint8_t>(out[i]) ^ static_cast<uint8_t>(key + 1 + static_cast<int32_t>(i)));
    return out;
}
inline void PutDate4(std::vector<uint8_t>& out, uint16_t y, uint8_t m, uint8_t d)
{
    PutU16(out, y);
    out.push_back(m);
    out.push_back(d);
}
// Gives 9 bytes: four for the date, then hour, minute, second and a two-byte millisecond count.
inline void PutDateTime4(std::vector<uint8_t>& out, uint16_t y, uint8_t m, uint8_t d)
{
    PutDate4(out, y, m, d);
    out.insert(out.end(), {12, 0, 0, 0, 0});   // 12:00:00.000
}

struct StoredPoint {
    double x, y;
};

// Fields shared by both layouts.
struct MXJ2HeaderFields {
    // Copied to the front as it is; a length other than 16 shifts every later field.
    std::vector<uint8_t> guid = std::vector<uint8_t>(16, 0x11);
    uint32_t folderNumber = 7;
    uint32_t setNumber = 3;
    std::string folderName = "Wadden", folderDisplayName = "Wadden Sea", setDisplayName = "Texel",
                setName = "Texel", title = "Marsdiep", number = "1801";
    std::vector<std::string> infoTexts = std::vector<std::string>(9, "i");
    uint8_t pointCount = 2;                      // layout 3: stored as the point kind 0 / 1
    // Point i here belongs to point i in `grids`. The first two are opposite outer pixel edges:
    // -0.5 to 999.5 spans 1000 pixels, matched by 100000 grid units.
    std::vector<StoredPoint> pixels = {{-0.5, -0.5}, {999.5, 599.5}, {500, 0}};
    std::vector<StoredPoint> grids = {{500000, 7000000}, {600000, 6950000}, {550000, 7000050}};
    uint8_t selector = 0;                        // Mercator
    // Raw bytes, inserted unchanged; a test that changes `selector` must fill in what that
    // projection stores.
    std::vector<uint8_t> projectionData;         // selector 2: k0, long0
    uint8_t datumKind = 0;
    std::string datumCode = "WGE";               // kind 0
    std::vector<double> datumValues;             // kinds 1 and 2
    uint8_t infoFlag = 1;
    uint8_t sourceFormatByte = 0;
    uint32_t linkCount = 1;                      // stored
    // Lets the stored count disagree with the data: linkCount 5 with linkRecords 1 announces five
    // links and writes one.
    int32_t linkRecords = -1;                    // written; -1: linkCount of them
    uint8_t linkType = 1;

    uint32_t LinkRecords() const { return linkRecords >= 0 ? static_cast<uint32_t>(linkRecords) : linkCount; }
    std::vector<uint8_t> tail;                   // bytes after the last field
};

struct MXJ2Layout4HeaderBytes : MXJ2HeaderFields {
    // When false, the flag byte is still written but the 20 bytes of the two doubles and the date
    // between them are left out.
    bool optionalPresent = true;

    std::vector<uint8_t> Payload() const
    {
        std::vector<uint8_t> b(guid);
        PutU32(b, folderNumber);
        PutU32(b, setNumber);
        for (const std::string* t : {&folderName, &folderDisplayName, &setDisplayName, &setName, &title, &number})
            PutText(b, *t);
        PutU16(b, 42);                            // InfoNumber
        PutText(b, "five");                       // InfoText5
        PutDate4(b, 2007, 3, 4);                  // InfoDate
        for (const std::string& t : infoTexts) PutText(b, t);
        b.push_back(optionalPresent ? 1 : 0);
        if (optionalPresent) {
            PutF64(b, 1.5);
            PutDate4(b, 2008, 5, 6);
            PutF64(b, 2.5);
        }
        PutText(b, "two");                        // InfoText2
        PutU32(b, linkCount);
        for (uint32_t i = 0; i < LinkRecords(); ++i) {
            b.push_back(linkType);
            PutText(b, "link");
            PutText(b, "target");
        }
        b.push_back(pointCount);
        // All pixel points come before all grid points. The bound on the list size keeps a large
        // pointCount from reading past the vector: 200 is stored as 200, yet only the three
        // default points of each list follow.
        for (const auto* points : {&pixels, &grids})
            for (uint32_t i = 0; i < pointCount && i < points->size(); ++i) {
                PutF64(b, (*points)[i].x);
                PutF64(b, (*points)[i].y);
            }
        b.push_back(selector);
        b.insert(b.end(), projectionData.begin(), projectionData.end());
        // Selector 1 is stored without any datum, so neither the kind byte nor its values may
        // appear.
        if (selector != 1) {
            b.push_back(datumKind);
            if (datumKind == 0) PutText(b, datumCode);
            for (double v : datumValues) PutF64(b, v);
        }
        b.push_back(infoFlag);
        b.push_back(sourceFormatByte);
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    }
};

struct MXJ2Layout3SectionBytes : MXJ2HeaderFields {
    double optionalValue1 = 1.5;
    std::vector<std::pair<int32_t, int32_t>> border = {{0, 0}, {1000, 0}, {1000, 600}, {0, 600}};
    // Overrides only the stored count; the vertices written are still those in `border`, so a
    // count of 9 is followed by four pairs by default.
    int32_t borderCount = -1;                    // -1: the size of `border`
    std::string nameText = "name";
    uint32_t infoNumber = 0x10042;               // the reader keeps the low 16 bits

    std::vector<uint8_t> Section() const
    {
        std::vector<uint8_t> b(guid);
        PutU32(b, folderNumber);
        PutU32(b, setNumber);
        // The order differs from layout 4, and each text has its own key, so text and key must
        // move together. Only the first four entries of infoTexts are stored, and the vector must
        // hold at least those four.
        const std::pair<const std::string*, int32_t> texts[] = {
            {&folderName, kMXJ2KeyFolderName},   {&folderDisplayName, kMXJ2KeyFolderDisplayName},
            {&setName, kMXJ2KeySetName},         {&title, kMXJ2KeyTitle},
            {&setDisplayName, kMXJ2KeySetDisplayName}, {&infoTexts[0], kMXJ2KeyInfoText10},
            {&infoTexts[1], kMXJ2KeyInfoText11}, {&infoTexts[2], kMXJ2KeyInfoText6},
            {&infoTexts[3], kMXJ2KeyInfoText5}};
        for (const auto& [text, key] : texts) PutText(b, ScrambledText(*text, key));
        PutU32(b, infoNumber);
        PutText(b, ScrambledText("two", kMXJ2KeyInfoText2));
        PutDate3(b, "20070304", kMXJ2KeyInfoDate);
        // There is no presence flag in this layout: both doubles and the date are written
        // unconditionally.
        PutF64(b, optionalValue1);
        PutF64(b, 2.5);
        PutDate3(b, "20080506", kMXJ2KeyOptionalDate);
        b.push_back(selector);
        // Two points are stored as 0 and three as 1; another value passes through unchanged, so 7
        // gives the kind byte 7.
        b.push_back(pointCount == 2 ? 0 : pointCount == 3 ? 1 : pointCount);
        // A kind other than three points is still followed by two per list, which keeps later
        // fields in place. The lists are not bounds-checked here, so they need that many entries.
        const uint32_t points = pointCount == 3 ? 3 : 2;
        for (const auto* list : {&pixels, &grids})
            for (uint32_t i = 0; i < points; ++i) {
                PutF64(b, (*list)[i].x);
                PutF64(b, (*list)[i].y);
            }
        // Projection data follows the points here, whereas layout 4 puts it directly after the
        // selector.
        b.insert(b.end(), projectionData.begin(), projectionData.end());
        if (selector != 1) {
            b.push_back(datumKind);
            if (datumKind == 0) PutText(b, ScrambledText(datumCode, kMXJ2KeyDatumCode));
            for (double v : datumValues) PutF64(b, v);
        }
        PutU32(b, static_cast<uint32_t>(borderCount >= 0 ? borderCount : static_cast<int32_t>(border.size())));
        for (const auto& [x, y] : border) {
            PutU32(b, static_cast<uint32_t>(x));
            PutU32(b, static_cast<uint32_t>(y));
        }
        b.push_back(infoFlag);
        b.push_back(sourceFormatByte);
        PutDate3(b, "20090708", kMXJ2KeyThirdTime);
        PutText(b, ScrambledText(nameText, kMXJ2KeyNameText));
        PutU32(b, linkCount);
        for (uint32_t i = 0; i < LinkRecords(); ++i) {
            b.push_back(linkType);
            PutText(b, "link");                  // links are not scrambled
            PutText(b, "target");
        }
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    }

private:
    // No length is written, so `digits` must be the full eight characters (yyyymmdd) for the next
    // field to start where it should.
    static void PutDate3(std::vector<uint8_t>& b, const std::string& digits, int32_t key)
    {
        const std::string stored = ScrambledText(digits, key);
        b.insert(b.end(), stored.begin(), stored.end());
    }
};

// Frames a payload as a layout-4 block (scrambled, checksum).
inline std::vector<uint8_t> FramedBlock(const std::vector<uint8_t>& payload)
{
    CMemoryStream source;
    LoadStream(source, payload);
    CMemoryStream block;
    int32_t error = 0;
    WriteMXJ2Block(block, source, error);
    return std::vector<uint8_t>(block.Memory(), block.Memory() + block.GetSize());
}

// A layout-4 chart of `width` x `height` pixels and one level whose tiles
// all point at one dummy payload, with the given blocks.
inline std::vector<uint8_t> Layout4Chart(const std::vector<uint8_t>& headerPayload,
                                         const std::vector<uint8_t>& borderPayload,
                                         const std::vector<uint8_t>& namePayload, int32_t width = 1000,
                                         int32_t height = 600)
{
    CLayout4Bytes file(width, height, 1);
    const uint64_t tile = file.Append(std::vector<uint8_t>(64, 0));
    // Rounds up to whole 256-pixel tiles: 1000 x 600 gives 4 columns by 3 rows, 12 entries.
    const int32_t tiles = ((width + 255) / 256) * ((height + 255) / 256);
    std::vector<std::vector<uint8_t>> entries(static_cast<size_t>(tiles), Entry16(tile, 32, 32));
    file.SetTileTable(entries);
    const std::pair<const std::vector<uint8_t>*, int32_t> blocks[] = {{&namePayload, MXJ2Directory::kNameBlock},
                                                                       {&borderPayload, MXJ2Directory::kBorderBlock},
                                                                       {&headerPayload, MXJ2Directory::kHeaderBlock}};
    for (const auto& [payload, field] : blocks) {
        const std::vector<uint8_t> framed = FramedBlock(*payload);
        // The directory needs the position returned by Append and the framed size, which is larger
        // than the payload's because of the checksum.
        file.Directory().SetBlock(field, {file.Append(framed), framed.size()});
    }
    return file.Bytes();
}

inline std::vector<uint8_t> DefaultNamePayload()
{
    std::vector<uint8_t> b;
    PutText(b, "name");
    for (int i = 0; i < 3; ++i) PutDateTime4(b, 2009, 7, 8);
    return b;
}

// A vertex count and four pairs, 36 bytes. The corners stay at 1000 x 600 even when the chart is
// built with another size.
inline std::vector<uint8_t> DefaultBorderPayload()
{
    std::vector<uint8_t> b;
    PutU32(b, 4);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{1000, 0}, std::pair{1000, 600}, std::pair{0, 600}}) {
        PutU32(b, static_cast<uint32_t>(x));
        PutU32(b, static_cast<uint32_t>(y));
    }
    return b;
}

// A layout-3 chart of `width` x `height` with the given section.
inline std::vector<uint8_t> Layout3Chart(const std::vector<uint8_t>& section, int32_t width = 1000, int32_t height = 600)
{
    CLayout3Bytes file(width, height);
    std::vector<uint8_t> bytes = file.Bytes();
    // Replace the builder's 16-byte dummy section by this one, scrambled.
    bytes.resize(file.SectionOffset());
    // The first mask byte is the key's low byte XOR its high byte; a key of 0x1234 would give
    // 0x26. The mask then grows by one per byte and wraps at 256.
    const uint8_t start = static_cast<uint8_t>((kMXJ2Layout3SectionKey & 0xFF) ^ (kMXJ2Layout3SectionKey >> 8));
    for (size_t i = 0; i < section.size(); ++i) bytes.push_back(static_cast<uint8_t>(section[i] ^ (start + i)));
    // The key goes last and unscrambled, so the section and its key end the file at section.size()
    // + 2 bytes.
    PutU16(bytes, kMXJ2Layout3SectionKey);
    return bytes;
}

// Sections: shared pieces (identifier, numbers, texts, points, links, source
// format, section key); the layout-4 header block; the layout-3 header
// section; writers.
#include "QvLibC/MXJ2/QvMXJ2HeaderBlock.h"

#include "QvLibC/Base/QvChecksums.h"
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvMemoryStream.h"
#include "QvLibC/Base/QvStreamFunctions.h"
#include "QvLibC/MXJ2/QvMXJ2Constants.h"
#include "QvLibC/MXJ2/QvMXJ2CoordinateRecord.h"
#include "QvLibC/MXJ2/QvMXJ2File.h"
#include "QvLibC/MXJ2/QvMXJ2StoredValues.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// ---- Shared pieces ---------------------------------------------------------------------

using TextMember = CStr CMXJ2ChartHeader::*;

// One stored text of a chart header: the member it fills, the warning raised when it is empty and,
// for layout 3, the key of its own scrambling. The reader and the writer of a layout walk the same
// table, so the row order is the stored order, and moving a row changes both sides of the format
// at once.
struct TextRow {
    TextMember text;
    uint32_t warningWhenEmpty;   // 0: none
    int32_t layout3Key;          // ScrambleString key of the layout-3 field
};

// Layout-4 rows 4 to 9.
constexpr TextRow kLayout4Names[] = {
    {&CMXJ2ChartHeader::FolderName, kMXJ2WarningNoFolderName, 0},
    {&CMXJ2ChartHeader::FolderDisplayName, kMXJ2WarningNoFolderDisplayName, 0},
    {&CMXJ2ChartHeader::SetDisplayName, kMXJ2WarningNoSetDisplayName, 0},
    {&CMXJ2ChartHeader::SetName, kMXJ2WarningNoSetName, 0},
    {&CMXJ2ChartHeader::Title, kMXJ2WarningNoTitle, 0},
    {&CMXJ2ChartHeader::Number, kMXJ2WarningNoNumber, 0},
};

// Layout-4 row 13.
constexpr TextMember kLayout4InfoTexts[] = {
    &CMXJ2ChartHeader::InfoText1, &CMXJ2ChartHeader::InfoText3, &CMXJ2ChartHeader::InfoText4,
    &CMXJ2ChartHeader::InfoText7, &CMXJ2ChartHeader::InfoText9, &CMXJ2ChartHeader::InfoText8,
    &CMXJ2ChartHeader::InfoText6, &CMXJ2ChartHeader::InfoText10, &CMXJ2ChartHeader::InfoText11,
};

// Layout-3 row 4.
constexpr TextRow kLayout3Texts[] = {
    {&CMXJ2ChartHeader::FolderName, 0, kMXJ2KeyFolderName},
    {&CMXJ2ChartHeader::FolderDisplayName, 0, kMXJ2KeyFolderDisplayName},
    {&CMXJ2ChartHeader::SetName, 0, kMXJ2KeySetName},
    {&CMXJ2ChartHeader::Title, kMXJ2WarningNoTitle, kMXJ2KeyTitle},
    {&CMXJ2ChartHeader::SetDisplayName, 0, kMXJ2KeySetDisplayName},
    {&CMXJ2ChartHeader::InfoText10, 0, kMXJ2KeyInfoText10},
    {&CMXJ2ChartHeader::InfoText11, 0, kMXJ2KeyInfoText11},
    {&CMXJ2ChartHeader::InfoText6, 0, kMXJ2KeyInfoText6},
    {&CMXJ2ChartHeader::InfoText5, 0, kMXJ2KeyInfoText5},
};

// Stored source format bytes, indexed by the SourceFormat value.
constexpr uint8_t kStoredSourceFormats[] = {0, 1, 3};

// The layout-3 section's scramble start: the XOR of its key's two bytes.
uint8_t SectionScrambleStart(uint16_t key)
{
    // For a key of 0x1234 this gives 0x34 ^ 0x12 = 0x26. Reader and writer both derive the start
    // here, so a section is unscrambled with the value it was scrambled with.
    return static_cast<uint8_t>((key & 0xFF) ^ (key >> 8));
}

// The identifier; 16 zero bytes are replaced by the fold of the whole data.
bool ReadGuid(CMemoryStream& data, CMXJ2ChartHeader& header, uint32_t& warnings, int32_t& error)
{
    // Expects `data` to hold the payload already unscrambled. Layout 3 gets here after
    // ScrambleMXJ2Bytes has run; on scrambled bytes both the zero test and the fold would give a
    // different identifier.
    if (!StreamReadBuffer(data, header.ChartGuid, sizeof header.ChartGuid, error)) return false;
    if (std::all_of(std::begin(header.ChartGuid), std::end(header.ChartGuid), [](uint8_t b) { return b == 0; })) {
        // The fold covers the payload from its first byte, the 16 zero bytes just read included,
        // and not just the part after the read position.
        XorFoldChecksum(header.ChartGuid, data.Memory(), static_cast<int32_t>(data.GetSize()));
        warnings |= kMXJ2WarningComputedGuid;
    }
    return true;
}

// The limits are tested on the unsigned values, so a stored 0xFFFFFFFF is refused with
// ErrFileFormat and cannot become -1 in the signed members. The folder number is stored before the
// set number is read, so a bad set number still leaves the new folder number in the header.
bool ReadFolderAndSet(CStream& data, CMXJ2ChartHeader& header, int32_t& error)
{
    uint32_t folder = 0;
    uint32_t set = 0;
    if (!StreamRead32(data, folder, error)) return false;
    if (folder > kMXJ2MaxFolderNumber) { error = ErrFileFormat; return false; }
    header.FolderNumber = static_cast<int32_t>(folder);
    if (!StreamRead32(data, set, error)) return false;
    if (set > kMXJ2MaxSetNumber) { error = ErrFileFormat; return false; }
    header.SetNumber = static_cast<int32_t>(set);
    return true;
}

// Reads one text in the form its layout uses: plain in layout 4, scrambled with the row's key in
// layout 3. An empty text is not an error; it raises the row's warning bit, and a row with 0 there
// raises nothing.
bool ReadText(CStream& data, const TextRow& row, MXJ2Layout layout, CMXJ2ChartHeader& header, uint32_t& warnings,
              int32_t& error)
{
    CStr& text = header.*row.text;
    const bool read = layout == MXJ2Layout::Layout4 ? StreamReadString(data, text, error)
                                                    : ReadMXJ2ScrambledString(data, row.layout3Key, text, error);
    if (!read) return false;
    if (text.IsEmpty()) warnings |= row.warningWhenEmpty;
    return true;
}

// Builds the value from little-endian bytes whatever the byte order of the machine: the loop
// starts at p[7], which ends up in the top byte. The bytes 00 00 00 00 00 00 F0 3F become
// 0x3FF0000000000000, which is 1.0.
double LoadDouble(const uint8_t* p)
{
    uint64_t bits = 0;
    for (int32_t i = 7; i >= 0; --i) bits = bits << 8 | p[i];
    return std::bit_cast<double>(bits);
}

// All pixel points in one piece, then all grid points in one piece.
bool ReadPoints(CStream& data, int32_t count, CMXJ2ChartHeader& header, int32_t& error)
{
    // The buffers hold three points per set, so `count` must not exceed 3; both callers check it
    // first. With 2 points, 32 bytes of pixel points are followed by 32 bytes of grid points, and
    // the third point of each set is passed on as a default CPoint2D. The header is changed only
    // after both sets have been read.
    constexpr int32_t kPointBytes = 16;
    uint8_t bytes[2][3 * kPointBytes] = {};
    CPoint2D points[2][3];
    for (int32_t set = 0; set < 2; ++set) {
        if (!StreamReadBuffer(data, bytes[set], count * kPointBytes, error)) return false;
        for (int32_t i = 0; i < count; ++i)
            points[set][i] = {LoadDouble(bytes[set] + i * kPointBytes), LoadDouble(bytes[set] + i * kPointBytes + 8)};
    }
    header.SetCalibrationPoints(count, points[0][0], points[0][1], points[0][2], points[1][0], points[1][1],
                                points[1][2]);
    return true;
}

// Appends to `links` without clearing it. The count is not checked in advance: if it promises more
// links than the data holds, the loop ends at the first read that fails, and the links added
// before that stay in the list.
bool ReadLinks(CStream& data, CKeyValueList& links, int32_t& error)
{
    uint32_t count = 0;
    if (!StreamRead32(data, count, error)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t type = 0;
        CStr name;
        CStr target;
        if (!StreamRead8(data, type, error)) return false;
        if (type >= kMXJ2LinkTypeCount) { error = ErrChartLinkType; return false; }
        if (!StreamReadString(data, name, error) || !StreamReadString(data, target, error)) return false;
        links.Add(type, name, target);
    }
    return true;
}

// The member keeps the index of the stored byte in the table, not the byte itself: a stored 3 is
// found at index 2 and becomes 2. A stored 2 is not in the table and is refused, and the header's
// value then stays as it was.
bool ReadSourceFormat(CStream& data, CMXJ2ChartHeader& header, int32_t& error)
{
    uint8_t stored = 0;
    if (!StreamRead8(data, stored, error)) return false;
    for (uint8_t value = 0; value < std::size(kStoredSourceFormats); ++value) {
        if (kStoredSourceFormats[value] == stored) {
            header.SourceFormat = value;
            return true;
        }
    }
    error = ErrChartSourceFormat;
    return false;
}

// ---- The layout-4 header block -----------------------------------------------------------

void ReadLayout4Payload(CMemoryStream& p, CMXJ2ChartHeader& h, uint32_t& warnings, int32_t& error)
{
    // The rows carry no offsets or tags, so each read starts where the one before it ended. A row
    // left out or moved would make the rows after it read the wrong bytes; WriteLayout4Payload
    // must keep the same order.
    if (!ReadGuid(p, h, warnings, error) || !ReadFolderAndSet(p, h, error)) return;
    for (const TextRow& row : kLayout4Names)
        if (!ReadText(p, row, MXJ2Layout::Layout4, h, warnings, error)) return;
    if (!StreamRead16(p, h.InfoNumber, error) || !StreamReadString(p, h.InfoText5, error) ||
        !ReadMXJ2Date(p, h.InfoDate, error))
        return;
    for (TextMember text : kLayout4InfoTexts)
        if (!StreamReadString(p, h.*text, error)) return;
    uint8_t present = 0;
    if (!StreamRead8(p, present, error)) return;
    double value1 = 0.0, value2 = 0.0;
    DateTime date = 0.0;
    // With a present byte of 0 nothing is stored for the three values and the next row follows
    // directly; any other byte counts as present. The date lies between the two numbers here,
    // while layout 3 stores it after both.
    if (present != 0 &&
        (!StreamRead64c(p, value1, error) || !ReadMXJ2Date(p, date, error) || !StreamRead64c(p, value2, error)))
        return;
    h.SetOptionalValues(present != 0, value1, value2, date);
    if (!StreamReadString(p, h.InfoText2, error) || !ReadLinks(p, h.Links, error)) return;
    uint8_t pointCount = 0;
    if (!StreamRead8(p, pointCount, error)) return;
    // Must come before ReadPoints, whose buffers have room for three points per set.
    if (pointCount != 2 && pointCount != 3) { error = ErrCalibPointCount; return; }
    uint8_t selector = 0;
    if (!ReadPoints(p, pointCount, h, error) || !StreamRead8(p, selector, error)) return;
    // Read into a local and copied once complete, so a failure part of the way leaves the header's
    // coordinate system unchanged. Layout 4 passes an empty image description in the place where
    // layout 3 passes the header and the image size.
    CCoordinateSystem system;
    ReadMXJ2CoordinateSystemData(p, selector, MXJ2Layout::Layout4, MXJ2Layout3Image{}, system, error);
    if (error != ErrNone) return;
    h.CoordinateSystem = system;
    if (!StreamRead8(p, h.InfoFlag, error)) return;
    ReadSourceFormat(p, h, error);
}

// ---- The layout-3 header section -----------------------------------------------------------

void ReadLayout3Payload(CMemoryStream& s, const MXJ2Layout3Image& image, CMXJ2ChartHeader& h, CChartBorder& border,
                        CMXJ2NameRecord& nameRecord, uint32_t& warnings, int32_t& error)
{
    if (!ReadGuid(s, h, warnings, error) || !ReadFolderAndSet(s, h, error)) return;
    for (const TextRow& row : kLayout3Texts)
        if (!ReadText(s, row, MXJ2Layout::Layout3, h, warnings, error)) return;
    // Stored in 32 bits although the member has 16: 0x00012345 is kept as 0x2345. Reading just 16
    // bits would start the next string two bytes too early.
    uint32_t infoNumber = 0;
    if (!StreamRead32(s, infoNumber, error)) return;
    h.InfoNumber = static_cast<uint16_t>(infoNumber);
    if (!ReadMXJ2ScrambledString(s, kMXJ2KeyInfoText2, h.InfoText2, error) ||
        !ReadMXJ2Layout3Date(s, kMXJ2KeyInfoDate, h.InfoDate, error))
        return;
    double value1 = 0.0, value2 = 0.0;
    DateTime date = 0.0;
    // Layout 3 has no present byte. The three values are stored even when they mean nothing, so
    // they must be read in either case to reach the selector behind them.
    if (!StreamRead64c(s, value1, error) || !StreamRead64c(s, value2, error) ||
        !ReadMXJ2Layout3Date(s, kMXJ2KeyOptionalDate, date, error))
        return;
    // The first value decides: 1.5 means present, while the limit itself means absent because the
    // comparison is strict. A NaN compares false and so counts as absent too.
    h.SetOptionalValues(value1 < kMXJ2Layout3OptionalLimit, value1, value2, date);
    uint8_t selector = 0;
    uint8_t pointKind = 0;
    // The selector is stored ahead of the points, but the data it describes comes after them, so
    // it is kept until the coordinate system is read. In layout 4 the two are adjacent.
    if (!StreamRead8(s, selector, error) || !StreamRead8(s, pointKind, error)) return;
    // The byte is a kind and not a count: 0 stands for two points, 1 for three. Larger values are
    // refused before ReadPoints is given a count.
    if (pointKind > 1) { error = ErrCalibPointCount; return; }
    if (!ReadPoints(s, pointKind == 0 ? 2 : 3, h, error)) return;
    CCoordinateSystem system;
    // `image` points to the same header that is being filled here, so the points have to be stored
    // in it before this call. The header's own coordinate system is not set yet at this moment.
    ReadMXJ2CoordinateSystemData(s, selector, MXJ2Layout::Layout3, image, system, error);
    if (error != ErrNone) return;
    h.CoordinateSystem = system;
    // The border and the name record have no blocks of their own in layout 3, so they are filled
    // in the middle of the header rows. An error in either one ends the header read as well,
    // before the links are reached.
    ReadChartBorderPoints(s, border, BorderCountRule::Layout3, warnings, error);
    if (error != ErrNone || !StreamRead8(s, h.InfoFlag, error) || !ReadSourceFormat(s, h, error) ||
        !ReadMXJ2Layout3Date(s, kMXJ2KeyThirdTime, nameRecord.ThirdTime, error) ||
        !ReadMXJ2ScrambledString(s, kMXJ2KeyNameText, nameRecord.Text, error))
        return;
    ReadLinks(s, h.Links, error);
}

// ---- Writers ---------------------------------------------------------------------------------

void WriteLinkList(CStream& stream, const CKeyValueList& links, int32_t& error)
{
    // The count goes out before the links are checked, so a refused link type leaves an unfinished
    // list in the stream. That does no harm because both payload writers work in memory and their
    // callers drop the payload on an error. The key is signed here, hence the extra test for
    // negative values.
    if (!StreamWrite32(stream, static_cast<uint32_t>(links.Count()), error)) return;
    for (const CKeyValueRecord* link : links) {
        if (link->key < 0 || link->key >= kMXJ2LinkTypeCount) { error = ErrChartLinkType; return; }
        if (!StreamWrite8(stream, static_cast<uint32_t>(link->key), error) ||
            !StreamWriteString(stream, link->name, error) || !StreamWriteString(stream, link->value, error))
            return;
    }
}

// Stored byte of a source format: 0, 1, 2 -> 0, 1, 3; false with
// ErrChartSourceFormat for any other value.
bool StoredSourceFormat(uint8_t sourceFormat, uint8_t& stored, int32_t& error)
{
    error = ErrNone;
    if (sourceFormat >= std::size(kStoredSourceFormats)) {
        error = ErrChartSourceFormat;
        return false;
    }
    stored = kStoredSourceFormats[sourceFormat];
    return true;
}

// Writes x and y of the pixel points, then of the grid points, the order ReadPoints expects.
// PointCount must have passed the check in WritePayloadStart, since it bounds the walk through
// both arrays.
bool WritePoints(CStream& out, const CMXJ2ChartHeader& h, int32_t& error)
{
    for (const CPoint2D* points : {h.PixelPoints, h.GridPoints})
        for (int32_t i = 0; i < h.PointCount; ++i)
            if (!StreamWrite64b(out, points[i].x, error) || !StreamWrite64b(out, points[i].y, error)) return false;
    return true;
}

// Both layouts: the values that the stored form cannot hold are refused
// before anything is written (the selector and the stored source format are
// returned); then the identifier and the folder and set numbers.
bool WritePayloadStart(CStream& out, const CMXJ2ChartHeader& h, uint8_t& selector, uint8_t& sourceFormat,
                       int32_t& error)
{
    if (h.PointCount != 2 && h.PointCount != 3) {
        error = ErrCalibPointCount;
        return false;
    }
    // The selector and the source format byte are worked out here but stored much later, at places
    // that differ between the layouts, so they go back to the caller.
    return MXJ2CoordinateSelector(h.CoordinateSystem, selector, error) &&
           StoredSourceFormat(h.SourceFormat, sourceFormat, error) &&
           StreamWriteBuffer(out, h.ChartGuid, sizeof h.ChartGuid, error) &&
           StreamWrite32(out, static_cast<uint32_t>(h.FolderNumber), error) &&
           StreamWrite32(out, static_cast<uint32_t>(h.SetNumber), error);
}

void WriteLayout4Payload(CStream& out, const CMXJ2ChartHeader& h, int32_t& error)
{
    uint8_t selector = 0;
    uint8_t sourceFormat = 0;
    // Once `ok` is false each later `ok && ...` skips its write, so the payload ends at the first
    // failure and `error` keeps the reason for it.
    bool ok = WritePayloadStart(out, h, selector, sourceFormat, error);
    for (const TextRow& row : kLayout4Names) ok = ok && StreamWriteString(out, h.*row.text, error);
    ok = ok && StreamWrite16(out, h.InfoNumber, error) && StreamWriteString(out, h.InfoText5, error) &&
         WriteMXJ2Date(out, h.InfoDate, error);
    for (TextMember text : kLayout4InfoTexts) ok = ok && StreamWriteString(out, h.*text, error);
    ok = ok && StreamWrite8(out, h.HasOptionalValues ? 1u : 0u, error);
    if (h.HasOptionalValues)
        ok = ok && StreamWrite64b(out, h.OptionalValue1, error) && WriteMXJ2Date(out, h.OptionalDate, error) &&
             StreamWrite64b(out, h.OptionalValue2, error);
    ok = ok && StreamWriteString(out, h.InfoText2, error);
    if (!ok) return;
    WriteLinkList(out, h.Links, error);
    if (error != ErrNone || !StreamWrite8(out, static_cast<uint32_t>(h.PointCount), error) ||
        !WritePoints(out, h, error) || !StreamWrite8(out, selector, error))
        return;
    WriteMXJ2CoordinateSystemData(out, h.CoordinateSystem, MXJ2Layout::Layout4, error);
    if (error == ErrNone && StreamWrite8(out, h.InfoFlag, error)) StreamWrite8(out, sourceFormat, error);
}

// The rows of ReadLayout3Payload, before the section's scrambling.
void WriteLayout3Payload(CStream& out, const CMXJ2ChartHeader& h, const CChartBorder& border,
                         const CMXJ2NameRecord& nameRecord, int32_t& error)
{
    uint8_t selector = 0;
    uint8_t sourceFormat = 0;
    bool ok = WritePayloadStart(out, h, selector, sourceFormat, error);
    for (const TextRow& row : kLayout3Texts) ok = ok && WriteMXJ2ScrambledString(out, row.layout3Key, h.*row.text, error);
    // An absent optional record is stored with a first value of 2 pi, which
    // the reader takes for absent.
    const double value1 = h.HasOptionalValues ? h.OptionalValue1 : kMXJ2Layout3OptionalLimit;
    // InfoNumber is widened to 32 bits because the layout-3 reader takes four bytes for it. The
    // second value and the date are written even when the optional record is absent, as the reader
    // always consumes them.
    ok = ok && StreamWrite32(out, h.InfoNumber, error) &&
         WriteMXJ2ScrambledString(out, kMXJ2KeyInfoText2, h.InfoText2, error) &&
         WriteMXJ2Layout3Date(out, kMXJ2KeyInfoDate, h.InfoDate, error) && StreamWrite64b(out, value1, error) &&
         StreamWrite64b(out, h.OptionalValue2, error) &&
         WriteMXJ2Layout3Date(out, kMXJ2KeyOptionalDate, h.OptionalDate, error) &&
         StreamWrite8(out, selector, error) && StreamWrite8(out, h.PointCount == 2 ? 0u : 1u, error) &&
         WritePoints(out, h, error);
    if (!ok) return;
    WriteMXJ2CoordinateSystemData(out, h.CoordinateSystem, MXJ2Layout::Layout3, error);
    if (error != ErrNone) return;
    WriteChartBorderPoints(out, border, BorderCountRule::Layout3, error);
    if (error != ErrNone || !StreamWrite8(out, h.InfoFlag, error) || !StreamWrite8(out, sourceFormat, error) ||
        !WriteMXJ2Layout3Date(out, kMXJ2KeyThirdTime, nameRecord.ThirdTime, error) ||
        !WriteMXJ2ScrambledString(out, kMXJ2KeyNameText, nameRecord.Text, error))
        return;
    WriteLinkList(out, h.Links, error);
}

} // namespace

void ReadMXJ2HeaderBlock(CStream& file, const MXJ2BlockRef& block, CMXJ2ChartHeader& header, uint32_t& warnings,
                         int32_t& error)
{
    CMemoryStream payload;
    // The header is not reset here, unlike in the layout-3 read. If the read stops early, the rows
    // it did not reach keep what the header held before the call.
    ReadMXJ2Block(file, block.offset, block.length, payload, error);
    if (error == ErrNone) ReadLayout4Payload(payload, header, warnings, error);
}

void ReadMXJ2Layout3Section(CStream& file, uint64_t sectionOffset, int32_t width, int32_t height,
                            CMXJ2ChartHeader& header, CChartBorder& border, CMXJ2NameRecord& nameRecord,
                            uint32_t& warnings, int32_t& error)
{
    // The order of the tests matters because the sizes are unsigned: the first keeps the
    // subtraction from wrapping, the second ensures at least one byte of section, and only then is
    // the length meaningful for the third. With 1000 bytes and an offset of 600 the key lies at
    // 998 and the section has 398 bytes; an offset of 998 is refused.
    const uint64_t fileSize = static_cast<uint64_t>(file.GetSize());
    if (fileSize < kMXJ2Layout3SectionKeySize || sectionOffset >= fileSize - kMXJ2Layout3SectionKeySize ||
        fileSize - kMXJ2Layout3SectionKeySize - sectionOffset > kMXJ2MaxBlockBytes) {
        error = ErrFileFormat;
        return;
    }
    const int64_t sectionLength = static_cast<int64_t>(fileSize - kMXJ2Layout3SectionKeySize - sectionOffset);
    uint16_t key = 0;
    // The key lies behind the section but is needed to unscramble it, so it is fetched first and
    // the file is then moved back to the start of the section.
    file.Seek(static_cast<int64_t>(fileSize) - kMXJ2Layout3SectionKeySize, kSeekFromStart, error);
    if (error != ErrNone || !StreamRead16(file, key, error)) return;
    CMemoryStream section;
    file.Seek(static_cast<int64_t>(sectionOffset), kSeekFromStart, error);
    if (error != ErrNone) return;
    StreamCopy(section, file, sectionLength, error);
    if (error != ErrNone) return;
    // This undoes the outer scrambling over the whole section, so it has to come before the first
    // row is read. The strings and dates are still scrambled one by one afterwards and are undone
    // by their own readers.
    ScrambleMXJ2Bytes(section.Memory(), sectionLength, SectionScrambleStart(key));
    // The copy leaves the position at the end of the section, and the rows are read from its
    // start.
    section.Seek(0, kSeekFromStart, error);
    // The reset waits until the section is in memory, so a bad offset or a failed file read leaves
    // the header untouched. The border and the name record are not reset here.
    header.Reset();
    ReadLayout3Payload(section, MXJ2Layout3Image{&header, width, height}, header, border, nameRecord, warnings, error);
}

void WriteMXJ2HeaderBlock(CStream& file, const CMXJ2ChartHeader& header, int32_t& error)
{
    // The payload is completed in memory before the file is touched, so a value that is refused
    // leaves no partial block in the file.
    CMemoryStream payload;
    error = ErrNone;
    WriteLayout4Payload(payload, header, error);
    if (error == ErrNone) WriteMXJ2Block(file, payload, error);
}

void WriteMXJ2Layout3Section(CStream& file, const CMXJ2ChartHeader& header, const CChartBorder& border,
                             const CMXJ2NameRecord& nameRecord, int32_t& error)
{
    CMemoryStream section;
    error = ErrNone;
    WriteLayout3Payload(section, header, border, nameRecord, error);
    if (error != ErrNone) return;
    // The reader calls the same function with the same start to get the rows back, so scrambling
    // twice must restore the bytes.
    ScrambleMXJ2Bytes(section.Memory(), section.GetSize(), SectionScrambleStart(kMXJ2Layout3SectionKey));
    // The key follows in plain form, outside the scrambled bytes, because the reader needs it
    // before it can unscramble anything.
    if (StreamWriteBuffer(file, section.Memory(), static_cast<int32_t>(section.GetSize()), error))
        StreamWrite16(file, kMXJ2Layout3SectionKey, error);
}

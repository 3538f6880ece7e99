// QvMXJ2HeaderBlock.h: reading and writing the header information of a
// chart file: the layout-4 header block and the layout-3 header section.
//
// Layout-4 header block payload, in stored order (strings: u32 length and
// Windows-1252 bytes; dates: QvMXJ2StoredValues.h):
//    1 16 bytes ChartGuid          12 date InfoDate
//    2 u32 FolderNumber <= 0xFFFFF 13 9 strings InfoText1, 3, 4, 7, 9, 8, 6, 10, 11
//    3 u32 SetNumber <= 47         14 u8 present; then f64, date, f64 optional values
//    4 string FolderName           15 string InfoText2
//    5 string FolderDisplayName    16 link list
//    6 string SetDisplayName       17 u8 point count, 2 or 3
//    7 string SetName              18 pixel points (x, y f64 each)
//    8 string Title                19 grid points
//    9 string Number               20 u8 selector and coordinate-system data
//   10 u16 InfoNumber              21 u8 InfoFlag
//   11 string InfoText5            22 u8 source format 0, 1 or 3 (-> 0, 1, 2)
// Layout-3 header section (unscrambled by its u16 key at the file end;
// strings and dates also scrambled field by field, links not):
//    1 16 bytes ChartGuid           10 u8 point kind: 0 -> 2 points, 1 -> 3
//    2 u32 FolderNumber             11 pixel points
//    3 u32 SetNumber                12 grid points
//    4 9 strings FolderName,        13 coordinate-system data
//      FolderDisplayName, SetName,  14 border: i32 count, count x {i32 x, y}
//      Title, SetDisplayName,       15 u8 InfoFlag
//      InfoText10, 11, 6, 5         16 u8 source format
//    5 u32 InfoNumber (low 16 bits) 17 layout-3 date: name record ThirdTime
//    6 string InfoText2             18 string: name record Text
//    7 layout-3 date InfoDate       19 link list
//    8 f64, f64, layout-3 date: the optional values, present when the
//      first is below 2 pi
//    9 u8 coordinate-system selector
// Link list: u32 count, then count x {u8 type 0 or 1, string name, string
// target}.
//
// A ChartGuid stored as 16 zero bytes is replaced by XorFoldChecksum of the
// whole unscrambled payload (layout 4) or section (layout 3) and sets warning
// 0x100. Warnings for empty texts: 0x02 Title (both layouts); layout 4 also
// 0x04 Number, 0x08 SetDisplayName, 0x10 SetName, 0x20 FolderDisplayName,
// 0x40 FolderName. Each value is stored once it has been read and checked;
// the first failing read or check ends the reader with its error.
#pragma once

#include "QvLibC/Base/QvStream.h"
#include "QvLibC/MXJ2/QvChartBorder.h"
#include "QvLibC/MXJ2/QvMXJ2ChartHeader.h"
#include "QvLibC/MXJ2/QvMXJ2Directory.h"
#include "QvLibC/MXJ2/QvMXJ2NameRecord.h"

#include <cstdint>

// Warning bits of the header information.
constexpr uint32_t kMXJ2WarningNoTitle = 0x02;
constexpr uint32_t kMXJ2WarningNoNumber = 0x04;
constexpr uint32_t kMXJ2WarningNoSetDisplayName = 0x08;
constexpr uint32_t kMXJ2WarningNoSetName = 0x10;
constexpr uint32_t kMXJ2WarningNoFolderDisplayName = 0x20;
constexpr uint32_t kMXJ2WarningNoFolderName = 0x40;
constexpr uint32_t kMXJ2WarningComputedGuid = 0x100;

// The layout-4 header block (entry 4 of the header-block reader table).
void ReadMXJ2HeaderBlock(CStream& file, const MXJ2BlockRef& block, CMXJ2ChartHeader& header, uint32_t& warnings,
                         int32_t& error);

// Writes the header as a layout-4 header block at the file's position. A
// projection kind without a selector gives ErrProjectionUnknown, a source
// format above 2 ErrChartSourceFormat, a link type other than 0 or 1
// ErrChartLinkType, a point count other than 2 or 3 ErrCalibPointCount, a
// datum without a stored form ErrChartDatumType. Never called by the program.
void WriteMXJ2HeaderBlock(CStream& file, const CMXJ2ChartHeader& header, int32_t& error);

// The layout-3 header section: from `sectionOffset` to the file end - 2,
// unscrambled with the u16 key in the file's last two bytes; then the header
// (reset first), the border and the name record. `width` and `height` are
// the image's (a shift datum needs the centre pixel). A section longer than
// kMXJ2MaxBlockBytes gives ErrFileFormat.
void ReadMXJ2Layout3Section(CStream& file, uint64_t sectionOffset, int32_t width, int32_t height,
                            CMXJ2ChartHeader& header, CChartBorder& border, CMXJ2NameRecord& nameRecord,
                            uint32_t& warnings, int32_t& error);

// Writes the layout-3 header section at the file's position: the rows the
// reader reads, scrambled, then the u16 key kMXJ2Layout3SectionKey, so the
// section ends 2 bytes before the file's end when nothing follows it. The
// refusals of WriteMXJ2HeaderBlock, and ErrConversion for a date the
// layout-3 form cannot hold. Never called by the program: the chart tools
// write old-layout files for the reader's tests.
void WriteMXJ2Layout3Section(CStream& file, const CMXJ2ChartHeader& header, const CChartBorder& border,
                             const CMXJ2NameRecord& nameRecord, int32_t& error);

// QvMXJ2Constants.h: the fixed values of the MXJ2 chart format, shared by the
// reader in this library and the chart writer in tools/mxj2writer.
//
// Most values are the format's own (tag, version words, tile and block
// sizes). The rest are choices the format leaves to whoever writes files for
// this program: the scramble keys, the alpha threshold of the writer, the
// contents of directory fields the reader skips, and the limits with which
// the reader refuses files that no writer produces. Reader and writer take
// every one of them from here, so a chart written by our writer always reads
// back.
#pragma once

#include <cstdint>

// ---- File start -------------------------------------------------------------

// The 8 tag bytes at offset 0, without terminator.
constexpr char kMXJ2Tag[8] = {'Q', 'z', 'n', ' ', 'M', 'X', 'J', '2'};
constexpr int32_t kMXJ2TagSize = 8;
constexpr int32_t kMXJ2FileStartSize = 12;              // tag and u32 version word

// Version words and the ids they map to (the version table of the reader).
constexpr uint32_t kMXJ2VersionWord1 = 0x01000000;      // id 1, refused
constexpr uint32_t kMXJ2VersionWord2 = 0x01000001;      // id 2, refused
constexpr uint32_t kMXJ2VersionWordLayout3 = 0x01000002;
constexpr uint32_t kMXJ2VersionWordLayout4 = 0x02000000; // the newest
constexpr int32_t kMXJ2VersionIdNone = 0;
constexpr int32_t kMXJ2VersionIdLayout3 = 3;
constexpr int32_t kMXJ2VersionIdLayout4 = 4;
constexpr int32_t kMXJ2VersionCount = 5;                // rows of the version table

// ---- Pyramid and tiles ---------------------------------------------------------

constexpr int32_t kMXJ2TileSize = 256;                  // pixels, both directions
constexpr int32_t kMXJ2TilePixels = kMXJ2TileSize * kMXJ2TileSize;
constexpr int32_t kMXJ2BlockSize = 16;                  // colour blocks of 16 x 16 pixels
constexpr int32_t kMXJ2BlocksPerRow = kMXJ2TileSize / kMXJ2BlockSize;
constexpr int32_t kMXJ2BlockPixels = kMXJ2BlockSize * kMXJ2BlockSize;
constexpr int32_t kMXJ2Layout3LevelCount = 5;           // layout 3 always stores 5 levels
// Level i halves the image i times with a divisor 2^i of 32 bits, so level
// index 32 has no size: at most 32 levels (indices 0..31).
constexpr int32_t kMXJ2MaxLevelCount = 32;
// Tile columns and rows of a level are 16-bit, so a level is at most
// 65,535 tiles = 16,776,960 pixels wide or high.
constexpr uint32_t kMXJ2MaxTilesPerSide = 0xFFFF;
constexpr uint32_t kMXJ2MaxImageSide = kMXJ2MaxTilesPerSide * kMXJ2TileSize;
// Offsets of the compact tile index keep 40 bits.
constexpr uint64_t kMXJ2OffsetMask = (uint64_t{1} << 40) - 1;

// The largest stored tile an encoder can produce is about 600 KB (a palette
// of 65,535 colours, every block with a 253-entry sub-palette and one-pixel
// runs, and 65,536 one-pixel alpha runs). Anything above 1 MiB is refused
// before a buffer is allocated for it.
constexpr uint32_t kMXJ2MaxStoredTileBytes = 1u << 20;

// Tile palette sizes: u16, 0 = direct colours.
constexpr uint32_t kMXJ2MaxPaletteSize = 0xFFFF;
// Block modes (8-bit field or byte at the start of each colour block).
constexpr uint32_t kMXJ2ModeUniform = 0;                // one colour for the block
constexpr uint32_t kMXJ2ModeMaxSubPalette = 253;        // 1..253: sub-palette of that size, then runs
constexpr uint32_t kMXJ2ModeRuns = 254;                 // runs of full values
constexpr uint32_t kMXJ2ModeRaw = 255;                  // one full value per pixel
constexpr uint32_t kMXJ2ModeBits = 8;
constexpr uint32_t kMXJ2RunFlagBits = 1;                // 1 repeat run, 0 plain run
constexpr uint32_t kMXJ2RunLengthBits = 8;              // run length - 1
constexpr uint32_t kMXJ2MaxRunLength = 256;
constexpr uint32_t kMXJ2DirectColourBits = 24;          // bits 0-7 blue, 8-15 green, 16-23 red
// Alpha runs (u16): bit 15 set = opaque, clear = transparent; the rest the
// pixel count, where an opaque count of 0 means the whole tile (65,536).
constexpr uint16_t kMXJ2AlphaOpaqueBit = 0x8000;
constexpr uint16_t kMXJ2AlphaCountMask = 0x7FFF;

// The writer stores a pixel as opaque when its alpha is at least this value,
// else as transparent; the format keeps no other alpha.
constexpr uint8_t kMXJ2AlphaThreshold = 128;

// ---- Layout 4 --------------------------------------------------------------------

constexpr int32_t kMXJ2DirectoryOffset = 12;
constexpr int32_t kMXJ2DirectorySize = 164;
constexpr int32_t kMXJ2TileLocationSize = 16;           // u64 offset, i32 first, i32 second length
constexpr int32_t kMXJ2TileUpdateSize = 20;             // i32 tile, u64 offset, i32, i32
constexpr int32_t kMXJ2BlockChecksumSize = 4;

// Blocks hold the header, the name record and the border: a few KiB; a
// border of a million points takes 8 MiB. A longer block, or layout-3 header
// section, is refused before its payload is copied into memory.
constexpr uint32_t kMXJ2MaxBlockBytes = 16u << 20;

// Payload byte i of a layout-4 block is stored XORed with (K + i) mod 256.
constexpr uint8_t kMXJ2BlockKey = 0xA7;

// ---- Layout 3 --------------------------------------------------------------------

constexpr int32_t kMXJ2Layout3TablesOffset = 32;        // after section offset, width, height, count
constexpr int32_t kMXJ2Layout3TileSize = 16;            // u64 offset, u64 length
constexpr int32_t kMXJ2Layout3UpdateSize = 20;          // i32 tile, u64 offset, u64 length
constexpr int32_t kMXJ2Layout3SectionKeySize = 2;       // u16 at the end of the file
// Texts of the optional record are present when the first value is below 2 pi.
constexpr double kMXJ2Layout3OptionalLimit = 6.283185307179586;

// The section key the writer stores; the section's start value is the XOR of
// its two bytes.
constexpr uint16_t kMXJ2Layout3SectionKey = 0x5C39;

// ScrambleString keys of the layout-3 section's strings and dates, one per
// field (only the low 8 bits of key + 1 + i matter, so they are bytes).
enum MXJ2Layout3FieldKey : int32_t {
    kMXJ2KeyFolderName = 0x13,
    kMXJ2KeyFolderDisplayName = 0x2B,
    kMXJ2KeySetName = 0x37,
    kMXJ2KeyTitle = 0x41,
    kMXJ2KeySetDisplayName = 0x5E,
    kMXJ2KeyInfoText10 = 0x62,
    kMXJ2KeyInfoText11 = 0x79,
    kMXJ2KeyInfoText6 = 0x8D,
    kMXJ2KeyInfoText5 = 0x94,
    kMXJ2KeyInfoText2 = 0xA3,
    kMXJ2KeyInfoDate = 0xB6,
    kMXJ2KeyOptionalDate = 0xC5,
    kMXJ2KeyDatumCode = 0xD8,
    kMXJ2KeyThirdTime = 0xE4,
    kMXJ2KeyNameText = 0xF1,
};

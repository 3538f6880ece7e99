// QvMXJ2Directory.h: the 164-byte directory of a layout-4 chart file (file
// offset 12), kept as raw bytes; fields are read and written byte-wise,
// little-endian, so the record needs no alignment. Layout 3 fills a record of
// the same shape (QvMXJ2File.h).
//
//  record  file  size  field
//    0      12    16   two u64, not read by the program (the writer: 0)
//   16      28     8   u64 tile table offset
//   24      36     8   u64, not read (the writer: the tile table's bytes)
//   32      44     8   u64 tile table count (level-0 tiles)
//   40      52    16   two u64, not read (the writer: 0)
//   56      68     8   u64 update table offset
//   64      76     8   u64, not read (the writer: the update table's bytes)
//   72      84     8   u64 update table count
//   80      92     8   u64 mipmap tile table offset
//   88     100     8   u64, not read (the writer: the mipmap table's bytes)
//   96     108     8   u64 mipmap tile table count
//  104     116    16   block reference of the name block
//  120     132    16   block reference of the border block
//  136     148    16   block reference of the header block
//  152     164     4   i32 image width in pixels
//  156     168     4   i32 image height in pixels
//  160     172     4   i32 level count
// A block reference is {u64 offset, u64 length including the 4-byte
// checksum}; only the low 32 bits of the length are used.
#pragma once

#include "QvLibC/MXJ2/QvMXJ2Constants.h"

#include <cstdint>

struct MXJ2BlockRef {
    uint64_t offset = 0;
    uint64_t length = 0;
};

struct MXJ2Directory {
    // Record offsets of the fields.
    static constexpr int32_t kTileTableOffset = 16;
    static constexpr int32_t kTileTableBytes = 24;
    static constexpr int32_t kTileTableCount = 32;
    static constexpr int32_t kUpdateTableOffset = 56;
    static constexpr int32_t kUpdateTableBytes = 64;
    static constexpr int32_t kUpdateTableCount = 72;
    static constexpr int32_t kMipmapTableOffset = 80;
    static constexpr int32_t kMipmapTableBytes = 88;
    static constexpr int32_t kMipmapTableCount = 96;
    static constexpr int32_t kNameBlock = 104;
    static constexpr int32_t kBorderBlock = 120;
    static constexpr int32_t kHeaderBlock = 136;
    static constexpr int32_t kWidth = 152;
    static constexpr int32_t kHeight = 156;
    static constexpr int32_t kLevelCount = 160;

    uint64_t U64(int32_t at) const
    {
        uint64_t value = 0;
        for (int32_t i = 7; i >= 0; --i) value = value << 8 | bytes[at + i];
        return value;
    }
    int32_t I32(int32_t at) const
    {
        uint32_t value = 0;
        for (int32_t i = 3; i >= 0; --i) value = value << 8 | bytes[at + i];
        return static_cast<int32_t>(value);
    }
    MXJ2BlockRef Block(int32_t at) const { return {U64(at), U64(at + 8)}; }

    void SetU64(int32_t at, uint64_t value)
    {
        for (int32_t i = 0; i < 8; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    void SetI32(int32_t at, int32_t value)
    {
        for (int32_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    }
    void SetBlock(int32_t at, const MXJ2BlockRef& block)
    {
        SetU64(at, block.offset);
        SetU64(at + 8, block.length);
    }

    int32_t Width() const { return I32(kWidth); }
    int32_t Height() const { return I32(kHeight); }
    int32_t LevelCount() const { return I32(kLevelCount); }

    uint8_t bytes[kMXJ2DirectorySize] = {};
};
static_assert(sizeof(MXJ2Directory) == kMXJ2DirectorySize);

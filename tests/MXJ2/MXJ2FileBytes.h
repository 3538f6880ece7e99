// MXJ2FileBytes.h: chart files built byte by byte for the container tests,
// so that each test can spoil exactly one field. Values little-endian.
#pragma once

#include "QvLibC/Base/QvMemoryStream.h"
#include "QvLibC/MXJ2/QvMXJ2Constants.h"
#include "QvLibC/MXJ2/QvMXJ2Directory.h"

#include <cstdint>
#include <optional>
#include <vector>

// Assembles chart files in memory as byte vectors, with small writers for single values below and
// two builders above them. CLayout4Bytes grows one buffer as data and tables are appended, and
// keeps the directory apart until Bytes() copies it into the space held for it. CLayout3Bytes
// stores only sizes, updates and overrides, and computes all offsets when Bytes() or an offset
// getter runs. A test therefore sets up or spoils the builder first, calls Bytes() last, and
// passes the result to LoadStream().
inline void PutU16(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 2; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void PutU64(std::vector<uint8_t>& out, uint64_t v)
{
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline uint32_t LoadU32(const uint8_t* p)
{
    // Each byte is widened to unsigned before the shift; left as a promoted int, a top byte of
    // 0x80 or more would shift into the sign bit. The bytes 02 00 00 01 give 0x01000002.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Replaces the stream's content by `bytes` and moves to their end.
inline void LoadStream(CMemoryStream& stream, const std::vector<uint8_t>& bytes)
{
    int32_t error = 0;
    // Cut to zero first, so that no old bytes stay behind a shorter new content.
    stream.SetSize(0, error);
    stream.Seek(0, kSeekFromStart, error);
    // The data pointer of an empty vector may be null, so nothing is written for one.
    if (!bytes.empty()) stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()), error);
}

// A layout-4 tile or mipmap table entry: u64 offset, i32 first, i32 second length.
inline std::vector<uint8_t> Entry16(uint64_t offset, int32_t first, int32_t second)
{
    std::vector<uint8_t> e;
    PutU64(e, offset);
    // Negative lengths keep their bit pattern: -1 is stored as FF FF FF FF, which lets a test
    // write a length that no sound file has.
    PutU32(e, static_cast<uint32_t>(first));
    PutU32(e, static_cast<uint32_t>(second));
    return e;
}

// A layout-4 update entry: i32 tile, u64 offset, i32 first, i32 second length.
inline std::vector<uint8_t> Update20(int32_t tile, uint64_t offset, int32_t first, int32_t second)
{
    std::vector<uint8_t> e;
    PutU32(e, static_cast<uint32_t>(tile));
    PutU64(e, offset);
    PutU32(e, static_cast<uint32_t>(first));
    PutU32(e, static_cast<uint32_t>(second));
    return e;
}

// Tag, version 0x02000000, the directory (written out by Bytes()), then
// whatever is appended; tables are appended where they are set.
class CLayout4Bytes {
public:
    CLayout4Bytes(int32_t width, int32_t height, int32_t levels)
    {
        m_bytes.assign(kMXJ2Tag, kMXJ2Tag + kMXJ2TagSize);
        PutU32(m_bytes, kMXJ2VersionWordLayout4);
        // Holds the directory's place with zeros, so the first Append() returns the offset just
        // behind the directory.
        m_bytes.resize(kMXJ2DirectoryOffset + kMXJ2DirectorySize, 0);
        m_directory.SetI32(MXJ2Directory::kWidth, width);
        m_directory.SetI32(MXJ2Directory::kHeight, height);
        m_directory.SetI32(MXJ2Directory::kLevelCount, levels);
    }

    // Returns the offset at which the data begins, ready to be put into a table entry.
    uint64_t Append(const std::vector<uint8_t>& data)
    {
        const uint64_t offset = m_bytes.size();
        m_bytes.insert(m_bytes.end(), data.begin(), data.end());
        return offset;
    }
    void SetTileTable(const std::vector<std::vector<uint8_t>>& entries)
    {
        SetTable(MXJ2Directory::kTileTableOffset, MXJ2Directory::kTileTableCount, entries);
    }
    void SetMipmapTable(const std::vector<std::vector<uint8_t>>& entries)
    {
        SetTable(MXJ2Directory::kMipmapTableOffset, MXJ2Directory::kMipmapTableCount, entries);
    }
    void SetUpdateTable(const std::vector<std::vector<uint8_t>>& entries)
    {
        SetTable(MXJ2Directory::kUpdateTableOffset, MXJ2Directory::kUpdateTableCount, entries);
    }
    // Writable, so a test can spoil a field after the tables are set. The order matters: a later
    // table setter overwrites that table's offset and count again.
    MXJ2Directory& Directory() { return m_directory; }

    // Works on a copy, so the builder can be changed and written out again.
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> bytes(m_bytes);
        std::copy(m_directory.bytes, m_directory.bytes + kMXJ2DirectorySize, bytes.begin() + kMXJ2DirectoryOffset);
        return bytes;
    }

private:
    // Setting a table a second time appends a new one and points the directory at it; the old
    // entries stay in the file as bytes that the directory no longer refers to.
    void SetTable(int32_t offsetField, int32_t countField, const std::vector<std::vector<uint8_t>>& entries)
    {
        // The size must be taken before the loop appends anything, since it is the offset of the
        // first entry.
        m_directory.SetU64(offsetField, m_bytes.size());
        m_directory.SetU64(countField, entries.size());
        for (const auto& e : entries) Append(e);
    }

    std::vector<uint8_t> m_bytes;
    MXJ2Directory m_directory;
};

// A layout-3 file: start, tile table (tile i at payload + i, length 5 + i),
// updates, 64 payload bytes, a 16-byte section, the u16 section key. Setters
// override single stored fields; Bytes() lays the file out anew.
class CLayout3Bytes {
public:
    struct Update {
        int32_t tile;
        // Signed, so that an update can also point in front of the payload.
        int64_t payloadOffset;   // relative to PayloadOffset()
        uint64_t length;
    };

    CLayout3Bytes(int32_t width, int32_t height) : m_width(width), m_height(height)
    {
        for (int32_t level = 0; level < kMXJ2Layout3LevelCount; ++level) {
            // Both divisions round up: at level 3 a width of 300 becomes (300 + 7) >> 3 = 38
            // pixels, which still takes one tile of 256.
            const uint64_t w = (static_cast<uint64_t>(width) + (1ull << level) - 1) >> level;
            const uint64_t h = (static_cast<uint64_t>(height) + (1ull << level) - 1) >> level;
            m_tileTotal += static_cast<int32_t>(((w + 255) / 256) * ((h + 255) / 256));
        }
        // The stored values start out true. Changing them later alters what the header says, while
        // m_tileTotal still decides how many entries are written.
        m_storedCount = m_tileTotal;
        m_storedWidth = width;
        m_storedHeight = height;
    }

    void SetStoredTileCount(int32_t count) { m_storedCount = count; }
    void SetSize(int32_t width, int32_t height) { m_storedWidth = width; m_storedHeight = height; }
    void SetSectionOffset(uint64_t offset) { m_sectionOffset = offset; }
    // Holds one override: a second call replaces the first, and a tile number outside the table
    // changes nothing.
    void SetTile(int32_t tile, uint64_t offset, uint64_t length) { m_tileOverride = {tile, offset, length}; }
    // Each update makes the tables 20 bytes longer and so moves PayloadOffset() and
    // SectionOffset(); offsets fetched before this call no longer fit.
    void SetUpdates(std::vector<Update> updates) { m_updates = std::move(updates); }

    uint64_t PayloadOffset() const
    {
        // The 4 is the update count, which is stored even when it is 0. For 300 x 200 without
        // updates this is 32 + 16 * 6 + 4 = 132.
        return kMXJ2Layout3TablesOffset + 16ull * m_tileTotal + 4 + 20ull * m_updates.size();
    }
    uint64_t SectionOffset() const { return PayloadOffset() + kPayloadBytes; }

    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> b(kMXJ2Tag, kMXJ2Tag + kMXJ2TagSize);
        PutU32(b, kMXJ2VersionWordLayout3);
        PutU64(b, m_sectionOffset.value_or(SectionOffset()));
        PutU32(b, static_cast<uint32_t>(m_storedWidth));
        PutU32(b, static_cast<uint32_t>(m_storedHeight));
        PutU32(b, static_cast<uint32_t>(m_storedCount));
        for (int32_t i = 0; i < m_tileTotal; ++i) {
            if (m_tileOverride && m_tileOverride->tile == i) {
                PutU64(b, m_tileOverride->offset);
                PutU64(b, m_tileOverride->length);
            } else {
                // The ranges overlap, which is harmless for table tests; the distinct lengths show
                // which entry a tile got. With 6 tiles the last range ends 15 bytes into the
                // payload.
                PutU64(b, PayloadOffset() + static_cast<uint64_t>(i));
                PutU64(b, 5u + static_cast<uint64_t>(i));
            }
        }
        PutU32(b, static_cast<uint32_t>(m_updates.size()));
        for (const Update& u : m_updates) {
            PutU32(b, static_cast<uint32_t>(u.tile));
            // Added as signed numbers, so a negative payloadOffset moves back from the payload's
            // start.
            PutU64(b, static_cast<uint64_t>(static_cast<int64_t>(PayloadOffset()) + u.payloadOffset));
            PutU64(b, u.length);
        }
        b.resize(b.size() + kPayloadBytes, 0xCD);
        b.resize(b.size() + kSectionBytes, 0x00);
        // The key comes after the 16 section bytes, so the file ends 18 bytes after
        // SectionOffset().
        PutU16(b, kMXJ2Layout3SectionKey);
        return b;
    }

private:
    struct TileOverride {
        int32_t tile;
        uint64_t offset;
        uint64_t length;
    };
    static constexpr uint64_t kPayloadBytes = 64;
    static constexpr uint64_t kSectionBytes = 16;

    int32_t m_width;
    int32_t m_height;
    int32_t m_tileTotal = 0;
    int32_t m_storedCount = 0;
    int32_t m_storedWidth = 0;
    int32_t m_storedHeight = 0;
    // Empty means that Bytes() writes the computed SectionOffset().
    std::optional<uint64_t> m_sectionOffset;
    std::optional<TileOverride> m_tileOverride;
    std::vector<Update> m_updates;
};

// QvMXJ2BitReader.h: the bit stream of a tile's colour data, bounds-checked.
//
// Fields are taken least significant bit first from consecutive
// little-endian 32-bit words. A new word is taken only when the current one
// has fewer unread bits than the next field needs, and the field then takes
// its low bits from the end of the old word and its high bits from the start
// of the new one. Little-endian words read least significant bit first are
// the bytes read least significant bit first, so the reader keeps only the
// bit position and reads each field from the (unaligned) bytes at it; a
// stream always ends on a word boundary: End() points just after the last
// word a field touched.
//
// Example: bytes D1 00 00 00 read as three 3-bit fields give 1, 2, 3
// (0xD1 = 110 100 01 from the top; bits 0-2 = 001, 3-5 = 010, 6-8 = 011).
//
// Bounds: the stream may use the whole words before `end` (a trailing
// partial word is never taken). A field that would need a bit beyond them
// fails the reader: the field reads as 0, the position stays, Failed() turns
// true and stays true, and nothing before or after the data is touched.
// Callers read a bounded number of fields (a block has 256 pixels) and check
// Failed() once per block, which keeps the hot path free of extra branches.
//
// Wide reads for the decoder's hot loops: when CanPeek(n) holds, the next n
// bits and 64 beyond them lie inside the stream, and Peek64() / Skip() read
// them without any check.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

class CMXJ2BitReader {
public:
    // The stream starts at `data` with no unread bits; `end` is just after
    // the last byte the stream may use.
    CMXJ2BitReader(const uint8_t* data, const uint8_t* end)
        : m_data(data), m_limit(end > data ? static_cast<uint64_t>((end - data) / 4) * 32u : 0u)
    {
    }

    // The next field of `bits` bits, 1..24.
    uint32_t Read(uint32_t bits)
    {
        // Inside the stream with a whole 32-bit load to spare: one unaligned
        // load holds the field (at most 7 + 24 bits).
        if (m_position + 32u <= m_limit) [[likely]] {
            const uint32_t value = (Load32(m_data + (m_position >> 3)) >> (m_position & 7u)) & Mask(bits);
            m_position += bits;
            return value;
        }
        return ReadNearEnd(bits);
    }

    // True when the next `bits` bits and 64 more lie inside the stream.
    bool CanPeek(uint64_t bits) const { return m_position + bits + 64u <= m_limit; }
    // At least the next 57 bits, the next one in bit 0 (only after CanPeek).
    uint64_t Peek64() const { return Load64(m_data + (m_position >> 3)) >> (m_position & 7u); }
    void Skip(uint32_t bits) { m_position += bits; }

    bool Failed() const { return m_failed; }
    // Just after the last word the stream touched.
    const uint8_t* End() const { return m_data + (m_position + 31u) / 32u * 4u; }

private:
    static constexpr uint32_t Mask(uint32_t bits) { return (1u << bits) - 1u; }

    static uint32_t Load32(const uint8_t* bytes)
    {
        uint32_t value = 0;
        std::memcpy(&value, bytes, sizeof value);
        if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap32(value);
        return value;
    }

    static uint64_t Load64(const uint8_t* bytes)
    {
        uint64_t value = 0;
        std::memcpy(&value, bytes, sizeof value);
        if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap64(value);
        return value;
    }

    // The last 32 bits of the stream: bytes one by one, none past the last
    // whole word.
    uint32_t ReadNearEnd(uint32_t bits)
    {
        if (m_position + bits > m_limit) {
            m_failed = true;
            return 0;
        }
        const uint64_t first = m_position >> 3;
        const uint64_t last = (m_position + bits + 7u) >> 3;      // just after the field's last byte
        uint64_t window = 0;
        for (uint64_t byte = first; byte < last; ++byte)
            window |= static_cast<uint64_t>(m_data[byte]) << (8u * (byte - first));
        const uint32_t value = static_cast<uint32_t>(window >> (m_position & 7u)) & Mask(bits);
        m_position += bits;
        return value;
    }

    const uint8_t* m_data;
    uint64_t m_limit;          // bits in the stream's whole words
    uint64_t m_position = 0;   // bits read
    bool m_failed = false;
};

// QvMXJ2BitReader.h: the bit stream of a tile's colour data, bounds-checked.
//
// Fields are taken least significant bit first from consecutive
// little-endian 32-bit words. The reader keeps one word and the count of its
// unread bits; a new word is taken only when the current one has fewer
// unread bits than the next field needs, and the field then takes its low
// bits from the end of the old word and its high bits from the start of the
// new one. So a stream always ends on a word boundary: it used the words it
// touched, and End() points just after the last of them.
//
// Example: bytes D1 00 00 00 read as three 3-bit fields give 1, 2, 3
// (0xD1 = 110 100 01 from the top; bits 0-2 = 001, 3-5 = 010, 6-8 = 011).
//
// Bounds: a word is taken only when all 4 of its bytes lie before `end`.
// Otherwise the reader fails: the field reads as 0, Failed() turns true and
// stays true, and nothing before or after the data is touched. Callers read a
// bounded number of fields (a block has 256 pixels) and check Failed() once
// per block, which keeps the hot path free of extra branches.
#pragma once

#include <cstddef>
#include <cstdint>

class CMXJ2BitReader {
public:
    // The stream starts at `data` with no unread bits; `end` is just after
    // the last byte the stream may use.
    CMXJ2BitReader(const uint8_t* data, const uint8_t* end) : m_next(data), m_end(end) {}

    // The next field of `bits` bits, 1..24.
    uint32_t Read(uint32_t bits)
    {
        if (bits <= m_unread) {
            const uint32_t value = m_word & Mask(bits);
            m_word >>= bits;             // bits <= 24: no shift by 32
            m_unread -= bits;
            return value;
        }
        const uint32_t lowBits = m_unread;
        const uint32_t low = m_word;     // consumed bits are already shifted out
        const uint32_t word = FetchWord();
        const uint32_t highBits = bits - lowBits;
        m_word = word >> highBits;       // highBits is 1..24
        m_unread = 32u - highBits;
        return low | ((word & Mask(highBits)) << lowBits);
    }

    bool Failed() const { return m_failed; }
    // Just after the last word the stream touched.
    const uint8_t* End() const { return m_next; }

private:
    static constexpr uint32_t Mask(uint32_t bits) { return (1u << bits) - 1u; }

    uint32_t FetchWord()
    {
        if (m_end - m_next < 4) {
            m_failed = true;
            return 0;
        }
        const uint32_t word = static_cast<uint32_t>(m_next[0]) | static_cast<uint32_t>(m_next[1]) << 8 |
                              static_cast<uint32_t>(m_next[2]) << 16 | static_cast<uint32_t>(m_next[3]) << 24;
        m_next += 4;
        return word;
    }

    const uint8_t* m_next;
    const uint8_t* m_end;
    uint32_t m_word = 0;
    uint32_t m_unread = 0;
    bool m_failed = false;
};

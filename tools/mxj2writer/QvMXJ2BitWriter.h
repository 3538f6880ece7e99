// QvMXJ2BitWriter.h: writes the bit stream of a tile's colour data, the
// inverse of CMXJ2BitReader (QvLibC/MXJ2/QvMXJ2BitReader.h).
//
// Fields are packed least significant bit first into consecutive
// little-endian 32-bit words, each field continuing where the last one
// ended; Finish() pads the last word with zero bits, so a stream always ends
// on a word boundary, as the reader expects.
#pragma once

#include <cstdint>
#include <vector>

class CMXJ2BitWriter {
public:
    // Appends to `out`; the stream starts at its current end.
    explicit CMXJ2BitWriter(std::vector<uint8_t>& out) : m_out(out) {}

    // The low `bits` bits (1..24) of `value`.
    void Write(uint32_t value, uint32_t bits)
    {
        m_pending |= static_cast<uint64_t>(value & ((1u << bits) - 1u)) << m_pendingBits;
        m_pendingBits += bits;
        if (m_pendingBits >= 32) {
            EmitWord(static_cast<uint32_t>(m_pending));
            m_pending >>= 32;
            m_pendingBits -= 32;
        }
    }

    // Ends the stream: a partial last word is written with zero bits above.
    void Finish()
    {
        if (m_pendingBits > 0) EmitWord(static_cast<uint32_t>(m_pending));
        m_pending = 0;
        m_pendingBits = 0;
    }

private:
    void EmitWord(uint32_t word)
    {
        for (int shift = 0; shift < 32; shift += 8) m_out.push_back(static_cast<uint8_t>(word >> shift));
    }

    std::vector<uint8_t>& m_out;
    uint64_t m_pending = 0;
    uint32_t m_pendingBits = 0;
};

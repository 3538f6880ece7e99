/*
 * Turns the armoured text of an AIS payload into packed bits and reads numbers and text out of
 * them. AisDearmourPayload has to fill the buffer first; the readers then address it by bit
 * position, counted from 0 with the most significant bit of each byte first. They all go through
 * AisBitAt, so bits outside the message read as 0 instead of raising an error. A rejected payload
 * leaves the buffer empty.
 */
#include "QvAisBitBuffer.h"

#include "QvLibC/Base/QvErrors.h"

#include <algorithm>
#include <cstring>

namespace {

// Lies outside the six-bit range 0..63, so it cannot be mistaken for a decoded value.
constexpr uint8_t kAisInvalidArmour = 0xFF;

// 6-bit value of each armour character, kAisInvalidArmour outside '0'..'W' and '`'..'w'.
constexpr std::array<uint8_t, 256> MakeAisArmourTable()
{
    std::array<uint8_t, 256> table{};
    for (auto& value : table) value = kAisInvalidArmour;
    // The two ranges join without a gap: "0".."W" give 0..39 and "`".."w" give 40..63.
    for (int c = '0'; c <= 'W'; ++c) table[c] = static_cast<uint8_t>(c - 48);
    for (int c = '`'; c <= 'w'; ++c) table[c] = static_cast<uint8_t>(c - 56);
    return table;
}

constexpr std::array<uint8_t, 256> kAisArmourValues = MakeAisArmourTable();

void ClearAisBuffer(CAisBitBuffer& buffer)
{
    // PutAisSixBits only sets bits and never clears them, so remains of an earlier message would
    // mix into the next one.
    buffer.bytes.fill(0);
    buffer.byteCount = 0;
    buffer.bitCount = 0;
}

// Appends 6 bits at bit position `bit` of a zeroed buffer.
void PutAisSixBits(CAisBitBuffer& buffer, int32_t bit, uint8_t value)
{
    for (int32_t i = 0; i < 6; ++i, ++bit) {
        // A group may straddle two bytes: at bit 6 its first bit goes to mask 0x02 of byte 0, its
        // last, bit 11, to mask 0x10 of byte 1.
        if ((value >> (5 - i)) & 1U) buffer.bytes[static_cast<std::size_t>(bit >> 3)] |= static_cast<uint8_t>(0x80U >> (bit & 7));
    }
}

bool AisBitAt(const CAisBitBuffer& buffer, int32_t bit)
{
    if (bit < 0 || bit >= buffer.bitCount) return false;
    return (buffer.bytes[static_cast<std::size_t>(bit >> 3)] >> (7 - (bit & 7))) & 1U;
}

} // namespace

void AisDearmourPayload(CAisBitBuffer& buffer, const CStr& payload, int32_t fillBits, int32_t& error)
{
    ClearAisBuffer(buffer);
    const int32_t characters = payload.Length();
    // Computed in 64 bits so that a very long payload cannot overflow before the range check. The
    // check has to come before the loop, as PutAisSixBits tests no bounds. An empty payload
    // without fill bits passes and gives an empty message.
    const int64_t bits = int64_t{6} * characters - fillBits;
    if (fillBits < 0 || fillBits > kAisMaxFillBits || bits < 0 || bits > kAisMaxMessageBits) {
        error = ErrConversion;
        return;
    }
    bool invalid = false;
    for (int32_t i = 0; i < characters; ++i) {
        const uint8_t value = kAisArmourValues[static_cast<unsigned char>(payload[i])];
        invalid = invalid || value == kAisInvalidArmour;
        PutAisSixBits(buffer, 6 * i, value & 0x3F);
    }
    if (invalid) {
        ClearAisBuffer(buffer);
        error = ErrConversion;
        return;
    }
    // byteCount covers the fill bits, bitCount does not: 28 characters with 2 fill bits give 21
    // bytes and 166 bits.
    buffer.byteCount = (6 * characters + 7) / 8;
    buffer.bitCount = static_cast<int32_t>(bits);
    error = ErrNone;
}

uint32_t AisGetBits(int32_t first, int32_t count, const CAisBitBuffer& buffer)
{
    if (count < 1 || count > 32 || first < 0) return 0;
    uint32_t value = 0;
    for (int32_t i = 0; i < count; ++i) value = (value << 1) | (AisBitAt(buffer, first + i) ? 1U : 0U);
    return value;
}

uint32_t AisGetByteBits(int32_t first, int32_t count, const CAisBitBuffer& buffer)
{
    if (count > 8) return 0;
    return AisGetBits(first, count, buffer);
}

int32_t AisGetSignedBits(int32_t first, int32_t count, const CAisBitBuffer& buffer)
{
    if (count < 2 || count > 32) return 0;
    const uint32_t raw = AisGetBits(first, count, buffer);
    const uint32_t signBit = 1U << (count - 1);
    // With 4 bits, raw 14 (1110) becomes 14 ^ 8 = 6, then 6 - 8 = -2; raw 6 becomes 14 - 8 = 6.
    return static_cast<int32_t>((raw ^ signBit) - signBit);   // sign extension without shifts of negatives
}

int32_t AisGetText(int32_t first, int32_t count, char* text, std::size_t capacity, const CAisBitBuffer& buffer,
                   AisLeadingBlanks leadingBlanks)
{
    if (capacity == 0) return 0;
    // count is in characters of six bits; one place of the capacity is kept for the terminating 0.
    const int32_t readable = static_cast<int32_t>(std::min<std::size_t>(capacity - 1, static_cast<std::size_t>(std::max(count, 0))));
    std::memset(text, 0, capacity);
    int32_t zeros = 0;
    int32_t stored = 0;
    bool ended = false;
    for (int32_t i = 0; i < readable; ++i) {
        const uint32_t value = AisGetBits(first + 6 * i, 6, buffer);
        if (value == 0) {
            ++zeros;
            ended = true;                                          // "@": padding from here on
        }
        // The loop runs on after the first "@" only to count zeros for the return value; later
        // characters are not stored.
        if (ended) continue;
        // 1 becomes "A" (65); 32..63 are already their own character codes.
        const char c = static_cast<char>(value < 32 ? value + 64 : value);
        if (stored == 0 && c == ' ' && leadingBlanks == AisLeadingBlanks::Skip) continue;
        text[stored++] = c;
    }
    while (stored > 0 && text[stored - 1] == ' ') text[--stored] = 0;
    // 0 means every group read was "@" or none was read, which includes text wholly past the
    // message end. A text of blanks gives 1 with an empty string.
    return (readable == 0 || zeros == readable) ? 0 : 1;
}

bool AisTextHasPadding(int32_t first, int32_t count, const CAisBitBuffer& buffer)
{
    for (int32_t i = 0; i < count; ++i)
        if (AisGetBits(first + 6 * i, 6, buffer) == 0) return true;
    return false;
}

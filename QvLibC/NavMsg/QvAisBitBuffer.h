// QvAisBitBuffer.h: the bits of one AIS message (ITU-R M.1371) and the
// reading of its fields.
//
// The AIS receiver device joins the sentences of a VDM or VDO message into
// one payload text and turns it into a CAisBitBuffer with AisDearmourPayload;
// the navigation model's decoders (QvNav, QvAisMessages.h) read the fields.
// The de-armouring lives here, below the navigation model, so that the
// receiver of the instrument link can call it without a library cycle.
//
// Bit 0 of the message is the most significant bit of byte 0, bit 8 the most
// significant bit of byte 1, and so on; fields are read most significant bit
// first. Every read is bounded: bits at or beyond `bitCount` read as 0, so a
// decoder handed a short message reads zeros, never memory outside the buffer.
#pragma once

#include "QvLibC/Base/QvStr.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The standard's longest message: five slots, 1008 bits = 168 payload characters.
constexpr int32_t kAisMaxMessageBits = 1008;
constexpr int32_t kAisMaxMessageBytes = kAisMaxMessageBits / 8;          // 126
// The shortest message that holds the header (type, repeat indicator, MMSI).
constexpr int32_t kAisHeaderBits = 38;
// Fill bits of the sentence's fill-bit field: 0 .. 5.
constexpr int32_t kAisMaxFillBits = 5;

struct CAisBitBuffer {
    std::array<uint8_t, kAisMaxMessageBytes> bytes{};
    int32_t byteCount = 0;                           // ceil(6 * characters / 8)
    int32_t bitCount = 0;                            // 6 * characters - fill bits
};

// Turns the armoured payload (6 bits a character: '0'..'W' = 0..39,
// '`'..'w' = 40..63) into `buffer`. Error 0 on success; ErrConversion (5,
// "A conversion error occured") when a character is outside both ranges,
// when fillBits is not 0 .. 5 or more than the payload holds, or when the
// message would exceed 1008 bits. On error the buffer holds no message
// (byte and bit count 0) and the caller drops the message.
void AisDearmourPayload(CAisBitBuffer& buffer, const CStr& payload, int32_t fillBits, int32_t& error);

// The `count` bits (1 .. 32) from bit `first` as an unsigned number, the
// first bit most significant. Bits at or beyond the bit count read as 0; a
// count outside 1 .. 32 or a negative first bit gives 0.
uint32_t AisGetBits(int32_t first, int32_t count, const CAisBitBuffer& buffer);

// A field of at most 8 bits (count 1 .. 8), as AisGetBits.
uint32_t AisGetByteBits(int32_t first, int32_t count, const CAisBitBuffer& buffer);

// A signed two's complement field of `count` bits (2 .. 32), sign-extended.
int32_t AisGetSignedBits(int32_t first, int32_t count, const CAisBitBuffer& buffer);

enum class AisLeadingBlanks { Skip, Keep };

// `count` 6-bit characters from bit `first` into `text` (capacity bytes,
// at least 1): value v becomes v + 64 below 32, else v ("@", "A".."Z", blank,
// digits). Leading blanks are skipped (kept for a text that continues
// another, such as an aid's name extension), the text ends at the first "@"
// (the padding; what a station sends after it is not text), the array is
// zero-filled after the stored characters, and trailing blanks are removed.
// At most capacity - 1 characters are read. Result (availability): 0 when
// count is 0 or every character had the value 0, else 1; a text of blanks
// only is thus available but empty.
int32_t AisGetText(int32_t first, int32_t count, char* text, std::size_t capacity, const CAisBitBuffer& buffer,
                   AisLeadingBlanks leadingBlanks = AisLeadingBlanks::Skip);

template <std::size_t N>
int32_t AisGetText(int32_t first, int32_t count, char (&text)[N], const CAisBitBuffer& buffer,
                   AisLeadingBlanks leadingBlanks = AisLeadingBlanks::Skip)
{
    return AisGetText(first, count, text, N, buffer, leadingBlanks);
}

// Whether the `count` characters from bit `first` hold an "@" (value 0).
bool AisTextHasPadding(int32_t first, int32_t count, const CAisBitBuffer& buffer);

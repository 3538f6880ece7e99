/*
 * Checks how an armoured AIS payload becomes bits and how fields are read back out of them. Each
 * test builds a CAisBitBuffer through AisDearmourPayload, from a literal payload or from six-bit
 * values that FromSixBitValues turns into armour first. It then reads the buffer with the AisGet
 * functions, which take a start bit and a width or, for text, a character count. Tables of named
 * rows hold the edge cases, and SCOPED_TRACE puts the row's name into a failure.
 */
#include "QvLibC/NavMsg/QvAisBitBuffer.h"

#include "QvLibC/Base/QvErrors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A real type 1 report (libais test data): MMSI 367033650, 28 characters.
constexpr const char* kType1Payload = "15N1u<PP1FJuvSRHOE6QIwwh0HQ6";

// The payload is a NUL-terminated string, so a test payload cannot contain a zero byte; the
// outcome comes back through error beside the returned buffer.
CAisBitBuffer Dearmour(const char* payload, int32_t fillBits, int32_t& error)
{
    CAisBitBuffer buffer;
    AisDearmourPayload(buffer, CStr(payload), fillBits, error);
    return buffer;
}

TEST(CAisBitBuffer, DearmoursCountsAndHeader)
{
    int32_t error = -1;
    CAisBitBuffer buffer = Dearmour(kType1Payload, 0, error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(buffer.byteCount, 21);
    EXPECT_EQ(buffer.bitCount, 168);
    // The first two characters, '1' and '5', stand for 000001 and 000101: six bits give type 1,
    // and the next two, 00, give the repeat indicator.
    EXPECT_EQ(AisGetBits(0, 6, buffer), 1U);                 // message type
    EXPECT_EQ(AisGetBits(6, 2, buffer), 0U);                 // repeat indicator
    EXPECT_EQ(AisGetBits(8, 30, buffer), 367033650U);        // MMSI

    // Two fill bits leave 168 - 2 = 166 bits, which still occupy 21 bytes because a partly used
    // byte counts.
    buffer = Dearmour(kType1Payload, 2, error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(buffer.byteCount, 21);
    EXPECT_EQ(buffer.bitCount, 166);
}

TEST(CAisBitBuffer, ArmourCharacterRanges)
{
    struct Row {
        const char* name;
        const char* payload;
        int32_t error;
        uint32_t firstValue;
    };
    // Valid characters form two runs: '0' to 'W' give 0 to 39 (87 - 48), and '`' to 'w' give 40 to
    // 63 (119 - 56). The high-byte literal is split because "\xff000" would be read as one long
    // hex escape.
    const Row rows[] = {
        {"zero", "0000000", ErrNone, 0},
        {"W_is_39", "W000000", ErrNone, 39},
        {"backquote_is_40", "`000000", ErrNone, 40},
        {"w_is_63", "w000000", ErrNone, 63},
        {"X_invalid", "X000000", ErrConversion, 0},
        {"x_invalid", "x000000", ErrConversion, 0},
        {"slash_invalid", "000/000", ErrConversion, 0},
        {"high_byte_invalid", "000\xff" "000", ErrConversion, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int32_t error = -1;
        const CAisBitBuffer buffer = Dearmour(row.payload, 0, error);
        EXPECT_EQ(error, row.error);
        // On failure the buffer has no bits, so this reads 0 even for "000/000", whose first
        // characters are valid.
        EXPECT_EQ(AisGetBits(0, 6, buffer), row.firstValue);
        if (row.error != ErrNone) { EXPECT_EQ(buffer.bitCount, 0); }
    }
}

TEST(CAisBitBuffer, RefusesBadFillBitsAndOverlongMessages)
{
    struct Row {
        const char* name;
        int32_t characters;
        int32_t fillBits;
        int32_t error;
    };
    // The limit is 1008 bits after fill is taken off: 168 x 6 fits, while 169 x 6 - 5 = 1009 does
    // not. 169 characters with 6 fill bits would come to 1008, but a fill of 6 is refused whatever
    // the length.
    const Row rows[] = {
        {"fill_5", 28, 5, ErrNone},
        {"fill_6", 28, 6, ErrConversion},
        {"fill_negative", 28, -1, ErrConversion},
        {"fill_huge", 28, 0x7FFFFFFF, ErrConversion},
        {"fill_more_than_payload", 0, 1, ErrConversion},
        {"empty", 0, 0, ErrNone},
        {"1008_bits", 168, 0, ErrNone},
        {"1008_bits_with_fill", 169, 6, ErrConversion},
        {"1009_bits", 169, 5, ErrConversion},
        {"682_characters", 682, 0, ErrConversion},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int32_t error = -1;
        const std::string payload(static_cast<std::size_t>(row.characters), 'w');
        const CAisBitBuffer buffer = Dearmour(payload.c_str(), row.fillBits, error);
        EXPECT_EQ(error, row.error);
        if (row.error == ErrNone) { EXPECT_EQ(buffer.bitCount, 6 * row.characters - row.fillBits); }
    }
}

TEST(CAisBitBuffer, ReadsBeyondTheMessageAreZero)
{
    int32_t error = -1;
    const CAisBitBuffer buffer = Dearmour("wwww", 4, error);           // 20 bits of ones
    ASSERT_EQ(error, ErrNone);
    EXPECT_EQ(AisGetBits(0, 20, buffer), 0xFFFFFU);
    EXPECT_EQ(AisGetBits(16, 8, buffer), 0xF0U);                        // 4 bits in, 4 beyond
    EXPECT_EQ(AisGetBits(20, 32, buffer), 0U);
    EXPECT_EQ(AisGetBits(5000, 32, buffer), 0U);
    // A negative start or a width above the limit (32 here, 8 for AisGetByteBits) yields 0 for the
    // whole read, even where it overlaps bits that are set.
    EXPECT_EQ(AisGetBits(-3, 8, buffer), 0U);
    EXPECT_EQ(AisGetBits(0, 33, buffer), 0U);
    EXPECT_EQ(AisGetByteBits(0, 9, buffer), 0U);
    EXPECT_EQ(AisGetByteBits(4, 8, buffer), 0xFFU);
    // The field's top bit is its sign, so eight ones read as -1 and not 255.
    EXPECT_EQ(AisGetSignedBits(0, 8, buffer), -1);
    EXPECT_EQ(AisGetSignedBits(0, 20, buffer), -1);
}

// Builds a buffer from 6-bit values, as the armour would.
CAisBitBuffer FromSixBitValues(std::initializer_list<uint8_t> values)
{
    // The position in this string is the six-bit value, so values must stay below 64.
    static const char kArmour[] = "0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVW`abcdefghijklmnopqrstuvw";
    std::string payload;
    for (const uint8_t value : values) payload += kArmour[value];
    int32_t error = -1;
    CAisBitBuffer buffer;
    AisDearmourPayload(buffer, CStr(payload.c_str()), 0, error);
    return buffer;
}

TEST(CAisBitBuffer, Text)
{
    constexpr uint8_t A = 1, B = 2, C = 3, D = 4, Blank = 32, At = 0, Zero = 48;
    struct Row {
        const char* name;
        CAisBitBuffer buffer;
        int32_t count;
        const char* text;
        int32_t available;
    };
    // The result is 0 when no character is asked for or all those read are value 0. One other
    // value makes it 1, even if the text ends up empty, as with blanks only or a leading 0.
    const Row rows[] = {
        {"all_value_0", FromSixBitValues({At, At, At, At}), 4, "", 0},
        {"all_blanks", FromSixBitValues({Blank, Blank, Blank, Blank}), 4, "", 1},
        {"leading_blanks_trailing_at", FromSixBitValues({Blank, Blank, A, B, C, D, At, At}), 8, "ABCD", 1},
        {"inner_blank_kept", FromSixBitValues({A, Blank, Zero, At}), 4, "A 0", 1},
        {"trailing_blank_and_at_mixed", FromSixBitValues({A, At, Blank, At}), 4, "A", 1},
        {"count_0", FromSixBitValues({A}), 0, "", 0},
        {"beyond_message", FromSixBitValues({A, B}), 5, "AB", 1},
        {"text_ends_at_inner_at", FromSixBitValues({A, B, At, C, D}), 5, "AB", 1},
        {"blank_before_inner_at_trimmed", FromSixBitValues({A, Blank, At, C}), 4, "A", 1},
        {"leading_at_holds_no_text", FromSixBitValues({At, C, D}), 3, "", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        char text[9];
        // The array starts without a terminator, so a text that is not terminated cannot pass by
        // luck.
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(AisGetText(0, row.count, text, row.buffer), row.available);
        EXPECT_STREQ(text, row.text);
    }
    // A text that continues another keeps its leading blanks.
    char text[9];
    EXPECT_EQ(AisGetText(0, 4, text, FromSixBitValues({Blank, D, At, A}), AisLeadingBlanks::Keep), 1);
    EXPECT_STREQ(text, " D");
}

TEST(CAisBitBuffer, TextBoundedByItsArray)
{
    const CAisBitBuffer buffer = FromSixBitValues({1, 2, 3, 4, 5, 6});
    // Room for three characters and the terminator: the text is cut to "ABC" and the result is
    // still 1.
    char text[4];
    EXPECT_EQ(AisGetText(0, 6, text, buffer), 1);
    EXPECT_STREQ(text, "ABC");
}

} // namespace

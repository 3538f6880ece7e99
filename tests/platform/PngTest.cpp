// PngTest.cpp: writing and reading PNG files of pixel words.
#include "platform/Png.h"

#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Pictures are written with WritePng and read back with ReadPng, and the pixel words are compared
// one by one or as a whole vector. ReadBytes fetches the raw file, both to look at its signature
// and to give the damage test a good file to spoil. Files live under a TempDeviceRoot made afresh
// in each test. The refusals check the error number and, for files that exist but are no usable
// picture, also that a problem text is given.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Png, RoundTripKeepsOrDropsAlpha)
{
    TempDeviceRoot root;
    // 3 x 2 pixels in a stride of 4 words (the fourth word is padding).
    const uint32_t pixels[] = {
        0xFF112233u, 0x80445566u, 0x00778899u, 0xDEADBEEFu,
        0x01FFFFFFu, 0xFF000000u, 0x7F102030u, 0xDEADBEEFu,
    };
    struct Row { const char* name; platform::PngAlpha alpha; };
    for (const Row& row : {Row{"keep", platform::PngAlpha::Keep}, Row{"drop", platform::PngAlpha::Drop}}) {
        SCOPED_TRACE(row.name);
        const std::string path = root.Host(std::string(row.name) + ".png");
        // The stride counts bytes, not pixels: 4 words of 4 bytes make 16, although a row has just
        // 3 pixels.
        ASSERT_EQ(platform::WritePng(path, 3, 2, pixels, 16, row.alpha), platform::kErrorNone);
        // A PNG file starts with the byte 0x89, so the letters are at offsets 1 to 3.
        EXPECT_EQ(ReadBytes(path).substr(1, 3), "PNG");
        platform::PngImage image;
        std::string problem;
        ASSERT_EQ(platform::ReadPng(path, image, problem), platform::kErrorNone) << problem;
        ASSERT_EQ(image.width, 3);
        ASSERT_EQ(image.height, 2);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x) {
                const uint32_t written = pixels[y * 4 + x];
                // Drop forces the top byte to FF and leaves the colour bits alone: 0x80445566 must
                // come back as 0xFF445566. Even the fully transparent 0x00778899 keeps its colour,
                // as 0xFF778899.
                const uint32_t expected = row.alpha == platform::PngAlpha::Keep ? written : (written | 0xFF000000u);
                // The source has padding but the image read back is packed, hence the two index
                // formulas. The first pixel of row 1 is word 4 in the source and word 3 in the
                // image; a padding word that leaked into the file would show up here as
                // 0xDEADBEEF.
                EXPECT_EQ(image.pixels[static_cast<std::size_t>(y * 3 + x)], expected) << x << "," << y;
            }
    }
}

TEST(Png, WriteRefusesBadArguments)
{
    TempDeviceRoot root;
    // One word backs all the calls below, so the bad sizes must be refused before a pixel beyond
    // it is read.
    const uint32_t pixel = 0;
    EXPECT_EQ(platform::WritePng(root.Host("a.png"), 0, 1, &pixel, 4, platform::PngAlpha::Keep),
              platform::kErrorInvalidParameter);
    EXPECT_EQ(platform::WritePng(root.Host("a.png"), 2, 1, &pixel, 4, platform::PngAlpha::Keep),
              platform::kErrorInvalidParameter);                       // stride shorter than a row
    // The arguments are valid here and just the folder is missing. The test asks for some failure,
    // not for a particular number.
    EXPECT_NE(platform::WritePng(root.Host("no/such/folder/a.png"), 1, 1, &pixel, 4, platform::PngAlpha::Keep),
              platform::kErrorNone);
    // A row of 2^30 pixels is 2^32 bytes: no 32-bit stride is long enough.
    EXPECT_EQ(platform::WritePng(root.Host("a.png"), int32_t{1} << 30, 1, &pixel, 0x7FFFFFFC,
                                 platform::PngAlpha::Keep),
              platform::kErrorInvalidParameter);
}

TEST(Png, IncompressiblePictureRoundTrips)
{
    // Pixels that deflate cannot shrink: the file is near its largest size.
    TempDeviceRoot root;
    constexpr int32_t kWidth = 97;
    constexpr int32_t kHeight = 31;
    // The cast comes before the multiplication, so the product is formed in std::size_t: 97 * 31
    // gives 3007 pixels.
    std::vector<uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    uint32_t state = 12345u;
    for (uint32_t& pixel : pixels) {
        // Unsigned arithmetic wraps modulo 2^32, which is defined in C++; a signed state would
        // overflow.
        state = state * 1664525u + 1013904223u;           // Numerical Recipes' LCG
        pixel = state;
    }
    const std::string path = root.Host("noise.png");
    ASSERT_EQ(platform::WritePng(path, kWidth, kHeight, pixels.data(), kWidth * 4, platform::PngAlpha::Keep),
              platform::kErrorNone);
    platform::PngImage image;
    std::string problem;
    ASSERT_EQ(platform::ReadPng(path, image, problem), platform::kErrorNone) << problem;
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    EXPECT_EQ(image.pixels, pixels);
}

TEST(Png, NamedPipeIsRefusedWithoutWaiting)
{
    // Nobody writes into the pipe: opening it must not wait for a writer.
    TempDeviceRoot root;
    const std::string path = root.Host("pipe.png");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    platform::PngImage image;
    std::string problem;
    // A pipe gets the same number as a damaged file, so callers need no case of their own for it.
    EXPECT_EQ(platform::ReadPng(path, image, problem), platform::kErrorBadFormat);
    EXPECT_FALSE(problem.empty());
}

TEST(Png, DamagedFilesAreRefused)
{
    TempDeviceRoot root;
    const uint32_t pixels[4] = {0xFF000000u, 0xFFFFFFFFu, 0xFF00FF00u, 0xFF0000FFu};
    const std::string good = root.Host("good.png");
    ASSERT_EQ(platform::WritePng(good, 2, 2, pixels, 8, platform::PngAlpha::Keep), platform::kErrorNone);
    const std::string bytes = ReadBytes(good);
    std::string flipped = bytes;
    // XOR with a mask that is not zero changes the byte whatever it held, so this row can never
    // equal the good file.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x55);
    // Width 0x7FFFFFFF in the header chunk (bytes 16..19), CRC left wrong.
    std::string huge = bytes;
    // The offset follows from the PNG layout: 8 bytes of signature, 4 of chunk length and 4 of
    // chunk type come before the width, which is stored high byte first.
    huge.replace(16, 4, std::string("\x7F\xFF\xFF\xFF", 4));
    struct Row { const char* name; std::string contents; };
    // The closing IEND chunk takes 12 bytes, so cutting 20 also removes the last 8 bytes of the
    // chunk before it.
    const Row rows[] = {
        {"empty", ""},
        {"signature_only", bytes.substr(0, 8)},
        {"truncated_in_data", bytes.substr(0, bytes.size() - 20)},
        {"flipped_byte", flipped},
        {"huge_width", huge},
        {"text", "not a picture at all"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        root.MakeFile(std::string(row.name) + ".png", row.contents);
        platform::PngImage image;
        std::string problem;
        EXPECT_EQ(platform::ReadPng(root.Host(std::string(row.name) + ".png"), image, problem),
                  platform::kErrorBadFormat);
        EXPECT_FALSE(problem.empty());
        // A refused file must leave no pixels behind, not even rows that were decoded before the
        // damage was met.
        EXPECT_TRUE(image.pixels.empty());
    }
    platform::PngImage image;
    std::string problem;
    // A file that does not exist has its own number, so a caller can tell it from a damaged one.
    EXPECT_EQ(platform::ReadPng(root.Host("missing.png"), image, problem), platform::kErrorFileNotFound);
}

} // namespace

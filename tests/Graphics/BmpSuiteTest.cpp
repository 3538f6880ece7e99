// BmpSuiteTest.cpp: every picture of the BMP Suite through CBmp::LoadBmpFile
// (tests/fixtures/bmpsuite, see its README for origin and licence).
//
// Good files load and match the suite's reference rendering except for the
// reader's documented deviations; questionable and bad files give a picture
// or the error code of the table. The sanitizers of the test build watch
// every file. Files are copied into a temporary device root and read through
// the buffered file stream, as the program reads its "GUI\" pictures.
#include "QvLibC/Graphics/QvBmp32.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Graphics/QvBmpPngFile.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

const std::string kSuite = std::string(QV_SOURCE_DIR) + "/tests/fixtures/bmpsuite/";

// How a loaded picture is held against its reference.
enum class Match {
    None,               // no reference (bad files that still load)
    Exact,              // every pixel word, alpha included (references are opaque)
    FiveBitsAlphaZero,  // 16-bit 5-5-5: the top five bits of each colour (the reference
                        // scales 5 bits to 8, the reader shifts), alpha 0: bit 15 is clear
    FiveBitsAnyAlpha,   // as above, alpha 0 or 255 by bit 15
    ColourAlphaZero,    // 32-bit: colours exact, alpha 0 (the fourth byte)
    ColourAnyAlpha,     // 32-bit: colours exact, alpha from the fourth byte
};

struct SuiteRow {
    const char* file;
    int32_t error;
    const char* reference;      // under reference/
    Match match;
};

// Deviations of good files: v4/v5 headers (108, 124 bytes) and bit fields
// (compression 3) are refused; 16-bit pixels with bit 15 clear and 32-bit
// pixels with a fourth byte of 0 load transparent.
constexpr SuiteRow kRows[] = {
    {"g/pal1.bmp", ErrNone, "pal1.png", Match::Exact},
    {"g/pal1bg.bmp", ErrNone, "pal1bg.png", Match::Exact},
    {"g/pal1wb.bmp", ErrNone, "pal1.png", Match::Exact},
    {"g/pal4.bmp", ErrNone, "pal4.png", Match::Exact},
    {"g/pal4gs.bmp", ErrNone, "pal4gs.png", Match::Exact},
    {"g/pal4rle.bmp", ErrNone, "pal4.png", Match::Exact},
    {"g/pal8-0.bmp", ErrNone, "pal8.png", Match::Exact},
    {"g/pal8.bmp", ErrNone, "pal8.png", Match::Exact},
    {"g/pal8gs.bmp", ErrNone, "pal8gs.png", Match::Exact},
    {"g/pal8nonsquare.bmp", ErrNone, "pal8nonsquare-e.png", Match::Exact},   // not stretched
    {"g/pal8os2.bmp", ErrNone, "pal8.png", Match::Exact},
    {"g/pal8rle.bmp", ErrNone, "pal8.png", Match::Exact},
    {"g/pal8topdown.bmp", ErrNone, "pal8.png", Match::Exact},
    {"g/pal8v4.bmp", ErrFileVersionUnknown, nullptr, Match::None},
    {"g/pal8v5.bmp", ErrFileVersionUnknown, nullptr, Match::None},
    {"g/pal8w124.bmp", ErrNone, "pal8w124.png", Match::Exact},
    {"g/pal8w125.bmp", ErrNone, "pal8w125.png", Match::Exact},
    {"g/pal8w126.bmp", ErrNone, "pal8w126.png", Match::Exact},
    {"g/rgb16-565.bmp", ErrCompressionUnsupported, nullptr, Match::None},
    {"g/rgb16-565pal.bmp", ErrCompressionUnsupported, nullptr, Match::None},
    {"g/rgb16.bmp", ErrNone, "rgb16.png", Match::FiveBitsAlphaZero},
    {"g/rgb16bfdef.bmp", ErrCompressionUnsupported, nullptr, Match::None},
    {"g/rgb24.bmp", ErrNone, "rgb24.png", Match::Exact},
    {"g/rgb24pal.bmp", ErrNone, "rgb24.png", Match::Exact},
    {"g/rgb32.bmp", ErrNone, "rgb24.png", Match::ColourAlphaZero},
    {"g/rgb32bf.bmp", ErrCompressionUnsupported, nullptr, Match::None},
    {"g/rgb32bfdef.bmp", ErrCompressionUnsupported, nullptr, Match::None},

    {"q/pal1huffmsb.bmp", ErrFileVersionUnknown, nullptr, Match::None},
    {"q/pal1p1.bmp", ErrNone, "pal1p1.png", Match::Exact},
    {"q/pal2.bmp", ErrNone, "pal2.png", Match::Exact},
    {"q/pal2color.bmp", ErrNone, "pal2color.png", Match::Exact},
    {"q/pal4rlecut.bmp", ErrNone, "pal4rlecut-0.png", Match::Exact},      // skipped pixels: index 0
    {"q/pal4rletrns.bmp", ErrNone, "pal4rletrns-0.png", Match::Exact},
    {"q/pal8offs.bmp", ErrNone, "pal8.png", Match::Exact},
    {"q/pal8os2-hs.bmp", ErrNone, "pal8.png", Match::Exact},
    {"q/pal8os2-sz.bmp", ErrNone, "pal8.png", Match::Exact},
    {"q/pal8os2sp.bmp", ErrNone, "pal8.png", Match::Exact},
    {"q/pal8os2v2-16.bmp", ErrFileVersionUnknown, nullptr, Match::None},
    {"q/pal8os2v2-40sz.bmp", ErrNone, "pal8.png", Match::Exact},
    {"q/pal8os2v2-sz.bmp", ErrFileVersionUnknown, nullptr, Match::None},
    {"q/pal8os2v2.bmp", ErrFileVersionUnknown, nullptr, Match::None},
    {"q/pal8oversizepal.bmp", ErrNone, "pal8.png", Match::Exact},         // 300 colours: 256 read
    {"q/pal8rlecut.bmp", ErrNone, "pal8rlecut-0.png", Match::Exact},
    {"q/pal8rletrns.bmp", ErrNone, "pal8rletrns-0.png", Match::Exact},
    {"q/rgb16-231.bmp", ErrCompressionUnsupported, nullptr, Match::None},
    {"q/rgb16-3103.bmp", ErrCompressionUnsupported, nullptr, Match::None},
    {"q/rgb16faketrns.bmp", ErrNone, "rgb16.png", Match::FiveBitsAnyAlpha},
    {"q/rgb24jpeg.bmp", ErrFileVersionUnknown, nullptr, Match::None},
    {"q/rgb24largepal.bmp", ErrNone, "rgb24.png", Match::Exact},
    {"q/rgb24lprof.bmp", ErrFileVersionUnknown, nullptr, Match::None},
    {"q/rgb24png.bmp", ErrFileVersionUnknown, nullptr, Match::None},
    {"q/rgb24prof.bmp", ErrFileVersionUnknown, nullptr, Match::None},
    {"q/rgb24prof2.bmp", ErrFileVersionUnknown, nullptr, Match::None},
    {"q/rgb24rle24.bmp", ErrFileVersionUnknown, nullptr, Match::None},
    {"q/rgb32-111110.bmp", ErrCompressionUnsupported, nullptr, Match::None},
    {"q/rgb32-7187.bmp", ErrCompressionUnsupported, nullptr, Match::None},
    {"q/rgb32-xbgr.bmp", ErrFileVersionUnknown, nullptr, Match::None},
    {"q/rgb32fakealpha.bmp", ErrNone, "rgb24.png", Match::ColourAnyAlpha},
    {"q/rgb32h52.bmp", ErrFileVersionUnknown, nullptr, Match::None},
    {"q/rgba16-1924.bmp", ErrFileVersionUnknown, nullptr, Match::None},
    {"q/rgba16-4444.bmp", ErrFileVersionUnknown, nullptr, Match::None},
    {"q/rgba16-5551.bmp", ErrFileVersionUnknown, nullptr, Match::None},
    {"q/rgba32-1.bmp", ErrFileVersionUnknown, nullptr, Match::None},
    {"q/rgba32-1010102.bmp", ErrFileVersionUnknown, nullptr, Match::None},
    {"q/rgba32-2.bmp", ErrFileVersionUnknown, nullptr, Match::None},
    {"q/rgba32-61754.bmp", ErrFileVersionUnknown, nullptr, Match::None},
    {"q/rgba32-81284.bmp", ErrFileVersionUnknown, nullptr, Match::None},
    {"q/rgba32abf.bmp", ErrCompressionUnsupported, nullptr, Match::None},
    {"q/rgba32h56.bmp", ErrFileVersionUnknown, nullptr, Match::None},
    {"q/rgba64.bmp", ErrBitCountUnsupported, nullptr, Match::None},

    // Bad files: fields the reader does not use (image size, densities,
    // file size) and palette indexes beyond the palette (black) still load;
    // runs past the row are cut at the row's end.
    {"b/badbitcount.bmp", ErrBitCountUnsupported, nullptr, Match::None},
    {"b/badbitssize.bmp", ErrNone, "pal1.png", Match::Exact},
    {"b/baddens1.bmp", ErrNone, "pal1.png", Match::Exact},
    {"b/baddens2.bmp", ErrNone, "pal1.png", Match::Exact},
    {"b/badfilesize.bmp", ErrNone, "pal1.png", Match::Exact},
    {"b/badheadersize.bmp", ErrFileVersionUnknown, nullptr, Match::None},
    {"b/badpalettesize.bmp", ErrNone, "pal8.png", Match::Exact},          // absurd colour count: 256 read
    {"b/badplanes.bmp", ErrPlaneCountUnsupported, nullptr, Match::None},
    {"b/badrle.bmp", ErrNone, nullptr, Match::None},
    {"b/badrle4.bmp", ErrNone, nullptr, Match::None},
    {"b/badrle4bis.bmp", ErrNone, nullptr, Match::None},
    {"b/badrle4ter.bmp", ErrNone, nullptr, Match::None},
    {"b/badrlebis.bmp", ErrNone, nullptr, Match::None},
    {"b/badrleter.bmp", ErrNone, nullptr, Match::None},
    {"b/badwidth.bmp", ErrFileHeader, nullptr, Match::None},
    {"b/pal8badindex.bmp", ErrNone, nullptr, Match::None},
    {"b/reallybig.bmp", ErrImageTooLarge, nullptr, Match::None},
    {"b/rgb16-880.bmp", ErrCompressionUnsupported, nullptr, Match::None},
    {"b/rletopdown.bmp", ErrCompressionUnsupported, nullptr, Match::None},
    {"b/shortfile.bmp", ErrReadShort, nullptr, Match::None},
};

std::string ReadHostFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t Colour(uint32_t pixel)
{
    return pixel & 0x00FFFFFFu;
}

// Each colour byte shifted down by 3: the five bits a 5-5-5 pixel holds.
uint32_t FiveBits(uint32_t pixel)
{
    return (pixel >> 3) & 0x001F1F1Fu;
}

// The first differing pixel, or "" when the picture matches.
std::string Compare(const CBmp32& loaded, const CBmp32& reference, Match match)
{
    if (loaded.Width() != reference.Width() || loaded.Height() != reference.Height())
        return "size " + std::to_string(loaded.Width()) + "x" + std::to_string(loaded.Height());
    for (int32_t y = 0; y < loaded.Height(); ++y) {
        for (int32_t x = 0; x < loaded.Width(); ++x) {
            const uint32_t got = loaded.Row(y)[x];
            const uint32_t want = reference.Row(y)[x];
            const uint32_t alpha = got >> 24;
            bool same = false;
            switch (match) {
            case Match::None: same = true; break;
            case Match::Exact: same = got == want; break;
            case Match::FiveBitsAlphaZero:
                same = FiveBits(got) == FiveBits(want) && (got & 0x070707u) == 0 && alpha == 0;
                break;
            case Match::FiveBitsAnyAlpha:
                same = FiveBits(got) == FiveBits(want) && (alpha == 0 || alpha == 255);
                break;
            case Match::ColourAlphaZero: same = Colour(got) == Colour(want) && alpha == 0; break;
            case Match::ColourAnyAlpha: same = Colour(got) == Colour(want); break;
            }
            if (!same) {
                char text[96];
                std::snprintf(text, sizeof text, "pixel %d,%d: %08X, reference %08X", x, y, got, want);
                return text;
            }
        }
    }
    return "";
}

TEST(BmpSuite, EveryFileGivesAPictureOrItsErrorCode)
{
    TempDeviceRoot root;
    std::set<std::string> listed;
    for (const SuiteRow& row : kRows) {
        SCOPED_TRACE(row.file);
        listed.insert(row.file);
        root.MakeFile(row.file, ReadHostFile(kSuite + row.file));
        CBmp32 bmp(0, 0);
        int32_t error = -1;
        std::string devicePath = std::string("\\") + row.file;
        bmp.LoadBmpFile(CStr(devicePath.c_str()), error);
        EXPECT_EQ(error, row.error) << std::hex << error;
        if (row.error != ErrNone) {
            // Refused before anything was sized, except a file cut short in
            // its rows.
            if (row.error != ErrReadShort) {
                EXPECT_EQ(bmp.Width(), 0);
            }
            continue;
        }
        ASSERT_GT(bmp.Width(), 0);
        if (row.reference == nullptr) continue;
        CBmp32 reference(0, 0);
        std::string problem;
        ASSERT_EQ(LoadBmp32FromPng(reference, kSuite + "reference/" + row.reference, problem), 0) << problem;
        EXPECT_EQ(Compare(bmp, reference, row.match), "");
    }
    // Every file of the suite has its row.
    for (const char* folder : {"g", "q", "b"})
        for (const auto& entry : std::filesystem::directory_iterator(kSuite + folder))
            EXPECT_EQ(listed.count(std::string(folder) + "/" + entry.path().filename().string()), 1u)
                << entry.path();
}

} // namespace

// FontsTest.cpp: face names, cell heights and glyphs.
#include "platform/Fonts.h"

#include "platform/CodePage.h"
#include "platform/DeviceProfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

namespace {

std::unique_ptr<platform::Font> MakeFont(const std::u16string& face, int32_t height, int32_t weight = 400,
                                         bool italic = false)
{
    platform::LogicalFont record;
    record.faceName = face;
    record.height = height;
    record.weight = weight;
    record.italic = italic;
    return platform::CreateFontFromRecord(record);
}

// The device's rule: cell pixels = (points x dots per inch + 36) / 72.
int32_t CellHeight(int32_t points, int32_t dotsPerInch)
{
    return (points * dotsPerInch + 36) / 72;
}

TEST(Fonts, CellHeightsFollowTheScreenResolution)
{
    struct Row { const char* name; int32_t points; int32_t dpi; int32_t cell; };
    constexpr Row kRows[] = {
        {"ten_points_96_dpi", 10, 96, 13},
        {"ten_points_192_dpi", 10, 192, 27},
        {"nine_points_192_dpi", 9, 192, 24},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(CellHeight(row.points, row.dpi), row.cell);
        for (const char16_t* face : {u"Tahoma", u"Arial", u"DejaVu Sans"}) {
            const auto font = MakeFont(face, row.cell);
            ASSERT_NE(font, nullptr);
            const platform::TextMetrics& m = font->Metrics();
            EXPECT_EQ(m.height, row.cell);
            EXPECT_EQ(m.ascent + m.descent, row.cell);
            EXPECT_GT(m.ascent, m.descent);
            // The letters of "Hg" reach from the capital's top to the
            // descender and stay inside the cell.
            const platform::GlyphImage& h = font->Glyph(U'H');
            const platform::GlyphImage& g = font->Glyph(U'g');
            EXPECT_LE(h.top, m.ascent);
            EXPECT_LE(g.height - g.top, m.descent);
            EXPECT_GE(h.height, row.cell / 2);
        }
    }
}

TEST(Fonts, DefaultDeviceResolutionGivesTheHandheldsCell)
{
    // The emulated handheld's profile says 192 dots per inch unless told
    // otherwise: a 10-point font is then 27 pixels high.
    std::vector<std::string> problems;
    const platform::DeviceProfile profile = platform::ParseDeviceProfile("", problems);
    ASSERT_EQ(profile.dotsPerInch, 192);
    const auto font = MakeFont(u"Tahoma", CellHeight(10, profile.dotsPerInch));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Metrics().height, 27);
}

TEST(Fonts, EmHeightIsTheCellWithoutInternalLeading)
{
    const auto font = MakeFont(u"DejaVu Sans", -20);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Metrics().height - font->Metrics().internalLeading, 20);
}

TEST(Fonts, FaceNamesMapToInstalledFonts)
{
    for (const char16_t* face : {u"Tahoma", u"Arial", u"No Such Face Anywhere", u""}) {
        const auto font = MakeFont(face, 16);
        ASSERT_NE(font, nullptr);
        EXPECT_FALSE(font->FamilyName().empty());
        EXPECT_TRUE(std::filesystem::exists(font->FaceFile())) << font->FaceFile();
    }
    const auto dejaVu = MakeFont(u"DejaVu Sans", 16);
    EXPECT_EQ(dejaVu->FamilyName(), "DejaVu Sans");
}

// The program's face names always get the same DejaVu file, whatever else is
// installed: the suite's extra-fonts pass runs this with a fixture "Arial"
// that fontconfig itself would choose for "Arial" (the test main checks it).
TEST(Fonts, FaceNamesGetTheirDejaVuFileWhateverIsInstalled)
{
    struct Row {
        const char16_t* face;
        int32_t weight;
        bool italic;
        const char* family;
        const char* file;
    };
    constexpr Row kRows[] = {
        {u"Arial", 400, false, "DejaVu Sans", "DejaVuSans.ttf"},
        {u"Arial", 700, false, "DejaVu Sans", "DejaVuSans-Bold.ttf"},
        {u"ARIAL", 400, true, "DejaVu Sans", "DejaVuSans-Oblique.ttf"},
        {u"Tahoma", 400, false, "DejaVu Sans", "DejaVuSans.ttf"},
        {u"Tahoma", 600, true, "DejaVu Sans", "DejaVuSans-BoldOblique.ttf"},
        {u"Tahoma", 200, false, "DejaVu Sans", "DejaVuSans.ttf"},        // no extra-light face
        {u"DejaVu Sans", 400, false, "DejaVu Sans", "DejaVuSans.ttf"},
        {u"Courier New", 400, false, "DejaVu Sans Mono", "DejaVuSansMono.ttf"},
        {u"Times New Roman", 700, true, "DejaVu Serif", "DejaVuSerif-BoldItalic.ttf"},
        {u"Nimbus Sans", 400, false, "DejaVu Sans", "DejaVuSans.ttf"},
        {u"No Such Face Anywhere", 400, false, "DejaVu Sans", "DejaVuSans.ttf"},
        {u"", 700, false, "DejaVu Sans", "DejaVuSans-Bold.ttf"},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(std::string(row.file) + " for weight " + std::to_string(row.weight));
        const auto font = MakeFont(row.face, 16, row.weight, row.italic);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->FamilyName(), row.family);
        EXPECT_EQ(std::filesystem::path(font->FaceFile()).filename(), row.file);
    }
    // The same file gives the same glyphs: "Arial" draws as DejaVu Sans.
    const auto arial = MakeFont(u"Arial", 27);
    const auto dejaVu = MakeFont(u"DejaVu Sans", 27);
    for (const char32_t c : {U'W', U'i', U'g'}) {
        EXPECT_EQ(arial->Glyph(c).advance, dejaVu->Glyph(c).advance);
        EXPECT_EQ(arial->Glyph(c).coverage, dejaVu->Glyph(c).coverage);
    }
}

TEST(Fonts, BoldAndItalicChangeTheGlyphs)
{
    const auto regular = MakeFont(u"DejaVu Sans", 27);
    const auto bold = MakeFont(u"DejaVu Sans", 27, 700);
    const auto italic = MakeFont(u"DejaVu Sans", 27, 400, true);
    EXPECT_EQ(bold->Metrics().weight, platform::kFontWeightBold);
    EXPECT_GT(bold->Glyph(U'l').width, regular->Glyph(U'l').width);
    EXPECT_GT(italic->Glyph(U'l').width, regular->Glyph(U'l').width);   // slanted stem
}

// Fonts of one face share the open face, each with a size of its own: used
// in turn, and from two threads at once, each keeps its size, and the pixels
// are those it gives when used alone.
TEST(Fonts, FontsOfOneFaceKeepTheirOwnSizes)
{
    const auto small = MakeFont(u"Tahoma", 12);
    const auto big = MakeFont(u"Arial", 48);        // the same DejaVu Sans file
    ASSERT_NE(small, nullptr);
    ASSERT_NE(big, nullptr);
    ASSERT_EQ(small->FaceFile(), big->FaceFile());
    std::u32string letters;
    for (char32_t c = U'A'; c <= U'Z'; ++c) letters += c;
    for (char32_t c = 0xC0; c <= 0x17F; ++c) letters += c;
    for (const char32_t c : letters) {
        EXPECT_LE(small->Glyph(c).height, small->Metrics().height) << static_cast<uint32_t>(c);
        EXPECT_GT(big->Glyph(c).height, small->Metrics().height) << static_cast<uint32_t>(c);
    }
    const auto smallAgain = MakeFont(u"Tahoma", 12);
    const auto bigAgain = MakeFont(u"Arial", 48);
    std::thread other([&] {
        for (const char32_t c : letters) bigAgain->Glyph(c);
    });
    for (const char32_t c : letters) smallAgain->Glyph(c);
    other.join();
    for (const char32_t c : letters) {
        EXPECT_EQ(smallAgain->Glyph(c).coverage, small->Glyph(c).coverage) << static_cast<uint32_t>(c);
        EXPECT_EQ(bigAgain->Glyph(c).coverage, big->Glyph(c).coverage) << static_cast<uint32_t>(c);
        EXPECT_EQ(bigAgain->Glyph(c).advance, big->Glyph(c).advance) << static_cast<uint32_t>(c);
    }
}

TEST(Fonts, OversizedRecordMakesNoFont)
{
    EXPECT_EQ(MakeFont(u"DejaVu Sans", platform::kMaxFontCellHeight + 1), nullptr);
    EXPECT_EQ(MakeFont(u"DejaVu Sans", -platform::kMaxFontCellHeight - 1), nullptr);
    EXPECT_NE(MakeFont(u"DejaVu Sans", 0), nullptr);     // stock size
}

// Ink rows of a glyph (rows with any coverage), counted from the baseline
// upwards: top row = glyph.top, row r of the bitmap is top - r.
std::vector<bool> InkByHeight(const platform::GlyphImage& glyph, int32_t from, int32_t to)
{
    std::vector<bool> ink(static_cast<std::size_t>(to - from), false);
    for (int32_t r = 0; r < glyph.height; ++r) {
        const int32_t above = glyph.top - r;
        if (above < from || above >= to) continue;
        for (int32_t x = 0; x < glyph.width; ++x)
            if (glyph.coverage[static_cast<std::size_t>(r) * glyph.width + x] != 0) ink[above - from] = true;
    }
    return ink;
}

TEST(Fonts, Windows1252LettersRenderAsThemselves)
{
    const auto font = MakeFont(u"Tahoma", 27);
    ASSERT_NE(font, nullptr);
    // The program's bytes 0xB0 and 0xEB are the degree sign and e-diaeresis.
    const std::u16string wide = platform::Cp1252ToUtf16(std::string_view("\xB0\xEB", 2));
    ASSERT_EQ(wide, u"\u00B0\u00EB");
    const platform::GlyphImage& degree = font->Glyph(wide[0]);
    const platform::GlyphImage& eDiaeresis = font->Glyph(wide[1]);
    const platform::GlyphImage& e = font->Glyph(U'e');
    const platform::GlyphImage& missing = font->Glyph(0x10FFFD);          // a private-use point no font has

    // The degree sign is a small ring high above the baseline.
    const platform::TextMetrics& m = font->Metrics();
    EXPECT_GT(degree.top - degree.height, m.ascent / 3);
    EXPECT_LT(degree.height, m.ascent / 2);
    EXPECT_NE(degree.coverage, missing.coverage);

    // The e-diaeresis is the e with ink added above it, after a gap.
    EXPECT_EQ(eDiaeresis.advance, e.advance);
    const std::vector<bool> eInk = InkByHeight(e, -m.descent, m.ascent);
    const std::vector<bool> withDots = InkByHeight(eDiaeresis, -m.descent, m.ascent);
    const int32_t eTop = e.top;
    for (int32_t above = -m.descent; above < eTop; ++above)
        EXPECT_EQ(withDots[above + m.descent], eInk[above + m.descent]) << above;
    EXPECT_GT(eDiaeresis.top, e.top + 1);
    bool gap = false;
    for (int32_t above = e.top; above < eDiaeresis.top; ++above) gap = gap || !withDots[above + m.descent];
    EXPECT_TRUE(gap);
}

TEST(Fonts, ControlCharactersAreEmpty)
{
    const auto font = MakeFont(u"DejaVu Sans", 16);
    for (char32_t c : {U'\0', U'\t', U'\r', U'\n', char32_t{0x81}, char32_t{0x9D}}) {
        EXPECT_EQ(font->Glyph(c).advance, 0) << static_cast<uint32_t>(c);
        EXPECT_TRUE(font->Glyph(c).coverage.empty());
    }
}

} // namespace

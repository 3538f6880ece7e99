/*
 * Covers waypoint types: the series of ever smaller symbols and fonts that a type prepares, the
 * limits on symbols and hot spots, the mark composed over a symbol, and the colours tied to the
 * scheme. Creating a type or setting its symbol builds the prepared images, from which
 * GetSymbolSizeIndex picks one by scale. A change to night mode rebuilds them from the image that
 * was set, which is itself kept undimmed.
 */
#include "QvLibC/Base/QvErrors.h"
#include "tests/Nav/WaypointTestSupport.h"

namespace {

// Collects widths only, which is enough because the tests that call it use square symbols.
std::vector<int32_t> PreparedSides(const CWaypointType& type)
{
    std::vector<int32_t> sides;
    for (int32_t k = 0; k < type.SymbolCount(); ++k) sides.push_back(type.Symbol(k).Width());
    return sides;
}

std::vector<int32_t> FontSizes(const CWaypointType& type, CWaypointType::Family family)
{
    std::vector<int32_t> sizes;
    const CWaypointFontFamily& fonts = type.FontFamily(family);
    // Only the first fontCount entries are read, as the length of the series depends on the
    // starting size.
    for (int32_t k = 0; k < fonts.fontCount; ++k) sizes.push_back(fonts.fonts[static_cast<std::size_t>(k)]->SizePt());
    return sizes;
}

} // namespace

class CWaypointTypeTest : public WaypointModelTest {
protected:
    CWaypointType* NewType(int32_t side, std::array<CWaypointFontSpec, 3> fonts = {})
    {
        // Three different colour channels, so that dimming or swapping a channel shows in the
        // pixel value. The bitmap is local to this call, while the tests read the type's image
        // later.
        auto symbol = SolidBitmap(side, side, 0xFF204080);
        int32_t error = -1;
        CWaypointType* type = Database().CreateType("t", *symbol, *m_image, false, 0.0f, 0.0f, fonts, error);
        EXPECT_EQ(error, 0);
        return type;
    }
};

TEST_F(CWaypointTypeTest, SymbolSizeSeries)
{
    // Every second step halves the side (32, 16, 8, 4) and the steps between lie near 0.7 of the
    // one before, as 32 to 23. Both series end at 4.
    EXPECT_EQ(PreparedSides(*NewType(32)), (std::vector<int32_t>{32, 23, 16, 12, 8, 6, 4}));
    // Even a symbol of one pixel gets two steps.
    EXPECT_EQ(PreparedSides(Manager().DefaultType()), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(PreparedSides(*NewType(64)), (std::vector<int32_t>{64, 46, 32, 23, 16, 12, 8, 6, 4}));
}

TEST_F(CWaypointTypeTest, FontSizeSeries)
{
    CWaypointType* type = NewType(8, {{{12, 0, 0xFF000000}, {20, 1, 0xFF000000}, {7, 0, 0xFF000000}}});
    // The steps are three quarters and half of the first size: 12, 9, 6. A size of 7 gets no
    // smaller companion.
    EXPECT_EQ(FontSizes(*type, CWaypointType::Family::Name), (std::vector<int32_t>{12, 9, 6}));
    EXPECT_EQ(FontSizes(*type, CWaypointType::Family::Label), (std::vector<int32_t>{20, 15, 10, 8}));
    EXPECT_EQ(FontSizes(*type, CWaypointType::Family::SubName), (std::vector<int32_t>{7}));
    EXPECT_GT(type->FontFamily(CWaypointType::Family::Label).textHeight,
              type->FontFamily(CWaypointType::Family::Name).textHeight);
}

// Hot spots count from the centre of the first pixel, so a side of 8 spans -0.5 to 7.5 with both
// ends allowed. NaN must be refused too, which a test for "too low or too high" would miss, since
// comparisons with NaN are false.
TEST(CWaypointTypeCheck, SymbolLimits)
{
    struct Row {
        const char* name;
        int32_t width, height;
        float x, y;
        int32_t error;
    };
    const Row rows[] = {
        {"largest", 64, 64, 0.0f, 0.0f, 0},
        {"too_wide", 65, 64, 0.0f, 0.0f, ErrWptIconTooLarge},
        {"empty", 0, 5, 0.0f, 0.0f, ErrWptIconTooSmall},
        {"hot_spot_corner_low", 8, 8, -0.5f, -0.5f, 0},
        {"hot_spot_corner_high", 8, 8, 7.5f, 7.5f, 0},
        {"hot_spot_left", 8, 8, -0.6f, 0.0f, ErrWptIconOrigin},
        {"hot_spot_below", 8, 8, 0.0f, 7.6f, ErrWptIconOrigin},
        {"hot_spot_nan", 8, 8, std::nanf(""), 0.0f, ErrWptIconOrigin},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int32_t error = -1;
        // The return value and the error code have to tell the same story: true goes with 0.
        EXPECT_EQ(CWaypointType::CheckSymbol(row.width, row.height, row.x, row.y, error), row.error == 0);
        EXPECT_EQ(error, row.error);
    }
}

TEST_F(CWaypointTypeTest, SetSymbolChecksTheMarkAndSkipsEqualSymbols)
{
    CWaypointType* type = NewType(16);
    // A second bitmap with the same pixels as the type's, so the test for equality has to look at
    // the content and not at the address.
    auto symbol = SolidBitmap(16, 16, 0xFF204080);
    int32_t error = -1;
    const uint32_t modified = type->Modified();
    Advance(2000);
    // The mark is checked even though the flag says not to compose it.
    type->SetSymbol(*symbol, *SolidBitmap(0, 4, 0), false, 0.0f, 0.0f, error);
    EXPECT_EQ(error, ErrWptIconTooSmall);
    type->SetSymbol(*symbol, *SolidBitmap(17, 4, 0), false, 0.0f, 0.0f, error);
    EXPECT_EQ(error, ErrWptIconTooLarge);
    type->SetSymbol(*symbol, *m_image, false, 0.0f, 0.0f, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(type->Modified(), modified) << "same symbol, mark, flag and hot spot";
    // Moving the hot spot alone is a change, stamped two seconds after creation.
    type->SetSymbol(*symbol, *m_image, false, 1.0f, 0.0f, error);
    EXPECT_EQ(type->Modified(), modified + 2);
}

TEST_F(CWaypointTypeTest, MarkIsComposedOverTheHotSpot)
{
    auto symbol = SolidBitmap(8, 8, 0xFF0000FF);
    auto mark = SolidBitmap(3, 3, 0xFFFF0000);
    int32_t error = -1;
    // Hot spot at the top-left pixel: the mark reaches one pixel left of and
    // above the symbol, so everything moves one pixel right and down.
    CWaypointType* type = Database().CreateType("marked", *symbol, *mark, true, 0.0f, 0.0f, {}, error);
    ASSERT_NE(type, nullptr);
    const CBmp32& full = type->Symbol(0);
    // The mark covers -1 to 1 and the symbol 0 to 7, together -1 to 7, which makes nine pixels.
    EXPECT_EQ(full.Width(), 9);
    EXPECT_EQ(full.Height(), 9);
    EXPECT_EQ(full.Row(8)[8], 0xFF0000FFu) << "symbol, shifted";
    // The mark is blended (mode 3): red within one step of the blend's
    // rounding, no blue left where it covers the symbol.
    auto isMarkRed = [](uint32_t argb) { return (argb >> 24) == 0xFF && ((argb >> 16) & 0xFF) >= 0xFE && (argb & 0xFFFF) == 0; };
    EXPECT_TRUE(isMarkRed(full.Row(0)[0])) << std::hex << full.Row(0)[0];
    // The mark's last pixel, lying on the symbol's pixel (1, 1) after the shift.
    EXPECT_TRUE(isMarkRed(full.Row(2)[2])) << "mark over the symbol";
    EXPECT_EQ(full.Row(8)[0], 0u) << "left of the symbol, below the mark";
    EXPECT_EQ(type->HotSpotX(), 0.0f) << "the stored hot spot stays";
}

TEST_F(CWaypointTypeTest, SizeIndexByScale)
{
    CWaypointType* type = NewType(32);   // seven prepared steps
    // Two steps halve the side, so the index is twice the base-2 logarithm of the ratio: 20000 /
    // 10000 = 2 gives 2, the symbol of 16 pixels.
    EXPECT_EQ(type->GetSymbolSizeIndex(20000.0f, 10000.0f), 2);
    EXPECT_EQ(type->GetSymbolSizeIndex(10000.0f, 10000.0f), 0);
    // A scale below the reference does not enlarge the symbol; it stays at full size.
    EXPECT_EQ(type->GetSymbolSizeIndex(5000.0f, 10000.0f), 0);
    // A reference scale of 0 turns the scaling off, however large the scale is.
    EXPECT_EQ(type->GetSymbolSizeIndex(1.0e9f, 0.0f), 0);
    // A ratio of 8 gives 6, the last of the seven steps. A ratio of 16 would need step 8, and -1
    // says that no symbol fits.
    EXPECT_EQ(type->GetSymbolSizeIndex(80000.0f, 10000.0f), 6);
    EXPECT_EQ(type->GetSymbolSizeIndex(160000.0f, 10000.0f), -1);
}

TEST_F(CWaypointTypeTest, NightModeRebuildsEveryTypeDimmed)
{
    CWaypointType* type = NewType(16);
    EXPECT_EQ(type->Symbol(0).Row(0)[0], 0xFF204080u);
    m_scheme.SetNightMode(true);
    // The fixture's scheme halves the colour channels (20 to 10, 40 to 20, 80 to 40) and leaves
    // alpha alone. Symbol(0) is fetched again after each switch, because the prepared images have
    // been rebuilt.
    EXPECT_EQ(type->Symbol(0).Row(0)[0], 0xFF102040u);
    EXPECT_EQ(Manager().DefaultType().Symbol(0).Row(0)[0], 0xFF000000u);
    EXPECT_EQ(type->SymbolImage().Row(0)[0], 0xFF204080u) << "the image that was set stays";
    EXPECT_EQ(type->FontFamily(CWaypointType::Family::Name).colourDay, 0xFF000000u);
    m_scheme.SetNightMode(false);
    EXPECT_EQ(type->Symbol(0).Row(0)[0], 0xFF204080u);
}

TEST_F(CWaypointTypeTest, ColoursAreRegisteredForTheTypesLife)
{
    // Not zero: the manager's default type already holds its own colours.
    const std::size_t before = m_scheme.RegisteredCount();
    CWaypointType* type = NewType(4);
    EXPECT_EQ(m_scheme.RegisteredCount(), before + 3);
    int32_t error = -1;
    // The pointer must not be used after this call, so the check goes through the scheme.
    type->Delete(error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(m_scheme.RegisteredCount(), before);
}

TEST_F(CWaypointTypeTest, DefaultTypeNameFollowsTheLanguage)
{
    struct Row {
        int32_t language;
        const char* name;
    };
    // Swedish stands for the languages without a text of their own here, which get the English
    // name.
    const Row rows[] = {{LanguageEnglish, "Default type"}, {LanguageDutch, "Standaard type"},
                        {LanguageGerman, "Standard Typ"}, {LanguageSwedish, "Default type"}};
    for (const Row& row : rows) {
        ScopedLanguage language(row.language);
        // The manager existed before the language changed, so the name has to be looked up at the
        // time of the call.
        EXPECT_EQ(Manager().DefaultType().GetName(), row.name);
    }
    // A created type keeps the name it was given.
    EXPECT_EQ(NewType(4)->GetName(), "t");
}

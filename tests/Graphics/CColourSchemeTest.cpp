// The colour scheme: registrations and their restore, the dimming rule,
// night and day on system colours, variables, entries and bitmaps, and the
// mode callbacks.
#include "QvLibC/Graphics/QvColourScheme.h"

#include "QvLibC/Graphics/QvBmp32.h"
#include "platform/SystemColours.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Counts the mode changes it hears of.
struct ModeCounter {
    // Both arguments are ignored, so the count tells how often the scheme called, whatever the
    // mode was.
    void OnModeChanged(CColourScheme&, int32_t) { ++calls; }
    int32_t calls = 0;
};

// Builds a new listener on each call. RemoveCallback still finds the one added earlier, because
// listeners are matched by the object and method they are bound to.
CColourScheme::ModeListener ListenerOf(ModeCounter& counter)
{
    return CColourScheme::ModeListener::Bind<&ModeCounter::OnModeChanged>(counter);
}

class CColourSchemeTest : public testing::Test {
protected:
    // m_library is constructed before this body runs, so start-up has already happened when the
    // system colours are reset.
    CColourSchemeTest() { platform::ResetSystemColours(); }
    // This body runs before m_library is destroyed. The reset keeps colours halved by a night test
    // from reaching the next test.
    ~CColourSchemeTest() override { platform::ResetSystemColours(); }

    ScopedLibrary m_library{{{StartupSlot::InitColourScheme, {&InitColourScheme}}}};
};

TEST_F(CColourSchemeTest, StartUpMakesTheSchemeWithEverySystemColour)
{
    ASSERT_NE(ColourScheme, nullptr);
    EXPECT_EQ(ColourScheme->SystemColourCount(), 29);
    EXPECT_FALSE(ColourScheme->NightMode());
    EXPECT_EQ(ColourScheme->DimFactor(), 128u);
}

TEST_F(CColourSchemeTest, DimmingHalvesAndTruncatesEachColourByte)
{
    // A colour byte becomes byte x factor / 256 with the fraction dropped: 235 x 128 / 256 = 117.5
    // gives 117. So factor 256 leaves a colour as it is and 0 makes it black.
    const struct {
        uint32_t value, factor, dimmed;
    } rows[] = {
        {0xFFEBEBEB, 128, 0xFF757575},   // 235 -> 117
        {0x00010101, 128, 0x00000000},   // 1 -> 0
        {0x80FF8040, 128, 0x807F4020},   // the top byte stays
        {0x00FFFFFF, 256, 0x00FFFFFF},
        {0x00FFFFFF, 0, 0x00000000},
    };
    for (const auto& row : rows) EXPECT_EQ(CColourScheme::Dim(row.value, row.factor), row.dimmed) << std::hex << row.value;
}

TEST_F(CColourSchemeTest, DayModeChangesNothing)
{
    uint32_t colour = 0xFFC0C0C0;
    // The scheme keeps the address and writes through it later, so the variable has to stay alive
    // until it is unregistered.
    ColourScheme->RegisterColour(&colour);
    EXPECT_EQ(colour, 0xFFC0C0C0u);
    CBmp32 bitmap(2, 2);
    bitmap.Fill(0xFF808080);
    ColourScheme->DimBitmap(bitmap);
    EXPECT_EQ(bitmap.Row(1)[1], 0xFF808080u);
    ColourScheme->UnregisterColour(&colour);
}

TEST_F(CColourSchemeTest, NightAndBackToDay)
{
    uint32_t variable = 0xFFC0C0C0;
    uint32_t entry = 0x00E0E0E0;
    ColourScheme->RegisterColour(&variable);
    ColourScheme->AddColourEntry(&entry);
    std::vector<int32_t> modes;
    // Kept in a variable because RemoveCallback below needs a listener made from the same lambda.
    auto record = [&modes](CColourScheme&, int32_t mode) { modes.push_back(mode); };
    ColourScheme->AddCallback(CColourScheme::ModeListener::To(record));

    ColourScheme->SetNightMode(true);
    ColourScheme->SetMode(CColourScheme::kModeNight);
    // 0xC0 is 192, and 192 x 128 / 256 = 96 = 0x60. The top byte FF is not dimmed.
    EXPECT_EQ(variable, 0xFF606060u);
    EXPECT_EQ(entry, 0x00707070u);
    uint32_t window = 0;
    ASSERT_TRUE(platform::GetSystemColour(5, window));
    EXPECT_EQ(window, 0x007F7F7Fu) << "the window colour (white) halved";
    CBmp32 bitmap(1, 1);
    bitmap.Fill(0x40FFFFFF);
    ColourScheme->DimBitmap(bitmap);
    EXPECT_EQ(bitmap.Row(0)[0], 0x407F7F7Fu) << "alpha kept";

    uint32_t late = 0xFF202020;
    ColourScheme->RegisterColour(&late);
    EXPECT_EQ(late, 0xFF101010u) << "a colour registered at night is dimmed at once";

    ColourScheme->SetNightMode(false);
    ColourScheme->SetMode(CColourScheme::kModeDay);
    EXPECT_EQ(variable, 0xFFC0C0C0u);
    EXPECT_EQ(entry, 0x00E0E0E0u);
    EXPECT_EQ(late, 0xFF202020u);
    ASSERT_TRUE(platform::GetSystemColour(5, window));
    // Halved white is 127, and doubling that would give 254. Getting 255 back shows that the
    // original value was kept.
    EXPECT_EQ(window, 0x00FFFFFFu);
    // One callback for each SetNightMode and SetMode pair, with night as 2 and day as 1.
    EXPECT_EQ(modes, (std::vector<int32_t>{2, 1}));

    ColourScheme->RemoveCallback(CColourScheme::ModeListener::To(record));
    ColourScheme->SetMode(7);   // recolours nothing; no callback left
    EXPECT_EQ(modes.size(), 2u);
    ColourScheme->UnregisterColour(&late);
    ColourScheme->UnregisterColour(&variable);
    ColourScheme->UnregisterColourEntry(&entry);
    EXPECT_EQ(ColourScheme->ColourCount(), 0);
}

TEST_F(CColourSchemeTest, UnregisteringATwiceRegisteredVariableUndoesTheLaterRegistration)
{
    uint32_t colour = 0xFF102030;
    ColourScheme->RegisterColour(&colour);
    // Each registration saves the value held at that moment, first 0xFF102030 and then 0xFF405060.
    // Unregistering hands them back in reverse order.
    colour = 0xFF405060;
    ColourScheme->RegisterColour(&colour);
    // Overwritten so that the next check passes only if unregistering writes the saved value back.
    colour = 0;
    ColourScheme->UnregisterColour(&colour);
    EXPECT_EQ(colour, 0xFF405060u);
    EXPECT_EQ(ColourScheme->ColourCount(), 1);
    ColourScheme->UnregisterColour(&colour);
    EXPECT_EQ(colour, 0xFF102030u);
    ColourScheme->UnregisterColour(&colour);   // none left: nothing
    EXPECT_EQ(colour, 0xFF102030u);
}

TEST_F(CColourSchemeTest, RemovingAListenerKeepsTheOtherObjectsListener)
{
    // The final count is compared with this one, not with 0, so listeners present from start-up do
    // not matter.
    const int32_t before = ColourScheme->CallbackCount();
    ModeCounter first;
    ModeCounter second;
    ColourScheme->AddCallback(ListenerOf(first));
    ColourScheme->AddCallback(ListenerOf(second));
    ColourScheme->RemoveCallback(ListenerOf(first));
    ColourScheme->SetMode(7);
    EXPECT_EQ(first.calls, 0);
    EXPECT_EQ(second.calls, 1);
    ColourScheme->RemoveCallback(ListenerOf(second));
    EXPECT_EQ(ColourScheme->CallbackCount(), before);
}

} // namespace

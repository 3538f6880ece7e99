// Language texts: English fall-back, the mask rules of SetLanguage and
// SetAvailableLanguages (also for values read from outside), and the line
// joining and splitting of string lists.
#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/Base/QvStringList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how the current language, the mask of available languages and the eight text slots keep
// each other in range, and how string lists turn into text and back. Language and mask are global
// state, so tests that change them use this fixture, which ends with English as the only available
// language. The mask is reset before the language, since SetLanguage replaces a request that the
// mask does not allow. Language n has bit n - 1 in the mask and slot n - 1 in a text.
class LanguageState : public ::testing::Test {
protected:
    void TearDown() override
    {
        SetAvailableLanguages(1);
        SetLanguage(LanguageEnglish);
    }
};

constexpr CLanguageText kWaypoint = {{"Waypoint", "Waypoint", "", "Point de route", "", "", "", ""}};

TEST_F(LanguageState, EmptySlotFallsBackToEnglish)
{
    SetAvailableLanguages(0xFF);
    SetLanguage(LanguageGerman);
    EXPECT_EQ(GetLanguageString(kWaypoint), "Waypoint");
    SetLanguage(LanguageFrench);
    EXPECT_EQ(GetLanguageString(kWaypoint), "Point de route");
}

struct SetLanguageRow {
    const char* name;
    uint32_t mask;
    int32_t start;
    int32_t requested;
    int32_t expected;
};

TEST_F(LanguageState, SetLanguage)
{
    // Mask 7 allows languages 1 to 3, so a request for 5 takes the lowest, 1; mask 6 allows 2 and
    // 3, so 8 gives 2. Mask 0x100 holds only language 9, which has no slot, so request 4 stands.
    // Mask 0x800 does allow 12, but 12 has no slot and gives English.
    const SetLanguageRow rows[] = {
        {"zero_means_english", 7, 2, 0, 1},
        {"unavailable_takes_first_available", 7, 1, 5, 1},
        {"available_is_taken", 7, 1, 2, 2},
        {"first_available_is_not_english", 6, 2, 8, 2},
        {"none_of_eight_available_request_stands", 0x100, 1, 4, 4},
        // From outside (registry, crash hand-over): never a slot past eight.
        {"above_eight_falls_back_to_first_available", 7, 3, 12, 1},
        {"above_eight_with_none_available_is_english", 0x800, 3, 12, 1},
        {"negative_is_english", 0, 3, -4, 1},
        {"int_max_is_english", 0xFFFFFFFF, 3, 0x7FFFFFFF, 1},
    };
    for (const SetLanguageRow& row : rows) {
        SCOPED_TRACE(row.name);
        // All eight are allowed first so that start is accepted as it is; only then does the row's
        // mask apply.
        SetAvailableLanguages(0xFF);
        SetLanguage(row.start);
        SetAvailableLanguages(row.mask);
        SetLanguage(row.requested);
        EXPECT_EQ(CurrentLanguage(), row.expected);
        EXPECT_FALSE(GetLanguageString(kWaypoint).IsEmpty());
    }
}

TEST_F(LanguageState, SetAvailableLanguages)
{
    SetAvailableLanguages(7);
    SetLanguage(LanguageEnglish);
    // Mask 6 drops English, the current language, so the lowest one left takes over without a call
    // to SetLanguage.
    SetAvailableLanguages(6);
    EXPECT_EQ(CurrentLanguage(), LanguageDutch);
    // An empty mask offers no replacement, so the current language stays.
    SetAvailableLanguages(0);
    EXPECT_EQ(CurrentLanguage(), LanguageDutch);
    EXPECT_EQ(AvailableLanguages(), 0u);
}

TEST(LanguageText, IsLanguageAvailable)
{
    struct Row { int32_t language; uint32_t mask; bool available; };
    // Language 32 is the top bit. 0, 33 and negative numbers have no bit and must be ruled out
    // before shifting, as such a shift is undefined in C++.
    const Row rows[] = {
        {0, 0xFFFFFFFF, false}, {1, 1, true},         {2, 1, false},        {32, 0x80000000, true},
        {33, 0xFFFFFFFF, false}, {-1, 0xFFFFFFFF, false}, {0x7FFFFFFF, 0xFFFFFFFF, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsLanguageAvailable(row.language, row.mask), row.available) << row.language;
}

TEST(LanguageText, CodesAndNativeNames)
{
    EXPECT_STREQ(LanguageCodes[LanguageDanish - 1], "dk");
    // The literal is split because \xE7 would otherwise take the a as a further hex digit.
    EXPECT_STREQ(LanguageNames[LanguageFrench - 1], "Fran\xE7" "ais");   // ç as one byte
    EXPECT_STREQ(LanguageNames[LanguageSpanish - 1], "Espa\xF1" "ol");
}

std::vector<std::string> Lines(const CStringList& list)
{
    std::vector<std::string> lines;
    for (int32_t i = 0; i < list.Count(); ++i) lines.emplace_back(list.String(i).View());
    return lines;
}

TEST(LanguageText, JoinAndSplitLines)
{
    CStringList list;
    list.AddText("a", 1, nullptr);
    list.AddText("b", 1, nullptr);
    const CStr joined = JoinLines(list);
    EXPECT_EQ(joined, "a\r\nb\r\n");

    struct Row { const char* name; const char* text; std::vector<std::string> lines; };
    // A CR ends a line and takes a directly following LF with it, while an LF alone is ordinary
    // text. So "\r\n\r\n" is two empty lines, and a CR at the very end opens no further line.
    const Row rows[] = {
        {"joined_text", "a\r\nb\r\n", {"a", "b"}},
        {"lone_lf_is_part_of_line", "a\nb", {"a\nb"}},
        {"leading_cr_gives_empty_first_line", "\rx", {"", "x"}},
        {"cr_without_lf", "a\rb", {"a", "b"}},
        {"trailing_cr_adds_no_line", "a\r", {"a"}},
        {"text_after_last_cr", "a\r\nlast", {"a", "last"}},
        {"empty_text", "", {}},
        {"blank_lines_kept", "\r\n\r\n", {"", ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The list still holds the lines of the row before, so SplitLines must replace them, not
        // append.
        SplitLines(list, row.text);
        EXPECT_EQ(Lines(list), row.lines);
    }
    EXPECT_EQ(JoinLines(CStringList()), "");
}

} // namespace

// TrackingModeCaptionsTest.cpp: the captions of the tracking modes in the
// program's three languages.
#include "QvLibC/ChartView/QvTrackingModeCaptions.h"
#include "tests/ChartView/NavChartViewFixture.h"

#include <gtest/gtest.h>

#include <string>


// Mode numbers -1 to 8 are walked in turn, so the gaps between the captioned modes are checked as
// well. A caption holds several texts, and GetLanguageString picks the one for the language in
// force at the moment of the call.
TEST(TrackingModeCaptions, EveryOfferedModeInEnglishDutchAndGermanAndNoneForTheOthers)
{
    struct Row {
        int32_t mode;
        const char* english;
        const char* dutch;
        const char* german;
    };
    const Row rows[] = {{-1, nullptr, nullptr, nullptr},
                        {0, "No tracking", "Niet volgen", "Nicht folgen"},
                        {1, nullptr, nullptr, nullptr},
                        {2, "Chart Up tracking", "Chart Up volgen", "Chart Up folgen"},
                        {3, "Course Up tracking", "Course Up volgen", "Course Up folgen"},
                        {4, nullptr, nullptr, nullptr},
                        {5, "Leg Up tracking", "Leg Up volgen", "Leg Up folgen"},
                        {6, "North Up tracking", "North Up volgen", "North Up folgen"},
                        {7, nullptr, nullptr, nullptr},
                        {8, nullptr, nullptr, nullptr}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        const CLanguageText* caption = TrackingModeCaption(row.mode);
        // A null English text marks a mode that must have no caption at all.
        if (!row.english) {
            EXPECT_EQ(caption, nullptr);
            continue;
        }
        // Fatal, because the caption is dereferenced below.
        ASSERT_NE(caption, nullptr);
        // French has no caption text of its own here, so the lookup must fall back to the English
        // one.
        const struct {
            int32_t language;
            const char* text;
        } languages[] = {{LanguageEnglish, row.english}, {LanguageDutch, row.dutch}, {LanguageGerman, row.german},
                         {LanguageFrench, row.english}};
        for (const auto& language : languages) {
            ScopedChartViewLanguage scoped(language.language);
            // Wrapped in a string so that the characters are compared, not the pointers.
            EXPECT_EQ(std::string(GetLanguageString(*caption).Text()), language.text);
        }
    }
}

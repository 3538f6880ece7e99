// Date and time texts: every token, the 12-hour look-ahead, quoting, the
// locale's nested formats with their depth limit, the 255-character limit,
// names in the program language, and duration texts.
#include "QvLibC/Base/QvFormatDateTime.h"

#include "tests/support/ScopedLocaleSettings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// 2007-06-15 (a Friday) at 13:05:09.042.
const DateTime kFriday = 39248 + (13 * 3600000 + 5 * 60000 + 9 * 1000 + 42) / 86400000.0;
// The whole part counts days and the fraction is the time of day, so a value without a fraction is
// midnight.
const DateTime kFridayMidnight = 39248;
const DateTime kFridayHalfPastMidnight = 39248 + 30 / 1440.0;

struct FormatRow {
    const char* name;
    const char* format;
    DateTime value;
    const char* text;
};

// The user locale is English (United States): '/' and ':', "AM"/"PM",
// "M/d/yyyy", "dddd, MMMM dd, yyyy", 12-hour clock without leading zero.
class DateTimeTexts : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so this locale is set before the test
    // body runs; the expected separators and date pictures depend on it.
    ScopedLocaleSettings m_locale{platform::kLocaleEnglishUS};
};

TEST_F(DateTimeTexts, Tokens)
{
    // An hour token looks ahead for a 12-hour marker and stops at the next hour token: in "hh h
    // AMPM" the first hour finds none and prints 13, the second finds AMPM and prints 1. The value
    // 0.999999999 lies 0.0864 ms before midnight and, once rounded up, prints hour 24 instead of
    // wrapping to 00.
    const FormatRow rows[] = {
        {"track_file_name", "yyyy-mm-dd hh.nn.ss", kFriday, "2007-06-15 13.05.09"},
        {"twelve_hour_with_locale_marker", "hh:nn AMPM", kFriday, "01:05 PM"},
        {"m_after_h_is_minutes", "h:mm", kFriday, "13:05"},
        {"m_after_h_across_separator", "hh mm", kFriday, "13 05"},
        {"mm_alone_is_month", "mm", kFriday, "06"},
        {"quoted_text", "'at' hh", kFriday, "at 13"},
        {"double_quoted_text", "\"h\"h", kFriday, "h13"},
        {"unclosed_quote_takes_rest", "hh 'x:yy", kFriday, "13 x:yy"},
        {"lookahead_stops_at_quoted_a", "hh 'A'", kFriday, "13 A"},
        {"lookahead_stops_at_next_hour", "hh h AMPM", kFriday, "13 1 PM"},
        {"am_pm_as_written", "h am/pm", kFriday, "1 pm"},
        {"am_pm_upper_morning", "h AM/PM", kFridayHalfPastMidnight, "12 AM"},
        {"a_p", "h:nn a/p", kFriday, "1:05 p"},
        {"day_names", "ddd dddd", kFriday, "Fri Friday"},
        {"aaa_aaaa_day_names", "aaa aaaa", kFriday, "Fri Friday"},
        {"lone_a_is_literal", "a", kFriday, "a"},
        {"month_names", "mmm mmmm mmmmm", kFriday, "Jun June June"},
        {"day_numbers", "d dd", kFriday, "15 15"},
        {"years", "y yy yyy yyyy", kFriday, "07 07 2007 2007"},
        {"milliseconds", "z zz zzz zzzz", kFriday, "42 42 042 042"},
        {"seconds", "s ss sss", kFriday, "9 09 09"},
        {"separators_from_locale", "m/d h:n", kFriday, "6/15 13:5"},
        {"short_date_token", "ddddd", kFriday, "6/15/2007"},
        {"long_date_token", "dddddd", kFriday, "Friday, June 15, 2007"},
        {"short_time_token", "t", kFriday, "1:05 PM"},
        {"long_time_token", "tt", kFriday, "1:05:09 PM"},
        {"c_with_time", "c", kFriday, "6/15/2007 1:05:09 PM"},
        {"c_at_midnight_date_only", "c", kFridayMidnight, "6/15/2007"},
        {"c_milliseconds_alone_do_not_count", "c", kFridayMidnight + 5 / 86400000.0, "6/15/2007"},
        {"empty_format_is_c", "", kFriday, "6/15/2007 1:05:09 PM"},
        {"era_is_empty_here", "[gg][e]", kFriday, "[][]"},
        {"other_characters", "#!?", kFriday, "#!?"},
        {"negative_fraction_uses_magnitude", "h:nn", -3.5 / 24, "3:30"},
        {"positive_fraction", "h:nn", 5.5 / 24, "5:30"},
        {"before_year_one_prints_zeros", "yyyy-mm-dd ddd.", -700000, "0000-00-00 ."},
        {"hour_24_after_rounding", "hh:nn", 0.999999999, "24:00"},
    };
    for (const FormatRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FormatDateTime(CStr(row.format), row.value), row.text);
    }
}

TEST_F(DateTimeTexts, NamesFollowTheProgramLanguage)
{
    SetAvailableLanguages(0xFF);
    SetLanguage(LanguageGerman);
    // The fixture's locale is still English (United States) here, so the German names must come
    // from the language setting.
    EXPECT_EQ(FormatDateTime(CStr("dd mmmm yyyy, dddd"), kFriday), "15 Juni 2007, Freitag");
    SetLanguage(LanguageFrench);
    EXPECT_EQ(FormatDateTime(CStr("ddd d mmm"), kFriday), "ven. 15 juin");
    // The fixed record (kind 0) always has the English names.
    EXPECT_EQ(FormatDateTime(CStr("mmmm"), kFriday, kLocaleKindFixed), "June");
}

TEST_F(DateTimeTexts, TextIsCutAt255Characters)
{
    const std::string format(300, 'x');
    const CStr text = FormatDateTime(CStr(format.c_str()), kFriday);
    EXPECT_EQ(text.Length(), 255);
    EXPECT_EQ(text.View(), std::string(255, 'x'));
    // A number that would cross the limit is cut too.
    const std::string nearEnd = std::string(253, '-') + "yyyy";
    // The year starts at index 253, which leaves room for two of its four digits, so 2007 ends as
    // "20".
    EXPECT_EQ(FormatDateTime(CStr(nearEnd.c_str()), kFriday).View(), std::string(253, '-') + "20");
}

TEST(FormatDateTimeCore, NullFormatAndDeepLevelsWriteNothing)
{
    ScopedLocaleSettings scope;
    // Zero-filled so that EXPECT_STREQ below finds the end of the text whether or not the core
    // writes a terminator.
    char buffer[kDateTimeTextBufferSize] = {};
    // The write index is shared by the three calls. It must still be 0 after the two that write
    // nothing, or the third would not start at the front of the buffer.
    int32_t position = 0;
    FormatDateTimeCore(buffer, position, nullptr, 0, &kFriday, kLocaleKindUser);
    // The fourth argument is the nesting level: 2 is refused here, while the same format at level
    // 1 below still prints.
    FormatDateTimeCore(buffer, position, "yyyy", 2, &kFriday, kLocaleKindUser);
    EXPECT_EQ(position, 0);
    FormatDateTimeCore(buffer, position, "yyyy", 1, &kFriday, kLocaleKindUser);
    EXPECT_STREQ(buffer, "2007");
}

TEST(FormatDateTimeCore, LocaleFormatsNestOneLevelOnly)
{
    // A locale whose short date picture itself asks for the short date.
    platform::LocaleRecord user = *platform::FindBuiltInLocale(platform::kLocaleEnglishUS);
    user.items[static_cast<std::size_t>(platform::LocaleItem::ShortDatePicture)] = u"c|d";
    const platform::LocaleRecord installed[] = {user};
    ScopedLocaleSettings scope(platform::kLocaleEnglishUS, installed, 1);
    // The outer "c" at level 0 opens the picture "c|d" at level 1. The "c" inside it would open
    // the picture again at level 2, which writes nothing, so "|" and the day 15 remain. The
    // midnight value keeps a time from being appended.
    EXPECT_EQ(FormatDateTime(CStr("c"), kFridayMidnight), "|15");
}

TEST(FormatDateTimeCore, GermanUserLocale)
{
    ScopedLocaleSettings scope(platform::kLocaleGerman);
    EXPECT_EQ(FormatDateTime(CStr(""), kFriday), "15.06.2007 13:05:09");
    // The '/' in the format stands for the locale's date separator, which is '.' here.
    EXPECT_EQ(FormatDateTime(CStr("d/m/yy"), kFriday), "15.6.07");
}

struct DurationRow {
    const char* name;
    int64_t seconds;
    const char* text;
};

TEST(SecondsToDurationText, Parts)
{
    // 90061 is 86400 + 3600 + 60 + 1, one of each unit. Minutes get two digits when they come
    // first, as in "01m 05s", but not after hours. In 86405 the zero hours and minutes vanish but
    // their spaces stay, which leaves three between "1d" and "05s". Negative input is not split
    // into units.
    const DurationRow rows[] = {
        {"zero", 0, "0s"},
        {"seconds_only", 7, "7s"},
        {"minute_and_seconds", 65, "01m 05s"},
        {"ten_minutes", 600, "10m 00s"},
        {"hours", 3725, "1h 2m 05s"},
        {"all_parts", 90061, "1d 1h 1m 01s"},
        {"empty_parts_keep_their_space", 86405, "1d   05s"},
        {"exact_hour", 3600, "1h  00s"},
        {"negative", -5, "-5s"},
        {"negative_minute_stays_seconds", -65, "-65s"},
        {"large", int64_t{400} * 86400 + 59, "400d   59s"},
    };
    for (const DurationRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SecondsToDurationText(row.seconds), row.text);
    }
}

} // namespace

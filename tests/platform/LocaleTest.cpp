// The device's locale items: the built-in eight locales are complete, a value
// that does not fit the caller's room is refused, and tests can install
// locales of their own.
#include "platform/Locale.h"

#include <gtest/gtest.h>

namespace {

using platform::LocaleItem;

// The eight locales the first test walks through; 1041 is left out and serves below as an id
// without a built-in record.
constexpr platform::LocaleId kProgramLocales[] = {1033, 1043, 1031, 1036, 1034, 1040, 1030, 1053};

TEST(Locale, BuiltInLocalesHaveEveryItem)
{
    for (const platform::LocaleId id : kProgramLocales) {
        SCOPED_TRACE(id);
        const platform::LocaleRecord* record = platform::FindBuiltInLocale(id);
        ASSERT_NE(record, nullptr);
        for (std::size_t item = 0; item < platform::kLocaleItemCount; ++item) {
            SCOPED_TRACE(item);
            // Null means the item is missing, while an empty string still counts as present. The
            // two traces name the locale and item index of a failure.
            EXPECT_NE(record->items[item], nullptr);
        }
        // Names are never empty; only the AM/PM texts of 24-hour locales are.
        for (int32_t m = 1; m <= 12; ++m)
            EXPECT_NE(record->items[static_cast<std::size_t>(platform::MonthNameItem(m))][0], u'\0');
    }
    EXPECT_EQ(platform::FindBuiltInLocale(1041), nullptr);
}

TEST(Locale, ReadLocaleItemHonoursTheRoom)
{
    // A null table with count 0 selects the built-in locales, whatever was installed before.
    platform::SetInstalledLocales(nullptr, 0);
    // Room counts characters without a terminator: one separator fits in a room of 1.
    EXPECT_EQ(platform::ReadLocaleItem(1031, LocaleItem::DecimalSeparator, 1), std::u16string(u","));
    EXPECT_EQ(platform::ReadLocaleItem(1033, platform::MonthNameItem(9), 255), std::u16string(u"September"));
    // "September" has nine characters, so a room of 8 gives nullopt and not a shortened name.
    EXPECT_EQ(platform::ReadLocaleItem(1033, platform::MonthNameItem(9), 8), std::nullopt);
    EXPECT_EQ(platform::ReadLocaleItem(1033, platform::DayNameItem(7), 255), std::u16string(u"Sunday"));
    EXPECT_EQ(platform::ReadLocaleItem(1041, LocaleItem::DecimalSeparator, 1), std::nullopt);
    // Count lies one past the last item and -1 before the first; both are refused as out of range.
    EXPECT_EQ(platform::ReadLocaleItem(1033, LocaleItem::Count, 255), std::nullopt);
    EXPECT_EQ(platform::ReadLocaleItem(1033, static_cast<LocaleItem>(-1), 255), std::nullopt);
}

TEST(Locale, InstalledLocalesReplaceTheBuiltIns)
{
    platform::LocaleRecord fake;
    fake.id = 77;
    fake.items[static_cast<std::size_t>(LocaleItem::TimeSeparator)] = u".";
    platform::SetInstalledLocales(&fake, 1);
    EXPECT_EQ(platform::ReadLocaleItem(77, LocaleItem::TimeSeparator, 1), std::u16string(u"."));
    // The locale is installed but this item was never set, so the read finds nothing, and no
    // built-in value fills in.
    EXPECT_EQ(platform::ReadLocaleItem(77, LocaleItem::DateSeparator, 1), std::nullopt);
    // Installing replaces the whole table: 1033 is gone until the reset below.
    EXPECT_EQ(platform::ReadLocaleItem(1033, LocaleItem::TimeSeparator, 1), std::nullopt);
    platform::SetInstalledLocales(nullptr, 0);
    EXPECT_EQ(platform::ReadLocaleItem(1033, LocaleItem::TimeSeparator, 1), std::u16string(u":"));
}

TEST(Locale, UserDefaultLocale)
{
    EXPECT_EQ(platform::UserDefaultLocale(), platform::kLocaleEnglishUS);
    platform::SetUserDefaultLocale(platform::kLocaleSwedish);
    EXPECT_EQ(platform::UserDefaultLocale(), platform::kLocaleSwedish);
    // The default locale is shared state, and the first expectation relies on English, so it is
    // put back.
    platform::SetUserDefaultLocale(platform::kLocaleEnglishUS);
}

} // namespace

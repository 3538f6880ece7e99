// printf-style formatting never takes the host's decimal comma (the second
// ctest run uses de_DE.UTF-8), and reports the length a text needs.
#include "platform/TextFormat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

int Format(char* buffer, std::size_t size, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    const int n = platform::FormatTextV(buffer, size, format, args);
    va_end(args);
    return n;
}

TEST(TextFormat, DecimalPointWhateverTheProcessLocale)
{
    char buffer[32];
    EXPECT_EQ(Format(buffer, sizeof buffer, "%.3f|%g", 1.5, 0.25), 10);
    EXPECT_STREQ(buffer, "1.500|0.25");
    // The thread goes back to the process locale afterwards: the C library's
    // own formatting under de_DE still writes its comma.
    const std::string processLocale = std::setlocale(LC_NUMERIC, nullptr);
    if (processLocale.rfind("de_DE", 0) == 0) {
        std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
        EXPECT_STREQ(buffer, "1,5");
    }
}

TEST(TextFormat, ReportsTheNeededLength)
{
    char buffer[4];
    EXPECT_EQ(Format(buffer, sizeof buffer, "%s", "abcdef"), 6);
    EXPECT_STREQ(buffer, "abc");
}

} // namespace

/*
 * Expands a date and time format into a buffer of fixed size, one token at a time. FormatDateTime
 * supplies the buffer and the default format, and FormatDateTimeCore creates one CDateTimeWriter
 * for each level. Its Run loop hands the current position to Token, which writes the text and
 * returns where the next token starts. Tokens that stand for a whole locale format go back through
 * FormatDateTimeCore one level deeper, sharing the buffer and the write position.
 * SecondsToDurationText stands apart and builds its text directly.
 */
#include "QvLibC/Base/QvFormatDateTime.h"

#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/Base/QvNumberConversions.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

constexpr int32_t kMaxTextLength = kDateTimeTextBufferSize - 1;
constexpr int32_t kMaxNestingLevel = 2;       // level 0 and the locale's formats at level 1
constexpr int32_t kNumberBufferSize = 16;
constexpr char kDefaultFormat[] = "C";

// `prefix` must be in upper case, because only the letters of `text` are folded.
bool StartsWithIgnoreCase(const char* text, const char* prefix)
{
    for (; *prefix != '\0'; ++text, ++prefix) {
        const char a = *text >= 'a' && *text <= 'z' ? static_cast<char>(*text - 'a' + 'A') : *text;
        if (a != *prefix) return false;        // also stops at the end of text
    }
    return true;
}

// `start` must point at a character, not at the closing zero. Case counts, so "Mm" is two runs of
// one.
int32_t CountRun(const char* start)
{
    int32_t count = 1;
    while (start[count] == start[0]) ++count;
    return count;
}

char UpperToken(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsQuote(char c)
{
    return c == '"' || c == '\'';
}

// After an hour token: does a 12-hour marker follow before the next hour or
// marker letter? The scan stops at the first 'A', 'a', 'H' or 'h', inside
// quotes too, but only an unquoted marker counts.
bool MarkerFollows(const char* p)
{
    bool inQuotes = false;
    for (; *p != '\0'; ++p) {
        if (IsQuote(*p)) {
            inQuotes = !inQuotes;
        } else if (*p == 'H' || *p == 'h') {
            return false;
        } else if (*p == 'A' || *p == 'a') {
            // The first unquoted 'a' decides: "h:mm AM/PM" gives true, but in "h aaa AM/PM" the
            // day name ends the scan with false.
            return !inQuotes && (StartsWithIgnoreCase(p, "AM/PM") || StartsWithIgnoreCase(p, "A/P") ||
                                 StartsWithIgnoreCase(p, "AMPM"));
        }
    }
    return false;
}

// One level of expansion.
class CDateTimeWriter {
public:
    CDateTimeWriter(char* buffer, int32_t& position, int32_t level, const DateTime* value, int32_t localeKind)
        : m_buffer(buffer), m_position(position), m_level(level), m_value(value), m_localeKind(localeKind),
          m_locale(*GetLocaleSettings(localeKind)), m_language(CurrentLanguage())
    {
        // Without a value the tokens describe date 0.0. Everything is decoded once, so all tokens
        // show the same moment.
        const DateTime v = value != nullptr ? *value : 0.0;
        DecodeDate(v, m_year, m_month, m_day, m_dayOfWeek);
        DecodeTime(v, m_hour, m_minute, m_second, m_millisecond);
    }

    void Run(const char* format);

private:
    const char* Token(const char* start);          // returns the position after the token
    const char* QuotedText(const char* start);
    const char* AmPmToken(const char* start);
    void Append(const char* text, int32_t count);
    void Append(const CStr& text) { Append(text.Text(), text.Length()); }
    void AppendChar(char c) { Append(&c, 1); }
    void AppendNumber(int32_t value, int32_t digits);   // "%.*d"
    void AppendFormat(const CStr& format);               // the next level

    char* m_buffer;
    // Refers to the caller's counter, so text from a nested level lands right after what is
    // already written and the outer level goes on behind it.
    int32_t& m_position;
    int32_t m_level;
    const DateTime* m_value;
    int32_t m_localeKind;
    const CLocaleSettings& m_locale;
    int32_t m_language;
    uint16_t m_year = 0, m_month = 0, m_day = 0, m_dayOfWeek = 0;
    uint16_t m_hour = 0, m_minute = 0, m_second = 0, m_millisecond = 0;
    // Once set it holds for the rest of this level, later hour tokens included.
    bool m_use12Hour = false;
    // The last letter token, needed to tell minutes from months. Separators do not change it.
    char m_lastToken = ' ';
};

void CDateTimeWriter::Run(const char* format)
{
    const char* p = format;
    while (*p != '\0') p = Token(p);
}

const char* CDateTimeWriter::Token(const char* start)
{
    const char ch = *start;
    char token = UpperToken(ch);
    if (token >= 'A' && token <= 'Z') {
        // In "yyyy-mm-dd hh:mm" the first mm follows Y and is the month, the second follows H and
        // becomes minutes. It is then remembered as N, so a further mm directly after it is the
        // month again.
        if (token == 'M' && m_lastToken == 'H') token = 'N';
        m_lastToken = token;
    }
    const int32_t count = CountRun(start);
    const char* afterRun = start + count;
    switch (token) {
    case '"':
    case '\'':
        return QuotedText(start);
    case '/':
        // Stands for the locale's separator, and a separator of zero writes nothing. Only one
        // character is consumed, so "//" writes it twice.
        if (m_locale.DateSeparator != 0) AppendChar(m_locale.DateSeparator);
        return start + 1;
    case ':':
        if (m_locale.TimeSeparator != 0) AppendChar(m_locale.TimeSeparator);
        return start + 1;
    case 'A':
        return AmPmToken(start);
    case 'C':
        AppendFormat(m_locale.ShortDateFormat);
        // A value at exactly midnight shows the date alone; milliseconds do not count as a time
        // here.
        if (m_hour != 0 || m_minute != 0 || m_second != 0) {
            AppendChar(' ');
            AppendFormat(m_locale.LongTimeFormat);
        }
        return afterRun;
    case 'D':
        if (count <= 2)
            AppendNumber(m_day, count);
        else if (count == 3)
            Append(m_locale.ShortDayNames[m_dayOfWeek][m_language]);
        else if (count == 4)
            Append(m_locale.LongDayNames[m_dayOfWeek][m_language]);
        else if (count == 5)
            AppendFormat(m_locale.ShortDateFormat);
        else
            AppendFormat(m_locale.LongDateFormat);
        return afterRun;
    case 'E':                      // era year and name: this platform has no
    case 'G':                      // alternative calendar, so both are empty
        return afterRun;
    case 'H': {
        // The hour is written before its marker is reached, so the format has to be searched
        // ahead. For "h:mm AM/PM", 14:05 becomes "2:05 PM" and 0:05 becomes "12:05 AM"; hour 12
        // stays 12.
        if (!m_use12Hour && MarkerFollows(afterRun)) m_use12Hour = true;
        int32_t hour = m_hour;
        if (m_use12Hour) {
            if (hour == 0)
                hour = 12;
            else if (hour >= 13 && hour <= 23)
                hour -= 12;
        }
        // Longer runs count as two digits, so hour 7 is "7" for "h" and "07" for "hh" or "hhh".
        AppendNumber(hour, std::min(count, 2));
        return afterRun;
    }
    case 'M':
        if (count <= 2)
            AppendNumber(m_month, count);
        else if (count == 3)
            Append(m_locale.ShortMonthNames[m_month][m_language]);
        else
            Append(m_locale.LongMonthNames[m_month][m_language]);
        return afterRun;
    case 'N':
        AppendNumber(m_minute, std::min(count, 2));
        return afterRun;
    case 'S':
        AppendNumber(m_second, std::min(count, 2));
        return afterRun;
    case 'T':
        AppendFormat(count == 1 ? m_locale.ShortTimeFormat : m_locale.LongTimeFormat);
        return afterRun;
    case 'Y':
        // For 2007, "y" and "yy" both give "07"; three or more letters give "2007".
        if (count <= 2)
            AppendNumber(m_year % 100, 2);
        else
            AppendNumber(m_year, 4);
        return afterRun;
    case 'Z':
        // A plain number, not a decimal fraction: 7 ms is "7" for "z" and "007" for "zzz".
        AppendNumber(m_millisecond, std::min(count, 3));
        return afterRun;
    default:
        // Writes the character as it stands in the format, not the upper-case copy used for the
        // choice.
        AppendChar(ch);
        return start + 1;
    }
}

// Up to the next copy of the opening quote, which is dropped; an unclosed
// quote takes the rest of the format.
const char* CDateTimeWriter::QuotedText(const char* start)
{
    const char quote = *start;
    const char* text = start + 1;
    // Only the same kind of quote closes the text, so an apostrophe can stand inside double
    // quotes.
    const char* end = std::strchr(text, quote);
    if (end == nullptr) {
        Append(text, static_cast<int32_t>(std::strlen(text)));
        return text + std::strlen(text);
    }
    Append(text, static_cast<int32_t>(end - text));
    return end + 1;
}

const char* CDateTimeWriter::AmPmToken(const char* start)
{
    const bool morning = m_hour < 12;
    if (StartsWithIgnoreCase(start, "AM/PM")) {
        // Offset 3 is where the second half of "AM/PM" begins, so "am/pm" gives "pm" in the
        // afternoon.
        Append(morning ? start : start + 3, 2);          // the letters as written
        m_use12Hour = true;
        return start + 5;
    }
    if (StartsWithIgnoreCase(start, "A/P")) {
        AppendChar(morning ? start[0] : start[2]);
        m_use12Hour = true;
        return start + 3;
    }
    if (StartsWithIgnoreCase(start, "AMPM")) {
        Append(morning ? m_locale.TimeAMString : m_locale.TimePMString);
        m_use12Hour = true;
        return start + 4;
    }
    // Tested before "AAA", which would also match four letters and leave the last one behind as
    // plain text.
    if (StartsWithIgnoreCase(start, "AAAA")) {
        Append(m_locale.LongDayNames[m_dayOfWeek][m_language]);
        return start + 4;
    }
    if (StartsWithIgnoreCase(start, "AAA")) {
        Append(m_locale.ShortDayNames[m_dayOfWeek][m_language]);
        return start + 3;
    }
    AppendChar(*start);
    return start + 1;
}

void CDateTimeWriter::Append(const char* text, int32_t count)
{
    // Text that does not fit is cut without an error. The limit leaves the last byte of the buffer
    // for the closing zero.
    const int32_t room = kMaxTextLength - m_position;
    const int32_t n = std::min(count, room);
    if (n <= 0) return;
    std::memcpy(m_buffer + m_position, text, static_cast<std::size_t>(n));
    m_position += n;
    m_buffer[m_position] = '\0';
}

void CDateTimeWriter::AppendNumber(int32_t value, int32_t digits)
{
    char number[kNumberBufferSize];
    const auto result = std::to_chars(number, number + sizeof number, value);
    const auto length = static_cast<int32_t>(result.ptr - number);
    // Pads on the left only: value 7 with 2 digits gets one '0', and a longer number is written in
    // full.
    for (int32_t i = length; i < digits; ++i) AppendChar('0');
    Append(number, length);
}

void CDateTimeWriter::AppendFormat(const CStr& format)
{
    // The nested writer starts with its own 12-hour flag and last token, so a marker in the
    // locale's time format does not affect hours at this level.
    FormatDateTimeCore(m_buffer, m_position, format.Text(), m_level + 1, m_value, m_localeKind);
}

} // namespace

// Adds text at `position` and moves it along. `buffer` must hold kDateTimeTextBufferSize bytes,
// since that is the only limit Append knows.
void FormatDateTimeCore(char* buffer, int32_t& position, const char* format, int32_t level,
                        const DateTime* value, int32_t localeKind)
{
    // The level limit ends the recursion when a locale format itself contains a token such as 'C'
    // that stands for a whole format.
    if (format == nullptr || level >= kMaxNestingLevel) return;
    CDateTimeWriter writer(buffer, position, level, value, localeKind);
    writer.Run(format);
}

CStr FormatDateTime(const CStr& format, DateTime value, int32_t localeKind)
{
    char buffer[kDateTimeTextBufferSize] = {};
    int32_t position = 0;
    FormatDateTimeCore(buffer, position, format.IsEmpty() ? kDefaultFormat : format.Text(), 0, &value,
                       localeKind);
    return CStr(buffer, position);
}

// Peels off days, hours and minutes in turn and leaves the rest as seconds: 93784 gives "1d 2h 3m
// 04s", 65 gives "01m 05s" and 5 gives "5s".
CStr SecondsToDurationText(int64_t seconds)
{
    constexpr int64_t kSecondsPerDay = 86400;
    constexpr int64_t kSecondsPerHour = 3600;
    constexpr int64_t kSecondsPerMinute = 60;
    CStr text;
    const int64_t days = seconds / kSecondsPerDay;
    if (days > 0) {
        text = Int64ToStr(days) + "d";
        seconds -= days * kSecondsPerDay;
    }
    const int64_t hours = seconds / kSecondsPerHour;
    if (hours > 0) seconds -= hours * kSecondsPerHour;
    if (!text.IsEmpty()) text += ' ';
    if (hours > 0) text += Int64ToStr(hours) + "h";
    const int64_t minutes = seconds / kSecondsPerMinute;
    if (minutes > 0) seconds -= minutes * kSecondsPerMinute;
    if (!text.IsEmpty()) text += ' ';
    if (minutes > 0) {
        // Minutes get a leading zero only when they open the text; after days or hours they are
        // written plain.
        if (text.IsEmpty() && minutes < 10) text += '0';
        text += Int64ToStr(minutes) + "m";
    }
    if (!text.IsEmpty()) {
        text += ' ';
        // Seconds are padded only behind a larger unit, so a duration under ten seconds keeps its
        // single digit.
        if (seconds < 10) text += '0';
    }
    text += Int64ToStr(seconds) + "s";
    return text;
}

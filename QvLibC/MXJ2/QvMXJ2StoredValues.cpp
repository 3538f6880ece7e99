/*
 * Converts the date, date-time and text fields of chart headers between a stream and program
 * values. The layout-4 functions move binary fields through DateFields, while the layout-3
 * functions pass text through ScrambleString. Readers take the stored fields first and then let
 * the TryEncode functions judge them, so a refused date has already been consumed from the stream.
 * Date writers check the value before the first byte goes out, so ErrConversion leaves the stream
 * as it was. A failed read or write stops the chain and can leave a field half done.
 */
#include "QvLibC/MXJ2/QvMXJ2StoredValues.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvFormat.h"
#include "QvLibC/Base/QvStreamFunctions.h"

namespace {

// Month and day are 16 bits wide to match the output parameters of DigitsAt, although layout 4
// stores each in one byte.
struct DateFields {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
};

// Checks no ranges: month 13 passes here and is left to the caller's encode step.
bool ReadDateFields(CStream& stream, DateFields& date, int32_t& error)
{
    uint8_t month = 0;
    uint8_t day = 0;
    if (!StreamRead16(stream, date.year, error) || !StreamRead8(stream, month, error) ||
        !StreamRead8(stream, day, error))
        return false;
    date.month = month;
    date.day = day;
    return true;
}

// The calendar date of a value; false when it has none in years 1..9999.
bool SplitDate(DateTime value, DateFields& date)
{
    uint16_t dayOfWeek = 0;
    DecodeDate(value, date.year, date.month, date.day, dayOfWeek);
    return date.year != 0;
}

// Expects fields from a successful SplitDate, whose month and day fit the single bytes written.
bool WriteDateFields(CStream& stream, const DateFields& date, int32_t& error)
{
    return StreamWrite16(stream, date.year, error) && StreamWrite8(stream, date.month, error) &&
           StreamWrite8(stream, date.day, error);
}

// The decimal number of `count` characters of `text` from `first`; false
// when one of them is missing or not a digit.
bool DigitsAt(const CStr& text, int32_t first, int32_t count, uint16_t& value)
{
    value = 0;
    for (int32_t i = first; i < first + count; ++i) {
        if (i >= text.Length() || text[i] < '0' || text[i] > '9') return false;
        // "2024" builds up as 2, 20, 202, 2024; the callers ask for at most 4 digits, so 16 bits
        // suffice.
        value = static_cast<uint16_t>(value * 10 + (text[i] - '0'));
    }
    return true;
}

void PutDigits(char* out, uint32_t value, int32_t count)
{
    // Works from the last digit back, which pads with leading zeros: 7 in 2 places gives "07".
    // Digits beyond count would be dropped.
    for (int32_t i = count - 1; i >= 0; --i, value /= 10) out[i] = static_cast<char>('0' + value % 10);
}

} // namespace

bool ReadMXJ2Date(CStream& stream, DateTime& value, int32_t& error)
{
    DateFields date;
    if (!ReadDateFields(stream, date, error)) return false;
    if (!TryEncodeDate(date.year, date.month, date.day, value)) error = ErrFileFormat;
    // Nothing here sets error to ErrNone, so callers should pass it in clear.
    return error == ErrNone;
}

bool ReadMXJ2DateTime(CStream& stream, DateTime& value, int32_t& error)
{
    DateFields date;
    uint8_t hour = 0, minute = 0, second = 0;
    uint16_t millisecond = 0;
    if (!ReadDateFields(stream, date, error) || !StreamRead8(stream, hour, error) ||
        !StreamRead8(stream, minute, error) || !StreamRead8(stream, second, error) ||
        !StreamRead16(stream, millisecond, error))
        return false;
    if (!TryEncodeDateTime(date.year, date.month, date.day, hour, minute, second, millisecond, value))
        error = ErrFileFormat;
    return error == ErrNone;
}

bool ReadMXJ2Layout3Date(CStream& stream, int32_t key, DateTime& value, int32_t& error)
{
    char stored[kMXJ2Layout3DateBytes];
    if (!StreamReadBuffer(stream, stored, kMXJ2Layout3DateBytes, error)) return false;
    CStr text = ScrambleString(key, CStr(stored, kMXJ2Layout3DateBytes));
    // The zero byte is looked for after unscrambling. A text cut to "202403" has no day digits, so
    // DigitsAt fails and the result is ErrFileFormat.
    const int32_t end = text.PosChar('\0');
    if (end >= 0) text.SetLeft(end);
    DateFields date;
    if (!DigitsAt(text, 0, 4, date.year) || !DigitsAt(text, 4, 2, date.month) || !DigitsAt(text, 6, 2, date.day) ||
        !TryEncodeDate(date.year, date.month, date.day, value))
        error = ErrFileFormat;
    return error == ErrNone;
}

bool ReadMXJ2ScrambledString(CStream& stream, int32_t key, CStr& text, int32_t& error)
{
    if (!StreamReadString(stream, text, error)) return false;
    // Zero bytes stay in the text here, unlike in the layout-3 date.
    text = ScrambleString(key, text);
    return true;
}

bool WriteMXJ2Date(CStream& stream, DateTime value, int32_t& error)
{
    DateFields date;
    if (!SplitDate(value, date)) {
        error = ErrConversion;
        return false;
    }
    return WriteDateFields(stream, date, error);
}

bool WriteMXJ2DateTime(CStream& stream, DateTime value, int32_t& error)
{
    DateFields date;
    uint16_t hour = 0, minute = 0, second = 0, millisecond = 0;
    DecodeTime(value, hour, minute, second, millisecond);
    if (!SplitDate(value, date) || hour > 23) {      // 24:00 when the fraction rounds up to a whole day
        error = ErrConversion;
        return false;
    }
    return WriteDateFields(stream, date, error) && StreamWrite8(stream, hour, error) &&
           StreamWrite8(stream, minute, error) && StreamWrite8(stream, second, error) &&
           StreamWrite16(stream, millisecond, error);
}

bool WriteMXJ2Layout3Date(CStream& stream, int32_t key, DateTime value, int32_t& error)
{
    DateFields date;
    if (!SplitDate(value, date)) {
        error = ErrConversion;
        return false;
    }
    char digits[kMXJ2Layout3DateBytes];
    PutDigits(digits, date.year, 4);
    PutDigits(digits + 4, date.month, 2);
    PutDigits(digits + 6, date.day, 2);
    // Reader and writer make the same ScrambleString call, so a round trip relies on a second pass
    // with the same key undoing the first. The digits have no terminator, hence the explicit
    // length.
    const CStr stored = ScrambleString(key, CStr(digits, kMXJ2Layout3DateBytes));
    // No length goes out first, because the reader always takes exactly 8 bytes.
    for (int32_t i = 0; i < kMXJ2Layout3DateBytes; ++i)
        if (!StreamWrite8(stream, static_cast<uint8_t>(stored[i]), error)) return false;
    return true;
}

bool WriteMXJ2ScrambledString(CStream& stream, int32_t key, const CStr& text, int32_t& error)
{
    return StreamWriteString(stream, ScrambleString(key, text), error);
}

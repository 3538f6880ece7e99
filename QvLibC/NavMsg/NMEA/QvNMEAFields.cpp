// Sections: storage; number readers; time, date and position readers;
// writers.
#include "QvLibC/NavMsg/NMEA/QvNMEAFields.h"

#include "QvLibC/Base/QvAngleTexts.h"
#include "QvLibC/Base/QvNumberConversions.h"
#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Geometry/QvDoubleToInteger.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAText.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAUnits.h"
#include "platform/SystemTime.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr float kDegreesPerRadianF = 57.29578f;
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
constexpr float kTwoPiF = 6.2831855f;
constexpr int32_t kFixedLocale = 0;          // "." whatever the user's locale
constexpr int32_t kShortTextMax = 15;
constexpr int32_t kTextMax = 71;

// Speed units of the sentences: metres per second per unit.
struct SpeedUnit {
    char letter;
    float metresPerSecond;
};
constexpr SpeedUnit kSpeedUnits[] = {
    {'K', 0.2777778f},      // km/h
    {'M', 1.0f},            // m/s
    {'N', 0.5144445f},      // knots
    {'S', 0.44704f},        // statute miles per hour
};

const SpeedUnit* FindSpeedUnit(char letter)
{
    for (const SpeedUnit& unit : kSpeedUnits)
        if (unit.letter == letter) return &unit;
    return nullptr;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(const char* text, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (!IsDigit(text[i])) return false;
    return true;
}

int32_t TwoDigits(const char* text) { return (text[0] - '0') * 10 + (text[1] - '0'); }

// The decimal-number rule on text[0..length): blanks, the scanner's number
// (optional sign, no exponent), blanks, and nothing else. Bounded by the
// length, so an escaped 0 byte inside the field makes it no number.
bool ScanField(const char* text, int32_t length, DecimalNumber& number)
{
    const char* end = text + length;
    const char* p = text;
    while (p < end && *p == ' ') ++p;
    if (p == end) return false;
    if (!ScanDecimalNumber(number, p, kScanAllowSign)) return false;
    while (p < end && *p == ' ') ++p;
    return p == end;
}

std::atomic<int32_t> g_referenceYear{0};

// ---- Field texts without allocation ----
// The writers format into a small buffer on the stack and copy it into the
// field storage: a sentence is built without touching the heap. Each text is
// the same, byte for byte, as the general conversions (FloatToStrF,
// IntToStrMinDigits, FormatCoordinate) give with the fixed locale; values
// those handle in a special way (NaN, infinities, huge numbers, more than 9
// decimals) still go through them.

// Longest text of a field number: FloatToStrF's exponent form of a huge
// value with 20 decimals, or a coordinate with 9 decimals, fits with room.
constexpr size_t kFieldNumberTextSize = 64;

// A field text built in place. A text that outgrows the buffer (a huge
// value through the general conversion, a wide zero padding) moves to a heap
// string and goes on there, so no text is ever cut.
struct FieldNumberText {
    char text[kFieldNumberTextSize];
    size_t length = 0;
    std::string spill;

    std::string_view View() const { return spill.empty() ? std::string_view{text, length} : std::string_view{spill}; }
    size_t Length() const { return View().size(); }
    void Append(std::string_view part)
    {
        if (spill.empty() && part.size() <= sizeof text - length) {
            part.copy(text + length, part.size());
            length += part.size();
            return;
        }
        if (spill.empty()) spill.assign(text, length);
        spill.append(part);
    }
    void Append(char c) { Append(std::string_view(&c, 1)); }
    void AppendUnsigned(uint64_t value)
    {
        char digits[20];                                    // 2^64 - 1 has 20 digits
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        Append(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
    }
    void AppendZeros(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) Append('0');
    }
};

constexpr int32_t kFieldFastMaxDecimals = 9;
constexpr double kFieldFastLimit = 1e9;          // with 9 decimals below 2^63 after scaling
constexpr uint64_t kFieldPowersOfTen[kFieldFastMaxDecimals + 1] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000,
};

// |value| x 10^decimals rounded half up, exactly: the double is taken as its
// binary integer mantissa times a power of two, the product with the power of
// ten is formed in 128 bits and shifted, and the dropped bits decide the
// rounding. This is the decimal expansion rounded at its first dropped digit,
// as FloatToStrF rounds. False for values the fast form does not cover.
bool FieldScaledMagnitude(double value, int32_t decimals, uint64_t& scaled)
{
    const double magnitude = std::fabs(value);
    if (decimals < 0 || decimals > kFieldFastMaxDecimals || !(magnitude < kFieldFastLimit)) return false;
    scaled = 0;
    if (magnitude == 0.0) return true;
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);          // magnitude = fraction x 2^exponent
    const auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
    const int32_t shift = 53 - exponent;                                // magnitude = mantissa / 2^shift
    // Below 1e9 the exponent is at most 30, so shift > 0. The product is below
    // 2^83: with a shift of 127 or more the value rounds to 0.
    if (shift >= 127) return true;
    __extension__ using Wide = unsigned __int128;
    const Wide product = static_cast<Wide>(mantissa) * kFieldPowersOfTen[decimals];
    const Wide whole = product >> shift;
    const Wide dropped = product - (whole << shift);
    const Wide half = static_cast<Wide>(1) << (shift - 1);
    scaled = static_cast<uint64_t>(whole) + (dropped >= half ? 1 : 0);
    return true;
}

// FloatToStrF(value, 0, decimals) with "." as separator.
void AppendFieldFixed(FieldNumberText& out, double value, int32_t decimals)
{
    uint64_t scaled = 0;
    if (!FieldScaledMagnitude(value, decimals, scaled)) {
        out.Append(FloatToStrF(value, 0, decimals, kFixedLocale).View());
        return;
    }
    // The sign of every negative value, -0 and values that round to 0 included.
    if (std::signbit(value)) out.Append('-');
    const uint64_t power = kFieldPowersOfTen[decimals];
    out.AppendUnsigned(scaled / power);
    if (decimals == 0) return;
    out.Append('.');
    const uint64_t fraction = scaled % power;
    FieldNumberText digits;
    digits.AppendUnsigned(fraction);
    out.AppendZeros(decimals - static_cast<int32_t>(digits.Length()));
    out.Append(digits.View());
}

// IntToStrMinDigits(value, width): the width counts a "-" too; zeros go
// between the sign and the digits.
void AppendFieldInt(FieldNumberText& out, int32_t value, int32_t width)
{
    const bool negative = value < 0;
    const uint64_t magnitude = negative ? 0u - static_cast<uint64_t>(static_cast<int64_t>(value))
                                        : static_cast<uint64_t>(value);
    FieldNumberText digits;
    digits.AppendUnsigned(magnitude);
    const int32_t length = static_cast<int32_t>(digits.Length()) + (negative ? 1 : 0);
    if (negative) out.Append('-');
    out.AppendZeros(width - length);
    out.Append(digits.View());
}

// Text of a fixed-point number with "." as separator.
FieldNumberText FieldFixedText(double value, int32_t decimals)
{
    FieldNumberText text;
    AppendFieldFixed(text, value, decimals);
    return text;
}

FieldNumberText FieldIntText(int32_t value, int32_t width)
{
    FieldNumberText text;
    AppendFieldInt(text, value, width);
    return text;
}

float WrapToFullCircle(float radians)
{
    float a = NormalizeAngleF(radians);
    if (a < 0) a += kTwoPiF;
    return a;
}

void AppendTwoDigits(char*& p, int32_t value)
{
    *p++ = static_cast<char>('0' + (value / 10) % 10);
    *p++ = static_cast<char>('0' + value % 10);
}

} // namespace

// ---- Storage -------------------------------------------------------------------------

// Each field is stored with a 0 after it, so the block is the joined text
// shifted by one: the comma before field i replaces the 0 after field i - 1.
char* CNMEAFields::AppendJoined(char* out) const
{
    if (m_count == 0) return out;
    const int32_t used = m_start[m_count];
    out[0] = ',';
    std::memcpy(out + 1, m_text, static_cast<size_t>(used - 1));
    for (int32_t i = 1; i < m_count; ++i) out[m_start[i]] = ',';
    return out + used;
}

void CNMEAFields::SetCount(int32_t count)
{
    count = std::clamp(count, 0, kMaxFields);
    if (count <= m_count) {
        m_count = count;
        return;
    }
    // Empty fields for as long as the storage holds their terminators (Add's rule).
    while (m_count < count && m_start[m_count] + 1 <= kTextCapacity) {
        m_text[m_start[m_count]] = '\0';
        m_start[m_count + 1] = static_cast<uint16_t>(m_start[m_count] + 1);
        ++m_count;
    }
}

void CNMEAFields::Set(int32_t index, std::string_view text)
{
    if (index < 0 || index >= m_count) return;
    const int32_t oldLength = Length(index);
    if (static_cast<int32_t>(text.size()) == oldLength) {
        // Same length: nothing after the field moves.
        if (oldLength > 0) std::memmove(m_text + m_start[index], text.data(), text.size());
        return;
    }
    const int32_t used = m_start[m_count];
    const int32_t room = kTextCapacity - used + oldLength;
    const int32_t newLength = std::min(static_cast<int32_t>(text.size()), room);
    const int32_t shift = newLength - oldLength;
    const int32_t tail = m_start[index + 1];
    std::memmove(m_text + tail + shift, m_text + tail, static_cast<size_t>(used - tail));
    if (newLength > 0) std::memcpy(m_text + m_start[index], text.data(), static_cast<size_t>(newLength));
    m_text[m_start[index] + newLength] = '\0';
    for (int32_t i = index + 1; i <= m_count; ++i) m_start[i] = static_cast<uint16_t>(m_start[i] + shift);
}

// ---- Number readers ------------------------------------------------------------------

bool CNMEAFields::GetFloat(int32_t index, float& value) const
{
    value = 0;
    DecimalNumber number;
    if (!ScanField(Text(index), Length(index), number)) return false;
    float result = 0;
    if (!DecimalToFloat(number, result)) return false;
    value = result;
    return true;
}

bool CNMEAFields::GetDouble(int32_t index, double& value) const
{
    value = 0;
    DecimalNumber number;
    if (!ScanField(Text(index), Length(index), number)) return false;
    double result = 0;
    if (!DecimalToDouble(number, result)) return false;
    value = result;
    return true;
}

bool CNMEAFields::GetInt(int32_t index, int32_t& value) const
{
    value = 0;
    const char* text = Text(index);
    const int32_t length = Length(index);
    // An escaped 0 byte would end the text early: such a field is no number.
    if (length == 0 || std::memchr(text, '\0', static_cast<size_t>(length)) != nullptr) return false;
    int32_t result = 0;
    if (!StrToIntTryDec(text, result)) return false;
    value = result;
    return true;
}

bool CNMEAFields::GetChar(int32_t index, char& value) const
{
    value = 0;
    if (Length(index) != 1) return false;
    value = Text(index)[0];
    return true;
}

// ---- Time, date and position readers ------------------------------------------------

// "123519" = 12:35:19; "123519.50" adds half a second. Hours, minutes and
// seconds must be digits and in range: "246000" is no time, never 00:00.
bool CNMEAFields::GetTime(int32_t index, DateTime& value) const
{
    value = 0;
    const char* text = Text(index);
    const int32_t length = Length(index);
    constexpr int32_t kClockDigits = 6;
    if (length < kClockDigits || !AllDigits(text, kClockDigits)) return false;
    const int32_t hours = TwoDigits(text);
    const int32_t minutes = TwoDigits(text + 2);
    const int32_t seconds = TwoDigits(text + 4);
    if (hours > 23 || minutes > 59 || seconds > 59) return false;
    float fraction = 0;
    if (length > kClockDigits) {
        if (text[kClockDigits] != '.') return false;
        const int32_t fractionLength = length - kClockDigits;
        if (fractionLength >= 2) {
            DecimalNumber number;
            if (!ScanField(text + kClockDigits, fractionLength, number)) return false;
            if (number.mantissa < 0 || !DecimalToFloat(number, fraction) || fraction >= 1.0f) return false;
        }
    }
    value = EncodeTime(static_cast<uint16_t>(hours), static_cast<uint16_t>(minutes),
                       static_cast<uint16_t>(seconds), 0) +
            static_cast<double>(fraction / 86400.0f);
    return true;
}

// "150609" = 15 June 2009 (two-digit year placed by ReferenceYear).
bool CNMEAFields::GetDate(int32_t index, DateTime& value) const
{
    value = 0;
    const char* text = Text(index);
    constexpr int32_t kDateDigits = 6;
    if (Length(index) != kDateDigits || !AllDigits(text, kDateDigits)) return false;
    const int32_t day = TwoDigits(text);
    const int32_t month = TwoDigits(text + 2);
    const int32_t reference = ReferenceYear();
    int32_t year = reference / 100 * 100 + TwoDigits(text + 4);
    if (year <= reference - 50) year += 100;
    else if (year > reference + 50) year -= 100;
    if (year < 1 || year > 9999) return false;
    DateTime date = 0;
    if (!TryEncodeDate(static_cast<uint16_t>(year), static_cast<uint16_t>(month), static_cast<uint16_t>(day), date))
        return false;
    value = date;
    return true;
}

int32_t CNMEAFields::ReferenceYear()
{
    int32_t year = g_referenceYear.load(std::memory_order_relaxed);
    if (year == 0) {
        year = platform::GetSystemTimeUtc().year;
        g_referenceYear.store(year, std::memory_order_relaxed);
    }
    return year;
}

void CNMEAFields::SetReferenceYear(int32_t year) { g_referenceYear.store(year, std::memory_order_relaxed); }

namespace {

// ddmm[.m...] (degreeDigits = 2) or dddmm[.m...] (3) into degrees; the
// minutes below 60 and the whole value at most `limit` degrees.
bool ReadDegreesMinutes(const char* text, int32_t length, int32_t degreeDigits, double limit, double& degrees)
{
    const int32_t dot = degreeDigits + 2;
    const bool plain = length == dot && AllDigits(text, dot);
    const bool decimal = length > dot + 1 && AllDigits(text, dot) && text[dot] == '.' &&
                         AllDigits(text + dot + 1, length - dot - 1);
    if (!plain && !decimal) return false;
    int32_t wholeDegrees = 0;
    for (int32_t i = 0; i < degreeDigits; ++i) wholeDegrees = wholeDegrees * 10 + (text[i] - '0');
    DecimalNumber number;
    double minutes = 0;
    if (!ScanField(text + degreeDigits, length - degreeDigits, number) || !DecimalToDouble(number, minutes))
        return false;
    if (wholeDegrees > limit || minutes >= 60.0) return false;
    degrees = wholeDegrees + minutes / 60.0;
    return degrees <= limit;
}

} // namespace

// "4917.24","N" = 49 deg 17.24 min north.
bool CNMEAFields::GetLatitude(int32_t index, double& radians) const
{
    radians = 0;
    if (IsEmpty(index) || IsEmpty(index + 1)) return false;
    double degrees = 0;
    if (!ReadDegreesMinutes(Text(index), Length(index), 2, 90.0, degrees)) return false;
    const char hemisphere = Text(index + 1)[0];
    if (hemisphere != 'N' && hemisphere != 'S') return false;
    radians = (hemisphere == 'S' ? -degrees : degrees) * kRadiansPerDegree;
    return true;
}

// "12311.12","W" = 123 deg 11.12 min west.
bool CNMEAFields::GetLongitude(int32_t index, double& radians) const
{
    radians = 0;
    if (IsEmpty(index) || IsEmpty(index + 1)) return false;
    double degrees = 0;
    if (!ReadDegreesMinutes(Text(index), Length(index), 3, 180.0, degrees)) return false;
    const char hemisphere = Text(index + 1)[0];
    if (hemisphere != 'E' && hemisphere != 'W') return false;
    radians = (hemisphere == 'W' ? -degrees : degrees) * kRadiansPerDegree;
    return true;
}

// "3.1","W" = -3.1 degrees, not wrapped.
bool CNMEAFields::GetAngleEW(int32_t index, float& radians) const
{
    radians = 0;
    float degrees = 0;
    if (!GetFloat(index, degrees) || degrees < 0.0f || degrees > 180.0f) return false;
    if (IsEmpty(index + 1)) return false;
    const char side = Text(index + 1)[0];
    if (side != 'E' && side != 'W') return false;
    radians = (side == 'W' ? -degrees : degrees) * kRadiansPerDegreeF;
    return true;
}

bool CNMEAFields::GetSpeedWithUnit(int32_t index, float& metresPerSecond, char& unit) const
{
    metresPerSecond = 0;
    unit = 0;
    if (!HasFields(index, 2) || IsEmpty(index) || IsEmpty(index + 1)) return false;
    const SpeedUnit* found = FindSpeedUnit(Text(index + 1)[0]);
    float value = 0;
    if (found == nullptr || !GetFloat(index, value)) return false;
    metresPerSecond = value * found->metresPerSecond;
    unit = found->letter;
    return true;
}

// ---- Writers -------------------------------------------------------------------------

void CNMEAFields::SetOrClear(int32_t index, std::string_view text, bool valid)
{
    Set(index, valid ? text : std::string_view());
}

void CNMEAFields::SetChar(int32_t index, char value, bool valid)
{
    SetOrClear(index, std::string_view(&value, 1), valid);
}

void CNMEAFields::SetInt(int32_t index, int32_t value, int32_t width, bool valid)
{
    if (!HasFields(index, 1)) return;
    SetOrClear(index, valid ? FieldIntText(value, width).View() : std::string_view(), valid);
}

void CNMEAFields::SetFloat(int32_t index, float value, int32_t decimals, bool valid)
{
    if (!HasFields(index, 1)) return;
    SetOrClear(index, valid ? FieldFixedText(value, decimals).View() : std::string_view(), valid);
}

void CNMEAFields::SetAngle(int32_t index, float radians, int32_t decimals, bool valid)
{
    if (!HasFields(index, 1)) return;
    const float degrees = WrapToFullCircle(radians) * kDegreesPerRadianF;
    FieldNumberText text = FieldFixedText(degrees, decimals);
    // An angle just under a full circle rounds up to "360..."; the field
    // holds [0, 360), so the full circle is written as 0 with the same decimals.
    if (text.View().starts_with("360")) text = FieldFixedText(0.0, decimals);
    SetOrClear(index, valid ? text.View() : std::string_view(), valid);
}

void CNMEAFields::SetAngleEW(int32_t index, float radians, int32_t decimals, bool valid)
{
    if (!HasFields(index, 2)) return;
    const float wrapped = NormalizeAngleF(radians);
    const float degrees = std::fabs(wrapped) * kDegreesPerRadianF;
    SetOrClear(index, valid ? FieldFixedText(degrees, decimals).View() : std::string_view(), valid);
    SetChar(index + 1, wrapped < 0 ? 'W' : 'E', valid);
}

void CNMEAFields::SetAzimuth(int32_t index, float radians, bool valid)
{
    if (!HasFields(index, 1)) return;
    // A NaN or infinite angle has no whole degree (and must not reach the
    // conversion to int): the field stays empty.
    if (!valid || !std::isfinite(radians)) {
        SetOrClear(index, {}, false);
        return;
    }
    int32_t degrees = static_cast<int32_t>(std::floor(WrapToFullCircle(radians) * kDegreesPerRadianF + 0.5f));
    if (degrees >= 360) degrees = 0;
    SetOrClear(index, FieldIntText(degrees, 3).View(), true);
}

void CNMEAFields::SetElevation(int32_t index, float radians, bool valid)
{
    if (!HasFields(index, 1)) return;
    const float degrees = std::floor(radians * kDegreesPerRadianF + 0.5f);
    const bool inRange = degrees >= 0.0f && degrees <= 90.0f;
    SetOrClear(index, inRange ? FieldIntText(static_cast<int32_t>(degrees), 2).View() : std::string_view(),
               valid && inRange);
}

namespace {

constexpr int32_t kCoordinateMaxDecimals = 9;
constexpr int32_t kCoordinateMinutesPerDegree = 60;
constexpr int32_t kCoordinateDateLine = 180;

// Degrees and decimal minutes with the degrees zero-padded to `degreeDigits`:
// FormatCoordinate of a longitude-kind angle with the fixed locale, written
// in place. The angle is wrapped into [-pi, pi]; the letter goes by its sign
// before rounding; minutes rounded half up to 60 carry into the degrees; 180
// degrees are always the negative side.
FieldNumberText FieldCoordinateText(double radians, int32_t decimals, int32_t degreeDigits, char positive,
                               char negative, char& letter)
{
    decimals = std::clamp(decimals, 0, kCoordinateMaxDecimals);
    const double a = NormalizeAngle(radians);
    letter = a >= 0 ? positive : negative;
    const double degrees = std::fabs(a) * kDegreesPerRadian;
    double wholeDegrees = std::trunc(degrees);
    const double minutes = (degrees - wholeDegrees) * kCoordinateMinutesPerDegree;
    int32_t sign = 1;
    int32_t minuteWhole = 0;
    int32_t minuteFraction = 0;
    SplitDouble(sign, minuteWhole, minuteFraction, minutes, decimals);
    if (minuteWhole == kCoordinateMinutesPerDegree) {
        minuteWhole = 0;
        wholeDegrees += 1.0;
    }
    const int32_t d = SaturatingDoubleToInt32(wholeDegrees);
    if (d == kCoordinateDateLine && letter == positive) letter = negative;

    FieldNumberText text;
    const FieldNumberText degreeText = FieldIntText(d, 0);
    text.AppendZeros(degreeDigits - static_cast<int32_t>(degreeText.Length()));
    text.Append(degreeText.View());
    if (minuteWhole < 10) text.Append('0');
    AppendFieldInt(text, minuteWhole, 0);
    if (decimals >= 1) {
        text.Append('.');
        AppendFieldInt(text, minuteFraction, decimals);
    }
    return text;
}

} // namespace

void CNMEAFields::SetLatitude(int32_t index, double radians, int32_t decimals, bool valid)
{
    if (!HasFields(index, 2)) return;
    char letter = 'N';
    const FieldNumberText text = valid ? FieldCoordinateText(radians, decimals, 2, 'N', 'S', letter) : FieldNumberText();
    SetOrClear(index, text.View(), valid);
    SetChar(index + 1, letter, valid);
}

void CNMEAFields::SetLongitude(int32_t index, double radians, int32_t decimals, bool valid)
{
    if (!HasFields(index, 2)) return;
    char letter = 'E';
    const FieldNumberText text = valid ? FieldCoordinateText(radians, decimals, 3, 'E', 'W', letter) : FieldNumberText();
    SetOrClear(index, text.View(), valid);
    SetChar(index + 1, letter, valid);
}

void CNMEAFields::SetTime(int32_t index, DateTime value, int32_t decimals, bool valid)
{
    if (!HasFields(index, 1)) return;
    uint16_t hour = 0, minute = 0, second = 0, millisecond = 0;
    DecodeTime(value, hour, minute, second, millisecond);
    char text[32];
    char* p = text;
    AppendTwoDigits(p, hour);
    AppendTwoDigits(p, minute);
    AppendTwoDigits(p, second);
    if (decimals > 0) {
        *p++ = '.';
        constexpr int32_t kDivisors[] = {100, 10, 1};
        const int32_t shown = std::min(decimals, 20);
        for (int32_t i = 0; i < shown; ++i)
            *p++ = i < 3 ? static_cast<char>('0' + millisecond / kDivisors[i] % 10) : '0';
    }
    SetOrClear(index, std::string_view(text, static_cast<size_t>(p - text)), valid);
}

void CNMEAFields::SetDate(int32_t index, DateTime value, bool valid)
{
    if (!HasFields(index, 1)) return;
    uint16_t year = 0, month = 0, day = 0, dayOfWeek = 0;
    DecodeDate(value, year, month, day, dayOfWeek);
    char text[6];
    char* p = text;
    AppendTwoDigits(p, day);
    AppendTwoDigits(p, month);
    AppendTwoDigits(p, year % 100);
    SetOrClear(index, std::string_view(text, sizeof text), valid);
}

void CNMEAFields::SetSpeedWithUnit(int32_t index, float metresPerSecond, char unit, int32_t decimals, bool valid)
{
    if (!HasFields(index, 2)) return;
    const SpeedUnit* found = FindSpeedUnit(unit);
    const bool written = valid && found != nullptr;
    const FieldNumberText text = written ? FieldFixedText(metresPerSecond / found->metresPerSecond, decimals)
                                         : FieldNumberText();
    SetOrClear(index, text.View(), written);
    SetChar(index + 1, unit, written);
}

void CNMEAFields::SetString(int32_t index, const CStr& text, bool valid, int32_t maxLength)
{
    if (!HasFields(index, 1)) return;
    std::string_view view = text.View();
    if (maxLength > 0 && maxLength < static_cast<int32_t>(view.size())) view = view.substr(0, maxLength);
    SetOrClear(index, view, valid);
}

void CNMEAFields::SetShortText(int32_t index, const char* text, bool valid, int32_t width, char pad)
{
    if (!HasFields(index, 1)) return;
    CStr copy;
    if (valid) CopyNMEAText(text, kShortTextMax, copy, width, pad);
    SetOrClear(index, copy.View(), valid);
}

void CNMEAFields::SetText(int32_t index, const char* text, bool valid)
{
    if (!HasFields(index, 1)) return;
    CStr copy;
    if (valid) CopyNMEAText(text, kTextMax, copy, 0, 0);
    SetOrClear(index, copy.View(), valid);
}

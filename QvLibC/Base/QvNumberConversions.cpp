// Sections: integers to text; the fixed-point digit string; FloatToStrF and
// SplitDouble; text to integers; the decimal scanner.
#include "QvLibC/Base/QvNumberConversions.h"

#include "QvLibC/Base/QvLocaleSettings.h"
#include "QvLibC/Geometry/QvDoubleToInteger.h"
#include "QvLibC/Geometry/QvPowerOfTen.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace {

constexpr int32_t kMinRadix = 2;
constexpr int32_t kMaxRadix = 36;
constexpr int32_t kMaxFloatDecimals = 20;
constexpr int32_t kDefaultWholeDigits = 20;
constexpr int32_t kMaxSplitDecimals = 9;

// 10^decimals for SplitDouble, indexed by the number of decimals.
constexpr int32_t kSplitFactors[kMaxSplitDecimals + 1] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000,
};

// Once the mantissa reaches this, another digit could overflow 63 bits.
constexpr int64_t kMantissaLimit = 922337203685477579;
// An exponent value above this could overflow with one more digit.
constexpr int32_t kExponentDigitsLimit = 214748363;

CStr FromView(std::string_view text)
{
    return CStr(text.data(), static_cast<int32_t>(text.size()));
}

// ---- Integers to text --------------------------------------------------------

CStr UnsignedToStr(uint32_t value, int32_t radix, bool negative)
{
    if (radix < kMinRadix || radix > kMaxRadix) return CStr();
    std::array<char, 40> buffer{};
    char* out = buffer.data();
    if (negative) *out++ = '-';
    const auto result = std::to_chars(out, buffer.data() + buffer.size(), value, radix);
    return FromView(std::string_view(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())));
}

// ---- The fixed-point digit string ----------------------------------------------

// Longest exact expansion of a double: 309 whole digits, the point and 1074
// fraction digits.
constexpr std::size_t kExactTextSize = 1400;
// Longest text FloatToStrF writes: sign, 309 whole digits and 20 decimals,
// separator, "E+" and the exponent.
constexpr std::size_t kFloatTextSize = 400;

// What _fcvt(value, decimals) reports: the digits from the first non-zero one
// up to `decimals` digits after the point, and the position of the point
// relative to them (0: the point is before the first digit; negative: zeros
// lie between point and digits). Fixed buffers: the NMEA writer calls this
// for every numeric field.
struct FixedDigits {
    char buffer[kExactTextSize];
    std::size_t start = 0;
    std::size_t length = 0;
    int32_t point = 0;

    std::string_view Digits() const { return {buffer + start, length}; }
};

// Number of decimal digits after the point of the exact expansion of v,
// which equals its number of binary fraction digits.
int32_t ExactFractionDigits(double v)
{
    if (v == 0.0) return 0;
    int exponent = 0;
    const double mantissa = std::frexp(v, &exponent);           // v = mantissa * 2^exponent
    const auto bits = static_cast<uint64_t>(std::ldexp(mantissa, 53));
    const int32_t fractionBits = 53 - exponent - std::countr_zero(bits);
    return fractionBits > 0 ? fractionBits : 0;
}

// The exact decimal expansion of a finite v >= 0, rounded half up at
// `decimals` decimals the way the device runtime rounds its digit string:
// by the first dropped digit.
void MakeFixedDigits(FixedDigits& fixed, double v, int32_t decimals)
{
    char exact[kExactTextSize];
    const auto result = std::to_chars(exact, exact + sizeof exact, v, std::chars_format::fixed,
                                      ExactFractionDigits(v));
    const std::string_view text(exact, static_cast<std::size_t>(result.ptr - exact));
    const std::size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);

    // The significant digits: whole and fraction joined, leading zeros dropped.
    char mantissa[kExactTextSize];
    std::size_t count = 0;
    fixed.point = 0;
    if (whole != "0") {
        fixed.point = static_cast<int32_t>(whole.size());
        whole.copy(mantissa, whole.size());
        fraction.copy(mantissa + whole.size(), fraction.size());
        count = whole.size() + fraction.size();
    } else if (const std::size_t first = fraction.find_first_not_of('0'); first != std::string_view::npos) {
        fixed.point = -static_cast<int32_t>(first);
        count = fraction.copy(mantissa, fraction.size() - first, first);
    }

    fixed.start = 0;
    fixed.length = 0;
    const int32_t kept = fixed.point + decimals;
    if (kept < 0) return;                        // rounds away below the last decimal: no digits
    const auto keep = static_cast<std::size_t>(kept);
    // buffer[0] catches a carry out of the first digit (9.99 -> 10.0).
    char* digits = fixed.buffer;
    digits[0] = '0';
    for (std::size_t i = 0; i < keep; ++i) digits[i + 1] = i < count ? mantissa[i] : '0';
    if (keep < count && mantissa[keep] >= '5') {
        std::size_t i = keep;
        while (digits[i] == '9') digits[i--] = '0';
        ++digits[i];
    }
    if (digits[0] == '1') {
        ++fixed.point;
        fixed.length = keep + 1;
    } else {
        fixed.start = 1;
        fixed.length = keep;
    }
}

// Appends within a fixed buffer; the size bounds every text FloatToStrF makes.
class CTextBuilder {
public:
    void Append(std::string_view text)
    {
        const std::size_t n = std::min(text.size(), sizeof m_text - m_length);
        text.copy(m_text + m_length, n);
        m_length += n;
    }
    void Append(char c) { Append(std::string_view(&c, 1)); }
    void AppendRepeated(char c, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) Append(c);
    }
    CStr ToStr() const { return CStr(m_text, static_cast<int32_t>(m_length)); }

private:
    char m_text[kFloatTextSize];
    std::size_t m_length = 0;
};

} // namespace

CStr IntToStr(int32_t value, int32_t radix)
{
    if (radix == 10 && value < 0) return UnsignedToStr(0u - static_cast<uint32_t>(value), radix, true);
    return UnsignedToStr(static_cast<uint32_t>(value), radix, false);
}

CStr UIntToStr(uint32_t value, int32_t radix)
{
    return UnsignedToStr(value, radix, false);
}

CStr IntToStrMinDigits(int32_t value, int32_t minimum)
{
    const CStr digits = IntToStr(value, 10);
    const int32_t missing = minimum - digits.Length();
    if (missing <= 0) return digits;
    const bool negative = value < 0;
    CStr padded(negative ? "-" : "");
    for (int32_t i = 0; i < missing; ++i) padded += '0';
    padded += negative ? digits.Mid(1, digits.Length() - 1) : digits;
    return padded;
}

CStr Int64ToStr(int64_t value)
{
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return FromView(std::string_view(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())));
}

// ---- FloatToStrF and SplitDouble -------------------------------------------------

CStr FloatToStrF(double value, int32_t maximumWholeDigits, int32_t decimals, int32_t localeKind)
{
    const char separator = GetLocaleSettings(localeKind)->DecimalSeparator;
    if (decimals > kMaxFloatDecimals) decimals = kMaxFloatDecimals;
    if (decimals < 0) decimals = 0;
    if (maximumWholeDigits < 1) maximumWholeDigits = kDefaultWholeDigits;
    if (std::isnan(value)) return CStr("NAN");
    if (std::isinf(value)) return CStr(value < 0 ? "-INF" : "INF");

    FixedDigits fixed;
    MakeFixedDigits(fixed, std::fabs(value), decimals);
    const std::string_view digits = fixed.Digits();
    const int32_t point = fixed.point;
    CTextBuilder text;
    if (std::signbit(value)) text.Append('-');
    if (point > 0 && point <= maximumWholeDigits) {
        const auto whole = static_cast<std::size_t>(point);
        text.Append(digits.substr(0, whole));
        if (digits.size() > whole) {
            text.Append(separator);
            text.Append(digits.substr(whole));
        }
    } else if (point > maximumWholeDigits) {
        const std::string_view cut = digits.substr(0, static_cast<std::size_t>(maximumWholeDigits + decimals));
        text.Append(cut[0]);
        text.Append(separator);
        text.Append(cut.substr(1));
        text.Append("E+");
        char exponent[16];
        const auto written = std::to_chars(exponent, exponent + sizeof exponent, point - 1);
        text.Append(std::string_view(exponent, static_cast<std::size_t>(written.ptr - exponent)));
    } else {
        text.Append('0');
        if (decimals > 0) {
            text.Append(separator);
            text.AppendRepeated('0', static_cast<std::size_t>(std::min(decimals, -point)));
            text.Append(digits);
        }
    }
    return text.ToStr();
}

void SplitDouble(int32_t& sign, int32_t& whole, int32_t& fraction, double value, int32_t decimals)
{
    if (decimals < 0) decimals = 0;
    if (decimals > kMaxSplitDecimals) decimals = kMaxSplitDecimals;
    sign = value < 0 ? -1 : 1;
    const double v = std::fabs(value);
    double wholePart = 0;
    double fractionPart = 0;
    if (decimals == 0) {
        wholePart = std::floor(v + 0.5);
    } else {
        const double factor = kSplitFactors[decimals];
        wholePart = std::trunc(v);
        fractionPart = std::floor(factor * (v - wholePart) + 0.5);
        if (fractionPart == factor) {
            wholePart += 1.0;
            fractionPart = 0;
        }
    }
    whole = SaturatingDoubleToInt32(wholePart);
    fraction = SaturatingDoubleToInt32(fractionPart);
    if (whole == 0 && fraction == 0) sign = 1;
}

void FloatToStrParts(int32_t& sign, CStr& whole, CStr& fraction, double value, int32_t decimals)
{
    int32_t wholeValue = 0;
    int32_t fractionValue = 0;
    SplitDouble(sign, wholeValue, fractionValue, value, decimals);
    whole = IntToStr(wholeValue, 10);
    fraction = decimals > 0 ? IntToStrMinDigits(fractionValue, decimals) : CStr();
}

// ---- Text to integers ------------------------------------------------------------

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int32_t HexDigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

const char* SkipSpaces(const char* text)
{
    while (*text == ' ') ++text;
    return text;
}

} // namespace

bool StrToIntTryDec(const char* text, int32_t& value)
{
    if (text == nullptr) return false;
    const char* p = SkipSpaces(text);
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (!IsDigit(*p)) return false;
    // |value| up to 2^31 (the negative end) in 64 bits: never overflows.
    constexpr int64_t kLimit = int64_t{1} << 31;
    int64_t magnitude = 0;
    for (; *p != '\0'; ++p) {
        if (!IsDigit(*p)) return false;
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > kLimit) return false;
    }
    if (!negative && magnitude == kLimit) return false;
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

bool StrToIntTryHex(const char* text, uint32_t& value)
{
    if (text == nullptr) return false;
    const char* p = SkipSpaces(text);
    if (HexDigitValue(*p) < 0) return false;
    while (*p == '0') ++p;
    constexpr int32_t kMaxDigits = 8;
    uint32_t result = 0;
    int32_t count = 0;
    for (; *p != '\0'; ++p) {
        const int32_t digit = HexDigitValue(*p);
        if (digit < 0 || ++count > kMaxDigits) return false;
        result = result << 4 | static_cast<uint32_t>(digit);
    }
    value = result;
    return true;
}

bool StrToFloatTry(double& value, bool& separatorSeen, const char* text, int32_t flags)
{
    if (text == nullptr) return false;
    const char* p = SkipSpaces(text);
    DecimalNumber number;
    if (!ScanDecimalNumber(number, p, flags)) return false;
    separatorSeen = number.separatorSeen;
    const bool finite = DecimalToDouble(number, value);
    return finite && *SkipSpaces(p) == '\0';
}

bool StrToFloatTryBuffer(float& value, bool& separatorSeen, const char* text)
{
    if (text == nullptr) return false;
    const char* p = SkipSpaces(text);
    DecimalNumber number;
    if (!ScanDecimalNumber(number, p, kScanAllowSign)) return false;
    separatorSeen = number.separatorSeen;
    const bool finite = DecimalToFloat(number, value);
    return finite && *SkipSpaces(p) == '\0';
}

// ---- The decimal scanner -----------------------------------------------------------

namespace {

int32_t SaturatingAdd(int32_t a, int64_t b)
{
    const int64_t sum = int64_t{a} + b;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

// [E|e [sign] digits] after the mantissa. An 'E' without digits adds 0.
// False for an exponent of more than ten digits' worth (above 2147483639).
bool ScanExponent(const char*& p, int32_t& exponent)
{
    if (*p != 'E' && *p != 'e') return true;
    ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int32_t digits = 0;
    for (; IsDigit(*p); ++p) {
        if (digits > kExponentDigitsLimit) return false;
        digits = digits * 10 + (*p - '0');
    }
    exponent = SaturatingAdd(exponent, negative ? -int64_t{digits} : int64_t{digits});
    return true;
}

} // namespace

bool ScanDecimalNumber(DecimalNumber& number, const char*& text, int32_t flags)
{
    const char* p = text;
    int64_t mantissa = 0;
    int32_t exponent = 0;
    bool negative = false;
    if ((flags & kScanAllowSign) != 0 && (*p == '+' || *p == '-')) negative = *p++ == '-';

    bool digitSeen = false;
    for (; IsDigit(*p); ++p) {
        digitSeen = true;
        if (mantissa < kMantissaLimit)
            mantissa = mantissa * 10 + (*p - '0');
        else
            exponent = SaturatingAdd(exponent, 1);
    }
    bool separatorSeen = false;
    if (*p == kFixedDecimalSeparator) {
        separatorSeen = true;
        ++p;
    }
    if (!digitSeen && !separatorSeen) return false;
    for (; IsDigit(*p); ++p) {
        digitSeen = true;
        if (mantissa < kMantissaLimit) {
            mantissa = mantissa * 10 + (*p - '0');
            exponent = SaturatingAdd(exponent, -1);
        }
    }
    if (!digitSeen) return false;                  // the separator alone
    if (negative) mantissa = -mantissa;
    if ((flags & kScanAllowExponent) != 0 && !ScanExponent(p, exponent)) return false;

    number.mantissa = mantissa;
    number.exponent = exponent;
    number.separatorSeen = separatorSeen;
    text = p;
    return true;
}

bool DecimalToDouble(const DecimalNumber& number, double& value)
{
    value = static_cast<double>(number.mantissa) * PowerOfTen(number.exponent);
    return std::isfinite(value);
}

bool DecimalToFloat(const DecimalNumber& number, float& value)
{
    const double product = static_cast<double>(number.mantissa) * PowerOfTen(number.exponent);
    // Beyond the float range the conversion would be undefined: infinity instead.
    const bool fits = std::fabs(product) <= std::numeric_limits<float>::max();
    value = fits ? static_cast<float>(product) : (product < 0 ? -INFINITY : INFINITY);
    return fits && std::isfinite(value);
}

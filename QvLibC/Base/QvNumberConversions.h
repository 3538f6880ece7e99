// QvNumberConversions.h: numbers to text and text to numbers.
//
// Texts are Windows-1252 bytes. Formatting takes its decimal separator from
// the locale record of the caller's kind (0 = fixed '.', 1 = the user's);
// parsing always reads '.', the fixed record's separator. Nothing here
// depends on the host's locale. The NMEA receiver parses every numeric field
// with StrToFloatTryBuffer and StrToIntTryDec and builds sentences with
// IntToStr and FloatToStrF, so their digit strings are byte-exact.
#pragma once

#include "QvLibC/Base/QvStr.h"

#include <cstdint>

// Integers to text. A radix outside 2..36 gives the empty string.
// Radix 10 writes negative values with "-"; other radixes write the 32-bit
// pattern unsigned. Digits above 9 are lower-case letters.
CStr IntToStr(int32_t value, int32_t radix = 10);
CStr UIntToStr(uint32_t value, int32_t radix = 10);
// IntToStr(value, 10) with zeros up to `minimum` characters, placed after the
// minus sign of a negative value.
CStr IntToStrMinDigits(int32_t value, int32_t minimum);
CStr Int64ToStr(int64_t value);

// Fixed-point text of `value` with `decimals` decimals (above 20 taken as 20,
// below 0 as 0), rounded half away from zero on the exact binary value as the
// device runtime's _fcvt rounds; the decimal separator of the locale kind; a
// leading "-" for a negative value (also when it rounds to zero, as _fcvt
// reports the sign); "0" before the separator below 1. When the whole part
// has more than `maximumWholeDigits` digits (below 1 means 20) the text takes
// the form d.dddE+n, cut (not rounded) after maximumWholeDigits + decimals
// digits. Infinities and NaN give "INF", "-INF" and "NAN".
CStr FloatToStrF(double value, int32_t maximumWholeDigits, int32_t decimals, int32_t localeKind);

// Rounds |value| to `decimals` decimals (0..9; values outside are clamped)
// and splits it: sign -1 or 1 (1 when the rounded value is zero), whole part,
// fraction as an integer of `decimals` digits. A fraction that rounds up to
// a whole unit carries into the whole part. A whole part beyond the 32-bit
// range saturates; NaN gives sign 1, 0, 0.
void SplitDouble(int32_t& sign, int32_t& whole, int32_t& fraction, double value, int32_t decimals);

// SplitDouble with `decimals` decimals; whole and fraction as decimal texts,
// the fraction zero-padded to `decimals` digits (empty for 0 decimals). The
// chart view draws the two texts in separate fonts.
void FloatToStrParts(int32_t& sign, CStr& whole, CStr& fraction, double value, int32_t decimals = 1);

// The number scanner's result: mantissa * 10^exponent.
struct DecimalNumber {
    int64_t mantissa = 0;
    int32_t exponent = 0;
    bool separatorSeen = false;
};

// ScanDecimalNumber flags.
constexpr int32_t kScanAllowSign = 1;
constexpr int32_t kScanAllowExponent = 2;

// Text to numbers. Every text is zero-terminated; a null text fails. Outputs
// may hold partial values after a failure.
//
// Leading spaces, an optional sign, digits up to the end of the text (a
// trailing space fails), within the signed 32-bit range.
bool StrToIntTryDec(const char* text, int32_t& value);
// Leading spaces and leading zeros, then at most 8 hexadecimal digits (either
// case) up to the end of the text; no "0x".
bool StrToIntTryHex(const char* text, uint32_t& value);
// Leading spaces, ScanDecimalNumber with `flags`, trailing spaces, end of
// text. `value` is written as soon as the number was read.
bool StrToFloatTry(double& value, bool& separatorSeen, const char* text, int32_t flags);
// StrToFloatTry with kScanAllowSign, in single precision; fails when the
// value does not fit a float.
bool StrToFloatTryBuffer(float& value, bool& separatorSeen, const char* text);

// Reads [sign] digits [. digits] [E [sign] digits] at `text` and advances it
// past the number; on failure `text` stays where it was. The mantissa keeps
// at most 18-19 significant digits (further whole digits raise the exponent,
// further fraction digits are skipped). An exponent text above 2147483639
// fails; the sum of exponents saturates at the 32-bit limits, so an absurdly
// long text becomes infinity or zero, never a wrapped exponent.
bool ScanDecimalNumber(DecimalNumber& number, const char*& text, int32_t flags);
// mantissa * PowerOfTen(exponent); true when the result is finite.
bool DecimalToDouble(const DecimalNumber& number, double& value);
bool DecimalToFloat(const DecimalNumber& number, float& value);

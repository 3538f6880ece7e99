// QvNMEAFields.h: the field texts of one NMEA 0183 sentence, with typed
// readers and writers.
//
// Storage is a fixed block inside the object: every field is kept as its
// bytes followed by a 0, one after the other, so a sentence is held without
// any allocation and a packet can be reused or copied as a value. Field 0 is
// the first field after the address ("$GPGGA,<0>,<1>,...").
//
// Limits: at most kMaxFields fields and kTextCapacity bytes of text (each
// field counts its length plus one). An NMEA 0183 sentence has at most 82
// characters, a field of a received sentence at most 127 (the receiver's
// limit), so the limits only stop garbage; Add reports when a field does not
// fit, and the receiver drops such a sentence.
//
// Units: latitudes and longitudes in radians (double), north and east
// positive; other angles in radians (single precision); speeds in metres per
// second; times of day and dates as DateTime (days since 1899-12-30). Numbers
// are read and written with "." as decimal separator, whatever the locale.
//
// Readers take the index of their first field and return whether the value
// is valid; an index beyond the count, an empty field or a malformed text
// gives false and a zero value. Writers change only fields that exist and
// write an empty field (both fields for the two-field writers) for a value
// that is not valid.
#pragma once

#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvStr.h"

#include <cstdint>
#include <cstring>
#include <string_view>

class CNMEAFields {
public:
    static constexpr int32_t kMaxFields = 128;
    static constexpr int32_t kTextCapacity = 1024;

    CNMEAFields() = default;

    // ---- The texts ----
    int32_t Count() const { return m_count; }
    // Zero-terminated text of field `index`; "" outside 0..Count()-1. A field
    // may hold an escaped 0 byte: Length, not the terminator, says where it ends.
    const char* Text(int32_t index) const { return index < 0 || index >= m_count ? "" : m_text + m_start[index]; }
    int32_t Length(int32_t index) const
    {
        return index < 0 || index >= m_count ? 0 : m_start[index + 1] - m_start[index] - 1;
    }
    std::string_view View(int32_t index) const { return {Text(index), static_cast<size_t>(Length(index))}; }
    bool IsEmpty(int32_t index) const { return Length(index) == 0; }
    CStr String(int32_t index) const { return CStr(Text(index), Length(index)); }

    // The fields as a sentence carries them: "," before each field's text.
    // JoinedLength is that length; AppendJoined writes it at `out` (room for
    // JoinedLength bytes) and returns the end.
    int32_t JoinedLength() const { return m_start[m_count]; }
    char* AppendJoined(char* out) const;

    void Clear() { m_count = 0; }
    // New fields are empty (as far as the storage holds them); fields beyond
    // `count` are dropped.
    void SetCount(int32_t count);
    // Appends a field; false (and nothing appended) when it does not fit.
    bool Add(const char* text, int32_t length)
    {
        const int32_t used = m_start[m_count];
        if (m_count >= kMaxFields || length < 0 || used + length + 1 > kTextCapacity) return false;
        if (length > 0) std::memcpy(m_text + used, text, static_cast<size_t>(length));
        m_text[used + length] = '\0';
        m_start[++m_count] = static_cast<uint16_t>(used + length + 1);
        return true;
    }
    bool Add(std::string_view text) { return Add(text.data(), static_cast<int32_t>(text.size())); }
    // Replaces the text of an existing field; cut to the room that is left.
    void Set(int32_t index, std::string_view text);

    // ---- Readers ----
    // Decimal number: blanks, optional sign, digits with an optional "." and
    // digits (a lone "." is no number), blanks.
    bool GetFloat(int32_t index, float& value) const;
    bool GetDouble(int32_t index, double& value) const;
    // Blanks, optional sign, digits to the end; signed 32-bit range.
    bool GetInt(int32_t index, int32_t& value) const;
    // Exactly one character.
    bool GetChar(int32_t index, char& value) const;
    // hhmmss[.s...]: hours 0..23, minutes and seconds 0..59, digits only.
    bool GetTime(int32_t index, DateTime& value) const;
    // ddmmyy, exactly six digits; the century by ReferenceYear (see below).
    bool GetDate(int32_t index, DateTime& value) const;
    // ddmm[.m...] and "N"/"S" in the next field.
    bool GetLatitude(int32_t index, double& radians) const;
    // dddmm[.m...] and "E"/"W" in the next field.
    bool GetLongitude(int32_t index, double& radians) const;
    // Degrees 0..180 and "E"/"W" (west negative): variation and deviation.
    bool GetAngleEW(int32_t index, float& radians) const;
    // A number and its unit letter "K" km/h, "M" m/s, "N" knots, "S" mph.
    bool GetSpeedWithUnit(int32_t index, float& metresPerSecond, char& unit) const;

    // The year that places two-digit years: the year of the clock when first
    // asked, unless set. A two-digit year is put in its century and moved by
    // 100 years when it lies 50 or more years before or more than 50 after.
    static int32_t ReferenceYear();
    static void SetReferenceYear(int32_t year);

    // ---- Writers ----
    void SetChar(int32_t index, char value, bool valid);
    // Leading "0" up to `width` characters.
    void SetInt(int32_t index, int32_t value, int32_t width, bool valid);
    void SetFloat(int32_t index, float value, int32_t decimals, bool valid);
    // Degrees in [0, 360), fixed point.
    void SetAngle(int32_t index, float radians, int32_t decimals, bool valid);
    // Magnitude in degrees (at most 180) and "E" or "W".
    void SetAngleEW(int32_t index, float radians, int32_t decimals, bool valid);
    // Whole degrees "000".."359".
    void SetAzimuth(int32_t index, float radians, bool valid);
    // Whole degrees "00".."90"; outside that range the field stays empty.
    void SetElevation(int32_t index, float radians, bool valid);
    void SetLatitude(int32_t index, double radians, int32_t decimals, bool valid);
    void SetLongitude(int32_t index, double radians, int32_t decimals, bool valid);
    // hhmmss, then "." and `decimals` digits of the milliseconds.
    void SetTime(int32_t index, DateTime value, int32_t decimals, bool valid);
    // ddmmyy.
    void SetDate(int32_t index, DateTime value, bool valid);
    // Speed in the unit of the letter ("K", "M", "N", "S") and the letter;
    // another letter leaves both fields empty.
    void SetSpeedWithUnit(int32_t index, float metresPerSecond, char unit, int32_t decimals, bool valid);
    // The text, cut to maxLength when that is above 0.
    void SetString(int32_t index, const CStr& text, bool valid, int32_t maxLength);
    // Allowed characters only, at most 15, padded or cut to `width` (CopyNMEAText).
    void SetShortText(int32_t index, const char* text, bool valid, int32_t width, char pad);
    // Allowed characters only, at most 71.
    void SetText(int32_t index, const char* text, bool valid);

private:
    bool HasFields(int32_t index, int32_t span) const { return index >= 0 && index + span <= m_count; }
    void SetOrClear(int32_t index, std::string_view text, bool valid);

    int32_t m_count = 0;
    uint16_t m_start[kMaxFields + 1] = {};       // m_start[i]: offset of field i; [m_count]: bytes used
    char m_text[kTextCapacity] = {};
};

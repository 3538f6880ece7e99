// QvMXJ2StoredValues.h: the dates and texts of chart file headers.
//
//   layout-4 date       u16 year, u8 month, u8 day
//   layout-4 date-time  the date, then u8 hour, u8 minute, u8 second,
//                       u16 milliseconds
//   layout-3 date       8 bytes "YYYYMMDD" (a zero byte ends the text early),
//                       passed through ScrambleString with the field's key
//   layout-3 string     u32 length n, n bytes passed through ScrambleString
//                       with the field's key (QvMXJ2Constants.h)
// Dates are DateTime values (days since 1899-12-30). A stored date or time
// that TryEncodeDate / TryEncodeDateTime refuses, or a layout-3 date whose
// characters are not the digits of a valid date, gives ErrFileFormat.
// Strings are Windows-1252 bytes; a stored length below 0 or beyond the
// data gives ErrFileFormat (StreamReadString).
#pragma once

#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Base/QvStream.h"

#include <cstdint>

constexpr int32_t kMXJ2Layout3DateBytes = 8;

bool ReadMXJ2Date(CStream& stream, DateTime& value, int32_t& error);
bool ReadMXJ2DateTime(CStream& stream, DateTime& value, int32_t& error);
bool ReadMXJ2Layout3Date(CStream& stream, int32_t key, DateTime& value, int32_t& error);
bool ReadMXJ2ScrambledString(CStream& stream, int32_t key, CStr& text, int32_t& error);

// Writers: the date part of a value whose year lies outside 1..9999 (a NaN,
// a day before 0001-01-01) cannot be stored and gives ErrConversion.
bool WriteMXJ2Date(CStream& stream, DateTime value, int32_t& error);
bool WriteMXJ2DateTime(CStream& stream, DateTime value, int32_t& error);
bool WriteMXJ2Layout3Date(CStream& stream, int32_t key, DateTime value, int32_t& error);
bool WriteMXJ2ScrambledString(CStream& stream, int32_t key, const CStr& text, int32_t& error);

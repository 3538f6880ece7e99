// QvFormatDateTime.h: DateTime values and durations as text.
//
// Format tokens (letters without regard to case, a run of the same letter
// in the same case counts as one token; "m" right after an "h" token means
// minutes):
//   "..." '...'  literal text         /  date separator   :  time separator
//   c     short date, then " " and the long time when h, n or s is not 0
//   d dd  day   ddd dddd  day name   ddddd short date   dddddd long date
//   m mm  month   mmm mmmm  month name      yy  year mod 100   yyyy year
//   h hh  hour    n nn  minute   s ss  second   z zzz  millisecond
//   t tt  short / long time       am/pm a/p ampm  12-hour clock markers
//   aaa aaaa  day name            e g  era year / era name (empty here)
// Day and month names come from the locale record in the current program
// language. Times print |fraction| of the day, so -3.5 / 24 prints 3:30.
// Texts are Windows-1252 bytes.
#pragma once

#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvLocaleSettings.h"
#include "QvLibC/Base/QvStr.h"

#include <cstdint>

// FormatDateTimeCore writes into a buffer of this size: at most 255
// characters and a terminating 0.
constexpr int32_t kDateTimeTextBufferSize = 256;

// `value` expanded by `format` (empty means "c") with the locale record of
// `localeKind` (1, the user's, by default); at most 255 characters.
CStr FormatDateTime(const CStr& format, DateTime value, int32_t localeKind = kLocaleKindUser);

// Appends the expansion of `format` to `buffer` (kDateTimeTextBufferSize
// bytes) from `position` on and advances it; stops at 255 characters. Does
// nothing for a null format or at level 2 and deeper (the locale's own
// formats are expanded one level down, never further).
void FormatDateTimeCore(char* buffer, int32_t& position, const char* format, int32_t level,
                        const DateTime* value, int32_t localeKind);

// Days, hours, minutes and seconds, each part only when not 0 (seconds
// always): 65 -> "01m 05s", 3725 -> "1h 2m 05s", 86405 -> "1d   05s" (a space
// after each empty part), -5 -> "-5s".
CStr SecondsToDurationText(int64_t seconds);

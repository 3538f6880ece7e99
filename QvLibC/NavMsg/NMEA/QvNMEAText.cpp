/*
 * Filters, cuts and pads text for sentence fields and fixed-size buffers. Filtering happens in
 * StripInvalidNMEAChars, which CopyNMEAText calls before it cuts or pads. The CopyStrToBuf
 * functions share CopyToBuffer, which copies bytes unfiltered. No state is kept between calls.
 */
#include "QvLibC/NavMsg/NMEA/QvNMEAText.h"

#include <algorithm>
#include <cstring>

namespace {

template <int32_t kSize>
void CopyToBuffer(const char* text, int32_t length, char (&buffer)[kSize], bool trim)
{
    int32_t begin = 0;
    int32_t end = length;
    if (trim) {
        while (begin < end && text[begin] == ' ') ++begin;
        while (end > begin && text[end - 1] == ' ') --end;
    }
    // One place is kept for the terminating 0. An all-blank text trims to count 0 and gives an
    // empty string.
    const int32_t count = std::min(end - begin, kSize - 1);
    if (count > 0) std::memcpy(buffer, text + begin, static_cast<size_t>(count));
    buffer[std::max(count, 0)] = '\0';
}

} // namespace

void StripInvalidNMEAChars(const char* text, int32_t maxLength, CStr& out)
{
    char kept[256];
    int32_t count = 0;
    // Counts kept characters, not characters read, so dropped ones use up nothing; the local array
    // caps the result at 256 even for a larger maxLength.
    const int32_t limit = std::clamp(maxLength, 0, static_cast<int32_t>(sizeof kept));
    for (const char* p = text; p != nullptr && *p != '\0' && count < limit; ++p)
        if (IsNMEAAllowedChar(*p)) kept[count++] = *p;
    out.AssignBuffer(kept, count);
}

void CopyNMEAText(const char* text, int32_t maxLength, CStr& out, int32_t width, char pad)
{
    StripInvalidNMEAChars(text, maxLength, out);
    if (width <= 0) return;
    const int32_t n = std::min(maxLength, width);
    if (out.Length() > n) {
        out.SetLeft(n);
    } else if (pad != '\0') {
        while (out.Length() < n) out.AppendChar(pad);
    }
}

void CopyStrToBuf16(const CStr& text, char (&buffer)[16], bool trim)
{
    CopyToBuffer(text.Text(), text.Length(), buffer, trim);
}

void CopyStrToBuf72(const CStr& text, char (&buffer)[72], bool trim)
{
    CopyToBuffer(text.Text(), text.Length(), buffer, trim);
}

void CopyStrToBuf72(const char* text, int32_t length, char (&buffer)[72], bool trim)
{
    CopyToBuffer(text, length, buffer, trim);
}

CStr MakeFixedName6(const CStr& text)
{
    constexpr int32_t kWidth = 6;
    char name[kWidth];
    // "AB" becomes "AB" and four blanks; no character is filtered here.
    for (int32_t i = 0; i < kWidth; ++i) name[i] = i < text.Length() ? text[i] : ' ';
    return CStr(name, kWidth);
}

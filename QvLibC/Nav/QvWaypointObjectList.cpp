#include "QvLibC/Nav/QvWaypointObjectList.h"

#include "QvLibC/Base/QvNumberConversions.h"

namespace {

// Windows-1252 upper case of a byte: a-z, and the Latin-1 letters
// 0xE0..0xFE except 0xF7 (division sign); 0x9A, 0x9C, 0x9E, 0xFF too.
unsigned char FoldCase(unsigned char c)
{
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
    switch (c) {
    case 0x9A: return 0x8A;   // s caron
    case 0x9C: return 0x8C;   // oe
    case 0x9E: return 0x8E;   // z caron
    case 0xFF: return 0x9F;   // y diaeresis
    default: return c;
    }
}

} // namespace

bool SameTextIgnoringCase(const char* a, int32_t aLength, const char* b, int32_t bLength)
{
    if (aLength != bLength) return false;
    for (int32_t i = 0; i < aLength; ++i)
        if (FoldCase(static_cast<unsigned char>(a[i])) != FoldCase(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

int32_t NumberAfterPrefix(const CStr& name, const CStr& prefix)
{
    if (name.Length() <= prefix.Length()) return 0;
    if (!SameTextIgnoringCase(name.Text(), prefix.Length(), prefix.Text(), prefix.Length())) return 0;
    int32_t number = 0;
    if (!StrToIntTryDec(name.Text() + prefix.Length(), number)) return 0;
    return number >= 1 ? number : 0;
}

CStr MakeUniqueNameFromNumbers(std::vector<int32_t>& numbers, const CStr& prefix)
{
    // The smallest positive number not among them: what walking the sorted
    // numbers from 0 in steps of at most 1 gives, without the sort. With n
    // numbers the answer is at most n + 1, so larger numbers cannot matter.
    std::vector<bool> taken(numbers.size() + 2, false);
    for (const int32_t number : numbers)
        if (number >= 1 && static_cast<std::size_t>(number) < taken.size()) taken[static_cast<std::size_t>(number)] = true;
    std::size_t free = 1;
    while (taken[free]) ++free;
    CStr name = prefix;
    name.Append(Int64ToStr(static_cast<int64_t>(free)));
    return name;
}

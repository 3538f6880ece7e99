// TextsFuzz.cpp: number and date texts. Any bytes as the text of the integer,
// hexadecimal and decimal readers (every scan flag), and as a date and time
// format applied to a value taken from the first bytes.
//
// Beyond surviving: an integer read from the text is the value the standard
// library reads from it (std::from_chars, after the leading blanks and a
// '+'), and its text as the writers make it reads back as the same value;
// the same for hexadecimal texts.
#include "QvLibC/Base/QvFormatDateTime.h"
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvNumberConversions.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

// The text as far as the readers read it (up to its first 0 byte), without
// its leading blanks.
std::string_view Digits(const std::string& text)
{
    std::string_view digits(text.c_str());
    while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
    return digits;
}

template <typename Number>
bool StandardRead(std::string_view digits, int base, Number& value)
{
    if (base == 10 && digits.size() > 1 && digits.front() == '+' && digits[1] != '-') digits.remove_prefix(1);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    return error == std::errc() && end == digits.data() + digits.size();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    LibraryInitialize();          // the locale records; for the process's life
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);   // ends in a 0, may hold others
    int32_t integer = 0;
    uint32_t hexadecimal = 0;
    double number = 0.0;
    float single = 0.0f;
    bool separatorSeen = false;
    if (StrToIntTryDec(text.c_str(), integer)) {
        int32_t standard = 0;
        Check(StandardRead(Digits(text), 10, standard) && standard == integer);
        int32_t again = 0;
        Check(StrToIntTryDec(IntToStr(integer).Text(), again) && again == integer);
    }
    if (StrToIntTryHex(text.c_str(), hexadecimal)) {
        uint32_t standard = 0;
        Check(StandardRead(Digits(text), 16, standard) && standard == hexadecimal);
        uint32_t again = 0;
        Check(StrToIntTryHex(UIntToStr(hexadecimal, 16).Text(), again) && again == hexadecimal);
    }
    for (int32_t flags = 0; flags <= (kScanAllowSign | kScanAllowExponent); ++flags)
        StrToFloatTry(number, separatorSeen, text.c_str(), flags);
    StrToFloatTryBuffer(single, separatorSeen, text.c_str());

    DateTime value = 0.0;
    if (size >= sizeof value) std::memcpy(&value, data, sizeof value);
    FormatDateTime(CStr(text.c_str()), value);
    FormatDateTime(CStr(text.c_str()), 45000.75);
    return 0;
}

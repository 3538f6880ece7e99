// TextsFuzz.cpp: number and date texts. Any bytes as the text of the integer,
// hexadecimal and decimal readers (every scan flag), and as a date and time
// format applied to a value taken from the first bytes.
#include "QvLibC/Base/QvFormatDateTime.h"
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvNumberConversions.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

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
    StrToIntTryDec(text.c_str(), integer);
    StrToIntTryHex(text.c_str(), hexadecimal);
    for (int32_t flags = 0; flags <= (kScanAllowSign | kScanAllowExponent); ++flags)
        StrToFloatTry(number, separatorSeen, text.c_str(), flags);
    StrToFloatTryBuffer(single, separatorSeen, text.c_str());

    DateTime value = 0.0;
    if (size >= sizeof value) std::memcpy(&value, data, sizeof value);
    FormatDateTime(CStr(text.c_str()), value);
    FormatDateTime(CStr(text.c_str()), 45000.75);
    return 0;
}

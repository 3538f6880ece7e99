// QvGuid.h: a 128-bit globally unique identifier as the platform lays it out.
//
// In memory (and in the program's files): Data1 as a 32-bit, Data2 and Data3
// as 16-bit little-endian numbers, then the 8 bytes of Data4 in order.
#pragma once

#include <cstdint>

struct GUID {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {};
};

/*
 * Converts GUIDs to and from 16 bytes and builds on that a fixed order and a source of new
 * identities. The integer fields are written with shifts, lowest byte first, so the result does
 * not depend on the processor's byte order.
 */
#include "QvLibC/Nav/QvWaypointGuids.h"

#include "QvLibC/Base/QvException.h"
#include "platform/Guids.h"

namespace {

uint32_t WordAt(const uint8_t (&bytes)[16], int32_t offset)
{
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

} // namespace

void GuidToBytes(const GUID& guid, uint8_t (&bytes)[16])
{
    for (int32_t i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(guid.Data1 >> (8 * i));
    bytes[4] = static_cast<uint8_t>(guid.Data2);
    bytes[5] = static_cast<uint8_t>(guid.Data2 >> 8);
    bytes[6] = static_cast<uint8_t>(guid.Data3);
    bytes[7] = static_cast<uint8_t>(guid.Data3 >> 8);
    for (int32_t i = 0; i < 8; ++i) bytes[8 + i] = guid.Data4[i];
}

GUID GuidFromBytes(const uint8_t (&bytes)[16])
{
    GUID guid;
    guid.Data1 = WordAt(bytes, 0);
    // Bytes 0x34 and 0x12 give 0x1234.
    guid.Data2 = static_cast<uint16_t>(bytes[4] | bytes[5] << 8);
    guid.Data3 = static_cast<uint16_t>(bytes[6] | bytes[7] << 8);
    for (int32_t i = 0; i < 8; ++i) guid.Data4[i] = bytes[8 + i];
    return guid;
}

int32_t CompareGuids(const GUID& a, const GUID& b)
{
    uint8_t x[16];
    uint8_t y[16];
    GuidToBytes(a, x);
    GuidToBytes(b, y);
    // The highest word decides first: a GUID whose only non-zero byte is byte 15 ranks above one
    // with just Data1 set, since offset 12 is compared before offset 0.
    for (int32_t offset = 12; offset >= 0; offset -= 4) {
        const uint32_t wx = WordAt(x, offset);
        const uint32_t wy = WordAt(y, offset);
        if (wx != wy) return wx < wy ? -1 : 1;
    }
    return 0;
}

bool IsNullGuid(const GUID& guid)
{
    return CompareGuids(guid, GUID{}) == 0;
}

GUID CreateObjectGuid()
{
    platform::GuidBytes random{};
    // Going on without random bytes would risk the null GUID, which the default objects carry.
    if (!platform::CreateGuid(random)) throw CException("CreateObjectGuid: no random source for a new GUID");
    uint8_t bytes[16];
    for (int32_t i = 0; i < 16; ++i) bytes[i] = random[static_cast<std::size_t>(i)];
    return GuidFromBytes(bytes);
}

// QvWaypointGuids.h: identities of waypoint objects (and of polar diagrams).
//
// Lists of the waypoint model are kept in GUID order: a GUID read as a
// 128-bit unsigned number stored little-endian, i.e. its four little-endian
// 32-bit words compared from the word of bytes 12..15 down to bytes 0..3.
#pragma once

#include "QvLibC/Base/QvGuid.h"

#include <cstdint>

// -1, 0 or +1.
int32_t CompareGuids(const GUID& a, const GUID& b);
bool IsNullGuid(const GUID& guid);

// A new random version-4 GUID from the platform. Throws CException when the
// system's random source cannot be read (no identity can be made then).
GUID CreateObjectGuid();

// The 16 bytes in memory order and back.
void GuidToBytes(const GUID& guid, uint8_t (&bytes)[16]);
GUID GuidFromBytes(const uint8_t (&bytes)[16]);

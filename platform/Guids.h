// Guids.h: new globally unique identifiers (the COM base library's
// CoCreateGuid on the device).
//
// A new GUID is a random version-4 identifier (RFC 9562, section 5.4): 122
// bits from the system's random source (getrandom), the version nibble 4 and
// the variant bits 10. The 16 bytes are in the platform's memory layout:
// Data1 (bytes 0-3), Data2 (4-5), Data3 (6-7) little-endian, then Data4
// (8-15); so the version is the high nibble of byte 7 and the variant the top
// two bits of byte 8.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

using GuidBytes = std::array<uint8_t, 16>;

// True with a new GUID; false (bytes all zero) only when the system's random
// source cannot be read at all (getrandom and /dev/urandom both fail, logged).
bool CreateGuid(GuidBytes& out);

// Replaces the random source for tests: each call fills `count` bytes and
// returns true, or false to simulate an unreadable source. Null restores
// the system's source.
using RandomSource = bool (*)(void* context, uint8_t* bytes, std::size_t count);
void SetRandomSourceForTests(RandomSource source, void* context);

} // namespace platform

// QvGarminFields.h: field routines of the Garmin link's application records
// and the rendering of a packet as a frame.
//
// Positions travel as semicircles: signed 32 bits, 2^31 semicircles = 180
// degrees, latitude first. Times of track points are unsigned seconds since
// 1989-12-31 00:00 UTC. Fixed-width texts are blank-padded, not terminated.
// Texts are Windows-1252 bytes.
#pragma once

#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Geodesy/QvGeoPos.h"

#include <cstdint>

class CGarminPacket;

// Bytes of the longest serial frame: DLE, id, size and checksum doubled, 255
// data bytes doubled, DLE, ETX.
constexpr int32_t kGarminMaxFrameBytes = 518;
constexpr uint8_t kGarminDLE = 0x10;
constexpr uint8_t kGarminETX = 0x03;
// 2^30 semicircles: 90 degrees.
constexpr int32_t kGarminSemicirclesQuarter = 1 << 30;

struct GarminSemicircles {
    int32_t latitude = 0;
    int32_t longitude = 0;
};

// Each value / (pi / 2^31) + 0.5, rounded down (values outside the 32-bit
// range saturate).
GarminSemicircles GarminSemicirclesFromRadians(const CGeoPos& position);
// False (position untouched) when the latitude lies outside -2^30 .. 2^30.
bool GarminRadiansFromSemicircles(int32_t latitude, int32_t longitude, CGeoPos& position);

// The bytes up to the first zero or `width`, blanks trimmed at both ends; a
// text of underscores only reads as empty.
CStr GarminReadFixedText(const uint8_t* source, int32_t width);
// The text cut or blank-padded to exactly `width` bytes, no zero.
void GarminWriteFixedText(uint8_t* destination, int32_t width, const CStr& text);
// At most limit - offset characters of the text at `offset`, then a zero;
// the offset after the zero. Needs offset <= limit < the buffer's size.
int32_t GarminWriteString(uint8_t* data, int32_t offset, int32_t limit, const CStr& text);

// False and time 0 for 0, 0x7FFFFFFF and 0xFFFFFFFF (no time); else
// 1989-12-31 00:00 plus the seconds.
bool GarminTimeToDateTime(uint32_t seconds, DateTime& time);
// The DateTime of 1989-12-31 00:00 UTC.
constexpr DateTime kGarminEpoch = 32873.0;

// Renders the packet for the wire into `buffer` (kGarminMaxFrameBytes):
// port class 0 (serial): DLE, id, size, data, checksum, DLE, ETX, with a
// size, data or checksum byte equal to DLE sent twice (the id never);
// any other class (USB-style packets): a 12-byte header {type, 0, 0, 0, id,
// 0, 0, 0, size, 0, 0, 0} and the data.
void GarminWriteFrame(const CGarminPacket& packet, uint8_t* buffer, int32_t& length, int32_t portClass);

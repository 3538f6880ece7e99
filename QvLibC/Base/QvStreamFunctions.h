// QvStreamFunctions.h: the byte encodings the program's files are built from,
// read and written on any CStream.
//
//   integers        the value's bytes, least significant first; signed values
//                   in two's complement (signedness is the reader's choice)
//   float, double   IEEE 754 single (4 bytes) or double (8), little-endian
//   GUID            16 bytes in memory order: Data1 (32 bits), Data2, Data3
//                   (16 bits each), little-endian, then the 8 bytes of Data4
//   string          signed 32-bit length n, then n bytes (Windows-1252), no
//                   terminator
//   short string    unsigned 8-bit length n (0..255), then n bytes
//   extended        10 bytes: 64-bit significand (bit 63 the explicit integer
//                   bit), then sign (bit 15) and 15-bit exponent (bias 16383)
//   signature       a fixed byte sequence compared byte for byte
//
// Every function makes one Read or Write call of the value's width and
// returns true exactly when its error out-parameter is 0 afterwards. A read
// that gets fewer bytes than the value's width fails with ErrReadShort even
// on a stream whose Read reports a short count without an error (the memory
// stream), so a value is never taken from bytes that were not there; a write
// that puts fewer bytes fails with ErrWriteShort. The destination of a failed
// read is unspecified. The letter suffixes name the same operation for
// another type of the same width.
#pragma once

#include "QvLibC/Base/QvGuid.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Base/QvStream.h"

#include <cstdint>

bool StreamRead8(CStream& stream, uint8_t& value, int32_t& error);
bool StreamRead8b(CStream& stream, int8_t& value, int32_t& error);
bool StreamRead16(CStream& stream, uint16_t& value, int32_t& error);
bool StreamRead16(CStream& stream, int16_t& value, int32_t& error);
bool StreamRead32(CStream& stream, uint32_t& value, int32_t& error);
bool StreamRead32b(CStream& stream, int32_t& value, int32_t& error);
bool StreamRead32c(CStream& stream, float& value, int32_t& error);
// A 32-bit flag: true when any bit is set.
bool StreamRead32d(CStream& stream, bool& value, int32_t& error);
bool StreamRead64(CStream& stream, uint64_t& value, int32_t& error);
bool StreamRead64b(CStream& stream, int64_t& value, int32_t& error);
bool StreamRead64c(CStream& stream, double& value, int32_t& error);
// `count` bytes into `buffer`.
bool StreamReadBuffer(CStream& stream, void* buffer, int32_t count, int32_t& error);

// The low byte(s) of the value are written.
bool StreamWrite8(CStream& stream, uint32_t value, int32_t& error);
bool StreamWrite8b(CStream& stream, int32_t value, int32_t& error);
bool StreamWrite16(CStream& stream, uint32_t value, int32_t& error);
bool StreamWrite16b(CStream& stream, int32_t value, int32_t& error);
bool StreamWrite32(CStream& stream, uint32_t value, int32_t& error);
bool StreamWrite32b(CStream& stream, int32_t value, int32_t& error);
bool StreamWrite32c(CStream& stream, float value, int32_t& error);
bool StreamWrite64(CStream& stream, const uint64_t& value, int32_t& error);
bool StreamWrite64(CStream& stream, const int64_t& value, int32_t& error);
bool StreamWrite64b(CStream& stream, const double& value, int32_t& error);
// `count` bytes from `buffer` (0 writes nothing and succeeds).
bool StreamWriteBuffer(CStream& stream, const void* buffer, int32_t count, int32_t& error);
// The GUID's 16 bytes in memory order.
bool StreamWrite128(CStream& stream, const GUID& value, int32_t& error);
bool StreamRead128(CStream& stream, GUID& value, int32_t& error);

// Length as 32 bits, then the bytes (none for the empty string).
bool StreamWriteString(CStream& stream, const CStr& text, int32_t& error);
// A stored length below 0 or beyond the bytes left after it gives
// ErrFileFormat without reading further (the position stays just after the
// length); the text is then unspecified. A failed read of the bytes empties it.
bool StreamReadString(CStream& stream, CStr& text, int32_t& error);
// Length byte min(length, 255), then that many bytes: a longer text is cut
// to its first 255 bytes.
bool StreamWriteShortString(CStream& stream, const CStr& text, int32_t& error);
bool StreamReadShortString(CStream& stream, CStr& text, int32_t& error);
// Reads `count` bytes (0..64) and compares them with `expected`: a difference
// gives ErrFileHeader. A count outside 0..64 gives ErrFileHeader at once.
bool StreamReadSignature(CStream& stream, const void* expected, int32_t count, int32_t& error);

// Copies `count` bytes (0 or more; below 0 copies nothing) from the position
// of `source` to the position of `destination`, in chunks of at most 65,536
// bytes through one buffer. Returns the bytes copied: `count` on success,
// the bytes of the chunks that were fully copied after a failure.
int64_t StreamCopy(CStream& destination, CStream& source, int64_t count, int32_t& error);

// The double nearest below in magnitude to a 10-byte extended value (the
// significand is truncated, not rounded):
//   exponent 32767: infinity when bits 0..62 of the significand are 0, else a
//     quiet NaN carrying the significand's bits 62..11;
//   exponent 0: zero; 15361..17406: a normal double, the integer bit not
//     examined; 17407 and above: infinity; 1..15360: a subnormal double or 0.
// The sign is kept in every case.
double Extended80ToDouble(const uint8_t* bytes);

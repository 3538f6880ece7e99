// QvChecksums.h: the XOR checksums of the chart files and the crash report.
//
// The data are taken as little-endian words; a last partial word counts as
// if padded with zero bytes.
#pragma once

#include "platform/Files.h"

#include <cstdint>

// XOR of the 32-bit words (chart file data blocks).
uint32_t XorChecksum32(const void* data, uint32_t length);
// XOR of the 64-bit words.
uint64_t XorChecksum64(const void* data, uint32_t length);
// A GUID-shaped identifier of the data (for a chart that stores a nil GUID):
// A, B, C = XOR of the first, second and third 32-bit words of every 12-byte
// group; bytes: A, B's low half, 00 30, 00 80, B's high half, C (each
// little-endian). A negative length counts as 0.
void XorFoldChecksum(uint8_t result[16], const void* data, int32_t length);
// XorChecksum64 of the whole file, read from its start in 64 KiB chunks; the
// file position is restored afterwards. 0 with the error set when a move of
// the file pointer (default ErrFileSeek) or a read (ErrFileRead) fails; after
// a failed read the position is not restored.
uint64_t FileXorChecksum(platform::FileHandle handle, int32_t& error);

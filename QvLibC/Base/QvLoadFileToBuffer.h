// QvLoadFileToBuffer.h: a whole file into a block on the private heap (the
// shell's two alarm sounds).
#pragma once

#include "QvLibC/Base/QvByteBuffer.h"
#include "QvLibC/Base/QvStr.h"

#include <cstdint>

// The largest file LoadFileToBuffer takes: far above a wave sound of a few
// seconds, far below what the handheld's memory holds.
constexpr int64_t kMaxLoadedFileBytes = 16 * 1024 * 1024;

// Frees the holder's block first (data null, size 0). Then reads the file at
// `path` (device path, mode 0x20: read, others may read) into a new block of
// exactly its size and sets data and size together, so that readers never
// run past the block. error: the stream's code of a failed open or read
// (the holder stays empty), ErrFileFormat for a file above
// kMaxLoadedFileBytes, else 0. An empty file gives data null, size 0.
void LoadFileToBuffer(CByteBuffer& holder, const CStr& path, int32_t& error);

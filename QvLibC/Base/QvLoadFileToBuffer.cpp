/*
 * Replaces a holder's block with the bytes of a file. The new block stays in a local pointer until
 * the read has ended without error, so an early return never leaves the holder with a half-filled
 * block.
 */
#include "QvLibC/Base/QvLoadFileToBuffer.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvFileMode.h"
#include "QvLibC/Base/QvFileStream.h"
#include "QvLibC/Base/QvHeap.h"

void LoadFileToBuffer(CByteBuffer& holder, const CStr& path, int32_t& error)
{
    MemFree(holder.data);
    holder.data = nullptr;
    holder.size = 0;
    CFileStream stream(path, kFileModeReadShareRead, error);     // closed by its destructor on every path
    if (error != ErrNone) return;
    const int64_t size = stream.GetSize();
    if (size > kMaxLoadedFileBytes) {
        error = ErrFileFormat;
        return;
    }
    if (size == 0) return;
    // The limit of 16,777,216 bytes checked above lets the size fit in an int32_t.
    const auto length = static_cast<int32_t>(size);
    auto* block = static_cast<uint8_t*>(AllocOrThrow(length));
    stream.Read(block, length, error);
    if (error != ErrNone) {
        MemFree(block);
        return;
    }
    holder.data = block;
    holder.size = length;
}

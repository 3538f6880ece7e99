// QvBmpLoad.cpp: a BMP picture into a bitmap.
#include "QvLibC/Graphics/QvBmp.h"

#include "QvLibC/Base/QvBufferedFileStream.h"
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvFileMode.h"
#include "QvLibC/Graphics/QvBmpReader.h"

#include <new>

namespace {

constexpr int32_t kBmpFileBufferBytes = 16384;

} // namespace

void CBmp::LoadBmp(CStream& stream, int32_t& error)
{
    CBmpHeader header;
    CColourTable colours{};
    ReadBmpHeader(stream, header, colours, error);
    if (error != ErrNone) return;
    ImageRowLayout file;
    TScanlineReader reader = nullptr;
    PrepareBmpRows(header, file, reader, error);
    if (error != ErrNone) return;

    // A picture is outside input: memory that cannot be had is its error,
    // not an exception out of the loader. (SetSize leaves 0 x 0 then.)
    try {
        SetSize(file.width, file.height);
    } catch (const CException&) {
        error = ErrOutOfMemory;
        return;
    } catch (const std::bad_alloc&) {
        error = ErrOutOfMemory;
        return;
    }
    const ImageRowLayout target{GetPixelFormat(), Stride(), Width(), Height(), 1};
    ReadBmpPixels(stream, header, colours, Bits(), target, error);
}

void CBmp::LoadBmpFile(const CStr& fileName, int32_t& error)
{
    CBufferedFileStream stream(fileName, kFileModeReadShareRead, kBmpFileBufferBytes, error);
    if (error != ErrNone) return;
    LoadBmp(stream, error);
}

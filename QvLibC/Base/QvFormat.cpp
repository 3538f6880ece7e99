/*
 * Formats printf-style text with a first try on the stack and a second pass into a heap block of
 * the exact size, and scrambles bytes with a running key.
 */
#include "QvLibC/Base/QvFormat.h"

#include "QvLibC/Base/QvHeap.h"
#include "platform/TextFormat.h"

#include <limits>
#include <memory>

namespace {

constexpr int32_t kStackBufferSize = 1024;   // room for 1023 characters

struct HeapBlockDeleter {
    void operator()(char* block) const { MemFree(block); }
};

} // namespace

CStr FormatV(const char* format, std::va_list args)
{
    char stackBuffer[kStackBufferSize];
    std::va_list first;
    // A formatting pass uses up its argument list, so each pass gets a copy and `args` stays fresh
    // for the second.
    va_copy(first, args);
    const int needed = platform::FormatTextV(stackBuffer, sizeof stackBuffer, format, first);
    va_end(first);
    if (needed < 0) return CStr();
    // The count leaves out the closing zero: 1023 characters still fit, 1024 go to the heap.
    if (needed < kStackBufferSize) return CStr(stackBuffer, needed);
    // Adding one for the closing zero would overflow here.
    if (needed >= std::numeric_limits<int32_t>::max()) return CStr();

    const int32_t size = needed + 1;
    std::unique_ptr<char, HeapBlockDeleter> block(static_cast<char*>(AllocOrThrow(size)));
    std::va_list second;
    va_copy(second, args);
    const int written = platform::FormatTextV(block.get(), static_cast<std::size_t>(size), format, second);
    va_end(second);
    if (written != needed) return CStr();
    return CStr(block.get(), written);
}

CStr Format(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    CStr text = FormatV(format, args);
    va_end(args);
    return text;
}

CStr ScrambleString(int32_t key, const CStr& text)
{
    CStr result(text);
    char* bytes = result.Buffer();
    // Key 4 combines the bytes with 5, 6, 7 and so on; after 255 the low 8 bits start again at 0.
    const uint32_t base = static_cast<uint32_t>(key) + 1u;    // wraps like the device's 32-bit sum
    for (int32_t i = 0; i < result.Length(); ++i)
        bytes[i] = static_cast<char>(static_cast<uint8_t>(bytes[i]) ^ static_cast<uint8_t>(base + static_cast<uint32_t>(i)));
    return result;
}

/*
 * Computes XOR checksums over memory and over whole open files. XorWords does the work for the
 * 32-bit and 64-bit forms, and the file version feeds it one chunk at a time and combines the
 * results. XorFoldChecksum uses its own layout, spreading the data over three words and storing
 * them around four fixed bytes. XOR ignores order, so swapped words give the same result and equal
 * pairs cancel out.
 */
#include "QvLibC/Base/QvChecksums.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvFiles.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// XOR of little-endian words of type Word; the tail bytes go into the low
// bytes of the result in order.
template <typename Word>
Word XorWords(const void* data, uint32_t length)
{
    // For 32-bit words the bytes 01 00 00 00 02 give the word 1, then the tail byte 2 in the
    // lowest place: the result is 3. Empty data gives 0.
    const auto* bytes = static_cast<const uint8_t*>(data);
    Word result = 0;
    const uint32_t whole = length / sizeof(Word) * sizeof(Word);
    for (uint32_t i = 0; i < whole; i += sizeof(Word)) {
        Word word = 0;
        // Copied rather than read through a Word pointer, as `data` need not be aligned.
        std::memcpy(&word, bytes + i, sizeof(Word));     // the machine is little-endian
        result ^= word;
    }
    // The cast to Word comes before the shift because a 64-bit tail of 7 bytes shifts by up to 48
    // bits, too far for an int.
    for (uint32_t i = whole; i < length; ++i) result ^= static_cast<Word>(bytes[i]) << (8 * (i - whole));
    return result;
}

// Has to stay a multiple of 8 for FileXorChecksum.
constexpr uint32_t kFileChunk = 65536;

void PutLittle32(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

bool Seek(platform::FileHandle handle, int64_t offset, platform::SeekOrigin origin, int64_t& position,
          int32_t& error)
{
    const platform::SystemError result = platform::FileSeek(handle, offset, origin, position);
    if (result == platform::kErrorNone) return true;
    error = ErrorCodeFromWin32(result, ErrFileSeek, FileErrorKind::General);
    return false;
}

} // namespace

uint32_t XorChecksum32(const void* data, uint32_t length) { return XorWords<uint32_t>(data, length); }

uint64_t XorChecksum64(const void* data, uint32_t length) { return XorWords<uint64_t>(data, length); }

void XorFoldChecksum(uint8_t result[16], const void* data, int32_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t words[3] = {0, 0, 0};          // A, B, C
    // The pattern repeats every 12 bytes: byte 13 belongs to group 3, which wraps to words[0], and
    // is shifted by 8 bits.
    for (int32_t i = 0; i < length; ++i) words[(i / 4) % 3] ^= static_cast<uint32_t>(bytes[i]) << (8 * (i % 4));
    PutLittle32(result, words[0]);
    result[4] = static_cast<uint8_t>(words[1]);
    result[5] = static_cast<uint8_t>(words[1] >> 8);
    result[6] = 0x00;                       // 0x3000, little-endian
    result[7] = 0x30;
    result[8] = 0x00;                       // 0x8000, little-endian
    result[9] = 0x80;
    result[10] = static_cast<uint8_t>(words[1] >> 16);
    result[11] = static_cast<uint8_t>(words[1] >> 24);
    PutLittle32(result + 12, words[2]);
}

// Returns 0 on failure, but an empty file gives 0 too, so only `error` tells them apart.
uint64_t FileXorChecksum(platform::FileHandle handle, int32_t& error)
{
    error = ErrNone;
    int64_t saved = 0;
    int64_t size = 0;
    int64_t ignored = 0;
    if (!Seek(handle, 0, platform::SeekOrigin::Current, saved, error)) return 0;
    if (!Seek(handle, 0, platform::SeekOrigin::End, size, error)) return 0;
    if (!Seek(handle, 0, platform::SeekOrigin::Begin, ignored, error)) return 0;
    std::vector<uint8_t> buffer(kFileChunk);
    uint64_t result = 0;
    for (int64_t left = size; left > 0;) {
        // The minimum is taken in 64 bits before narrowing, so files beyond 4 GB are counted
        // correctly.
        const auto chunk = static_cast<uint32_t>(std::min<int64_t>(left, kFileChunk));
        uint32_t got = 0;
        const platform::SystemError read = platform::FileRead(handle, buffer.data(), chunk, got);
        if (read != platform::kErrorNone) {
            error = ErrorCodeFromWin32(read, ErrFileRead, FileErrorKind::Read);
            return 0;
        }
        // A chunk never asks for more than the measured size has left, so a short read is an
        // error.
        if (got != chunk) {
            error = ErrFileRead;
            return 0;
        }
        // Every chunk but the last is a multiple of 8 bytes, so the chunks'
        // checksums XOR to the whole file's.
        result ^= XorChecksum64(buffer.data(), chunk);
        left -= chunk;
    }
    // Puts the caller's file position back; if that fails, the finished checksum is dropped and
    // the error reported.
    if (!Seek(handle, saved, platform::SeekOrigin::Begin, ignored, error)) return 0;
    return result;
}

// QvStreamFunctions.cpp: sections
//   fixed-width values (one Read or Write of the value's width)
//   strings and signatures
//   StreamCopy
//   Extended80ToDouble
#include "QvLibC/Base/QvStreamFunctions.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvHeap.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

namespace {

static_assert(std::endian::native == std::endian::little,
              "the file encodings are the machine's own bytes only on a little-endian machine");

// ---------------------------------------------------------------- fixed width

bool ReadExactly(CStream& stream, void* buffer, int32_t count, int32_t& error)
{
    const int32_t got = stream.Read(buffer, count, error);
    // An error reported by the stream itself is kept; ErrReadShort is set only when the stream
    // reported success but delivered fewer bytes.
    if (error == ErrNone && got != count) error = ErrReadShort;
    return error == ErrNone;
}

bool WriteExactly(CStream& stream, const void* buffer, int32_t count, int32_t& error)
{
    const int32_t put = stream.Write(buffer, count, error);
    if (error == ErrNone && put != count) error = ErrWriteShort;
    return error == ErrNone;
}

// Reads straight into the value's memory, so after a short read the value may be partly
// overwritten and must not be used.
template <typename T>
bool ReadValue(CStream& stream, T& value, int32_t& error)
{
    return ReadExactly(stream, &value, sizeof(T), error);
}

template <typename T>
bool WriteValue(CStream& stream, T value, int32_t& error)
{
    return WriteExactly(stream, &value, sizeof(T), error);
}

// `length` bytes into `text`; on failure the text is emptied.
bool ReadTextBytes(CStream& stream, CStr& text, int32_t length, int32_t& error)
{
    text.SetLength(length, CStr::Keep::No);
    // Leaves error alone: the callers have just read the length successfully, so it is already 0.
    if (length == 0) return true;
    if (!ReadExactly(stream, text.Buffer(), length, error)) {
        // SetLength left the bytes undefined, so a partly filled text must not remain.
        text.Clear();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- StreamCopy

constexpr int64_t kCopyChunk = 65536;

// Lets unique_ptr return a block to the private heap it came from; the default deleter would use
// delete.
struct HeapBlockFree {
    void operator()(void* block) const { MemFree(block); }
};

// ---------------------------------------------------------------- extended

constexpr uint32_t kExtendedExponentMax = 32767;
constexpr uint32_t kExtendedFirstNormal = 15361;     // gives double exponent field 1
constexpr uint32_t kExtendedFirstOverflow = 17407;   // would give field 2047
constexpr uint32_t kExtendedToDoubleBias = 15360;    // 16383 - 1023
constexpr uint32_t kSubnormalShiftBase = 15372;      // 15360 + 12 (64-bit significand to 52-bit fraction)
constexpr uint64_t kIntegerBit = 1ull << 63;
constexpr uint64_t kDoubleSign = 1ull << 63;
constexpr uint64_t kDoubleInfinity = 0x7FF0000000000000ull;
constexpr uint64_t kDoubleQuietBit = 1ull << 51;
constexpr int kFractionShift = 11;                   // significand bits 62..11 -> fraction 51..0

} // namespace

// In this group the type of v fixes how many bytes are read; the functions differ in nothing else.
bool StreamRead8(CStream& s, uint8_t& v, int32_t& e) { return ReadValue(s, v, e); }
bool StreamRead8b(CStream& s, int8_t& v, int32_t& e) { return ReadValue(s, v, e); }
bool StreamRead16(CStream& s, uint16_t& v, int32_t& e) { return ReadValue(s, v, e); }
bool StreamRead16(CStream& s, int16_t& v, int32_t& e) { return ReadValue(s, v, e); }
bool StreamRead32(CStream& s, uint32_t& v, int32_t& e) { return ReadValue(s, v, e); }
bool StreamRead32b(CStream& s, int32_t& v, int32_t& e) { return ReadValue(s, v, e); }
bool StreamRead32c(CStream& s, float& v, int32_t& e) { return ReadValue(s, v, e); }
bool StreamRead64(CStream& s, uint64_t& v, int32_t& e) { return ReadValue(s, v, e); }
bool StreamRead64b(CStream& s, int64_t& v, int32_t& e) { return ReadValue(s, v, e); }
bool StreamRead64c(CStream& s, double& v, int32_t& e) { return ReadValue(s, v, e); }

bool StreamRead32d(CStream& stream, bool& value, int32_t& error)
{
    uint32_t raw = 0;
    const bool ok = ReadValue(stream, raw, error);
    // The file holds a flag as four bytes, and any value other than 0 counts as true. If the read
    // fails without storing anything, raw is still 0 and the flag becomes false.
    value = raw != 0;
    return ok;
}

bool StreamReadBuffer(CStream& stream, void* buffer, int32_t count, int32_t& error)
{
    return ReadExactly(stream, buffer, count, error);
}

bool StreamWriteBuffer(CStream& stream, const void* buffer, int32_t count, int32_t& error)
{
    return WriteExactly(stream, buffer, count, error);
}

// The 8-bit and 16-bit writers keep only the low bits and do not check the range: 300 written as 8
// bits is stored as 44, and -1 as 0xFF.
bool StreamWrite8(CStream& s, uint32_t v, int32_t& e) { return WriteValue(s, static_cast<uint8_t>(v), e); }
bool StreamWrite8b(CStream& s, int32_t v, int32_t& e) { return WriteValue(s, static_cast<uint8_t>(v), e); }
bool StreamWrite16(CStream& s, uint32_t v, int32_t& e) { return WriteValue(s, static_cast<uint16_t>(v), e); }
bool StreamWrite16b(CStream& s, int32_t v, int32_t& e) { return WriteValue(s, static_cast<uint16_t>(v), e); }
bool StreamWrite32(CStream& s, uint32_t v, int32_t& e) { return WriteValue(s, v, e); }
bool StreamWrite32b(CStream& s, int32_t v, int32_t& e) { return WriteValue(s, v, e); }
bool StreamWrite32c(CStream& s, float v, int32_t& e) { return WriteValue(s, v, e); }
bool StreamWrite64(CStream& s, const uint64_t& v, int32_t& e) { return WriteValue(s, v, e); }
bool StreamWrite64(CStream& s, const int64_t& v, int32_t& e) { return WriteValue(s, v, e); }
bool StreamWrite64b(CStream& s, const double& v, int32_t& e) { return WriteValue(s, v, e); }

bool StreamWrite128(CStream& stream, const GUID& value, int32_t& error)
{
    static_assert(sizeof(GUID) == 16, "a GUID is its 16 bytes, no padding");
    return WriteExactly(stream, &value, sizeof value, error);
}

bool StreamRead128(CStream& stream, GUID& value, int32_t& error)
{
    // The size assertion in StreamWrite128 covers this read too, since both transfer the
    // structure's memory as it stands.
    return ReadExactly(stream, &value, sizeof value, error);
}

// ---------------------------------------------------------------- strings, signatures

bool StreamWriteString(CStream& stream, const CStr& text, int32_t& error)
{
    // The length goes first as four bytes and the terminator is not written: "abc" takes 7 bytes,
    // 03 00 00 00 61 62 63. If the text then fails to write, the length is already in the stream.
    if (!StreamWrite32b(stream, text.Length(), error)) return false;
    if (text.IsEmpty()) return true;
    return WriteExactly(stream, text.Text(), text.Length(), error);
}

bool StreamReadString(CStream& stream, CStr& text, int32_t& error)
{
    int32_t length = 0;
    if (!StreamRead32b(stream, length, error)) return false;
    // Checked before anything is allocated, so a damaged length cannot request a huge block. With
    // 10 bytes left, a length of 11 fails here and text keeps its old content, whereas a failure
    // in ReadTextBytes empties it.
    if (length < 0 || length > stream.GetSize() - stream.GetPosition()) {
        error = ErrFileFormat;
        return false;
    }
    return ReadTextBytes(stream, text, length, error);
}

bool StreamWriteShortString(CStream& stream, const CStr& text, int32_t& error)
{
    constexpr int32_t kMaxShort = 255;
    // A text of 300 bytes is stored as its first 255, the most one length byte can express, and
    // the call still reports success.
    const int32_t length = std::min(text.Length(), kMaxShort);
    if (!StreamWrite8(stream, static_cast<uint32_t>(length), error)) return false;
    if (length == 0) return true;
    return WriteExactly(stream, text.Text(), length, error);
}

bool StreamReadShortString(CStream& stream, CStr& text, int32_t& error)
{
    uint8_t length = 0;
    if (!StreamRead8(stream, length, error)) return false;
    // The length is at most 255, so it is not compared with the stream's size; a stream that ends
    // early gives ErrReadShort.
    return ReadTextBytes(stream, text, length, error);
}

bool StreamReadSignature(CStream& stream, const void* expected, int32_t count, int32_t& error)
{
    constexpr int32_t kMaxSignature = 64;
    uint8_t bytes[kMaxSignature];
    // Keeps the read within the local array; a count outside 0 to 64 fails without touching the
    // stream.
    if (count < 0 || count > kMaxSignature) {
        error = ErrFileHeader;
        return false;
    }
    if (!ReadExactly(stream, bytes, count, error)) return false;
    // By now the position is past the signature, even when it does not match. A stream too short
    // for it has already failed with ErrReadShort instead.
    if (std::memcmp(bytes, expected, static_cast<std::size_t>(count)) != 0) error = ErrFileHeader;
    return error == ErrNone;
}

// ---------------------------------------------------------------- StreamCopy

int64_t StreamCopy(CStream& destination, CStream& source, int64_t count, int32_t& error)
{
    // No stream call sets error when count is 0 or less, so it is set here.
    error = ErrNone;
    if (count <= 0) return 0;
    const auto chunk = static_cast<int32_t>(std::min(count, kCopyChunk));
    std::unique_ptr<uint8_t, HeapBlockFree> buffer(static_cast<uint8_t*>(AllocOrThrow(chunk)));
    int64_t copied = 0;
    while (copied < count) {
        // 150000 bytes go as 65536, 65536 and 18928; a count below 65536 gets a buffer of just its
        // own size.
        const auto n = static_cast<int32_t>(std::min<int64_t>(count - copied, chunk));
        if (!ReadExactly(source, buffer.get(), n, error)) break;
        if (!WriteExactly(destination, buffer.get(), n, error)) break;
        // Only chunks both read and written in full are counted, so after an error either stream
        // may have moved further than the result says.
        copied += n;
    }
    return copied;
}

// ---------------------------------------------------------------- Extended80ToDouble

double Extended80ToDouble(const uint8_t* bytes)
{
    uint64_t m = 0;
    uint16_t word = 0;
    // The ten bytes are a 64-bit significand followed by a word with the sign in bit 15 and the
    // exponent below it. memcpy is used because bytes need not be aligned.
    std::memcpy(&m, bytes, sizeof m);
    std::memcpy(&word, bytes + sizeof m, sizeof word);
    const uint64_t sign = (word & 0x8000u) ? kDoubleSign : 0;
    const uint32_t e = word & 0x7FFFu;
    uint64_t magnitude = 0;
    if (e == kExtendedExponentMax) {
        const uint64_t fraction = (m & ~kIntegerBit) >> kFractionShift;
        // A zero fraction means infinity, anything else NaN. The quiet bit keeps a NaN from
        // turning into infinity when its only set bits are lost in the shift.
        magnitude = (m & ~kIntegerBit) == 0 ? kDoubleInfinity : kDoubleInfinity | kDoubleQuietBit | fraction;
    } else if (e == 0) {
        // Such values lie far below the smallest double, 2^-1074, so only a signed zero remains.
        magnitude = 0;
    } else if (e >= kExtendedFirstOverflow) {
        magnitude = kDoubleInfinity;
    } else if (e >= kExtendedFirstNormal) {
        // 1.5 has e = 16383 and the top two bits of m set: the exponent field becomes 1023, bit 62
        // moves to bit 51, and the result is 0x3FF8000000000000. The integer bit is dropped
        // because a normal double implies it; the lowest 11 bits are cut off, not rounded.
        magnitude = (static_cast<uint64_t>(e - kExtendedToDoubleBias) << 52) |
                    ((m & ~kIntegerBit) >> kFractionShift);
    } else {
        // Subnormal doubles have no implied bit, so the integer bit is shifted along with the
        // rest. For e = 15360, d is 12 and bit 63 lands on bit 51, which is 2^-1023.
        const uint32_t d = kSubnormalShiftBase - e;
        // Shifting a 64-bit value by 64 or more is undefined in C++, so those cases give 0
        // directly.
        magnitude = d >= 64 ? 0 : m >> d;
    }
    return std::bit_cast<double>(sign | magnitude);
}

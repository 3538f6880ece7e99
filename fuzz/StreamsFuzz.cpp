// StreamsFuzz.cpp: the three streams side by side. A memory stream, a file
// stream and a buffered file stream start from the same bytes and take the
// same script of operations: raw reads, every typed reader of
// QvStreamFunctions.h (integers, strings, short strings, signatures,
// buffers, GUIDs, 10-byte extended values), seeks, writes and size changes.
// After every operation the three must agree on the result, the position
// and the size, and at the end on every byte, on disk too. Where their
// contracts differ on purpose they are compared by the common rule: a short
// raw read is ErrReadShort on the file streams and no error on the memory
// stream; seeks stay inside 0..size (beyond the end only the buffered
// stream refuses), and a seek before 0 must be refused by all three with
// the position kept.
//
// Input: byte 0 the buffered stream's buffer size (1..64, so that reads and
// writes cross its blocks), byte 1 the initial length / 2, the initial
// bytes, then operations of one code byte and their arguments.
#include "QvLibC/Base/QvBufferedFileStream.h"
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvFileMode.h"
#include "QvLibC/Base/QvFileStream.h"
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvMemoryStream.h"
#include "QvLibC/Base/QvStreamFunctions.h"
#include "fuzz/FuzzDevice.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

void Require(bool condition, const char* what)
{
    if (condition) return;
    std::fprintf(stderr, "streams disagree: %s\n", what);
    std::abort();
}

// The input as a sequence of arguments; past its end every argument is 0.
class CScript {
public:
    CScript(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool AtEnd() const { return m_next >= m_size; }
    uint32_t Byte() { return m_next < m_size ? m_data[m_next++] : 0u; }
    uint32_t Word() { return Byte() | Byte() << 8; }
    std::vector<uint8_t> Bytes(size_t count)
    {
        std::vector<uint8_t> bytes;
        while (bytes.size() < count && !AtEnd()) bytes.push_back(static_cast<uint8_t>(Byte()));
        bytes.resize(count);
        return bytes;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_next = 0;
};

std::vector<uint8_t> ReadHostFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

constexpr size_t kStreams = 3;

class CSideBySide {
public:
    explicit CSideBySide(std::array<CStream*, kStreams> streams) : m_streams(streams) {}

    void AgreeOnPlace(const char* after)
    {
        for (CStream* stream : m_streams) {
            Require(stream->GetPosition() == m_streams[0]->GetPosition(), after);
            Require(stream->GetSize() == m_streams[0]->GetSize(), after);
        }
    }

    int64_t Size() const { return m_streams[0]->GetSize(); }
    int64_t Position() const { return m_streams[0]->GetPosition(); }

    // A raw read of `count` bytes: the same bytes and count; a short read is
    // ErrReadShort on the file streams (index 1, 2) and no error in memory.
    void Read(int32_t count)
    {
        std::array<std::vector<uint8_t>, kStreams> bytes;
        std::array<int32_t, kStreams> done{};
        for (size_t i = 0; i < kStreams; ++i) {
            bytes[i].assign(static_cast<size_t>(count), 0);
            int32_t error = ErrNone;
            done[i] = m_streams[i]->Read(bytes[i].data(), count, error);
            const bool shortRead = done[i] >= 0 && done[i] < count;
            Require(error == (shortRead && i > 0 ? ErrReadShort : ErrNone), "raw read error");
            bytes[i].resize(static_cast<size_t>(std::max(done[i], 0)));
        }
        for (size_t i = 1; i < kStreams; ++i) {
            Require(done[i] == done[0], "raw read count");
            Require(bytes[i] == bytes[0], "raw read bytes");
        }
    }

    // A typed read through `read` (bool (CStream&, T&, int32_t&)): the same
    // outcome, error and, when it succeeds, value (compared as bytes by
    // `same`).
    template <typename T, typename Read, typename Same>
    void Typed(const char* what, Read read, Same same)
    {
        std::array<T, kStreams> values{};
        std::array<bool, kStreams> ok{};
        std::array<int32_t, kStreams> errors{};
        for (size_t i = 0; i < kStreams; ++i) ok[i] = read(*m_streams[i], values[i], errors[i]);
        for (size_t i = 1; i < kStreams; ++i) {
            Require(ok[i] == ok[0] && errors[i] == errors[0], what);
            if (ok[0]) Require(same(values[i], values[0]), what);
        }
        for (size_t i = 0; i < kStreams; ++i) Require(ok[i] == (errors[i] == ErrNone), what);
    }

    void Seek(int64_t offset, int32_t origin)
    {
        for (CStream* stream : m_streams) {
            int32_t error = ErrNone;
            const int64_t position = stream->Seek(offset, origin, error);
            Require(error == ErrNone && position == stream->GetPosition(), "seek inside the stream");
        }
    }

    void SeekBeforeStart(int64_t back)
    {
        for (CStream* stream : m_streams) {
            const int64_t before = stream->GetPosition();
            int32_t error = ErrNone;
            stream->Seek(-(stream->GetPosition() + back), kSeekFromCurrent, error);
            Require(error != ErrNone && stream->GetPosition() == before, "seek before 0 refused, position kept");
        }
    }

    void Write(const std::vector<uint8_t>& bytes)
    {
        for (CStream* stream : m_streams) {
            int32_t error = ErrNone;
            const int32_t done = stream->Write(bytes.data(), static_cast<int32_t>(bytes.size()), error);
            Require(error == ErrNone && done == static_cast<int32_t>(bytes.size()), "write");
        }
    }

    void SetSize(int64_t size)
    {
        for (CStream* stream : m_streams) {
            int32_t error = ErrNone;
            Require(stream->SetSize(size, error) && error == ErrNone, "set size");
        }
    }

    // Every byte from the start, through each stream.
    void AgreeOnContent()
    {
        const int64_t size = Size();
        std::vector<uint8_t> first;
        for (size_t i = 0; i < kStreams; ++i) {
            int32_t error = ErrNone;
            m_streams[i]->Seek(0, kSeekFromStart, error);
            Require(error == ErrNone, "seek to the start");
            std::vector<uint8_t> bytes(static_cast<size_t>(size));
            Require(StreamReadBuffer(*m_streams[i], bytes.data(), static_cast<int32_t>(size), error), "read all");
            if (i == 0) first = bytes;
            else Require(bytes == first, "content");
        }
    }

private:
    std::array<CStream*, kStreams> m_streams;
};

template <typename T>
bool SameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool SameText(const CStr& a, const CStr& b)
{
    return a.View() == b.View();
}

using Extended = std::array<uint8_t, 10>;

void RunOperation(CScript& script, CSideBySide& streams)
{
    switch (script.Byte() % 13) {
    case 0:
        streams.Read(static_cast<int32_t>(script.Word() % 700));
        break;
    case 1:
        streams.Typed<uint8_t>("read 8", [](CStream& s, uint8_t& v, int32_t& e) { return StreamRead8(s, v, e); },
                               SameBytes<uint8_t>);
        break;
    case 2:
        streams.Typed<uint16_t>("read 16", [](CStream& s, uint16_t& v, int32_t& e) { return StreamRead16(s, v, e); },
                                SameBytes<uint16_t>);
        break;
    case 3:
        streams.Typed<uint32_t>("read 32", [](CStream& s, uint32_t& v, int32_t& e) { return StreamRead32(s, v, e); },
                                SameBytes<uint32_t>);
        break;
    case 4:
        streams.Typed<double>("read 64 double",
                              [](CStream& s, double& v, int32_t& e) { return StreamRead64c(s, v, e); },
                              SameBytes<double>);
        break;
    case 5:
        streams.Typed<CStr>("read string", [](CStream& s, CStr& v, int32_t& e) { return StreamReadString(s, v, e); },
                            SameText);
        break;
    case 6:
        streams.Typed<CStr>("read short string",
                            [](CStream& s, CStr& v, int32_t& e) { return StreamReadShortString(s, v, e); }, SameText);
        break;
    case 7: {
        const int32_t count = static_cast<int32_t>(script.Byte() % 70);     // 65..69 are refused
        const std::vector<uint8_t> expected = script.Bytes(70);
        const auto readSignature = [&](CStream& s, int&, int32_t& e) {
            return StreamReadSignature(s, expected.data(), count, e);
        };
        streams.Typed<int>("read signature", readSignature, [](int, int) { return true; });
        break;
    }
    case 8: {
        streams.Typed<GUID>("read GUID", [](CStream& s, GUID& v, int32_t& e) { return StreamRead128(s, v, e); },
                            SameBytes<GUID>);
        streams.Typed<Extended>(
            "read extended", [](CStream& s, Extended& v, int32_t& e) { return StreamReadBuffer(s, v.data(), 10, e); },
            [](const Extended& a, const Extended& b) {
                const double x = Extended80ToDouble(a.data());
                const double y = Extended80ToDouble(b.data());
                return a == b && SameBytes(x, y);
            });
        break;
    }
    case 9: {
        // A seek from any origin to a place inside 0..size.
        const int64_t size = streams.Size();
        const int64_t target = size == 0 ? 0 : script.Word() % (size + 1);
        const int32_t origin = static_cast<int32_t>(script.Byte() % 3);
        const int64_t base = origin == kSeekFromStart ? 0 : origin == kSeekFromCurrent ? streams.Position() : size;
        streams.Seek(target - base, origin);
        break;
    }
    case 10:
        streams.SeekBeforeStart(1 + script.Byte());
        break;
    case 11:
        streams.Write(script.Bytes(script.Word() % 300));
        break;
    default:
        streams.SetSize(script.Word() % (streams.Size() + 300));
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitFuzzDevice("vaerlo-fuzz-streams");
    LibraryInitialize();
    std::atexit(LibraryFinalize);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CScript script(data, size);
    const int32_t bufferSize = static_cast<int32_t>(1 + script.Byte() % 64);
    const std::vector<uint8_t> initial = script.Bytes(2 * script.Byte());
    WriteFuzzDeviceFile("plain.bin", initial.data(), initial.size());
    WriteFuzzDeviceFile("buffered.bin", initial.data(), initial.size());

    CMemoryStream memory;
    int32_t error = ErrNone;
    memory.Write(initial.data(), static_cast<int32_t>(initial.size()), error);
    memory.Seek(0, kSeekFromStart, error);
    CFileStream plain(CStr("\\plain.bin"), kFileModeReadWrite, error);
    Require(error == ErrNone, "open the file stream");
    CBufferedFileStream buffered(CStr("\\buffered.bin"), kFileModeReadWrite, bufferSize, error);
    Require(error == ErrNone, "open the buffered stream");

    CSideBySide streams({&memory, &plain, &buffered});
    streams.AgreeOnPlace("opening");
    for (int operations = 0; operations < 200 && !script.AtEnd(); ++operations) {
        RunOperation(script, streams);
        streams.AgreeOnPlace("an operation");
    }
    streams.AgreeOnContent();

    Require(plain.Close(error) && buffered.Close(false, error), "close");
    const std::vector<uint8_t> inMemory(memory.Memory(), memory.Memory() + memory.GetSize());
    Require(ReadHostFile(FuzzDeviceFolder() + "/plain.bin") == inMemory, "file stream's file");
    Require(ReadHostFile(FuzzDeviceFolder() + "/buffered.bin") == inMemory, "buffered stream's file");
    return 0;
}

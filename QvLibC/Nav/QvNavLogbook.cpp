/*
 * Keeps log entries sorted by time beside a running total, and writes both to one file. Save
 * builds the whole image from memory, while AddToTotal reads the existing file and patches only
 * its tail, so entries added since the last Save stay out of the file until the next one. Both
 * hand their finished bytes to ReplaceFile. The error codes are passed along by reference, and the
 * writing methods expect ErrNone on entry.
 */
#include "QvLibC/Nav/QvNavLogbook.h"

#include "QvLibC/Base/QvBufferedFileStream.h"
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvFileMode.h"
#include "QvLibC/Base/QvFileStream.h"
#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/Base/QvMemoryStream.h"
#include "QvLibC/Base/QvStreamFunctions.h"
#include "QvLibC/Geometry/QvAngles.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kLogbookWriteBufferSize = 8192;

// A value with its valid flag and the zero byte after it.
bool WriteFlagged(CStream& stream, float value, bool valid, int32_t& error)
{
    // Takes six bytes: four for the value, one for the flag, one zero. The value is written even
    // when the flag is 0, so the record layout does not depend on validity.
    return StreamWrite32c(stream, value, error) && StreamWrite8(stream, valid ? 1u : 0u, error) &&
           StreamWrite8(stream, 0, error);
}

using Flag = CNavSnapshot::Flag;

} // namespace

CLogbookEntry& CNavLogbook::AddEntry(const CStr& title, const CStr& text, const CNavSnapshot& snapshot)
{
    auto entry = std::make_unique<CLogbookEntry>(this);
    entry->Title = title;
    entry->EntryFlag3 = 1;
    entry->EntryFlag1 = 1;
    entry->Snapshot = snapshot;
    entry->EntryFlag2 = 0;
    // The file holds courses from 0 up to 2 pi, so a negative normalized angle gets one full turn
    // added: -1.5 rad becomes about 4.78 rad.
    double course = NormalizeAngleF(snapshot.Course());
    if (course < 0.0) course += kTwoPiF;
    entry->Snapshot.SetCourse(static_cast<float>(course));
    SplitLines(entry->Text, text);
    entry->EntryValue = EntryValue;
    // The total is copied as it stands now; a later AddToTotal does not alter entries already
    // made.
    entry->Total = m_total;
    // Taken before the move below empties the pointer. The entry itself stays at its address when
    // the vector shifts or grows, so the returned reference holds while the logbook keeps the
    // entry.
    CLogbookEntry& added = *entry;
    // The entries stay in time order; an entry goes after those of an equal
    // time, so entries of one time keep the order they were added in.
    const auto position = std::upper_bound(m_entries.begin(), m_entries.end(), added.Snapshot.Time(),
                                           [](auto time, const auto& other) { return time < other->Snapshot.Time(); });
    m_entries.insert(position, std::move(entry));
    return added;
}

void CNavLogbook::WriteEntry(const CLogbookEntry& entry, CStream& stream, int32_t& error) const
{
    const CNavSnapshot& s = entry.Snapshot;
    // The order of these writes is the file format. The chain stops at the first write that fails
    // and leaves its code in error for the caller.
    if (!StreamWriteString(stream, entry.Title, error) || !StreamWrite64b(stream, s.Time(), error) ||
        !StreamWrite64b(stream, s.Latitude(), error) || !StreamWrite64b(stream, s.Longitude(), error) ||
        !StreamWrite8(stream, s.Is(Flag::PositionValid) ? 1u : 0u, error) || !StreamWrite8(stream, 0, error) ||
        !WriteFlagged(stream, s.Speed(), s.Is(Flag::SpeedValid), error) ||
        !WriteFlagged(stream, s.Course(), s.Is(Flag::CourseValid), error) ||
        !StreamWrite64b(stream, entry.Total, error) || !StreamWrite8(stream, 0, error) ||
        !WriteFlagged(stream, s.TrueWindDirection(), s.Is(Flag::TrueWindDirectionValid), error) ||
        !WriteFlagged(stream, s.ApparentWindDirection(), s.Is(Flag::ApparentWindDirectionValid), error) ||
        !WriteFlagged(stream, s.TrueWindSpeed(), s.Is(Flag::TrueWindSpeedValid), error) ||
        !WriteFlagged(stream, s.ApparentWindSpeed(), s.Is(Flag::ApparentWindSpeedValid), error) ||
        !StreamWrite8(stream, entry.EntryFlag3, error) || !StreamWrite8(stream, entry.EntryFlag1, error) ||
        !StreamWrite8(stream, entry.EntryFlag2, error) || !StreamWrite16b(stream, entry.EntryValue, error) ||
        !StreamWriteString(stream, JoinLines(entry.Text), error) ||
        !StreamWrite32(stream, static_cast<uint32_t>(entry.Properties.Count()), error))
        return;
    for (const CKeyValueRecord* property : entry.Properties) {
        // The key is tested before it is narrowed to one byte, so 256 is refused instead of being
        // stored as 0. By now part of the record is in the stream, which is why Save writes to
        // memory first.
        if (property->key != 0 && property->key != 1) {
            error = ErrUnknown;
            return;
        }
        if (!StreamWrite8(stream, static_cast<uint32_t>(property->key), error) ||
            !StreamWriteString(stream, property->name, error) || !StreamWriteString(stream, property->value, error))
            return;
    }
}

void CNavLogbook::WriteFile(CStream& stream, int32_t& error) const
{
    if (!StreamWriteBuffer(stream, kTag, kTagSize, error) || !StreamWrite32(stream, kVersion, error) ||
        !StreamWriteString(stream, Name, error) || !StreamWriteString(stream, JoinLines(Description), error) ||
        !StreamWriteBuffer(stream, HeaderValue.data(), 8, error) || !StreamWrite16b(stream, HeaderNumber, error) ||
        !StreamWrite32(stream, Interval, error) ||
        !StreamWrite32(stream, static_cast<uint32_t>(m_entries.size()), error))
        return;
    for (const auto& entry : m_entries) {
        WriteEntry(*entry, stream, error);
        // WriteEntry returns nothing and does not clear error, so this test is the only sign of a
        // failed entry. An error left over from before the call would end the loop after the first
        // entry.
        if (error != ErrNone) return;
    }
    // The total must stay last: AddToTotal finds it by counting back from the end and never parses
    // the entries.
    StreamWrite64b(stream, m_total, error);
}

void CNavLogbook::Save(int32_t& error)
{
    // Made in memory first: a logbook that cannot be written whole (a
    // property key the format cannot hold) never replaces the last good file.
    CMemoryStream image;
    error = ErrNone;
    WriteFile(image, error);
    if (error != ErrNone) return;
    ReplaceFile(image.Memory(), image.GetSize(), error);
}

void CNavLogbook::ReplaceFile(const uint8_t* bytes, int64_t size, int32_t& error) const
{
    CBufferedFileStream stream(FilePath, kFileModeCreate, kLogbookWriteBufferSize, error);
    if (error != ErrNone) return;
    StreamWriteBuffer(stream, bytes, static_cast<int32_t>(size), error);
    // The replacing create renames the new file over the old one at the
    // close, only when every write succeeded.
    int32_t closeError = ErrNone;
    stream.Close(true, closeError);
    // The stream is closed even after a failed write. The close error counts only when the write
    // gave none, so the caller sees the first cause.
    if (error == ErrNone) error = closeError;
}

void CNavLogbook::AddToTotal(double distance, int32_t& error)
{
    error = ErrNone;
    // Written as a negated test so that NaN is turned away too, along with zero and negative
    // distances. The call then reports ErrNone and touches neither the total nor the file.
    if (!(distance > 0.0)) return;
    // Raised before the file is opened, so distance run is not lost when the file cannot be
    // updated. The whole total is stored below, not the increment, so the next call that succeeds
    // brings the file up to date.
    m_total += distance;

    std::vector<uint8_t> bytes;
    {
        // The inner block ends the reader's life before ReplaceFile creates a file at the same
        // path.
        CFileStream in(FilePath, kFileModeReadShareRead, error);
        if (error != ErrNone) return;
        const int64_t size = in.GetSize();
        // The lower bound, 52 bytes, keeps the version read at offset 14 and the eight-byte patch
        // at the end inside the buffer. The upper bound, 67108864 bytes, keeps the casts of the
        // size to int32_t exact.
        if (size < kSmallestFile || size > kLargestFile) {
            error = ErrFileFormat;
            return;
        }
        bytes.resize(static_cast<size_t>(size));
        if (!StreamReadBuffer(in, bytes.data(), static_cast<int32_t>(size), error)) return;
    }
    uint32_t version = 0;
    std::memcpy(&version, bytes.data() + kTagSize, sizeof version);
    // The tag is judged before the version, so a file of another kind reports a header error
    // whatever its next four bytes hold.
    if (std::memcmp(bytes.data(), kTag, kTagSize) != 0) {
        error = ErrFileHeader;
        return;
    }
    if (version != kVersion) {
        // With kVersion 0x01020000, a file marked 0x01030000 counts as newer and one marked
        // 0x01010000 as unknown. Neither is modified.
        error = version > kVersion ? ErrFileVersionNewer : ErrFileVersionUnknown;
        return;
    }
    // In the smallest file of 52 bytes this overwrites bytes 44 to 51. The rest goes back as it
    // was read.
    std::memcpy(bytes.data() + bytes.size() - sizeof m_total, &m_total, sizeof m_total);
    ReplaceFile(bytes.data(), static_cast<int64_t>(bytes.size()), error);
}

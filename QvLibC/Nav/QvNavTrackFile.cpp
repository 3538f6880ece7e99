// QvNavTrackFile.cpp: writing track files (version 1.3) and reading every
// version (layout in QvTrackFileFormat.h).
//
// Sections: writers; header reader; point decoders; load.
//
// Reading outside bytes: every length and count is checked against the bytes
// the file holds before anything is allocated or read, so a hostile count
// costs at most memory in proportion to the file's size. A damaged file (cut
// short, a wrong count, an escape running past the end) keeps the points
// decoded before the damage and reports the error; the reader never writes.
#include "QvLibC/Nav/QvNavTrack.h"

#include "QvLibC/Base/QvBufferedFileStream.h"
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvFileMode.h"
#include "QvLibC/Base/QvMemoryStream.h"
#include "QvLibC/Base/QvPathNames.h"
#include "QvLibC/Base/QvStreamFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int32_t kWriteBufferSize = 8192;
constexpr int32_t kReadBufferSize = 16384;
// The three 16-bit fields of latitude, longitude and distance; a timed record adds at least 2
// bytes for its step. Dividing a block's size by this therefore gives an upper bound on the
// records it can hold, which ReadDeltaPoints uses to limit its allocation.
constexpr int32_t kSmallestRecord = 6;   // untimed, plain differences

// The time step written for point i after point i - 1, as a double so that
// any gap (or a time that goes back, from a hostile transfer) is representable;
// the record then takes the escape with the absolute time.
double StepBetween(double previousTime, double time)
{
    // floor(x + 0.5) takes the nearest whole step, for negative gaps too: -2.7 gives -3 and 2.7
    // gives 3.
    return std::floor((time - previousTime) * kTrackStepsPerDay + 0.5);
}

// Gives -1 for a step the 16-bit field cannot carry: negative, or at or above the escape value.
// The cast runs after the range check, so a huge gap never reaches the conversion to int32_t; a
// NaN fails both comparisons and gives -1 as well.
int32_t StepForRecord(double step)
{
    return (step >= 0.0 && step < kTrackStepEscape) ? static_cast<int32_t>(step) : -1;
}

// Writes a complete version 1.3 file from `points`.
void WritePointBlock(CStream& stream, const CStr& name, bool timed, uint32_t colour, const CTrackPoint* points,
                     int32_t count, int32_t* lastRecordSize, int32_t& error)
{
    error = ErrNone;
    if (count < 2) {
        error = ErrTrackTooFewPoints;
        return;
    }
    const CTrackPoint& first = points[0];
    // The field order here must match WriteHeader, and ReadDeltaHeader on the reading side. The ||
    // chain stops at the first failed write, so `error` belongs to that write.
    if (!StreamWriteBuffer(stream, kTrackFileTag, kTrackFileTagSize, error) ||
        !StreamWrite32(stream, kTrackVersion13, error) || !StreamWriteShortString(stream, name, error) ||
        !StreamWrite8(stream, timed ? 1u : 0u, error) || !StreamWrite32(stream, colour, error))
        return;
    // The reader's point block starts at this field. An untimed file has no start time at all, so
    // its block begins directly with the first latitude.
    if (timed && !StreamWrite64b(stream, first.time, error)) return;
    if (!StreamWrite32b(stream, first.latitude, error) || !StreamWrite32b(stream, first.longitude, error)) return;
    uint8_t record[kTrackRecordMaxSize];
    int32_t size = 0;
    for (int32_t i = 1; i < count; ++i) {
        const double step = timed ? StepBetween(points[i - 1].time, points[i].time) : 0.0;
        // Built from the previous point's time plus whole steps, not from the point's own time, so
        // a record that takes the escape is rounded in the same way as one that stores the step.
        const double escapedTime = points[i - 1].time + step / kTrackStepsPerDay;
        size = EncodeTrackRecord(record, timed, escapedTime, StepForRecord(step), points[i], points[i - 1]);
        if (!StreamWriteBuffer(stream, record, size, error)) return;
    }
    uint8_t trailer[kTrackTrailerSize];
    const CTrackPoint& last = points[count - 1];
    // The trailer's count includes the first point, which is stored without a record of its own: 3
    // points make 2 records and a count of 3.
    EncodeTrackTrailer(trailer, last.time, last.distance, static_cast<uint32_t>(count));
    if (!StreamWriteBuffer(stream, trailer, kTrackTrailerSize, error)) return;
    // Set after the trailer is written, so a failed write leaves the caller's value alone. The
    // last record ends where the trailer begins, so this size locates its start.
    if (lastRecordSize) *lastRecordSize = size;
}

} // namespace

// ---- writers ----

void CNavTrack::WriteHeader(CStream& stream, double firstTime, int32_t firstLatitude, int32_t firstLongitude,
                            int32_t& error)
{
    // Whatever version the track was loaded from, the header written here is 1.3, and the track's
    // version has to follow it.
    m_version = kTrackVersion13;
    if (!StreamWriteBuffer(stream, kTrackFileTag, kTrackFileTagSize, error) ||
        !StreamWrite32(stream, kTrackVersion13, error) || !StreamWriteShortString(stream, m_name, error) ||
        !StreamWrite8(stream, m_timed ? 1u : 0u, error) || !StreamWrite32(stream, Colour, error))
        return;
    if (m_timed && !StreamWrite64b(stream, firstTime, error)) return;
    if (StreamWrite32b(stream, firstLatitude, error)) StreamWrite32b(stream, firstLongitude, error);
}

// Encodes into a local buffer and writes the record with a single call. `size` stays 0 when that
// write fails, so the caller cannot count bytes of a record that was not written. `previous` must
// be the point stored just before this one, because the reader adds the differences to it.
void CNavTrack::WritePoint(CStream& stream, double time, int32_t step, const CTrackPoint& point,
                           const CTrackPoint& previous, int32_t& size, int32_t& error) const
{
    uint8_t record[kTrackRecordMaxSize];
    size = 0;
    const int32_t length = EncodeTrackRecord(record, m_timed, time, step, point, previous);
    if (StreamWriteBuffer(stream, record, length, error)) size = length;
}

void CNavTrack::WriteTrailer(CStream& stream, double time, uint32_t distance, int32_t& error) const
{
    uint8_t trailer[kTrackTrailerSize];
    // Time and distance come from the caller but the count from m_points, so a new point must
    // already be in the array when its trailer is written.
    EncodeTrackTrailer(trailer, time, distance, static_cast<uint32_t>(m_points.Count()));
    StreamWriteBuffer(stream, trailer, kTrackTrailerSize, error);
}

void CNavTrack::Write(CStream& stream, int32_t& error)
{
    // While the track has a recording state, the size of the last record goes straight into it; a
    // track read from a file has none and passes null.
    WriteRange(stream, 0, m_points.Count(), m_recorder ? &m_recorder->lastRecordSize : nullptr, error);
}

void CNavTrack::WriteRange(CStream& stream, int32_t first, int32_t count, int32_t* lastRecordSize, int32_t& error)
{
    m_version = kTrackVersion13;
    // `first` and `count` are not checked against the array here, so the caller must keep the
    // range inside it. Too small a count is refused in WritePointBlock.
    WritePointBlock(stream, m_name, m_timed, Colour, m_points.begin() + first, count, lastRecordSize, error);
}

void CNavTrack::SaveToFile(const CStr& path, int32_t& error)
{
    // Saves under the given path without changing m_path, so a copy can be written elsewhere while
    // the track keeps its own file.
    SaveRangeToFile(path, 0, m_points.Count(), m_recorder ? &m_recorder->lastRecordSize : nullptr, error);
}

void CNavTrack::SaveRangeToFile(const CStr& path, int32_t first, int32_t count, int32_t* lastRecordSize,
                                int32_t& error)
{
    m_version = kTrackVersion13;
    SavePoints(path, m_name, m_timed, Colour, m_points.begin() + first, count, lastRecordSize, error);
}

void CNavTrack::SavePoints(const CStr& path, const CStr& name, bool timed, uint32_t colour, const CTrackPoint* points,
                           int32_t count, int32_t* lastRecordSize, int32_t& error)
{
    error = ErrNone;
    // Checked before the file is opened: the create mode would otherwise
    // replace the old file with an empty one.
    if (count < 2) {
        error = ErrTrackTooFewPoints;
        return;
    }
    CBufferedFileStream stream(path, kFileModeCreate, kWriteBufferSize, error);
    if (error != ErrNone) return;
    int32_t size = 0;
    WritePointBlock(stream, name, timed, colour, points, count, &size, error);
    // The create mode writes a hidden file and renames it over the old one
    // at the close, only when every write succeeded; otherwise the old file
    // stays whole.
    int32_t closeError = ErrNone;
    // The close also runs after a failed write. Its error goes to a separate variable so that it
    // cannot hide the write's, which came first and explains the failure.
    stream.Close(true, closeError);
    if (error == ErrNone) error = closeError;
    // The caller's size changes only once the new file is in place. After a failure the old file
    // remains, and the old size still describes its last record.
    if (error == ErrNone && lastRecordSize) *lastRecordSize = size;
}

// ---- header reader ----

namespace {

bool ReadLongName(CStream& stream, CStr& name, int32_t& error)
{
    if (!StreamReadString(stream, name, error)) return false;
    // The whole string is read before it is cut, so the stream stands at the next field even when
    // the name was longer than 255 characters.
    if (name.Length() > CNavTrack::kMaxNameLength) name = CStr(name.Text(), CNavTrack::kMaxNameLength);
    return true;
}

// Reads the leading fields, then jumps to the trailer at the end of the file. The stream is left
// there, so the point decoder seeks back to blockPosition. Version 1.1 has neither the timed byte
// nor the colour, and 1.2 has no colour; for those the defaults of CTrackFileHeader stand.
void ReadDeltaHeader(CStream& stream, CTrackFileHeader& header, int32_t& error)
{
    const uint32_t version = header.version;
    if (version == kTrackVersion11) {
        if (!ReadLongName(stream, header.name, error)) return;
    } else {
        if (!StreamReadShortString(stream, header.name, error)) return;
        uint8_t timed = 1;
        if (!StreamRead8(stream, timed, error)) return;
        header.timed = timed != 0;
        if (version == kTrackVersion13 && !StreamRead32(stream, header.colour, error)) return;
    }
    // Set before the checks on the trailer. Read takes a position of 0 to mean an unusable header,
    // so a file with a bad trailer still gets its points decoded from here.
    header.blockPosition = stream.GetPosition();
    // The start time is part of the point block: it is read here for the header and again by
    // ReadDeltaPoints as the first point's time.
    if (header.timed && !StreamRead64c(stream, header.startTime, error)) return;
    // This also keeps the seek below from going before the start of the file. The first latitude
    // and longitude are not yet counted here; a block too short for them gives ErrReadShort in
    // ReadDeltaPoints.
    if (header.fileSize - kTrackTrailerSize < stream.GetPosition()) {
        error = ErrFileFormat;   // no room for a trailer after the first point
        return;
    }
    stream.Seek(header.fileSize - kTrackTrailerSize, kSeekFromStart, error);
    if (error != ErrNone) return;
    int32_t distance = 0;
    // Version 1.1 stores the distance before the end time, later versions after it. Both end with
    // the point count.
    if (version == kTrackVersion11) {
        if (!StreamRead32b(stream, distance, error) || !StreamRead64c(stream, header.endTime, error) ||
            !StreamRead32b(stream, header.pointCount, error))
            return;
    } else {
        if (!StreamRead64c(stream, header.endTime, error) || !StreamRead32b(stream, distance, error) ||
            !StreamRead32b(stream, header.pointCount, error))
            return;
    }
    // The file holds tenths: a stored 12345 becomes 1234.5.
    header.distance = distance * 0.1;
    // A refused trailer leaves trailerValid false, and ReadDeltaPoints then ignores the count and
    // decodes to the end of the block.
    if ((version != kTrackVersion11 && distance < 0) || header.pointCount < 2) {
        error = ErrFileFormat;
        return;
    }
    header.trailerValid = true;
}

// This format has no trailer, so the point count follows from the file's size. With 36-byte
// records, 100 bytes after the header hold 2 whole points and 28 spare bytes: the count is 2, but
// ErrFileFormat is reported.
void ReadVersion10Header(CStream& stream, CTrackFileHeader& header, int32_t& error)
{
    if (header.version == kTrackVersion1001 && !ReadLongName(stream, header.name, error)) return;
    header.blockPosition = stream.GetPosition();
    const int64_t bytes = header.fileSize - header.blockPosition;
    const int64_t count = bytes / kTrackVersion10RecordSize;
    header.pointCount = static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
    // A negative distance says that the file stores no total; the distances of the points are
    // computed after loading.
    header.distance = -1.0;
    if (count < 2 || bytes % kTrackVersion10RecordSize != 0) {
        error = ErrFileFormat;
        return;
    }
    if (!StreamRead64c(stream, header.startTime, error)) return;
    // Each record begins with its time, so the first 8 bytes of the last record are the end time.
    stream.Seek(header.fileSize - kTrackVersion10RecordSize, kSeekFromStart, error);
    if (error == ErrNone && StreamRead64c(stream, header.endTime, error)) header.trailerValid = true;
}

} // namespace

// Leaves the stream wherever the last read ended, so a caller that needs the start again must
// seek. Exceptions become ErrUnknown, and fields filled in before the failure remain in `header`.
void CNavTrack::ReadHeader(CStream& stream, CTrackFileHeader& header, int32_t& error)
{
    header = CTrackFileHeader{};
    error = ErrNone;
    try {
        header.fileSize = stream.GetSize();
        if (!StreamReadSignature(stream, kTrackFileTag, kTrackFileTagSize, error)) return;
        if (!StreamRead32(stream, header.version, error)) return;
        switch (header.version) {
        case kTrackVersion11:
        case kTrackVersion12:
        case kTrackVersion13:
            ReadDeltaHeader(stream, header, error);
            break;
        case kTrackVersion10:
        case kTrackVersion1001:
            ReadVersion10Header(stream, header, error);
            break;
        default:
            // Leaves blockPosition at 0, which makes Read stop before it interprets any of the
            // body.
            error = header.version > kTrackVersion13 ? ErrFileVersionNewer : ErrFileVersionUnknown;
            break;
        }
    } catch (const CException&) {
        error = ErrUnknown;
    } catch (const std::bad_alloc&) {
        error = ErrUnknown;
    }
}

// ---- point decoders ----

namespace {

// A bounds-checked little-endian cursor over the point block.
class BlockReader {
public:
    // The reader does not own the bytes, so the block must outlive it and any pointer that
    // GetBytes returns.
    BlockReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool AtEnd() const { return m_position == m_size; }
    bool Get16(uint16_t& value)
    {
        // m_position never exceeds m_size, so this subtraction cannot wrap; adding the length to
        // the position instead could.
        if (m_size - m_position < 2) return false;
        value = static_cast<uint16_t>(m_data[m_position] | (m_data[m_position + 1] << 8));
        m_position += 2;
        return true;
    }
    bool Get32(uint32_t& value)
    {
        uint16_t low = 0;
        uint16_t high = 0;
        // Tests for all four bytes first, so that a failed read does not consume the low half.
        if (m_size - m_position < 4) return false;
        Get16(low);
        Get16(high);
        value = low | (static_cast<uint32_t>(high) << 16);
        return true;
    }
    bool GetInt32(int32_t& value)
    {
        uint32_t bits = 0;
        if (!Get32(bits)) return false;
        value = static_cast<int32_t>(bits);
        return true;
    }
    bool GetDouble(double& value)
    {
        if (m_size - m_position < 8) return false;
        // Copied rather than read through a cast pointer, because a double in the block can start
        // at an unaligned offset.
        std::memcpy(&value, m_data + m_position, sizeof value);   // little-endian host
        m_position += 8;
        return true;
    }
    bool GetBytes(const uint8_t*& bytes, size_t count)
    {
        if (m_size - m_position < count) return false;
        bytes = m_data + m_position;
        m_position += count;
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};

// Reads bytes [from, to) of the stream; false with the error on a failure.
bool ReadBlock(CStream& stream, int64_t from, int64_t to, std::vector<uint8_t>& block, int32_t& error)
{
    // `to` falls below `from` when the file is too short to hold a trailer after the block's
    // start. The upper limit is there because the stream's read takes a 32-bit length.
    if (to < from || to - from > INT32_MAX) {
        error = ErrFileFormat;
        return false;
    }
    block.resize(static_cast<size_t>(to - from));
    stream.Seek(from, kSeekFromStart, error);
    return error == ErrNone && StreamReadBuffer(stream, block.data(), static_cast<int32_t>(block.size()), error);
}

// One record relative to `last`.
bool DecodeRecord(BlockReader& reader, bool timed, const CTrackPoint& last, CTrackPoint& point)
{
    // Starting from a copy lets a field that the record lacks keep its previous value, as the time
    // does in an untimed track.
    point = last;
    if (timed) {
        uint16_t step = 0;
        if (!reader.Get16(step)) return false;
        if (step == kTrackStepEscape) {
            if (!reader.GetDouble(point.time)) return false;
        } else {
            point.time = last.time + step / kTrackStepsPerDay;
        }
    }
    uint16_t latitudeDelta = 0;
    if (!reader.Get16(latitudeDelta)) return false;
    // The longitude has no escape of its own. The escape value in the latitude field means that
    // both coordinates follow as absolute 32-bit values, 10 bytes in place of 4.
    if (static_cast<int16_t>(latitudeDelta) == kTrackPositionEscape) {
        if (!reader.GetInt32(point.latitude) || !reader.GetInt32(point.longitude)) return false;
    } else {
        uint16_t longitudeDelta = 0;
        if (!reader.Get16(longitudeDelta)) return false;
        // Wrapping sums: a hostile difference may leave the 32-bit range.
        point.latitude = static_cast<int32_t>(static_cast<uint32_t>(last.latitude) +
                                              static_cast<uint32_t>(static_cast<int16_t>(latitudeDelta)));
        // The cast to int16_t extends the sign before the unsigned sum: a stored 0xFFF6 is -10, so
        // a last longitude of 1000 gives 990.
        point.longitude = static_cast<int32_t>(static_cast<uint32_t>(last.longitude) +
                                               static_cast<uint32_t>(static_cast<int16_t>(longitudeDelta)));
    }
    uint16_t distanceDelta = 0;
    if (!reader.Get16(distanceDelta)) return false;
    // The difference is unsigned, so a plain record can hold only a distance that grows; the
    // escape is followed by the absolute value.
    if (distanceDelta == kTrackDistanceEscape) {
        if (!reader.Get32(point.distance)) return false;
    } else {
        point.distance = last.distance + distanceDelta;
    }
    return true;
}

// One matching property is enough: two points at different positions with an equal distance count
// as the same. Times are compared only in timed tracks, since untimed points all carry the same
// one.
bool SameStoredPoint(bool timed, const CTrackPoint& a, const CTrackPoint& b)
{
    return (timed && a.time == b.time) || a.distance == b.distance ||
           (a.latitude == b.latitude && a.longitude == b.longitude);
}

} // namespace

void CNavTrack::ReadDeltaPoints(CStream& stream, const CTrackFileHeader& header, int32_t& error)
{
    // The block ends before the last 16 bytes also when they failed the
    // trailer checks (a file cut short or overwritten at its end): decoding
    // them would make points of trailer bytes.
    const int64_t end = header.fileSize - kTrackTrailerSize;
    std::vector<uint8_t> block;
    // A separate variable, because `error` may already hold the header's failure, which must
    // survive a successful block read.
    int32_t readError = ErrNone;
    if (!ReadBlock(stream, header.blockPosition, end, block, readError)) {
        if (error == ErrNone) error = readError;
        return;
    }
    // The first point is not a record, hence the count less one. Without a valid trailer the
    // number is unlimited, and the loop ends at the end of the block or at a record that is cut
    // short.
    const int64_t records = header.trailerValid ? static_cast<int64_t>(header.pointCount) - 1 : INT64_MAX;
    const int64_t room = static_cast<int64_t>(block.size()) / kSmallestRecord + 1;
    // The smaller bound wins: a trailer that claims 1,000,000 points over a 600-byte block
    // reserves 102 places (600 / 6 + 1 records and the first point). Taking the minimum before
    // adding 1 also keeps INT64_MAX from overflowing.
    m_points.SetCapacity(static_cast<int32_t>(std::min<int64_t>(records, room) + 1));

    BlockReader reader(block.data(), block.size());
    CTrackPoint first;
    if ((header.timed && !reader.GetDouble(first.time)) || !reader.GetInt32(first.latitude) ||
        !reader.GetInt32(first.longitude)) {
        if (error == ErrNone) error = ErrReadShort;
        return;
    }
    m_points.Add(first);
    for (int64_t n = 0; n < records; ++n) {
        // Ending exactly after a record is the normal finish here; the header has already reported
        // what was wrong with the trailer.
        if (!header.trailerValid && reader.AtEnd()) return;
        CTrackPoint point;
        if (!DecodeRecord(reader, header.timed, m_points.Last(), point)) {
            if (error == ErrNone) error = ErrReadShort;
            return;
        }
        // The later point replaces the earlier one instead of being skipped, because the next
        // record's differences are relative to it. The track can therefore end up with fewer
        // points than the trailer counts.
        if (SameStoredPoint(header.timed, point, m_points.Last())) m_points.Last() = point;
        else m_points.Add(point);
    }
}

void CNavTrack::ReadVersion10Points(CStream& stream, const CTrackFileHeader& header, int32_t& error)
{
    // Whole records only: a cut last record is dropped (the header reported it).
    const int64_t count = (header.fileSize - header.blockPosition) / kTrackVersion10RecordSize;
    std::vector<uint8_t> block;
    int32_t readError = ErrNone;
    if (!ReadBlock(stream, header.blockPosition, header.blockPosition + count * kTrackVersion10RecordSize, block,
                   readError)) {
        if (error == ErrNone) error = readError;
        return;
    }
    // The cast cannot overflow: ReadBlock has already refused a block of more than INT32_MAX
    // bytes, and each record takes many bytes.
    m_points.SetCapacity(static_cast<int32_t>(count));
    BlockReader reader(block.data(), block.size());
    for (int64_t n = 0; n < count; ++n) {
        CTrackPoint point;
        const uint8_t* latitude = nullptr;
        const uint8_t* longitude = nullptr;
        const uint8_t* unused = nullptr;
        // The results of these reads are not tested because the block holds exactly `count`
        // records. One record is 8 + 10 + 10 + 8 = 36 bytes, and the last 8 must be consumed
        // although they are not used, or the next record would start in the wrong place.
        reader.GetDouble(point.time);
        reader.GetBytes(latitude, 10);
        reader.GetBytes(longitude, 10);
        reader.GetBytes(unused, 8);
        // The angles are stored as 80-bit extended floating-point radians and are converted to the
        // fixed-point units that the other versions store directly.
        point.latitude = RadiansToTrackUnits(Extended80ToDouble(latitude));
        point.longitude = RadiansToTrackUnits(Extended80ToDouble(longitude));
        m_points.Add(point);
    }
    // The records carry no distance, so it is summed from the positions once all points are in.
    RecomputeDistances();
}

// ---- load ----

void CNavTrack::Read(CStream& stream, int32_t& error)
{
    m_points.SetCapacity(0);
    m_recorder.reset();
    CTrackFileHeader header;
    ReadHeader(stream, header, error);
    // The header's error is deliberately not a reason to stop by itself: with a known block
    // position the points before the damage can still be decoded. A real block never starts at 0,
    // since the tag and version come first.
    if (header.blockPosition == 0) return;   // nothing of the body can be told
    m_version = header.version;
    m_name = header.name;
    m_timed = header.timed;
    Colour = header.colour;
    try {
        if (header.version == kTrackVersion10 || header.version == kTrackVersion1001)
            ReadVersion10Points(stream, header, error);
        else
            ReadDeltaPoints(stream, header, error);
    } catch (const std::bad_alloc&) {
        if (error == ErrNone) error = ErrOutOfMemory;
    } catch (const CException&) {
        // Both handlers keep an error that is already set, so damage found in the header is not
        // replaced by a later memory failure.
        if (error == ErrNone) error = ErrOutOfMemory;
    }
}

void CNavTrack::LoadFile(const CStr& path, int32_t& error)
{
    // Done here as well as in Read because opening the file can fail first; the old points and the
    // recording state must be gone in that case too.
    m_points.SetCapacity(0);
    m_recorder.reset();
    m_path = path;
    CBufferedFileStream stream(path, kFileModeReadShareRead, kReadBufferSize, error);
    if (error != ErrNone) return;
    Read(stream, error);
    // Version 1.0 stores no name, so the track is named after its file.
    if (m_version == kTrackVersion10) {
        const CStr fileName(ExtractFileNamePtr(path.Text()));
        SetName(ChangeFileExt(fileName, CStr("")));
    }
}

// Checks by decoding: the header must have a valid trailer and the body must then load without
// error. The size limit comes from the stream's 32-bit lengths.
bool IsWholeTrackFile(std::string_view contents)
{
    if (contents.size() > INT32_MAX) return false;
    CMemoryStream stream;
    int32_t error = ErrNone;
    stream.Write(contents.data(), static_cast<int32_t>(contents.size()), error);
    if (error == ErrNone) stream.Seek(0, kSeekFromStart, error);
    if (error != ErrNone) return false;
    CTrackFileHeader header;
    CNavTrack::ReadHeader(stream, header, error);
    if (error != ErrNone || !header.trailerValid) return false;
    // ReadHeader leaves the stream near its end, while Read expects the tag at the current
    // position.
    stream.Seek(0, kSeekFromStart, error);
    CNavTrack track(CNavTrack::WriteFile::No);
    track.Read(stream, error);
    // The count is tested again after decoding because matching neighbours are merged: a file
    // whose trailer says 2 can yield a single point, and is then not accepted.
    return error == ErrNone && track.Count() >= 2;
}

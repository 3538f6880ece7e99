/*
 * Encodes track points as small differences from the point before, with an escape value followed
 * by the absolute value where a difference does not fit. Both encoders write through
 * LittleEndianWriter into the caller's buffer. The writer checks no bounds, so the buffer must
 * hold kTrackRecordMaxSize or kTrackTrailerSize bytes.
 */
#include "QvLibC/Nav/QvTrackFileFormat.h"

#include <cstdlib>
#include <cstring>

namespace {

// Bytes are taken out by shifts, so the result does not depend on the host's byte order.
class LittleEndianWriter {
public:
    explicit LittleEndianWriter(uint8_t* out) : m_out(out) {}
    void Put16(uint32_t value)
    {
        m_out[m_size++] = static_cast<uint8_t>(value);
        m_out[m_size++] = static_cast<uint8_t>(value >> 8);
    }
    void Put32(uint32_t value)
    {
        Put16(value & 0xFFFF);
        Put16(value >> 16);
    }
    void PutDouble(double value)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Put32(static_cast<uint32_t>(bits));
        Put32(static_cast<uint32_t>(bits >> 32));
    }
    int32_t Size() const { return m_size; }

private:
    uint8_t* m_out;
    int32_t m_size = 0;
};

} // namespace

int32_t EncodeTrackRecord(uint8_t* out, bool timed, double time, int32_t step, const CTrackPoint& point,
                          const CTrackPoint& previous)
{
    LittleEndianWriter writer(out);
    if (timed) {
        // 65534 is the largest plain step, about 327.7 s; a negative step also takes the escape.
        if (step >= 0 && step < kTrackStepEscape) {
            writer.Put16(static_cast<uint32_t>(step));
        } else {
            writer.Put16(kTrackStepEscape);
            writer.PutDouble(time);
        }
    }
    // Widened first, since the difference of two int32 values can overflow 32 bits.
    const int64_t latitudeDelta = static_cast<int64_t>(point.latitude) - previous.latitude;
    const int64_t longitudeDelta = static_cast<int64_t>(point.longitude) - previous.longitude;
    // One large difference escapes both coordinates. The limit 32766 keeps 0x7FFF free as the
    // marker.
    if (std::llabs(latitudeDelta) > kTrackLargestPlainDelta || std::llabs(longitudeDelta) > kTrackLargestPlainDelta) {
        writer.Put16(static_cast<uint16_t>(kTrackPositionEscape));
        writer.Put32(static_cast<uint32_t>(point.latitude));
        writer.Put32(static_cast<uint32_t>(point.longitude));
    } else {
        writer.Put16(static_cast<uint32_t>(latitudeDelta) & 0xFFFF);
        writer.Put16(static_cast<uint32_t>(longitudeDelta) & 0xFFFF);
    }
    // Unsigned: a fall from 1000 to 990 wraps to 4294967286 and so takes the escape, storing 990.
    const uint32_t distanceDelta = point.distance - previous.distance;
    if (distanceDelta < kTrackDistanceEscape) {
        writer.Put16(distanceDelta);
    } else {
        writer.Put16(kTrackDistanceEscape);
        writer.Put32(point.distance);
    }
    return writer.Size();
}

void EncodeTrackTrailer(uint8_t* out, double time, uint32_t distance, uint32_t count)
{
    LittleEndianWriter writer(out);
    writer.PutDouble(time);
    writer.Put32(distance);
    writer.Put32(count);
}

/*
 * Converts single fields between host values and the bytes of Garmin records, and turns a finished
 * packet into the bytes for the wire. The field routines keep no state between calls and can run
 * in any order; the caller picks the offsets and widths and must see that the raw pointers cover
 * them. Rendering a frame copies the packet's checksum as it stands, so that has to be up to date
 * before the call.
 */
#include "QvLibC/NavMsg/Garmin/QvGarminFields.h"

#include "QvLibC/NavMsg/Garmin/QvGarminPacket.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kRadiansPerSemicircle = std::numbers::pi / 2147483648.0;
constexpr uint32_t kNoTimeMarkers[] = {0, 0x7FFFFFFF, 0xFFFFFFFF};
constexpr int32_t kUsbHeaderBytes = 12;

int32_t SemicirclesOf(double radians)
{
    // Adding 0.5 before floor rounds halves upward: 1.5 gives 2, -1.5 gives -1. A longitude of
    // exactly +pi gives 2^31, one more than fits, and saturates to 2147483647.
    const double value = std::floor(radians / kRadiansPerSemicircle + 0.5);
    if (!(value >= -2147483648.0)) return INT32_MIN;   // also NaN
    if (value > 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(value);
}

bool IsBlank(uint8_t c) { return c == ' '; }

} // namespace

GarminSemicircles GarminSemicirclesFromRadians(const CGeoPos& position)
{
    return {SemicirclesOf(position.latitude), SemicirclesOf(position.longitude)};
}

bool GarminRadiansFromSemicircles(int32_t latitude, int32_t longitude, CGeoPos& position)
{
    // Only the latitude needs a test: a 32-bit longitude spans just -180 to slightly under +180
    // degrees.
    if (latitude < -kGarminSemicirclesQuarter || latitude > kGarminSemicirclesQuarter) return false;
    position.latitude = latitude * kRadiansPerSemicircle;
    position.longitude = longitude * kRadiansPerSemicircle;
    return true;
}

CStr GarminReadFixedText(const uint8_t* source, int32_t width)
{
    int32_t end = 0;
    while (end < width && source[end] != 0) ++end;
    int32_t begin = 0;
    while (begin < end && IsBlank(source[begin])) ++begin;
    while (end > begin && IsBlank(source[end - 1])) --end;
    // all_of is true for an empty range, so a field of blanks only also returns here.
    if (std::all_of(source + begin, source + end, [](uint8_t c) { return c == '_'; })) return CStr();
    return CStr(reinterpret_cast<const char*>(source + begin), end - begin);
}

void GarminWriteFixedText(uint8_t* destination, int32_t width, const CStr& text)
{
    const int32_t copied = std::min(width, text.Length());
    std::copy_n(reinterpret_cast<const uint8_t*>(text.Text()), copied, destination);
    std::fill(destination + copied, destination + width, static_cast<uint8_t>(' '));
}

int32_t GarminWriteString(uint8_t* data, int32_t offset, int32_t limit, const CStr& text)
{
    // With offset equal to limit nothing is copied and the zero lands on data[limit], hence the
    // need for a buffer larger than limit.
    const int32_t copied = std::clamp(limit - offset, 0, text.Length());
    std::copy_n(reinterpret_cast<const uint8_t*>(text.Text()), copied, data + offset);
    data[offset + copied] = 0;
    return offset + copied + 1;
}

bool GarminTimeToDateTime(uint32_t seconds, DateTime& time)
{
    time = 0.0;
    if (std::find(std::begin(kNoTimeMarkers), std::end(kNoTimeMarkers), seconds) != std::end(kNoTimeMarkers))
        return false;
    // DateTime counts days: 86400 seconds give 32873 + 1 = 32874.
    time = kGarminEpoch + static_cast<double>(seconds) / kSecondsPerDay;
    return true;
}

void GarminWriteFrame(const CGarminPacket& packet, uint8_t* buffer, int32_t& length, int32_t portClass)
{
    if (portClass != 0) {
        // This form has no checksum and doubles no byte, so the length is simply 12 + Size.
        std::fill_n(buffer, kUsbHeaderBytes, static_cast<uint8_t>(0));
        buffer[0] = static_cast<uint8_t>(packet.PacketType);
        buffer[4] = packet.Id;
        buffer[8] = packet.Size;
        std::copy_n(packet.Data.data(), packet.Size, buffer + kUsbHeaderBytes);
        length = packet.Size + kUsbHeaderBytes;
        return;
    }
    int32_t n = 0;
    const auto put = [&](uint8_t byte) { buffer[n++] = byte; };
    // Doubling lets the receiver tell a DLE inside the frame from the one that opens the closing
    // DLE, ETX pair. A size of 16 goes out as 0x10 0x10.
    const auto putStuffed = [&](uint8_t byte) {
        put(byte);
        if (byte == kGarminDLE) put(byte);
    };
    put(kGarminDLE);
    put(packet.Id);
    putStuffed(packet.Size);
    for (int32_t i = 0; i < packet.Size; ++i) putStuffed(packet.Data[static_cast<std::size_t>(i)]);
    putStuffed(packet.Checksum);
    put(kGarminDLE);
    put(kGarminETX);
    length = n;
}

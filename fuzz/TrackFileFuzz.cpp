// Fuzz target TrackFile: a track file made of the input bytes, read as the
// shell reads "Track.trk", as the track list reads headers and as the start
// checks a temporary file that a killed writer left (IsWholeTrackFile). Whatever the
// bytes, reading ends with an error code or a track, without a crash or a
// hang, and never holds more points than the bytes can encode.
#include "fuzz/FuzzDevice.h"
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvMemoryStream.h"
#include "QvLibC/Base/QvStartupSlots.h"
#include "QvLibC/Nav/QvNavTrack.h"
#include "platform/DeviceRoot.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

void Fill(CMemoryStream& stream, const uint8_t* data, size_t size)
{
    int32_t error = 0;
    if (size > 0) stream.Write(data, static_cast<int32_t>(size), error);
    stream.Seek(0, kSeekFromStart, error);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitFuzzDevice("vaerlo-fuzz-track");
    SetStartupSlot(StartupSlot::HighResolutionClockInitialize, {});
    LibraryInitialize();
    std::atexit([] {
        LibraryFinalize();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    {
        CMemoryStream stream;
        Fill(stream, data, size);
        CNavTrack track(CNavTrack::WriteFile::No);
        int32_t error = 0;
        track.Read(stream, error);
        Check(track.Recorder() == nullptr);
        Check(track.Count() <= static_cast<int32_t>(size / 6 + 2));
        Check(track.Name().Length() <= CNavTrack::kMaxNameLength);
        if (track.Count() == 0 && error == 0) Check(false);   // nothing read is never success
        // What the start puts in place of a missing or empty name reads whole.
        if (IsWholeTrackFile(std::string_view(reinterpret_cast<const char*>(data), size)))
            Check(error == 0 && track.Count() >= 2);
        float speed = 0.0f;
        float course = 0.0f;
        if (track.Count() > 0) track.GetVelocityAtTime(track.Point(0).time, speed, course);
        track.FindPointIndexByTime(0.5);
    }
    {
        CMemoryStream stream;
        Fill(stream, data, size);
        CTrackFileHeader header;
        int32_t error = 0;
        CNavTrack::ReadHeader(stream, header, error);
        Check(header.name.Length() <= CNavTrack::kMaxNameLength || error != 0);
    }
    return 0;
}

// Track files: the bytes of a version 1.3 file from a 3-fix recording and of
// every escape, hand-made files of every older version, the version and tag
// errors, and damaged files (cut short, bad counts, escapes past the end,
// bit flips) that load the points before the damage with an error.
#include "tests/Nav/TrackTestSupport.h"

#include "QvLibC/Base/QvBufferedFileStream.h"
#include "QvLibC/Base/QvFileMode.h"
#include "QvLibC/Base/QvMemoryStream.h"

#include <random>

namespace {

constexpr double kFileT0 = 45429.5;   // 2024-05-17 12:00 UTC

// Header of a version 1.3 file with an empty name, timed, colour 0xFFFF0000.
TrackBytes Header13(double firstTime, int32_t lat, int32_t lon)
{
    TrackBytes b;
    b.Tag().U32(0x01030000);   // tag, version 1.3
    b.U8(0);                   // name length 0
    b.U8(1);                   // timed
    b.U32(0xFFFF0000);         // colour
    b.F64(firstTime).I32(lat).I32(lon);
    return b;
}

TEST_F(TrackTest, ThreeFixRecordingWritesTheseBytes)
{
    CNavTrack track(CNavTrack::WriteFile::Yes);
    track.SetPath(CStr("\\Tracks\\Track.trk"));
    int32_t error = -1;
    track.AddTrackPoint(track.Recorder(), kFileT0, Units(0, 0), error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_FALSE(Exists("Tracks/Track.trk"));   // the first fix stays in memory
    track.AddTrackPoint(track.Recorder(), kFileT0 + 10.0 / 86400.0, Units(1000, 0), error);   // 100 m north in 10 s
    EXPECT_EQ(error, ErrNone);
    track.AddTrackPoint(track.Recorder(), kFileT0 + 20.0 / 86400.0, Units(1000, 1000), error); // then east: a turn
    EXPECT_EQ(error, ErrNone);
    ASSERT_EQ(track.Count(), 3);

    const uint32_t d1 = TenthsBetween(0, 0, 1000, 0);
    const uint32_t d2 = TenthsBetween(1000, 0, 1000, 1000);
    TrackBytes expected = Header13(kFileT0, 0, 0);
    expected.U16(2000).I16(1000).I16(0).U16(d1);   // 10 s = 2000 steps; north 1000 units
    expected.U16(2000).I16(0).I16(1000).U16(d2);   // 10 s; east 1000 units
    expected.F64(kFileT0 + Steps(4000)).U32(d1 + d2).U32(3);   // trailer
    EXPECT_EQ(ReadFile("Tracks/Track.trk"), expected.Str());

    int32_t loadError = -1;
    auto loaded = Load("\\Tracks\\Track.trk", loadError);
    EXPECT_EQ(loadError, ErrNone);
    ASSERT_EQ(loaded->Count(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(loaded->Point(i).time, track.Point(i).time, 1e-9);   // on the 5 ms grid (0.1 ms)
        EXPECT_EQ(loaded->Point(i).latitude, track.Point(i).latitude);
        EXPECT_EQ(loaded->Point(i).longitude, track.Point(i).longitude);
        EXPECT_EQ(loaded->Point(i).distance, track.Point(i).distance);
    }
    EXPECT_EQ(loaded->Recorder(), nullptr);   // a loaded track cannot record
}

TEST_F(TrackTest, EveryEscapeAndItsBoundary)
{
    CNavTrack track(CNavTrack::WriteFile::No);
    track.SetName(CStr("Esc"));
    track.AppendPoint({kFileT0, 100, 200, 0});
    track.AppendPoint({kFileT0 + Steps(65535), 110, 210, 5});            // step 65,535: time escape
    track.AppendPoint({kFileT0 + Steps(65536), 110 + 32767, 210, 65540}); // lat +32,767 and dist +65,535: escapes
    track.AppendPoint({kFileT0 + Steps(65538), 110 + 1, 210 + 32766, 65540 + 65534});   // plain at the limits
    int32_t error = -1;
    track.SaveToFile(CStr("\\Tracks\\esc.trk"), error);
    ASSERT_EQ(error, ErrNone);

    TrackBytes expected;
    expected.Tag().U32(0x01030000).U8(3).Text("Esc").U8(1).U32(0xFFFF0000).F64(kFileT0).I32(100).I32(200);
    expected.U16(0xFFFF).F64(kFileT0 + Steps(65535)).I16(10).I16(10).U16(5);        // time escape
    expected.U16(1).I16(0x7FFF).I32(110 + 32767).I32(210).U16(0xFFFF).U32(65540);   // position and distance escapes
    expected.U16(2).I16(-32766).I16(32766).U16(65534);                          // plain, largest differences
    expected.F64(kFileT0 + Steps(65538)).U32(65540 + 65534).U32(4);
    EXPECT_EQ(ReadFile("Tracks/esc.trk"), expected.Str());

    auto loaded = Load("\\Tracks\\esc.trk", error);
    EXPECT_EQ(error, ErrNone);
    ASSERT_EQ(loaded->Count(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(loaded->Point(i).time, track.Point(i).time);
        EXPECT_EQ(loaded->Point(i).latitude, track.Point(i).latitude);
        EXPECT_EQ(loaded->Point(i).longitude, track.Point(i).longitude);
        EXPECT_EQ(loaded->Point(i).distance, track.Point(i).distance);
    }
    EXPECT_EQ(loaded->Name().View(), "Esc");

    // Untimed: 6-byte records, no times.
    track.SetTimed(false);
    track.SaveToFile(CStr("\\Tracks\\untimed.trk"), error);
    ASSERT_EQ(error, ErrNone);
    const std::string untimed = ReadFile("Tracks/untimed.trk");
    EXPECT_EQ(untimed.size(), 20u + 1 + 3 + 1 + 4 + 8 + (6 + 16 + 6) + 16);
    auto loadedUntimed = Load("\\Tracks\\untimed.trk", error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_FALSE(loadedUntimed->Timed());
    EXPECT_EQ(loadedUntimed->Count(), 4);
    EXPECT_EQ(loadedUntimed->FindPointIndexByTime(kFileT0), -1);
}

TEST_F(TrackTest, OlderVersionsAreRead)
{
    const double t1 = kFileT0 + Steps(200);
    struct Row {
        const char* name;
        std::string file;   // relative to the device root
        std::string bytes;
        const char* trackName;
        uint32_t colour;
    };
    const Row rows[] = {
        {"v1_2_no_colour", "Tracks/v12.trk",
         TrackBytes().Tag().U32(0x01020000).U8(3).Text("Old").U8(1)   // name, timed, no colour
             .F64(kFileT0).I32(-500).I32(700)                             // first point
             .U16(200).I16(30).I16(-40).U16(123)                      // one record
             .F64(t1).U32(123).U32(2).Str(),                          // trailer
         "Old", 0xFFFF0000},
        {"v1_1_long_name_and_old_trailer", "Tracks/v11.trk",
         TrackBytes().Tag().U32(0x01010000).U32(6).Text("Eleven")     // u32-length name, always timed
             .F64(kFileT0).I32(-500).I32(700)
             .U16(200).I16(30).I16(-40).U16(123)
             .I32(123).F64(t1).I32(2).Str(),                          // distance, time, count
         "Eleven", 0xFFFF0000},
        {"v1_3_colour", "Tracks/v13.trk",
         TrackBytes().Tag().U32(0x01030000).U8(0).U8(1).U32(0xFF00FF00)
             .F64(kFileT0).I32(-500).I32(700)
             .U16(200).I16(30).I16(-40).U16(123)
             .F64(t1).U32(123).U32(2).Str(),
         "", 0xFF00FF00},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MakeFile(row.file, row.bytes);
        int32_t error = -1;
        auto track = Load("\\" + row.file, error);
        EXPECT_EQ(error, ErrNone);
        ASSERT_EQ(track->Count(), 2);
        EXPECT_EQ(track->Name().View(), row.trackName);
        EXPECT_EQ(track->Colour, row.colour);
        EXPECT_DOUBLE_EQ(track->Point(1).time, t1);
        EXPECT_EQ(track->Point(1).latitude, -470);
        EXPECT_EQ(track->Point(1).longitude, 660);
        EXPECT_EQ(track->Point(1).distance, 123u);
    }
}

TEST_F(TrackTest, Version10FilesTakeTheirNameFromTheFileAndRecomputeDistances)
{
    const double lat1 = 0.9, lon1 = 0.1, lat2 = 0.9 + 1e-5, lon2 = 0.1 + 2e-5;
    TrackBytes body;
    body.F64(kFileT0).Extended(lat1).Extended(lon1).Zeros(8);
    body.F64(kFileT0 + 1.0 / 1440).Extended(lat2).Extended(lon2).Zeros(8);
    MakeFile("Tracks/Harbour tour.trk", TrackBytes().Tag().U32(0x01000000).Str() + body.Str());
    MakeFile("Tracks/named.trk", TrackBytes().Tag().U32(0x01000001).U32(5).Text("Named").Str() + body.Str());

    int32_t error = -1;
    auto plain = Load("\\Tracks\\Harbour tour.trk", error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(plain->Name().View(), "Harbour tour");
    ASSERT_EQ(plain->Count(), 2);
    const int32_t la1 = static_cast<int32_t>(std::floor(lat1 * 63781370.0 + 0.5));
    const int32_t lo1 = static_cast<int32_t>(std::floor(lon1 * 63781370.0 + 0.5));
    const int32_t la2 = static_cast<int32_t>(std::floor(lat2 * 63781370.0 + 0.5));
    const int32_t lo2 = static_cast<int32_t>(std::floor(lon2 * 63781370.0 + 0.5));
    EXPECT_EQ(plain->Point(0).latitude, la1);
    EXPECT_EQ(plain->Point(1).longitude, lo2);
    EXPECT_EQ(plain->Point(0).distance, 0u);
    EXPECT_NEAR(plain->Point(1).distance, TenthsBetween(la1, lo1, la2, lo2), 1.0);
    EXPECT_NEAR(plain->GetDurationSeconds(), 60.0, 1e-6);

    auto named = Load("\\Tracks\\named.trk", error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(named->Name().View(), "Named");
    EXPECT_EQ(named->Count(), 2);

    // Header only, for the list of files: times and count without points.
    int32_t headerError = -1;
    CBufferedFileStream stream(CStr("\\Tracks\\named.trk"), kFileModeReadShareRead, 4096, headerError);
    CTrackFileHeader header;
    CNavTrack::ReadHeader(stream, header, headerError);
    EXPECT_EQ(headerError, ErrNone);
    EXPECT_EQ(header.pointCount, 2);
    EXPECT_EQ(header.distance, -1.0);
    EXPECT_DOUBLE_EQ(header.endTime, kFileT0 + 1.0 / 1440);
}

TEST_F(TrackTest, TagAndVersionErrors)
{
    struct Row {
        const char* name;
        std::string bytes;
        int32_t error;
    };
    const std::string rest = TrackBytes().U8(0).U8(1).U32(0).F64(kFileT0).I32(0).I32(0).Zeros(24).Str();
    const Row rows[] = {
        {"bad_tag", TrackBytes().Text("VRLO4R_TrackFilf").U32(0x01030000).Str() + rest, ErrFileHeader},
        {"newer_minor", TrackBytes().Tag().U32(0x01030001).Str() + rest, ErrFileVersionNewer},
        {"newer_major", TrackBytes().Tag().U32(0x02000000).Str() + rest, ErrFileVersionNewer},
        {"unknown_between", TrackBytes().Tag().U32(0x01000002).Str() + rest, ErrFileVersionUnknown},
        {"unknown_below", TrackBytes().Tag().U32(0x00FFFFFF).Str() + rest, ErrFileVersionUnknown},
        {"empty", "", ErrReadShort},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MakeFile("Tracks/bad.trk", row.bytes);
        int32_t error = -1;
        auto track = Load("\\Tracks\\bad.trk", error);
        EXPECT_EQ(error, row.error);
        EXPECT_EQ(track->Count(), 0);
    }
}

// A 12-point timed file written by the program, for damage.
std::string TwelvePointFile(CNavTrack& track)
{
    for (int32_t i = 0; i < 12; ++i)
        track.AppendPoint({kFileT0 + Steps(200.0 * i), 100 * i, -50 * i, static_cast<uint32_t>(111 * i)});
    int32_t error = -1;
    track.SaveToFile(CStr("\\Tracks\\twelve.trk"), error);
    EXPECT_EQ(error, ErrNone);
    return {};
}

TEST_F(TrackTest, DamagedFilesLoadThePointsBeforeTheDamage)
{
    CNavTrack original(CNavTrack::WriteFile::No);
    TwelvePointFile(original);
    const std::string good = ReadFile("Tracks/twelve.trk");
    const size_t headerSize = 20 + 1 + 1 + 4 + 16;   // up to the first point's end
    const auto expectPrefix = [&](const CNavTrack& track) {
        ASSERT_LE(track.Count(), 12);
        for (int32_t i = 0; i < track.Count(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(track.Point(i).latitude, original.Point(i).latitude);
            EXPECT_EQ(track.Point(i).distance, original.Point(i).distance);
        }
    };

    // Cut short at every length: an error, and a prefix of the points.
    for (size_t length = 0; length < good.size(); ++length) {
        SCOPED_TRACE(length);
        MakeFile("Tracks/cut.trk", good.substr(0, length));
        int32_t error = ErrNone;
        auto track = Load("\\Tracks\\cut.trk", error);
        EXPECT_NE(error, ErrNone);
        expectPrefix(*track);
        if (length >= headerSize + 8 * 4 + 16) {
            EXPECT_GE(track->Count(), 5);   // the records before the cut
        }
    }

    // A count beyond the records: every record, and the short read.
    std::string hugeCount = good;
    hugeCount.replace(good.size() - 4, 4, std::string("\xFF\xFF\xFF\x7F", 4));
    MakeFile("Tracks/count.trk", hugeCount);
    int32_t error = ErrNone;
    auto track = Load("\\Tracks\\count.trk", error);
    EXPECT_EQ(error, ErrReadShort);
    EXPECT_EQ(track->Count(), 12);
    expectPrefix(*track);

    // A count of 1: the format error; the records are still read.
    std::string oneCount = good;
    oneCount.replace(good.size() - 4, 4, std::string("\x01\x00\x00\x00", 4));
    MakeFile("Tracks/one.trk", oneCount);
    track = Load("\\Tracks\\one.trk", error);
    EXPECT_EQ(error, ErrFileFormat);
    expectPrefix(*track);

    // The last record's time escape runs into the trailer.
    std::string escape = good.substr(0, good.size() - 16 - 8) + std::string("\xFF\xFF", 2) + good.substr(good.size() - 16);
    MakeFile("Tracks/escape.trk", escape);
    track = Load("\\Tracks\\escape.trk", error);
    EXPECT_EQ(error, ErrReadShort);
    EXPECT_EQ(track->Count(), 11);
    expectPrefix(*track);

    // Loading never writes the damaged file.
    EXPECT_EQ(ReadFile("Tracks/escape.trk"), escape);
}

// Bit flips and huge counts over a fixture: an error code or a track, no
// crash, and never more points than the file's bytes can hold.
TEST_F(TrackTest, MutatedFilesNeverCrash)
{
    CNavTrack original(CNavTrack::WriteFile::No);
    TwelvePointFile(original);
    const std::string good = ReadFile("Tracks/twelve.trk");
    std::mt19937 random(1234);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = good;
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int f = 0; f < flips; ++f) bytes[random() % bytes.size()] ^= static_cast<char>(1u << (random() % 8));
        if (round % 7 == 0) bytes.resize(random() % bytes.size());
        CMemoryStream stream;
        int32_t error = ErrNone;
        stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()), error);
        stream.Seek(0, kSeekFromStart, error);
        auto track = std::make_unique<CNavTrack>(CNavTrack::WriteFile::No);
        track->Read(stream, error);
        EXPECT_LE(track->Count(), static_cast<int32_t>(bytes.size() / 6 + 2)) << round;
        EXPECT_LE(track->Points().Capacity(), static_cast<int32_t>(bytes.size() / 6 + 2)) << round;
    }
}

TEST_F(TrackTest, TimeQueries)
{
    CNavTrack empty(CNavTrack::WriteFile::No);
    EXPECT_EQ(empty.FindPointIndexByTime(kFileT0), -1);   // never 0 for an empty track
    float speed = 1.0f, course = 1.0f;
    empty.GetVelocityAtTime(kFileT0, speed, course);
    EXPECT_EQ(speed, 0.0f);

    CNavTrack track(CNavTrack::WriteFile::No);
    for (int32_t i = 0; i < 5; ++i) track.AppendPoint({kFileT0 + i / 86400.0 * 10, 1000 * i, 0, 0});
    struct Row {
        const char* name;
        double time;
        int32_t index;
    };
    const Row rows[] = {
        {"before_first", kFileT0 - 1.0, 0},       {"at_first", kFileT0, 0},
        {"between_1_and_2", kFileT0 + 15 / 86400.0, 1}, {"at_3", kFileT0 + 30 / 86400.0, 3},
        {"at_last", kFileT0 + 40 / 86400.0, 4},   {"after_last", kFileT0 + 1.0, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(track.FindPointIndexByTime(row.time), row.index);
    }
    EXPECT_NEAR(track.GetDurationSeconds(), 40.0, 1e-6);
    track.GetVelocityAtTime(kFileT0 + 15 / 86400.0, speed, course);
    // 1000 units of latitude at the equator on the WGS 84 meridian (radius of
    // curvature a (1 - e^2) = 6,335,439.3 m): 99.331 m in 10 s.
    EXPECT_NEAR(speed, 1000 / 63781370.0 * 6335439.3 / 10.0, 1e-3);
    EXPECT_NEAR(course, 0.0f, 1e-4f);
}

} // namespace

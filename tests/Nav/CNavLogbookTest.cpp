// The logbook: the snapshot's byte layout, entries in time order with the
// course in [0, 2 pi), the file's bytes, the running total patched only in a
// logbook file of this version, a save that cannot be completed keeping the
// old file, and damaged files given to AddToTotal. Also the track list.
#include "tests/Nav/TrackTestSupport.h"

#include "QvLibC/Nav/QvNavLogbook.h"
#include "QvLibC/Nav/QvTrackList.h"
#include "platform/Files.h"

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr double kLogbookPi = 3.141592653589793;

CNavSnapshot MakeSnapshot(double time, float course, bool courseValid)
{
    CNavSnapshot s;
    s.SetTime(time);
    s.SetPosition(0.9, -0.05);
    s.SetCourse(course);
    s.SetFixKind(3);
    s.SetHeading(0.25f);
    s.SetSpeed(4.5f);
    s.SetTrueWindDirection(1.0f);
    s.SetApparentWindDirection(1.5f);
    s.SetTrueWindSpeed(7.0f);
    s.SetApparentWindSpeed(9.0f);
    s.SetFlag(CNavSnapshot::Flag::CourseValid, courseValid);
    s.SetFlag(CNavSnapshot::Flag::PositionValid, true);
    s.SetFlag(CNavSnapshot::Flag::SpeedValid, true);
    s.SetFlag(CNavSnapshot::Flag::TrueWindDirectionValid, true);
    s.SetFlag(CNavSnapshot::Flag::ApparentWindSpeedValid, true);
    return s;
}

TEST(CNavSnapshot, ByteLayout)
{
    const CNavSnapshot s = MakeSnapshot(45000.25, 2.0f, true);
    TrackBytes expected;
    expected.F64(45000.25).F64(0.9).F64(-0.05);
    float f[] = {2.0f};
    uint32_t bits = 0;
    const auto floatBits = [&](float v) { std::memcpy(&bits, &v, 4); return bits; };
    expected.U32(floatBits(f[0])).I32(3).U32(floatBits(0.25f)).U32(floatBits(4.5f));
    expected.U32(floatBits(1.0f)).U32(floatBits(1.5f)).U32(floatBits(7.0f)).U32(floatBits(9.0f));
    expected.U8(1).U8(0).U8(0).U8(1).U8(1);   // course, fix, heading, position, speed valid
    expected.U8(1).U8(0).U8(0).U8(1);         // wind flags
    ASSERT_EQ(expected.Str().size(), 65u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Bytes().data()), 65), expected.Str());
}

class LogbookTest : public TrackTest {
protected:
    void SetUp() override { m_logbook.FilePath = CStr("\\Tracks\\log.vlb"); }
    CNavLogbook m_logbook;
};

TEST_F(LogbookTest, EntriesKeepTimeOrderAndACourseFrom0To2Pi)
{
    m_logbook.AddEntry(CStr("noon"), CStr("a"), MakeSnapshot(45001.5, static_cast<float>(-kLogbookPi / 2), true));
    m_logbook.AddEntry(CStr("morning"), CStr("b"), MakeSnapshot(45001.25, -9999.0f, false));
    ASSERT_EQ(m_logbook.Count(), 2);
    EXPECT_EQ(m_logbook.Entry(0).Title.View(), "morning");   // earlier time first
    EXPECT_NEAR(m_logbook.Entry(1).Snapshot.Course(), 3 * kLogbookPi / 2, 1e-6);
    // Not available: wrapped like any angle, still flagged invalid.
    const float wrapped = m_logbook.Entry(0).Snapshot.Course();
    EXPECT_GE(wrapped, 0.0f);
    EXPECT_LT(wrapped, 6.2831855f);
    EXPECT_FALSE(m_logbook.Entry(0).Snapshot.Is(CNavSnapshot::Flag::CourseValid));
    EXPECT_EQ(m_logbook.Entry(0).EntryFlag1, 1);
    EXPECT_EQ(m_logbook.Entry(0).EntryFlag3, 1);
}

TEST_F(LogbookTest, FileBytes)
{
    int32_t error = -1;
    m_logbook.Save(error);
    ASSERT_EQ(error, ErrNone);
    TrackBytes header;
    header.Text("Vaerlo4Logbook").U32(0x01020000);
    header.U32(0).U32(0);           // name, description
    header.Zeros(8).I16(0);         // header value, header number
    header.U32(86400).U32(0);       // interval, entry count
    EXPECT_EQ(ReadFile("Tracks/log.vlb"), TrackBytes(header).F64(0.0).Str());

    m_logbook.Name = CStr("Log");
    m_logbook.Description.Add(CStr("line"), nullptr);
    CLogbookEntry& entry = m_logbook.AddEntry(CStr("T"), CStr("x\ry"), MakeSnapshot(45001.5, 1.0f, true));
    entry.Properties.Add(1, CStr("k"), CStr("v"));
    m_logbook.Save(error);
    ASSERT_EQ(error, ErrNone);
    uint32_t bits = 0;
    const auto f = [&](float v) { std::memcpy(&bits, &v, 4); return bits; };
    TrackBytes expected;
    expected.Text("Vaerlo4Logbook").U32(0x01020000).U32(3).Text("Log").U32(6).Text("line\r\n");
    expected.Zeros(8).I16(0).U32(86400).U32(1);
    expected.U32(1).Text("T").F64(45001.5).F64(0.9).F64(-0.05).U8(1).U8(0);   // title, time, position
    expected.U32(f(4.5f)).U8(1).U8(0);                                         // speed
    expected.U32(f(1.0f)).U8(1).U8(0);                                         // course
    expected.F64(0.0).U8(0);                                                   // entry total
    expected.U32(f(1.0f)).U8(1).U8(0).U32(f(1.5f)).U8(0).U8(0);                // wind directions
    expected.U32(f(7.0f)).U8(0).U8(0).U32(f(9.0f)).U8(1).U8(0);                // wind speeds
    expected.U8(1).U8(1).U8(0).I16(0);                                         // flags 3, 1, 2, value
    expected.U32(6).Text("x\r\ny\r\n").U32(1).U8(1).U32(1).Text("k").U32(1).Text("v");
    expected.F64(0.0);
    EXPECT_EQ(ReadFile("Tracks/log.vlb"), expected.Str());
}

TEST_F(LogbookTest, RunningTotal)
{
    int32_t error = ErrNone;
    m_logbook.AddToTotal(100.0, error);   // before the file exists
    EXPECT_NE(error, ErrNone);
    EXPECT_EQ(m_logbook.Total(), 100.0);
    m_logbook.AddToTotal(-5.0, error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(m_logbook.Total(), 100.0);

    m_logbook.Save(error);
    ASSERT_EQ(error, ErrNone);
    m_logbook.AddToTotal(12.5, error);
    EXPECT_EQ(error, ErrNone);
    const std::string file = ReadFile("Tracks/log.vlb");
    EXPECT_EQ(file.substr(file.size() - 8), TrackBytes().F64(112.5).Str());

    // Not a logbook of this version, or too short: left as it is.
    struct Row {
        const char* name;
        std::string bytes;
        int32_t error;
    };
    const Row rows[] = {
        {"other_tag", "Vaerlo4Logbooj" + file.substr(14), ErrFileHeader},
        {"newer", file.substr(0, 14) + TrackBytes().U32(0x01030000).Str() + file.substr(18), ErrFileVersionNewer},
        {"too_short", file.substr(0, 40), ErrFileFormat},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MakeFile("Tracks/log.vlb", row.bytes);
        m_logbook.AddToTotal(1.0, error);
        EXPECT_EQ(error, row.error);
        EXPECT_EQ(ReadFile("Tracks/log.vlb"), row.bytes);
    }
}

TEST_F(LogbookTest, ASaveThatCannotCompleteKeepsTheOldFile)
{
    int32_t error = -1;
    m_logbook.Save(error);
    ASSERT_EQ(error, ErrNone);
    const std::string old = ReadFile("Tracks/log.vlb");
    CLogbookEntry& entry = m_logbook.AddEntry(CStr("T"), CStr(""), MakeSnapshot(45001.5, 1.0f, true));
    entry.Properties.Add(2, CStr("k"), CStr("v"));   // a key the format cannot hold
    m_logbook.Save(error);
    EXPECT_EQ(error, ErrUnknown);
    EXPECT_EQ(ReadFile("Tracks/log.vlb"), old);
}

// Bit flips and cuts of a logbook file given to AddToTotal: an error with the
// file untouched, or the total patched into its last 8 bytes and nothing else.
TEST_F(LogbookTest, MutatedFilesGivenToAddToTotal)
{
    m_logbook.AddEntry(CStr("T"), CStr("text"), MakeSnapshot(45001.5, 1.0f, true));
    int32_t error = -1;
    m_logbook.Save(error);
    ASSERT_EQ(error, ErrNone);
    const std::string good = ReadFile("Tracks/log.vlb");
    std::mt19937 random(77);
    for (int round = 0; round < 80; ++round) {
        std::string bytes = good;
        bytes[random() % bytes.size()] ^= static_cast<char>(1u << (random() % 8));
        if (round % 3 == 0) bytes.resize(random() % bytes.size());
        MakeFile("Tracks/log.vlb", bytes);
        m_logbook.AddToTotal(1.0, error);
        const std::string after = ReadFile("Tracks/log.vlb");
        if (error != ErrNone) {
            EXPECT_EQ(after, bytes) << round;
        } else {
            ASSERT_EQ(after.size(), bytes.size()) << round;
            EXPECT_EQ(after.substr(0, after.size() - 8), bytes.substr(0, bytes.size() - 8)) << round;
        }
    }
}

TEST(CTrackList, KeepsOrderAndOwnsTheTracks)
{
    CTrackList list;
    for (int i = 0; i < 3; ++i) {
        auto track = std::make_unique<CNavTrack>(CNavTrack::WriteFile::No);
        track->SetName(CStr(std::to_string(i).c_str()));
        EXPECT_EQ(list.Add(std::move(track)), i);
    }
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Entry(1).Track()->Name().View(), "1");
    EXPECT_EQ(list.Entry(1).Track(), list.Track(1));
    EXPECT_EQ(list.Entry(0).Count(), 0);
    list.DeleteAll();
    EXPECT_EQ(list.Count(), 0);
}

} // namespace

namespace {

int g_logKillAt = -1;
int g_logOperations = 0;

bool KillLogWriterAt(void*, platform::FileOperation, platform::FileHandle, uint32_t, platform::FileFault&)
{
    if (++g_logOperations == g_logKillAt) raise(SIGKILL);
    return false;
}

// A child killed before each file operation of a save and of a total update
// leaves the old file or the new one, whole.
TEST_F(LogbookTest, AChildKilledWhileSavingLeavesAWholeFile)
{
    m_logbook.AddEntry(CStr("first"), CStr("text"), MakeSnapshot(45001.5, 1.0f, true));
    int32_t error = -1;
    m_logbook.Save(error);
    ASSERT_EQ(error, ErrNone);
    const std::string old = ReadFile("Tracks/log.vlb");
    m_logbook.AddEntry(CStr("second"), CStr("more text"), MakeSnapshot(45002.5, 1.0f, true));
    std::string saved;
    {
        // The new file, made once without a kill (then the old one put back).
        m_logbook.Save(error);
        saved = ReadFile("Tracks/log.vlb");
        MakeFile("Tracks/log.vlb", old);
    }
    for (int killAt = 1; killAt <= 12; ++killAt) {
        SCOPED_TRACE(killAt);
        MakeFile("Tracks/log.vlb", old);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            g_logOperations = 0;
            g_logKillAt = killAt;
            platform::SetFileFaultHook(&KillLogWriterAt, nullptr);
            int32_t childError = 0;
            m_logbook.Save(childError);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const std::string after = ReadFile("Tracks/log.vlb");
        EXPECT_TRUE(after == old || after == saved) << after.size();
    }
}

} // namespace

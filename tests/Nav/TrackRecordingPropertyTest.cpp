// What a recording keeps, whatever the receiver's times and the card do: a
// table of receiver-time scripts (one fix a second of the handheld's clock,
// or the log's own rate) run against a table of card faults. After each run,
// once the card takes the files again and the finished recordings are
// written as the main window does (WriteMissedChanges):
// - every point the recording accepted (in its parts and in the recording)
//   is in a file, read back point for point with its time, position and
//   distance;
// - the recording started again at most once in ten minutes of the
//   handheld's clock;
// - for a sailing boat, the longest stretch of the voyage that no part of
//   the recording covers stays under the row's bound: a receiver clock
//   corrected backwards costs a few seconds, not the time it went back.
#include "tests/Nav/TrackTestSupport.h"

#include "QvLibC/Geodesy/QvHorizontalFrame.h"
#include "QvLibC/Nav/QvTrackPoint.h"
#include "platform/SystemTime.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/NMEASentencePositions.h"
#include "tests/support/ScopedFileFaults.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace track_recording_property_test {

constexpr double kScriptT0 = 45429.5;   // 2024-05-17 12:00:00 UTC
constexpr double kDaySeconds = 86400.0;
constexpr double kTenKnots = 10.0 * 1852.0 / 3600.0;   // m/s
constexpr double kTackSeconds = 30.0;
constexpr double kUnitsPerRadian = 63781370.0;
const char* const kScriptTrackPath = "\\Tracks\\Track.trk";

// One fix of a script: the receiver's time (seconds after kScriptT0) and
// position.
struct ScriptFix {
    double seconds = 0.0;
    CGeoPos position{};
};

struct Script {
    std::vector<ScriptFix> fixes;
    int64_t msPerFix = 1000;   // the handheld's clock between two fixes
};

// A position `north` and `east` metres from `origin`.
CGeoPos OffsetFrom(const CGeoPos& origin, double north, double east)
{
    CCoordinateSystem frame;
    MakeHorizontalCoordinateSystem(frame, CGeoPos3{origin.latitude, origin.longitude, 0.0});
    CGeoPos3 out;
    HorizontalToGeodetic(out, CPoint3D{north, east, 0.0}, frame);
    return CGeoPos{out.latitude, out.longitude};
}

// A position in track units, fractions allowed (where in its unit cell).
CGeoPos InUnits(double latitude, double longitude)
{
    return CGeoPos{latitude / kUnitsPerRadian, longitude / kUnitsPerRadian};
}

const CGeoPos kSouthernWaters{0.5, 0.1};            // 28.6 N, 5.7 E
const CGeoPos kHighLatitude{80.5 * 3.141592653589793 / 180.0, 0.1};

// A boat at 10 kn tacking every 30 s between 045 and 315, `seconds` after
// leaving `origin`: a new point at every tack, the last point moving between.
CGeoPos Tacking(const CGeoPos& origin, double seconds)
{
    const double leg = kTenKnots * std::sqrt(0.5);   // north and east components
    const int tack = static_cast<int>(seconds / kTackSeconds);
    const double into = seconds - tack * kTackSeconds;
    const double east = (tack % 2 == 0 ? into : kTackSeconds - into) * leg;
    return OffsetFrom(origin, seconds * leg, east);
}

// `count` fixes one a second of a tacking boat; the receiver's time of fix n
// is `time(n)`.
Script TackingVoyage(int count, double (*time)(int n))
{
    Script script;
    for (int n = 0; n < count; ++n) script.fixes.push_back({time(n), Tacking(kSouthernWaters, n)});
    return script;
}

// A receiver at rest for the two minutes of a recording (the user starts
// it in the harbour and stops it again): its fixes step 9 cm within one
// stored position (the unit cell of 0.1 m around kSouthernWaters), then one
// unit north, and back.
Script AtRest()
{
    const double latitude = kSouthernWaters.latitude * kUnitsPerRadian;
    const double longitude = kSouthernWaters.longitude * kUnitsPerRadian;
    const double steps[] = {-0.45, 0.45, 1.0};
    Script script;
    for (int n = 0; n <= 120; ++n)
        script.fixes.push_back({static_cast<double>(n), InUnits(latitude + steps[n % 3], longitude)});
    return script;
}

// At 80.5 N one longitude unit is 1.65 cm: a boat that sails east at 10 kn
// for two minutes, lies still for a minute while its fixes step one unit
// east and back, then sails on.
Script ArrivalAtHighLatitude()
{
    Script script;
    int n = 0;
    for (; n < 120; ++n) script.fixes.push_back({static_cast<double>(n), OffsetFrom(kHighLatitude, 0.0, kTenKnots * n)});
    const CGeoPos arrival = script.fixes.back().position;
    const double latitude = RadiansToTrackUnits(arrival.latitude);
    const double longitude = RadiansToTrackUnits(arrival.longitude);
    for (; n < 180; ++n) script.fixes.push_back({static_cast<double>(n), InUnits(latitude, longitude + n % 2)});
    for (; n < 300; ++n)
        script.fixes.push_back({static_cast<double>(n), OffsetFrom(arrival, 0.0, kTenKnots * (n - 179))});
    return script;
}

// A real receiver at rest, ten fixes a second with decimetre jitter (an RTK
// receiver, GPSD's regression log nmea-rtk.log): its RMC times and positions.
Script RealReceiverAtRest()
{
    std::ifstream log(std::string(QV_SOURCE_DIR) + "/tests/fixtures/nmea/receivers/nmea-rtk.log");
    Script script;
    script.msPerFix = 100;
    std::string line;
    double first = -1.0;
    while (std::getline(log, line)) {
        if (line.size() < 7 || line.compare(3, 4, "RMC,") != 0) continue;
        const std::optional<CGeoPos> position = NMEASentencePosition(line);
        const std::string hhmmss = NMEASentenceFields(line)[1];
        if (!position || hhmmss.size() < 6) continue;
        const double seconds = std::stod(hhmmss.substr(0, 2)) * 3600.0 + std::stod(hhmmss.substr(2, 2)) * 60.0 +
                               std::stod(hhmmss.substr(4));
        if (first < 0.0) first = seconds;
        script.fixes.push_back({seconds - first, *position});
    }
    return script;
}

// A log of 2 min 21 s replayed again and again (times and positions).
Script LoopingLog()
{
    Script script;
    for (int n = 0; n < 1500; ++n)
        script.fixes.push_back({static_cast<double>(n % 141), Tacking(kSouthernWaters, n % 141)});
    return script;
}

struct ScriptRow {
    const char* name;
    Script (*make)();
    double longestGap;   // seconds of the handheld's clock; 0: not a voyage to measure
};

const ScriptRow kScripts[] = {
    {"steady_1_hz", [] { return TackingVoyage(600, [](int n) { return 1.0 * n; }); }, 2.0},
    // Stamped an hour ahead for ten minutes, then corrected.
    {"corrected_back_1_h_mid_voyage",
     [] { return TackingVoyage(1200, [](int n) { return n < 600 ? n + 3600.0 : n; }); }, 10.0},
    // A receiver that starts an hour ahead and corrects itself at its 21st fix.
    {"corrected_back_1_h_at_the_start",
     [] { return TackingVoyage(300, [](int n) { return n < 20 ? n + 3600.0 : n; }); }, 10.0},
    {"corrected_back_60_s", [] { return TackingVoyage(600, [](int n) { return n < 300 ? n + 60.0 : n; }); }, 10.0},
    {"corrected_back_12_h",
     [] { return TackingVoyage(600, [](int n) { return n < 300 ? n + 12 * 3600.0 : n; }); }, 10.0},
    {"lone_fix_of_another_date",
     [] { return TackingVoyage(600, [](int n) { return n == 300 ? n - 7168 * kDaySeconds : n; }); }, 3.0},
    {"log_looping_backwards", &LoopingLog, 0.0},
    {"at_rest", &AtRest, 0.0},
    {"arrival_at_80_5_n", &ArrivalAtHighLatitude, 0.0},
    {"real_receiver_at_rest_10_hz", &RealReceiverAtRest, 0.0},
};

struct CardRow {
    const char* name;
    platform::SystemError error;   // of a write, and of a move on a read-only card
    // Whether the card refuses writes at fix n of `count`.
    bool (*refuses)(int n, int count);
};

const CardRow kCards[] = {
    {"takes_everything", platform::kErrorNone, [](int, int) { return false; }},
    // Over the middle, where the clocks are corrected.
    {"read_only_for_a_while", platform::kErrorWriteProtect,
     [](int n, int count) { return n >= count / 4 && n < count / 2 + count / 10; }},
    {"full_from_mid_voyage", platform::kErrorDiskFull, [](int n, int count) { return n >= count / 2; }},
    {"refusing_then_accepting", platform::kErrorWriteProtect, [](int n, int count) { return n < count / 3; }},
};

class TrackRecordingPropertyTest : public TrackTest {
protected:
    struct Run {
        std::vector<std::unique_ptr<CNavTrack>> tracks;   // the parts set aside, then the recording
        std::vector<int64_t> restartsMs;                  // the handheld's clock at each restart
        std::vector<int> keptFixes;                       // indices of the fixes kept, in order
    };

    Run Record(const Script& script, const CardRow& card)
    {
        std::filesystem::remove_all(m_library.Device().Host("Tracks"));
        m_library.Device().MakeFolder("Tracks");
        FakeTimeSource clock;
        const CapturedLog quiet;
        Run run;
        auto track = std::make_unique<CNavTrack>(CNavTrack::WriteFile::Yes);
        track->SetPath(CStr(kScriptTrackPath));
        const int count = static_cast<int>(script.fixes.size());
        int now = 0;
        auto setAside = [&](std::unique_ptr<CNavTrack> part) {
            run.restartsMs.push_back(platform::MonotonicMilliseconds());
            run.tracks.push_back(std::move(part));
        };
        track->OnPartEnded = CNavTrack::PartEndedCallback::To(setAside);
        const std::map<std::pair<int32_t, int32_t>, int> fixAt = FixesByPosition(script);
        std::set<int> kept;
        const auto keep = [&](const CTrackPoint& point) { kept.insert(fixAt.at({point.latitude, point.longitude})); };
        {
            ScopedFileFaults faults([&](platform::FileOperation operation, uint32_t, int, platform::FileFault& fault) {
                const bool readOnly = card.error == platform::kErrorWriteProtect;
                const bool refused = operation == platform::FileOperation::Write ||
                                     (readOnly && operation == platform::FileOperation::Move);
                if (!refused || !card.refuses(now, count)) return false;
                fault.error = card.error;
                return true;
            });
            for (; now < count; ++now) {
                const ScriptFix& fix = script.fixes[static_cast<size_t>(now)];
                int32_t error = ErrNone;
                track->AddTrackPoint(track->Recorder(), kScriptT0 + fix.seconds / kDaySeconds, fix.position, error);
                clock.Advance(script.msPerFix);
                if (track->Count() > 0) keep(track->Points().Last());
            }
        }
        // The card takes files again; the communication stops.
        track->OnPartEnded = {};
        run.tracks.push_back(std::move(track));
        for (const auto& recorded : run.tracks) {
            recorded->WriteMissedChanges();
            for (const CTrackPoint& point : recorded->Points()) keep(point);
        }
        run.keptFixes.assign(kept.begin(), kept.end());
        return run;
    }

    // The first fix of the script at each stored position.
    static std::map<std::pair<int32_t, int32_t>, int> FixesByPosition(const Script& script)
    {
        std::map<std::pair<int32_t, int32_t>, int> fixes;
        for (int n = 0; n < static_cast<int>(script.fixes.size()); ++n) {
            const CGeoPos& p = script.fixes[static_cast<size_t>(n)].position;
            fixes.emplace(std::make_pair(RadiansToTrackUnits(p.latitude), RadiansToTrackUnits(p.longitude)), n);
        }
        return fixes;
    }

    // Every file in the folder, loaded.
    std::vector<std::unique_ptr<CNavTrack>> LoadFolder()
    {
        std::vector<std::unique_ptr<CNavTrack>> files;
        for (const auto& entry : std::filesystem::directory_iterator(m_library.Device().Host("Tracks"))) {
            const std::string name = entry.path().filename().string();
            int32_t error = -1;
            files.push_back(Load("\\Tracks\\" + name, error));
            EXPECT_EQ(error, ErrNone) << name;
        }
        return files;
    }
};

// Whether `loaded` holds the points of `recorded`, point for point, times
// to a fiftieth of their 5 ms unit.
bool SamePoints(const CNavTrack& loaded, const CNavTrack& recorded)
{
    if (loaded.Count() != recorded.Count()) return false;
    for (int32_t i = 0; i < recorded.Count(); ++i) {
        const CTrackPoint& a = loaded.Point(i);
        const CTrackPoint& b = recorded.Point(i);
        if (a.latitude != b.latitude || a.longitude != b.longitude || a.distance != b.distance ||
            std::fabs(a.time - b.time) > 1e-4 / kDaySeconds)
            return false;
    }
    return true;
}

// The file at the recording's own path normally; a part that waited for
// room may have moved a later part's file from the name they share.
void ExpectInAFile(const CNavTrack& recorded, const std::vector<std::unique_ptr<CNavTrack>>& files)
{
    EXPECT_FALSE(recorded.FileMissesChanges());
    const bool found = std::any_of(files.begin(), files.end(),
                                   [&](const auto& file) { return SamePoints(*file, recorded); });
    EXPECT_TRUE(found) << recorded.Path().View() << ", " << recorded.Count() << " points";
}

// The longest stretch, in seconds of the handheld's clock, between two
// fixes that the recording kept (as its last point at the time, or as a
// point in the end), found by their stored positions, which a sailing boat
// never repeats.
double LongestGap(const Script& script, const std::vector<int>& kept)
{
    int longest = 0;
    int previous = 0;
    for (const int fix : kept) {
        longest = std::max(longest, fix - previous);
        previous = fix;
    }
    longest = std::max(longest, static_cast<int>(script.fixes.size()) - 1 - previous);
    return longest * static_cast<double>(script.msPerFix) / 1000.0;
}

TEST_F(TrackRecordingPropertyTest, EveryAcceptedPointIsReadBackAndRestartsAreBounded)
{
    for (const ScriptRow& row : kScripts) {
        const Script script = row.make();
        ASSERT_GT(script.fixes.size(), 100U) << row.name;
        for (const CardRow& card : kCards) {
            SCOPED_TRACE(std::string(row.name) + " / " + card.name);
            const Run run = Record(script, card);
            int32_t points = 0;
            const std::vector<std::unique_ptr<CNavTrack>> files = LoadFolder();
            for (const auto& recorded : run.tracks) {
                points += recorded->Count();
                if (recorded->Count() >= 2) ExpectInAFile(*recorded, files);
            }
            EXPECT_GE(points, 2);
            for (size_t k = 1; k < run.restartsMs.size(); ++k) {
                EXPECT_GE(run.restartsMs[k] - run.restartsMs[k - 1], CNavTrack::kRestartHoldOffMs) << k;
            }
            if (row.longestGap > 0.0) {
                EXPECT_LT(LongestGap(script, run.keptFixes), row.longestGap);
            }
        }
    }
}

} // namespace track_recording_property_test

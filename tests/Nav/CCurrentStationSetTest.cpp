/*
 * Checks tidal current stations against a small event file written by the tests. StationFile lays
 * out the records of two ports, StationFixture describes the same blocks to a CCurrentStationSet
 * and adds one station for the second port. A sample then finds the window of events around a time
 * and reads the station's hourly table at the hours since the event, interpolating between
 * entries. The spring-neap factor and the weighting of stations by distance are tested without an
 * event file. Where a test needs the file, the device root must exist before it is written.
 */
#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Geodesy/QvHorizontalFrame.h"
#include "QvLibC/Geometry/QvPoint3D.h"
#include "QvLibC/Nav/QvCurrentStationSet.h"
#include "QvLibC/Nav/QvWaypointGuids.h"
#include "tests/Nav/NavFileTestSupport.h"
#include "tests/support/TempDeviceRoot.h"
#include "tests/support/ScopedLibrary.h"

#include <cmath>
#include <numbers>

namespace {

constexpr DateTime kP0 = 45000.0;
// The events of both kinds together come every 22350 s.
constexpr int32_t kCycle = 44700;             // s, 12 h 25 min between events of one kind
constexpr int32_t kBlockOffset = 12;          // the blocks begin at byte 16
const char* const kPath = "\\stations.dat";
constexpr double kDeg = std::numbers::pi / 180.0;

// Seconds after the first event, nudged up one unit so that whole seconds
// truncate to themselves.
DateTime At(double seconds)
{
    // Day fractions such as 7200 / 86400 are rarely exact in binary and could truncate to one
    // second less. The first event itself stays exactly kP0.
    return seconds == 0.0 ? kP0 : std::nextafter(kP0 + seconds / 86400.0, 1.0e9);
}

GUID PortGuid(uint8_t tag)
{
    // Sixteen consecutive values from the tag on, so different tags give different GUIDs.
    uint8_t bytes[16];
    for (uint8_t i = 0; i < 16; ++i) bytes[i] = static_cast<uint8_t>(tag + i);
    return GuidFromBytes(bytes);
}

void PutRecord(Bytes& out, const GUID& port, DateTime time, uint8_t kind)
{
    // A record takes 16 + 8 + 1 = 25 bytes with no padding.
    uint8_t bytes[16];
    GuidToBytes(port, bytes);
    out.insert(out.end(), std::begin(bytes), std::end(bytes));   // 0: port GUID
    PutF64(out, time);                                           // 16: time
    out.push_back(kind);                                         // 24: kind
}

// Port B's block (3 records) first, then port A's: kinds 0 and 1
// alternating every half cycle from the first event on.
Bytes StationFile(int eventsA, const GUID& secondAfterFirstOverride = GUID{})
{
    // Filler up to byte 16. Port B's three records follow, so port A's block begins at 16 + 75 =
    // 91.
    Bytes out(kBlockOffset + 4, 0xCC);
    // These times lie more than a day before port A's, so reading the wrong block would not yield
    // a fitting window.
    for (int k = 0; k < 3; ++k) PutRecord(out, PortGuid(0x40), At(-100000.0 + k * 1000.0), static_cast<uint8_t>(k % 2));
    for (int k = 0; k < eventsA; ++k) {
        // Puts a foreign port into the third record, the next event of the first one's kind. A
        // null GUID means no override.
        const GUID guid = (k == 2 && !IsNullGuid(secondAfterFirstOverride)) ? secondAfterFirstOverride : PortGuid(0x10);
        PutRecord(out, guid, At(k * kCycle / 2.0), static_cast<uint8_t>(k % 2));
    }
    return out;
}

std::array<CCurrentTableEntry, 14> Table()
{
    std::array<CCurrentTableEntry, 14> table{};
    // Both halves of an entry get the same values, so the results do not depend on how the halves
    // are blended. Hours map to index hour + 6, and entries not set stay 0.
    auto set = [&](int index, float east) { table[static_cast<std::size_t>(index)] = {east, 0.0f, east, 0.0f}; };
    set(0, 2.0f);     // hour -6
    set(8, 5.0f);     // hour +2
    set(9, 9.0f);     // hour +3
    set(12, 1.0f);    // hour +6
    set(13, 0.0f);    // slack
    return table;
}

struct StationFixture {
    explicit StationFixture(bool halfCycle, int eventsA = 8, DateTime end = At(5.0 * kCycle))
        : set(kPath, kBlockOffset, kP0, end, halfCycle, {52.0 * kDeg, 4.0 * kDeg, 0.0})
    {
        // Ports are added in file order with their record counts, port B first, to match the
        // layout of StationFile. eventsA may differ from the file on purpose, as in the
        // damaged-block test.
        set.AddPort({3, PortGuid(0x40), 0});
        set.AddPort({eventsA, PortGuid(0x10), 0});
        station = &set.AddStation(std::make_unique<CCurrentStation>(Table(), CGeoPos{52.0 * kDeg, 4.0 * kDeg},
                                                                    PortGuid(0x10)));
    }
    CCurrentStationSet set;
    CCurrentStation* station = nullptr;
};

} // namespace

TEST(CCurrentStationSet, HourEntriesAndTheirInterpolation)
{
    const TempDeviceRoot device;   // a root of its own: another test's may be gone
    WriteDeviceFile(kPath, StationFile(8));
    struct Row {
        const char* name;
        bool halfCycle;
        double seconds;
        float east;
    };
    // At 9000 s, 2.5 h, the value is halfway between 5 and 9. At 21960 s, 6.1 h, the full cycle
    // goes on from hour +6 to hour -6: 1 + 0.1 * (2 - 1) = 1.1. With half cycles it runs towards
    // slack over 0.21 h instead, giving about 0.524.
    const Row rows[] = {
        {"u_exactly_2_no_interpolation", false, 7200.0, 5.0f},
        {"u_2.5_halfway_to_hour_3", false, 9000.0, 7.0f},
        {"u_6.1_wraps_to_hour_-6", false, 21960.0, 1.1f},
        {"u_6.1_half_cycle_to_slack", true, 21960.0, 1.0f - 0.1f / 0.21f},
        {"second_cycle", false, kCycle + 7200.0, 5.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StationFixture fixture(row.halfCycle);
        const CCurrentVector v = CurrentStationSampleAt(*fixture.station, At(row.seconds));
        EXPECT_NEAR(v.east, row.east, 2e-3f);
        EXPECT_EQ(v.north, 0.0f);
    }
    StationFixture fixture(false);
    EXPECT_EQ(CurrentStationSampleAt(*fixture.station, At(7200.0)).east, 5.0f) << "exactly, not interpolated";
    const CCurrentValue value = CurrentStationValueAt(*fixture.station, At(7200.0));
    EXPECT_FLOAT_EQ(value.speed, 5.0f);
    // The direction counts from north towards east.
    EXPECT_FLOAT_EQ(value.direction, static_cast<float>(std::numbers::pi / 2.0)) << "towards east";
}

TEST(CCurrentStationSet, TimeRangeAndWindowCache)
{
    const TempDeviceRoot device;   // a root of its own: another test's may be gone
    WriteDeviceFile(kPath, StationFile(8));
    // The end is set to 51900 s, well inside the events of the file, so the zero one second later
    // comes from the time limit and not from a lack of events.
    StationFixture fixture(false, 8, At(kCycle + 7200.0));
    EXPECT_NEAR(CurrentStationSampleAt(*fixture.station, At(kCycle + 7200.0)).east, 5.0f, 1e-3f) << "at the end time";
    EXPECT_EQ(CurrentStationSampleAt(*fixture.station, At(kCycle + 7201.0)).east, 0.0f) << "beyond it";
    EXPECT_EQ(CurrentStationSampleAt(*fixture.station, At(-1.0)).east, 0.0f) << "before the start";
    StationFixture later(false);
    CurrentStationSampleAt(*later.station, At(kCycle + 600.0));
    // Taken after the first sample, so the test does not depend on how many loads that one needed.
    const int32_t loads = later.set.WindowLoads();
    for (int s = 1200; s < kCycle; s += 600) CurrentStationSampleAt(*later.station, At(kCycle + s));
    EXPECT_EQ(later.set.WindowLoads(), loads) << "one window serves its cycle";
    // The next cycle lies outside the cached window and costs exactly one more load.
    CurrentStationSampleAt(*later.station, At(2.0 * kCycle + 600.0));
    EXPECT_EQ(later.set.WindowLoads(), loads + 1);
}

TEST(CCurrentStationSet, DamagedEventBlocksGiveNoWindow)
{
    const TempDeviceRoot device;   // a root of its own: another test's may be gone
    struct Row {
        const char* name;
        Bytes file;
        double seconds;
    };
    // Two events end at 22350 s, before the next event of the first kind at 44700 s. The 10-byte
    // file ends even before the blocks begin at byte 16.
    const Row rows[] = {
        {"record_two_on_of_another_port", StationFile(8, PortGuid(0x70)), 7200.0},
        {"block_ends_before_the_next_event", StationFile(2), 7200.0},
        {"first_event_after_t_no_previous", StationFile(8), -3000.0},
        {"file_shorter_than_the_offset", Bytes(10, 0), 7200.0},
        {"empty_file", Bytes{}, 7200.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteDeviceFile(kPath, row.file);
        // A new fixture after each write, so no window cached from the previous row's file can
        // answer.
        StationFixture fixture(false);
        int32_t error = 0;
        EXPECT_EQ(fixture.set.FindTideEventWindow(PortGuid(0x10), At(row.seconds), error), nullptr);
        EXPECT_NE(error, 0);
        // Sampling reports no error of its own here; a missing window shows as zero current.
        EXPECT_EQ(CurrentStationSampleAt(*fixture.station, At(row.seconds)).east, 0.0f);
    }
    StationFixture missing(false);
    int32_t error = 0;
    EXPECT_EQ(missing.set.FindTideEventWindow(PortGuid(0x55), At(7200.0), error), nullptr) << "unknown port";
}

TEST(CCurrentStationSet, SpringNeapFactor)
{
    StationFixture fixture(false);
    EXPECT_EQ(fixture.set.SpringNeapFactor(kP0 + 30.0), 0.0f) << "no phases";
    // Added in reverse order on purpose: the result must not depend on the order of the calls.
    fixture.set.AddPhase({kP0 + 7.0, 1});
    fixture.set.AddPhase({kP0, 0});
    EXPECT_EQ(fixture.set.SpringNeapFactor(kP0 + 1.0), 0.0f) << "not after the first phase + 2 days";
    // The factor falls from 1 at two days after the first phase to 0 at two days after the second,
    // 7 days later. Halfway, 3.5 / 7, it is 0.5.
    EXPECT_FLOAT_EQ(fixture.set.SpringNeapFactor(kP0 + 2.0 + 3.5), 0.5f);
    EXPECT_FLOAT_EQ(fixture.set.SpringNeapFactor(kP0 + 3.0), 1.0f - 1.0f / 7.0f);
    EXPECT_EQ(fixture.set.SpringNeapFactor(kP0 + 9.0), 0.0f) << "at the neap phase + 2 days";
}

TEST(CCurrentStationSet, StationWeightsByQuadrant)
{
    // Must come before the frame is made and positions are converted, which need the geodetic
    // database.
    ScopedLibrary library({{StartupSlot::CreateGeodeticDatabase, {&CreateGeodeticDatabase}}});
    const CGeoPos3 origin{52.0 * kDeg, 4.0 * kDeg, 0.0};
    CCoordinateSystem frame;
    MakeHorizontalCoordinateSystem(frame, origin);
    auto around = [&](double northM, double eastM) {
        CGeoPos3 p;
        HorizontalToGeodetic(p, {northM, eastM, 0.0}, frame);
        return CGeoPos{p.latitude, p.longitude};
    };
    CCurrentStationSet set(kPath, kBlockOffset, kP0, kP0 + 10.0, false, origin);
    CCurrentStation& near = set.AddStation(std::make_unique<CCurrentStation>(Table(), around(10000.0, 0.0), GUID{}));
    // The 10 m offsets here and in the next station keep them clear of a quadrant boundary.
    CCurrentStation& west = set.AddStation(std::make_unique<CCurrentStation>(Table(), around(-10.0, -20000.0), GUID{}));
    CCurrentStation& southEast = set.AddStation(std::make_unique<CCurrentStation>(Table(), around(-20000.0, 10.0), GUID{}));
    set.AddStation(std::make_unique<CCurrentStation>(Table(), around(0.0, 70000.0), GUID{}));   // beyond 60 km
    CStationWeights weights;
    ASSERT_TRUE(FindCurrentStationWeights(set, weights, around(0.0, 0.0)));
    float sum = 0.0f;
    for (int q = 0; q < 4; ++q) {
        // Compares pointers instead of assuming a slot for each station. Weights go by inverse
        // distance: 1/10, 1/20 and 1/20 per km, scaled to a sum of 1, give 0.5, 0.25 and 0.25.
        if (weights.stations[q] == &near) {
            EXPECT_NEAR(weights.weights[q], 0.5f, 1e-4f);
        } else if (weights.stations[q] == &west || weights.stations[q] == &southEast) {
            EXPECT_NEAR(weights.weights[q], 0.25f, 1e-4f);
        }
        sum += weights.weights[q];
    }
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    ASSERT_TRUE(FindCurrentStationWeights(set, weights, around(10000.5, 0.0)));
    EXPECT_EQ(weights.stations[0], &near) << "within a metre: alone";
    EXPECT_EQ(weights.weights[0], 1.0f);
    // The nearest station is about 190 km away, beyond the 60 km reach, so there is nothing to
    // weight.
    EXPECT_FALSE(FindCurrentStationWeights(set, weights, around(200000.0, 0.0)));

    CCurrentStationSet twins(kPath, kBlockOffset, kP0, kP0 + 10.0, false, origin);
    twins.AddStation(std::make_unique<CCurrentStation>(Table(), around(5000.0, 5000.0), GUID{}));
    CCurrentStation& later = twins.AddStation(std::make_unique<CCurrentStation>(Table(), around(5000.0, 5000.0), GUID{}));
    ASSERT_TRUE(FindCurrentStationWeights(twins, weights, around(0.0, 0.0)));
    int occupied = 0;
    for (int q = 0; q < 4; ++q) occupied += weights.stations[q] != nullptr;
    // Both stations fall into one quadrant, which keeps a single station. The weights object was
    // used before, so this also shows that old slots are emptied.
    EXPECT_EQ(occupied, 1);
    EXPECT_EQ(weights.stations[3], &later) << "equal distance: the later station";
}

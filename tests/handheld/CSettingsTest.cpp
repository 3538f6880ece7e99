// The settings record: defaults from an empty registry, the load rules for
// values out of range or of the wrong form, the registry form each setter
// writes, a failed write, and every setter's value read back by a second
// process (tests/handheld/probes/SettingsProbe.cpp).
#include "handheld/common/Vaerlo4Settings.h"
#include "tests/handheld/SettingsFixture.h"
#include "tests/support/ScopedRegistrySaveFaults.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/Geodesy/QvDatumTable.h"
#include "platform/Processes.h"

#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <sstream>

namespace {

using CSettingsTest = SettingsFixture;

// Loading must only read. The raw lookups after the value checks prove that building a record does
// not store the defaults it falls back to, so a value stays absent until a setter writes it.
TEST_F(CSettingsTest, EmptyRegistryGivesTheDefaultsAndWritesNothing)
{
    const CSettings settings(m_registry);
    EXPECT_EQ(settings.GPSDatum, WGS84Datum);
    EXPECT_STREQ(settings.GPSDatum->code, "WGE");
    EXPECT_EQ(settings.COG, 0.0f);
    // Positions are in radians, so -1000 lies far outside every real angle. It marks "no position
    // yet", and HasUsableLastPosition() rejects it further down without a separate flag.
    EXPECT_EQ(settings.LastPosition.latitude, -1000.0);
    EXPECT_EQ(settings.LastPosition.longitude, -1000.0);
    EXPECT_FALSE(settings.GPSFilter);
    EXPECT_FALSE(settings.AutoRoute);
    EXPECT_FALSE(settings.SimulatorOn);
    EXPECT_TRUE(settings.SoundEnabled);
    EXPECT_EQ(settings.UnitDepth, 0x6800Bu);
    EXPECT_EQ(settings.UnitDistanceSmall, 0x6800Bu);
    EXPECT_EQ(settings.UnitDistance, 0x6800Eu);
    EXPECT_EQ(settings.UnitSpeed, 0x9800Bu);
    EXPECT_EQ(settings.Baudrate, 4800);
    EXPECT_EQ(settings.Port, 7);
    EXPECT_FALSE(settings.Open);
    EXPECT_EQ(settings.DistanceCalcMode, 1);
    EXPECT_EQ(settings.GeoEditStyle, 1);
    EXPECT_EQ(settings.PlotPosX, 0.5f);
    EXPECT_EQ(settings.PlotPosY, 0.5f);
    EXPECT_TRUE(settings.DrawCompassNeedle && settings.DrawScale && settings.DrawTrack);
    EXPECT_TRUE(settings.NavigationVisible && settings.AutoCursorPos);
    EXPECT_EQ(settings.SegmentCount, 5);
    EXPECT_EQ(settings.SegmentTime, 120);
    EXPECT_TRUE(settings.ShowIMOCircles && settings.ShowRouteNames && settings.ShowRoutepointNames &&
                settings.ShowTrackNames && settings.ShowWaypointNames && settings.ShowWaypoints);
    EXPECT_EQ(settings.TrackingMode, 0);
    EXPECT_TRUE(settings.Backchart.IsEmpty() && settings.Frontchart.IsEmpty());
    EXPECT_EQ(settings.DefaultRadius, 50.0f);
    EXPECT_EQ(settings.DefaultProximity, 50.0f);
    EXPECT_EQ(settings.PointIndex, -1);
    EXPECT_TRUE(settings.Automatic);
    EXPECT_TRUE(settings.Dir);                         // stored 0 by default
    EXPECT_FALSE(settings.HasUsableLastPosition());
    EXPECT_FALSE(GetRaw(u"", u"").present);
    EXPECT_FALSE(GetRaw(u"GPS", u"GPS datum").present);
    EXPECT_FALSE(GetRaw(u"View", u"TrackingMode").present);
}

// Integers through their stored REG_DWORD, read back through the record.
TEST_F(CSettingsTest, IntegersOutsideTheirRangeFallBack)
{
    // The pointer to member lets one loop check several fields: each row names the registry value
    // it stores and the field that value must reach. A new case needs only a new row.
    struct Row {
        const char* name;
        const char16_t* section;
        const char16_t* value;
        int32_t stored;
        int32_t expected;
        int32_t CSettings::*member;
    };
    // The rows sit on both sides of each limit. TrackingMode keeps 1 and 7 but turns 8 and -1 into
    // 0; DistanceCalcMode keeps 0 and 2 but turns 3 and -1 into 1, its default. The blank at the
    // end of the CursorShape name belongs to the name, and a lookup without it would miss the
    // value.
    const Row rows[] = {
        {"tracking_mode_8", u"View", u"TrackingMode", 8, 0, &CSettings::TrackingMode},
        {"tracking_mode_-1", u"View", u"TrackingMode", -1, 0, &CSettings::TrackingMode},
        {"tracking_mode_7", u"View", u"TrackingMode", 7, 7, &CSettings::TrackingMode},
        {"tracking_mode_1", u"View", u"TrackingMode", 1, 1, &CSettings::TrackingMode},
        {"distance_mode_3", u"View", u"DistanceCalcMode", 3, 1, &CSettings::DistanceCalcMode},
        {"distance_mode_-1", u"View", u"DistanceCalcMode", -1, 1, &CSettings::DistanceCalcMode},
        {"distance_mode_2", u"View", u"DistanceCalcMode", 2, 2, &CSettings::DistanceCalcMode},
        {"distance_mode_0", u"View", u"DistanceCalcMode", 0, 0, &CSettings::DistanceCalcMode},
        {"cursor_shape_name_with_blank", u"View", u"CursorShape ", 3, 3, &CSettings::CursorShape},
        {"baudrate_as_stored", u"COM", u"Baudrate", 38400, 38400, &CSettings::Baudrate},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Values stored by earlier rows stay in the registry. That does no harm, because a row
        // overwrites its own value first and then looks at one member only.
        PutRaw(row.section, row.value, REG_DWORD, &row.stored, 4);
        const CSettings settings(m_registry);
        EXPECT_EQ(settings.*row.member, row.expected);
    }
}

// A value counts only if both its registry type and its size fit. Each case below breaks one of
// the two, and the stored data would mostly give something other than the default if it were
// taken, such as port 1 or baud rate 3.
TEST_F(CSettingsTest, ValuesOfTheWrongFormGiveTheirDefaults)
{
    const uint32_t dword = 3;
    const double eightBytes = 1.25;
    const uint16_t twoBytes = 1;
    PutRaw(u"View", u"PlotPos X", REG_DWORD, &dword, 4);                 // a real stored as a DWORD
    // The course is kept as a 4-byte float, unlike the latitude and longitude, which are 8-byte
    // doubles. A double stored here therefore has the right type but the wrong size.
    PutRaw(u"GPS", u"COG", REG_BINARY, &eightBytes, 8);                  // a course of 8 bytes
    PutRaw(u"COM", u"Port", REG_DWORD, &twoBytes, 2);                    // a DWORD of 2 bytes
    PutRaw(u"COM", u"Baudrate", REG_BINARY, &dword, 4);                  // an integer as binary
    // The text "0" takes 4 bytes in UTF-16 with its terminator, the same size as a DWORD, so only
    // the type check can turn it away. Sound is on by default, so a wrongly accepted 0 would show.
    PutRaw(u"Sound", u"Enabled", REG_SZ, u"0", 4);                       // a flag as text
    PutRaw(u"View", u"Backchart", REG_DWORD, &dword, 4);                 // a text as a DWORD
    PutRaw(u"Routes", u"GUID", REG_BINARY, &eightBytes, 8);              // a GUID of 8 bytes
    const CSettings settings(m_registry);
    EXPECT_EQ(settings.PlotPosX, 0.5f);
    EXPECT_EQ(settings.COG, 0.0f);
    EXPECT_EQ(settings.Port, 7);
    EXPECT_EQ(settings.Baudrate, 4800);
    EXPECT_TRUE(settings.SoundEnabled);
    EXPECT_TRUE(settings.Backchart.IsEmpty());
    EXPECT_EQ(settings.RouteGUID.Data1, 0u);
}

// Dir is the stored number turned round: zero gives true, and the other values tried, 5 and -1
// included, give false. Reading it like an ordinary flag would reverse it.
TEST_F(CSettingsTest, DirIsTrueOnlyForAStoredZero)
{
    for (const int32_t stored : {0, 1, 5, -1}) {
        SCOPED_TRACE(stored);
        PutRaw(u"Routes", u"Dir", REG_DWORD, &stored, 4);
        // A new record is built for each stored value, because the fields are filled from the
        // registry when the record is constructed.
        EXPECT_EQ(CSettings(m_registry).Dir, stored == 0);
    }
}

TEST_F(CSettingsTest, UnitsTheTableDoesNotKnowOrOfAnotherQuantityGiveTheDefault)
{
    struct Row {
        const char* name;
        uint32_t stored;
        uint32_t expected;
    };
    // A unit must exist and also measure the right quantity. 0x9800B is the default speed unit, so
    // it is known, yet as a depth it gives 0x6800B. The two prefix rows differ from that default
    // only in their last digits: 0 and 0x16, which is 22, are refused where 0xB, or 11, is
    // accepted.
    const Row rows[] = {
        {"nautical_mile_kept", 0x60006, 0x60006},
        {"foot_kept", 0x60002, 0x60002},
        {"speed_unit_as_depth", 0x9800B, 0x6800B},
        {"quantity_past_the_table", 0x15800B, 0x6800B},
        {"prefix_0", 0x68000, 0x6800B},
        {"prefix_22", 0x68016, 0x6800B},
        {"table_index_past_the_units", 0x60FFF, 0x6800B},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PutRaw(u"Locale", u"Unit depth", REG_DWORD, &row.stored, 4);
        EXPECT_EQ(CSettings(m_registry).UnitDepth, row.expected);
    }
}

TEST_F(CSettingsTest, RealsAFloatCannotHoldGiveTheDefault)
{
    // The largest float is about 3.4e38, so 1e300 does not fit, and converting such a double to
    // float is undefined in C++. The range has to be checked before the conversion. Infinity and
    // NaN also end at the default of 50.
    const double rows[] = {1e300, -1e300, std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
    for (const double stored : rows) {
        SCOPED_TRACE(stored);
        PutRaw(u"Routes", u"Default Radius", REG_BINARY, &stored, 8);
        EXPECT_EQ(CSettings(m_registry).DefaultRadius, 50.0f);
    }
    // An eighth is exact in both double and float, so the value can be compared without a
    // tolerance after it is narrowed.
    const double kept = 0.125;
    PutRaw(u"Routes", u"Default Radius", REG_BINARY, &kept, 8);
    EXPECT_EQ(CSettings(m_registry).DefaultRadius, 0.125f);
}

TEST_F(CSettingsTest, UnknownGPSDatumFallsBackToWGS84AndTheRestStillLoads)
{
    // The port is stored next to the bad datum to show that an unknown datum code does not stop
    // the other values from loading.
    const int32_t port = 3;
    PutRaw(u"COM", u"Port", REG_DWORD, &port, 4);
    // The size is in bytes and includes the terminator: 7 characters and a zero, at 2 bytes each,
    // make 16.
    PutRaw(u"GPS", u"GPS datum", REG_SZ, u"NO-SUCH", 16);
    const CSettings settings(m_registry);
    EXPECT_EQ(settings.GPSDatum, WGS84Datum);
    EXPECT_EQ(settings.Port, 3);
    const RawValue stored = GetRaw(u"GPS", u"GPS datum");         // left for the user to change
    // A load that replaced the unknown code with "WGE" would leave 8 bytes here, so the unchanged
    // 16 show that the fallback lives in memory only.
    EXPECT_EQ(stored.bytes.size(), 16u);

    // A known code of another case finds its datum.
    PutRaw(u"GPS", u"GPS datum", REG_SZ, u"rd-old", 14);
    EXPECT_EQ(CSettings(m_registry).GPSDatum, RDOldDatum);
}

TEST_F(CSettingsTest, LastPositionIsUsableOnlyInsideTheTest)
{
    struct Row {
        const char* name;
        double lat, lon;
        bool usable;
    };
    // Both limits are inclusive: a latitude of exactly half pi passes, and the very next double
    // above it fails. Longitude may reach two pi in either direction. NaN compares false with
    // everything, so a check that only rejects values beyond a limit would let it through; the
    // test has to ask whether the value lies inside.
    const Row rows[] = {
        {"lat_exactly_half_pi", std::numbers::pi / 2, 0.0, true},
        {"lat_past_half_pi", std::nextafter(std::numbers::pi / 2, 4.0), 0.0, false},
        {"lon_exactly_two_pi", 0.0, 2 * std::numbers::pi, true},
        {"lon_minus_two_pi", 0.0, -2 * std::numbers::pi, true},
        {"no_position", -1000.0, -1000.0, false},
        {"nan", std::numeric_limits<double>::quiet_NaN(), 0.0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PutRaw(u"GPS", u"Lat", REG_BINARY, &row.lat, 8);
        PutRaw(u"GPS", u"Long", REG_BINARY, &row.lon, 8);
        EXPECT_EQ(CSettings(m_registry).HasUsableLastPosition(), row.usable);
    }
}

TEST_F(CSettingsTest, SettersWriteTheRegistryForm)
{
    CSettings settings(m_registry);
    // The setter takes floats, but the registry holds doubles, as the byte comparisons below show.
    // 0.25 and -0.5 are exact in both types; a value such as 0.1F would widen to a double with
    // different bytes from 0.1.
    settings.SetSimulator(true, 0.25f, -0.5f);
    EXPECT_EQ(GetRaw(u"Simulator", u"AutoRoute").type, REG_DWORD);
    EXPECT_EQ(GetRaw(u"Simulator", u"AutoRoute").bytes, BytesOf<uint32_t>(1));
    EXPECT_EQ(GetRaw(u"Simulator", u"Rudder").type, REG_BINARY);
    EXPECT_EQ(GetRaw(u"Simulator", u"Rudder").bytes, BytesOf(0.25));
    EXPECT_EQ(GetRaw(u"Simulator", u"Throttle").bytes, BytesOf(-0.5));

    settings.SetSimulatorOn(true);
    // A registry value is found by its name, so this spelling is part of the stored form. Changing
    // it would leave values that are already stored unread.
    EXPECT_EQ(GetRaw(u"Simulator", u"Simluator on").bytes, BytesOf<uint32_t>(1));

    settings.SetTrackingMode(9);                        // stored unchanged, loaded as 0
    EXPECT_EQ(settings.TrackingMode, 9);
    EXPECT_EQ(GetRaw(u"View", u"TrackingMode").bytes, BytesOf<int32_t>(9));
    EXPECT_EQ(CSettings(m_registry).TrackingMode, 0);

    settings.SetGPSDatum(*RDOldDatum);
    const RawValue datum = GetRaw(u"GPS", u"GPS datum");
    EXPECT_EQ(datum.type, REG_SZ);
    EXPECT_EQ(datum.bytes.size(), 14u);                 // "RD-OLD" and its terminator, UTF-16
    EXPECT_EQ(CSettings(m_registry).GPSDatum, RDOldDatum);

    settings.SetFrontchart(settings.Frontchart);        // its own text: written all the same
    EXPECT_TRUE(GetRaw(u"View", u"Frontchart").present);
}

TEST_F(CSettingsTest, LastPositionWithoutAValidFixWritesOnlyTheCourse)
{
    CSettings settings(m_registry);
    // With the last argument false the position still reaches the member, as the latitude check at
    // the end of this half shows, but saving leaves Lat and Long out of the registry. A position
    // without a fix thus never replaces a stored one.
    settings.SetLastPosition(1.5f, CGeoPos{0.9, 0.08}, false);
    settings.SaveLastPosition();
    EXPECT_EQ(GetRaw(u"GPS", u"COG").bytes, BytesOf(1.5f));
    EXPECT_EQ(GetRaw(u"GPS", u"COG").type, REG_BINARY);
    EXPECT_FALSE(GetRaw(u"GPS", u"Lat").present);
    EXPECT_FALSE(GetRaw(u"GPS", u"Long").present);
    EXPECT_EQ(settings.LastPosition.latitude, 0.9);

    // Course and position are the same as before and only the validity changes. Saving must still
    // write Lat and Long, so comparing the numbers alone is not enough to decide that nothing is
    // waiting.
    settings.SetLastPosition(1.5f, CGeoPos{0.9, 0.08}, true);
    settings.SaveLastPosition();
    EXPECT_EQ(GetRaw(u"GPS", u"Lat").bytes, BytesOf(0.9));
    EXPECT_EQ(GetRaw(u"GPS", u"Long").bytes, BytesOf(0.08));
}

// While sailing the position changes every second: it is kept in memory and
// written as one hive save for the three values when the owner asks (and at
// the end), never when nothing changed.
TEST_F(CSettingsTest, TheLastPositionIsOneSaveAndNoneWhenUnchanged)
{
    {
        // The inner block makes the record end before the registry is read again; its destructor
        // is what writes the position set in the last step.
        CSettings settings(m_registry);
        // Built without an error, this object lets saves succeed and only counts them. It is
        // declared after the record and so goes first, which leaves the record's final save
        // outside the count.
        ScopedRegistrySaveFaults saves;
        // The last pass leaves course 1.0 and longitude 0.08 + 0.001 * 10. The checks below repeat
        // that same expression, so the bytes agree exactly despite rounding.
        for (int i = 1; i <= 10; ++i) settings.SetLastPosition(0.1f * i, CGeoPos{0.9, 0.08 + 0.001 * i}, true);
        EXPECT_EQ(saves.Saves(), 0) << "kept in memory";
        settings.SaveLastPosition();
        EXPECT_EQ(saves.Saves(), 1) << "COG, Lat and Long in one save";
        EXPECT_EQ(GetRaw(u"GPS", u"COG").bytes, BytesOf(1.0f));
        EXPECT_EQ(GetRaw(u"GPS", u"Long").bytes, BytesOf(0.08 + 0.001 * 10));
        settings.SaveLastPosition();
        // Setting the values that were just saved must not mark them as changed, so the count
        // stays at 1 after the next request to save.
        settings.SetLastPosition(1.0f, CGeoPos{0.9, 0.08 + 0.001 * 10}, true);
        settings.SaveLastPosition();
        EXPECT_EQ(saves.Saves(), 1) << "nothing changed, nothing saved";
        settings.SetPort(3);
        // The count is read here instead of assumed, so the checks that follow measure only what
        // happens after the port was first set.
        const int afterPort = saves.Saves();
        settings.SetPort(3);
        EXPECT_EQ(saves.Saves(), afterPort) << "the same value again saves nothing";
        settings.SetLastPosition(1.0f, CGeoPos{0.91, 0.5}, true);
        EXPECT_EQ(saves.Saves(), afterPort);
    }
    // The end wrote the last position.
    EXPECT_EQ(CSettings(m_registry).LastPosition.latitude, 0.91);
    EXPECT_EQ(CSettings(m_registry).LastPosition.longitude, 0.5);
}

// A full or read-only card: the write does not throw, the member holds the
// new value, the owner is told once per run of failures, and the waiting
// writes are saved once the card takes them again.
TEST_F(CSettingsTest, AFailedWriteKeepsTheValueTellsOnceAndIsSavedLater)
{
    // Each row has its own course, also used as the longitude. The second row finds the first
    // row's values in the registry, and an equal position would count as unchanged and give no
    // failed write. 0.5 and 0.75 are exact in float and double.
    struct Row {
        const char* what;
        platform::SystemError error;
        float course;
    };
    const Row rows[] = {{"full", platform::kErrorDiskFull, 0.5f}, {"read-only", platform::kErrorWriteProtect, 0.75f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CSettings settings(m_registry);
        int told = 0;
        auto tell = [&told](int32_t) { ++told; };
        settings.OnSaveFailed = decltype(settings.OnSaveFailed)::To(tell);
        // Only the difference is checked later, so the test does not depend on the count a new
        // record starts with.
        const uint32_t failedBefore = settings.FailedWrites();
        {
            // Saves fail with the row's error until this block ends. After it they work again,
            // which is what lets the later RetryUnsaved() succeed.
            ScopedRegistrySaveFaults faults(row.error);
            settings.SetPort(4);
            settings.SetBaudrate(9600);
            settings.SetLastPosition(row.course, CGeoPos{0.9, row.course}, true);
            settings.SaveLastPosition();
            EXPECT_EQ(told, 1) << "once for the run of failures";
            // Port and baud rate fail once each, and the last position fails once although it
            // carries COG, Lat and Long, because the three go in one save: 1 + 1 + 1 = 3.
            EXPECT_EQ(settings.FailedWrites() - failedBefore, 3U);
            EXPECT_TRUE(settings.HasUnsavedValues());
            EXPECT_EQ(settings.Port, 4) << "the member holds the new value";
            EXPECT_EQ(CSettings(m_registry).Port, 7) << "the registry does not";
            // A retry that fails belongs to the same run of failures, so the count of calls to the
            // owner must stay at 1 afterwards.
            EXPECT_FALSE(settings.RetryUnsaved()) << "still failing";
            EXPECT_EQ(told, 1);
        }
        EXPECT_TRUE(settings.RetryUnsaved());
        EXPECT_FALSE(settings.HasUnsavedValues());
        const CSettings stored(m_registry);
        EXPECT_EQ(stored.Port, 4);
        EXPECT_EQ(stored.Baudrate, 9600);
        EXPECT_EQ(stored.LastPosition.longitude, static_cast<double>(row.course));
        EXPECT_EQ(stored.COG, row.course);
        // Back to the defaults for the next row.
        settings.SetPort(7);
        // Without this reset the next row would find 4 and 9600 already stored. Setting them again
        // would save nothing, so no write could fail, and its check that the registry still holds
        // port 7 would break.
        settings.SetBaudrate(4800);
    }
}

// ---- a second process reads what the setters wrote ---------------------------------------------

std::map<std::string, std::string> RunSettingsProbe(const TempDeviceRoot& device)
{
    platform::ProcessStart start;
    // The child gets the path of the temporary device root through its environment, so that it
    // works on the registry this test wrote.
    start.environment = {"VAERLO_DEVICE=" + device.Path()};
    start.captureOutput = true;
    platform::Process* process = nullptr;
    std::map<std::string, std::string> values;
    // ASSERT_EQ returns without a value and cannot be used in a function that returns a map. A
    // failed start is reported here, and the empty map then stops the caller at its first missing
    // name.
    EXPECT_EQ(platform::StartProcess(QV_SETTINGS_PROBE, start, process), platform::kErrorNone);
    if (process == nullptr) return values;
    // The output is read before waiting for the exit. The other way round, a child that fills the
    // pipe would block on its write while this process waits for it to end.
    std::istringstream lines(platform::ReadProcessOutput(process));
    int32_t exitCode = -1;
    platform::WaitForProcess(process, platform::kWaitForever, exitCode);
    platform::CloseProcess(process);
    EXPECT_EQ(exitCode, 0);
    for (std::string line; std::getline(lines, line);) {
        // The line is split at its first equals sign, so "Port=2" gives "Port" and "2", and a
        // value may itself contain the sign. Lines without one are skipped.
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

TEST_F(CSettingsTest, EverySettersValueSurvivesARestart)
{
    {
        // The record must be gone before the probe starts. No SaveLastPosition() call follows the
        // setters, so COG, Lat and Long reach the registry only when the record is destroyed.
        CSettings settings(m_registry);
        settings.SetBackchart(CStr("\\Storage Card\\MXJ2 Charts\\Wadden\\Back.mxj2"));
        settings.SetFrontchart(CStr("\\Storage Card\\MXJ2 Charts\\Wadden\\Front.mxj2"));
        settings.SetBaudrate(38400);
        settings.SetPort(2);
        settings.SetOpen(true);
        settings.SetGPSDatum(*RDOldDatum);
        settings.SetGPSFilter(true);
        settings.SetDrawCompassNeedle(false);
        settings.SetDrawScale(false);
        settings.SetDrawTrack(false);
        settings.SetTrackingMode(5);
        settings.SetTrackingZoom100(true);
        settings.SetNavigationType(1);
        settings.SetNavigationVisible(false);
        settings.SetSimulatorOn(true);
        settings.SetSimulator(true, 0.25f, -0.5f);
        settings.SetSoundEnabled(false);
        settings.SetUnitDepth(0x60002);
        settings.SetUnitDistanceSmall(0x60003);
        settings.SetUnitDistance(0x60006);
        settings.SetUnitSpeed(0x90002);
        settings.SetUTCOffset(-90);
        settings.SetLastPosition(0.75f, CGeoPos{0.92, 0.084}, true);
    }
    // Where the first test lists a default, the value here differs from it, so a setting that was
    // lost cannot pass by falling back. Units come back in decimal: 0x60002 is 393218 and 0x90002
    // is 589826.
    const std::map<std::string, std::string> expected = {
        {"Backchart", "\\Storage Card\\MXJ2 Charts\\Wadden\\Back.mxj2"},
        {"Frontchart", "\\Storage Card\\MXJ2 Charts\\Wadden\\Front.mxj2"},
        {"Baudrate", "38400"},
        {"Port", "2"},
        {"Open", "1"},
        {"GPSDatum", "RD-OLD"},
        {"GPSFilter", "1"},
        {"DrawCompassNeedle", "0"},
        {"DrawScale", "0"},
        {"DrawTrack", "0"},
        {"TrackingMode", "5"},
        {"TrackingZoom100", "1"},
        {"NavigationType", "1"},
        {"NavigationVisible", "0"},
        {"SimulatorOn", "1"},
        {"AutoRoute", "1"},
        {"Rudder", "0.25"},
        {"Throttle", "-0.5"},
        {"SoundEnabled", "0"},
        {"UnitDepth", "393218"},
        {"UnitDistanceSmall", "393219"},
        {"UnitDistance", "393222"},
        {"UnitSpeed", "589826"},
        {"UTCOffset", "-90"},
        {"COG", "0.75"},
        {"Lat", "0.92"},
        {"Long", "0.084"},
    };
    const std::map<std::string, std::string> read = RunSettingsProbe(m_library.Device());
    for (const auto& [name, value] : expected) {
        SCOPED_TRACE(name);
        const auto found = read.find(name);
        // This has to stop the test, because the next line reads through the iterator, which must
        // not be the end of the map.
        ASSERT_NE(found, read.end());
        EXPECT_EQ(found->second, value);
    }
}

} // namespace

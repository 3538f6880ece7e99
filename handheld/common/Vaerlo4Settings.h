// Vaerlo4Settings.h: CSettings, every user setting of the handheld program.
//
// The program's composition root (handheld/wnd/NavigationProgram.h) holds
// one record for the whole run and gives it to the main window and the
// forms. The constructor loads every value from the per-user program key
// (RegistryKeyKind::User, HKEY_CURRENT_USER\Software\Quorvane\Vaerlo\4R
// Mobile\<section>); readers use the members directly; each setter stores
// its argument and writes the registry value at once. Nothing is saved at
// shut-down.
//
// Every stored value is one row of the settings table in
// Vaerlo4Settings.cpp: section, value name, member, registry form, default,
// load rule and who writes it; the loader and the setters both read it.
//
// Registry forms: flag = 4-byte REG_DWORD 0/1 (any non-zero reads true);
// integer = 4-byte REG_DWORD, signed; real = 8-byte REG_BINARY double
// (members held as float are narrowed on load and widened on write); course =
// 4-byte REG_BINARY, the bits of a float; time = 8-byte REG_BINARY DateTime;
// GUID = 16-byte REG_BINARY; text = REG_SZ (Windows-1252 in the record).
//
// Loading never fails and never writes: a missing value, a value of another
// type or size, or one outside what the program can use gives that value's
// default:
//   - "TrackingMode" keeps 1..7, anything else is 0; "DistanceCalcMode" keeps
//     0..2, anything else is 1;
//   - a unit id that the unit table does not know, or of another quantity
//     (a speed unit as the depth unit), gives the default unit: the unit
//     conversions would throw at every start;
//   - a real that a float member cannot hold (NaN, infinite, beyond the
//     float range) gives the default;
//   - a "GPS datum" code that no built-in datum of class 3 or lower has gives
//     WGS 1984 (the stored text is left as it is until the user sets one),
//     where the device threw from the constructor at every start.
// The stored name "Simluator on" keeps its spelling: stored settings use it.
//
// Saving. A setter stores its argument in the member and writes the value at
// once, except the own ship's last position: SetLastPosition only keeps it,
// SaveLastPosition writes "COG", "Lat" and "Long" in one registry save (the
// owner calls it every few seconds while sailing), and the destructor writes
// what is still unsaved.
//
// A write that fails (a full or read-only card) never throws: the member
// keeps the new value, the write waits in the record and is tried again by
// RetryUnsaved and by the next write of the same value. The log names the
// first failure of a streak (MakeErrorText with this file's line: the error's
// text) and its end with the count of the writes that failed; the host's
// lines of the retries in between stay out of it. OnSaveFailed tells the
// owner at the start of a streak, so that the voyage goes on and the user is
// told. Only the user-interface thread uses the record.
#pragma once

#include "QvLibC/Base/QvCallback.h"
#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvGuid.h"
#include "QvLibC/Base/QvRegistryApp.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Base/QvUnitTable.h"
#include "QvLibC/Geodesy/QvDatum.h"
#include "QvLibC/Geodesy/QvGeoPos.h"

#include <cstdint>
#include <functional>
#include <map>
#include <source_location>
#include <string>

// "Lat" and "Long" before any position was stored (radians; fails the
// validity test of HasUsableLastPosition).
constexpr double kNoPosition = -1000.0;

class CSettings {
public:
    // Loads every value through `registry`, which must outlive the record.
    // Needs the geodetic database (LibraryInitialize with the geodesy slot).
    explicit CSettings(const CRegistryApp& registry);
    // Writes a last position not yet saved.
    ~CSettings();
    CSettings(const CSettings&) = delete;
    CSettings& operator=(const CSettings&) = delete;

    // Whether LastPosition is a position to hand to the own ship:
    // |latitude| <= pi/2 and |longitude| <= 2 pi (the device's test).
    bool HasUsableLastPosition() const;

    // The own ship's course over ground (radians) and position (radians):
    // the members take all three values; SaveLastPosition writes GPS "COG"
    // and, when a valid position came since the last save, "Lat" and "Long".
    void SetLastPosition(float courseRad, const CGeoPos& position, bool positionValid);
    // Writes what SetLastPosition kept, as one registry save; nothing when
    // nothing changed since the last save.
    void SaveLastPosition();

    // ---- writes that failed
    // Called with the registry error when a write fails while no other
    // waits: the start of a run of failures.
    CCallback<void(int32_t error)> OnSaveFailed;
    bool HasUnsavedValues() const { return !m_unsaved.empty(); }
    // Writes that failed since the record was made (a form compares it
    // around its OK to tell the user at once).
    uint32_t FailedWrites() const { return m_failedWrites; }
    // Tries the waiting writes again, oldest value name first, up to the
    // first that still fails; true when none waits any more.
    bool RetryUnsaved();

    void SetBackchart(const CStr& path);
    void SetFrontchart(const CStr& path);
    void SetBaudrate(int32_t baudrate);
    void SetPort(int32_t port);
    void SetOpen(bool open);
    void SetGPSDatum(const CDatum& datum);
    void SetGPSFilter(bool filter);
    void SetDrawCompassNeedle(bool draw);
    void SetDrawScale(bool draw);
    void SetDrawTrack(bool draw);
    // Stored as given; the next load keeps only 1..7.
    void SetTrackingMode(int32_t mode);
    void SetTrackingZoom100(bool zoom100);
    void SetNavigationType(int32_t type);
    void SetNavigationVisible(bool visible);
    void SetSimulatorOn(bool on);
    // Writes "AutoRoute", "Rudder", "Throttle" in this order.
    void SetSimulator(bool autoRoute, float rudder, float throttle);
    void SetSoundEnabled(bool enabled);
    void SetUnitDepth(UnitId unit);
    void SetUnitDistanceSmall(UnitId unit);
    void SetUnitDistance(UnitId unit);
    void SetUnitSpeed(UnitId unit);
    void SetUTCOffset(int32_t minutes);

    // GPS
    float COG = 0.0f;                                 // radians true, last course over ground
    const CDatum* GPSDatum = nullptr;                 // built-in record of the geodetic database, not owned
    bool GPSFilter = false;
    CGeoPos LastPosition{kNoPosition, kNoPosition};   // radians
    // Simulator
    bool AutoRoute = false;
    bool SimulatorOn = false;
    float Rudder = 0.0f;
    float Throttle = 0.0f;
    // Sound
    bool SoundEnabled = true;
    // Locale
    UnitId UnitDepth = kUnitMetre;
    UnitId UnitDistanceSmall = kUnitMetre;
    UnitId UnitDistance = kUnitKilometre;
    UnitId UnitSpeed = kUnitMetrePerSecond;
    int32_t UTCOffset = 0;                            // minutes added to UTC in displayed times
    // COM
    bool Open = false;                                // communication with the GPS was running
    int32_t Baudrate = 4800;                          // bits per second
    int32_t Port = 7;                                 // "COM<n>:"
    // View
    bool AutoCursorPos = true;
    int32_t CursorShape = 0;
    int32_t DistanceCalcMode = 1;                     // 0..2
    bool DrawCompassNeedle = true;
    bool DrawScale = true;
    bool DrawTrack = true;
    int32_t NavigationType = 0;                       // label set of the info panel, 0 or 1
    int32_t GeoEditStyle = 1;
    float PlotPosX = 0.5f;
    float PlotPosY = 0.5f;
    int32_t TrackingMode = 0;                         // 0..7
    bool TrackingZoom100 = false;
    CStr Backchart;                                   // chart file path, empty: none
    CStr BackchartDef;
    CStr Frontchart;
    CStr FrontchartDef;
    bool NavigationVisible = true;
    int32_t SegmentCount = 5;
    int32_t SegmentTime = 120;
    bool ShowIMOCircles = true;
    bool ShowRouteNames = true;
    bool ShowRoutepointNames = true;
    bool ShowTrackNames = true;
    bool ShowWaypointNames = true;
    bool ShowWaypoints = true;
    int32_t TrackPointInterval = 0;
    int32_t TrackTimeInterval = 0;
    // Routes
    float DefaultRadius = 50.0f;
    double DOGRoute = 0.0;
    GUID RouteGUID{};
    int32_t PointIndex = -1;
    bool Automatic = true;
    bool Dir = true;                                  // true when the stored integer is 0
    DateTime StartTime = 0.0;
    // Waypoints
    float DefaultProximity = 50.0f;
    // Navigation
    double DOGTotal = 0.0;

private:
    using Where = std::source_location;

    // Stores `value` in `kMember` and writes it (see Write).
    template <auto kMember, typename Value>
    void Assign(const Value& value, Where where = Where::current());
    // Writes the member's value in the form its row of the settings table
    // gives; a failed write waits (see Store), naming the setter's line in
    // the log.
    template <auto kMember>
    void Write(Where where = Where::current());

    // A registry write; sets its error.
    using Writer = std::function<void(int32_t& error)>;
    // Runs the write; on failure keeps it under `key` ("section\name") until
    // it succeeds (a later write of the same value replaces it).
    void Store(const std::string& key, Where where, Writer write);
    // Logs the end of a failure streak once nothing waits any more.
    void EndStreakWhenSaved();

    const CRegistryApp& m_registry;
    std::map<std::string, Writer> m_unsaved;
    uint32_t m_failedWrites = 0;
    uint32_t m_streakFailures = 0;     // writes and retries failed since nothing waited
    // What SetLastPosition kept for SaveLastPosition.
    bool m_courseUnsaved = false;
    bool m_positionUnsaved = false;
    CGeoPos m_positionToSave{kNoPosition, kNoPosition};
};

// Vaerlo4Settings.cpp: loading and storing the settings record.
//
// Sections: load helpers, the constructor's sections in load order, the
// setters, the write helpers.
#include "handheld/common/Vaerlo4Settings.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvRegistry.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "platform/Log.h"

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// CRegistryApp key kind of the per-user program key.
constexpr int32_t kUserKey = 1;

// Datum classes 1..3 are offered on the handheld.
constexpr uint32_t kDatumLevel = 3;

constexpr int32_t kLastTrackingMode = 7;
constexpr int32_t kLastDistanceCalcMode = 2;
constexpr int32_t kDefaultDistanceCalcMode = 1;

const CDatumTable& Datums()
{
    if (GeodeticDatabase == nullptr || GeodeticDatabase->DatumTable() == nullptr)
        throw CException("CSettings: the geodetic database is not started");
    return *GeodeticDatabase->DatumTable();
}

} // namespace

// ---- loading ----------------------------------------------------------------------

CSettings::CSettings(const CRegistryApp& registry)
    : m_registry(registry)
{
    LoadGPS();
    LoadSimulator();
    LoadSound();
    LoadLocale();
    LoadCOM();
    LoadView();
    LoadRoutes();
    LoadWaypoints();
    LoadNavigation();
    m_positionToSave = LastPosition;
}

bool CSettings::ReadFlag(const char* section, const char* name, bool defaultValue) const
{
    return m_registry.ReadBool(kUserKey, section, name, defaultValue);
}

int32_t CSettings::ReadInteger(const char* section, const char* name, int32_t defaultValue) const
{
    return m_registry.ReadInteger(kUserKey, section, name, defaultValue);
}

double CSettings::ReadReal(const char* section, const char* name, double defaultValue) const
{
    return m_registry.ReadDouble(kUserKey, section, name, defaultValue);
}

float CSettings::ReadFloat(const char* section, const char* name, float defaultValue) const
{
    const double stored = ReadReal(section, name, defaultValue);
    // Converting a double beyond the float range is undefined behaviour.
    if (!std::isfinite(stored) || std::fabs(stored) > std::numeric_limits<float>::max()) return defaultValue;
    return static_cast<float>(stored);
}

UnitId CSettings::ReadUnit(const char* section, const char* name, UnitId defaultValue) const
{
    const auto stored = static_cast<UnitId>(ReadInteger(section, name, static_cast<int32_t>(defaultValue)));
    const bool sameQuantity = (stored >> 16) == (defaultValue >> 16);
    return IsValidUnitId(stored) && sameQuantity ? stored : defaultValue;
}

CStr CSettings::ReadText(const char* section, const char* name) const
{
    return m_registry.ReadStringDef(kUserKey, section, name, CStr());
}

void CSettings::LoadGPS()
{
    const auto cogBits = m_registry.ReadBinary32(kUserKey, "GPS", "COG", std::bit_cast<int32_t>(0.0f));
    COG = std::bit_cast<float>(cogBits);
    LastPosition.latitude = ReadReal("GPS", "Lat", kNoPosition);
    LastPosition.longitude = ReadReal("GPS", "Long", kNoPosition);
    const CDatumTable& datums = Datums();
    const CStr code = m_registry.ReadStringDef(kUserKey, "GPS", "GPS datum", CStr(WGS84Datum->code));
    int32_t error = 0;
    GPSDatum = datums.FindByCode(code.Text(), kDatumLevel, error);
    if (GPSDatum == nullptr) GPSDatum = WGS84Datum;
    GPSFilter = ReadFlag("GPS", "GPS filter", false);
}

void CSettings::LoadSimulator()
{
    AutoRoute = ReadFlag("Simulator", "AutoRoute", false);
    SimulatorOn = ReadFlag("Simulator", "Simluator on", false);
    Rudder = ReadFloat("Simulator", "Rudder", 0.0f);
    Throttle = ReadFloat("Simulator", "Throttle", 0.0f);
}

void CSettings::LoadSound()
{
    SoundEnabled = ReadFlag("Sound", "Enabled", true);
}

void CSettings::LoadLocale()
{
    UnitDepth = ReadUnit("Locale", "Unit depth", kUnitMetre);
    UnitDistanceSmall = ReadUnit("Locale", "Unit distance small", kUnitMetre);
    UnitDistance = ReadUnit("Locale", "Unit distance", kUnitKilometre);
    UnitSpeed = ReadUnit("Locale", "Unit speed", kUnitMetrePerSecond);
    UTCOffset = ReadInteger("Locale", "UTC offset", 0);
}

void CSettings::LoadCOM()
{
    Open = ReadFlag("COM", "Open", false);
    Baudrate = ReadInteger("COM", "Baudrate", 4800);
    Port = ReadInteger("COM", "Port", 7);
}

void CSettings::LoadView()
{
    AutoCursorPos = ReadFlag("View", "AutoCursorPos", true);
    CursorShape = ReadInteger("View", "CursorShape ", 0);
    DistanceCalcMode = ReadInteger("View", "DistanceCalcMode", kDefaultDistanceCalcMode);
    if (DistanceCalcMode < 0 || DistanceCalcMode > kLastDistanceCalcMode) DistanceCalcMode = kDefaultDistanceCalcMode;
    DrawCompassNeedle = ReadFlag("View", "Draw compass needle", true);
    DrawScale = ReadFlag("View", "Draw scale", true);
    DrawTrack = ReadFlag("View", "Draw track", true);
    NavigationType = ReadInteger("View", "Navigation type", 0);
    GeoEditStyle = ReadInteger("View", "GeoEditStyle", 1);
    PlotPosX = ReadFloat("View", "PlotPos X", 0.5f);
    PlotPosY = ReadFloat("View", "PlotPos Y", 0.5f);
    TrackingMode = ReadInteger("View", "TrackingMode", 0);
    if (TrackingMode < 1 || TrackingMode > kLastTrackingMode) TrackingMode = 0;
    TrackingZoom100 = ReadFlag("View", "TrackingZoom100", false);
    Backchart = ReadText("View", "Backchart");
    BackchartDef = ReadText("View", "BackchartDef");
    Frontchart = ReadText("View", "Frontchart");
    FrontchartDef = ReadText("View", "FrontchartDef");
    NavigationVisible = ReadFlag("View", "Navigation visible", true);
    SegmentCount = ReadInteger("View", "Segment count", 5);
    SegmentTime = ReadInteger("View", "Segment time", 120);
    ShowIMOCircles = ReadFlag("View", "Show IMO Circles", true);
    ShowRouteNames = ReadFlag("View", "Show route names", true);
    ShowRoutepointNames = ReadFlag("View", "Show routepoint names", true);
    ShowTrackNames = ReadFlag("View", "Show track names", true);
    ShowWaypointNames = ReadFlag("View", "Show waypoint names", true);
    ShowWaypoints = ReadFlag("View", "Show waypoints", true);
    TrackPointInterval = ReadInteger("View", "Track point interval", 0);
    TrackTimeInterval = ReadInteger("View", "Track time interval", 0);
}

void CSettings::LoadRoutes()
{
    DefaultRadius = ReadFloat("Routes", "Default Radius", 50.0f);
    DOGRoute = ReadReal("Routes", "DOGRoute", 0.0);
    RouteGUID = m_registry.ReadGUID(kUserKey, "Routes", "GUID", GUID{});
    PointIndex = ReadInteger("Routes", "PointIndex", -1);
    Automatic = ReadFlag("Routes", "Automatic", true);
    Dir = ReadInteger("Routes", "Dir", 0) == 0;
    StartTime = m_registry.ReadDateTime(kUserKey, "Routes", "Start time", 0.0);
}

void CSettings::LoadWaypoints()
{
    DefaultProximity = ReadFloat("Waypoints", "Default Proximity", 50.0f);
}

void CSettings::LoadNavigation()
{
    DOGTotal = ReadReal("Navigation", "DOGTotal", 0.0);
}

// ---- the own ship's last position ----------------------------------------------------

bool CSettings::HasUsableLastPosition() const
{
    return std::fabs(LastPosition.latitude) <= std::numbers::pi / 2 &&
           std::fabs(LastPosition.longitude) <= 2 * std::numbers::pi;
}

void CSettings::SetLastPosition(float courseRad, const CGeoPos& position, bool positionValid)
{
    if (courseRad != COG) m_courseUnsaved = true;
    COG = courseRad;
    LastPosition = position;
    if (!positionValid || (position.latitude == m_positionToSave.latitude &&
                           position.longitude == m_positionToSave.longitude))
        return;
    m_positionToSave = position;
    m_positionUnsaved = true;
}

void CSettings::SaveLastPosition()
{
    if (!m_courseUnsaved && !m_positionUnsaved) return;
    const float course = COG;
    const bool withPosition = m_positionUnsaved;
    const CGeoPos position = m_positionToSave;
    m_courseUnsaved = false;
    m_positionUnsaved = false;
    // One save for the three values (a waiting earlier position is replaced).
    Store("GPS", "COG, Lat, Long", Where::current(), [this, course, withPosition, position](int32_t& error) {
        RegBeginBatch();
        m_registry.WriteBinary32(kUserKey, "GPS", "COG", std::bit_cast<int32_t>(course), error);
        if (error == 0 && withPosition) m_registry.WriteDouble(kUserKey, "GPS", "Lat", position.latitude, error);
        if (error == 0 && withPosition) m_registry.WriteDouble(kUserKey, "GPS", "Long", position.longitude, error);
        int32_t saveError = 0;
        RegEndBatch(saveError);
        if (error == 0) error = saveError;
    });
}

CSettings::~CSettings()
{
    OnSaveFailed = {};      // the owner is going
    SaveLastPosition();
}

// ---- setters ---------------------------------------------------------------------------

void CSettings::SetBackchart(const CStr& path)
{
    if (&path != &Backchart) Backchart = path;
    WriteText("View", "Backchart", Backchart);
}

void CSettings::SetFrontchart(const CStr& path)
{
    if (&path != &Frontchart) Frontchart = path;
    WriteText("View", "Frontchart", Frontchart);
}

void CSettings::SetBaudrate(int32_t baudrate)
{
    Baudrate = baudrate;
    WriteInteger("COM", "Baudrate", Baudrate);
}

void CSettings::SetPort(int32_t port)
{
    Port = port;
    WriteInteger("COM", "Port", Port);
}

void CSettings::SetOpen(bool open)
{
    Open = open;
    WriteFlag("COM", "Open", Open);
}

void CSettings::SetGPSDatum(const CDatum& datum)
{
    GPSDatum = &datum;
    WriteText("GPS", "GPS datum", CStr(datum.code));
}

void CSettings::SetGPSFilter(bool filter)
{
    GPSFilter = filter;
    WriteFlag("GPS", "GPS filter", GPSFilter);
}

void CSettings::SetDrawCompassNeedle(bool draw)
{
    DrawCompassNeedle = draw;
    WriteFlag("View", "Draw compass needle", DrawCompassNeedle);
}

void CSettings::SetDrawScale(bool draw)
{
    DrawScale = draw;
    WriteFlag("View", "Draw scale", DrawScale);
}

void CSettings::SetDrawTrack(bool draw)
{
    DrawTrack = draw;
    WriteFlag("View", "Draw track", DrawTrack);
}

void CSettings::SetTrackingMode(int32_t mode)
{
    TrackingMode = mode;
    WriteInteger("View", "TrackingMode", TrackingMode);
}

void CSettings::SetTrackingZoom100(bool zoom100)
{
    TrackingZoom100 = zoom100;
    WriteFlag("View", "TrackingZoom100", TrackingZoom100);
}

void CSettings::SetNavigationType(int32_t type)
{
    NavigationType = type;
    WriteInteger("View", "Navigation type", NavigationType);
}

void CSettings::SetNavigationVisible(bool visible)
{
    NavigationVisible = visible;
    WriteFlag("View", "Navigation visible", NavigationVisible);
}

void CSettings::SetSimulatorOn(bool on)
{
    SimulatorOn = on;
    WriteFlag("Simulator", "Simluator on", SimulatorOn);
}

void CSettings::SetSimulator(bool autoRoute, float rudder, float throttle)
{
    AutoRoute = autoRoute;
    Rudder = rudder;
    Throttle = throttle;
    WriteFlag("Simulator", "AutoRoute", AutoRoute);
    WriteReal("Simulator", "Rudder", Rudder);
    WriteReal("Simulator", "Throttle", Throttle);
}

void CSettings::SetSoundEnabled(bool enabled)
{
    SoundEnabled = enabled;
    WriteFlag("Sound", "Enabled", SoundEnabled);
}

void CSettings::SetUnitDepth(UnitId unit)
{
    UnitDepth = unit;
    WriteInteger("Locale", "Unit depth", static_cast<int32_t>(UnitDepth));
}

void CSettings::SetUnitDistanceSmall(UnitId unit)
{
    UnitDistanceSmall = unit;
    WriteInteger("Locale", "Unit distance small", static_cast<int32_t>(UnitDistanceSmall));
}

void CSettings::SetUnitDistance(UnitId unit)
{
    UnitDistance = unit;
    WriteInteger("Locale", "Unit distance", static_cast<int32_t>(UnitDistance));
}

void CSettings::SetUnitSpeed(UnitId unit)
{
    UnitSpeed = unit;
    WriteInteger("Locale", "Unit speed", static_cast<int32_t>(UnitSpeed));
}

void CSettings::SetUTCOffset(int32_t minutes)
{
    UTCOffset = minutes;
    WriteInteger("Locale", "UTC offset", UTCOffset);
}

// ---- writing -----------------------------------------------------------------------------

void CSettings::Store(const char* section, const char* name, Where where, Writer write)
{
    int32_t error = 0;
    write(error);
    const std::string key = std::string(section) + '\\' + name;
    if (error == 0) {
        m_unsaved.erase(key);
        return;
    }
    const bool first = m_unsaved.empty();
    m_unsaved[key] = std::move(write);
    ++m_failedWrites;
    if (!first) return;
    platform::Log(platform::LogLevel::Warning, std::string(MakeErrorText(error, CStr(), where).View()) + ": " + key +
                                                   " not saved; kept in memory and saved when the storage allows");
    if (OnSaveFailed.function != nullptr) OnSaveFailed.function(OnSaveFailed.context, error);
}

bool CSettings::RetryUnsaved()
{
    while (!m_unsaved.empty()) {
        int32_t error = 0;
        m_unsaved.begin()->second(error);
        if (error != 0) return false;
        m_unsaved.erase(m_unsaved.begin());
    }
    return true;
}

void CSettings::WriteFlag(const char* section, const char* name, bool value, Where where)
{
    Store(section, name, where,
          [this, section, name, value](int32_t& error) { m_registry.WriteBool(kUserKey, section, name, value, error); });
}

void CSettings::WriteInteger(const char* section, const char* name, int32_t value, Where where)
{
    Store(section, name, where, [this, section, name, value](int32_t& error) {
        m_registry.WriteInteger(kUserKey, section, name, value, error);
    });
}

void CSettings::WriteReal(const char* section, const char* name, double value, Where where)
{
    Store(section, name, where, [this, section, name, value](int32_t& error) {
        m_registry.WriteDouble(kUserKey, section, name, value, error);
    });
}

void CSettings::WriteText(const char* section, const char* name, const CStr& value, Where where)
{
    Store(section, name, where, [this, section, name, value](int32_t& error) {
        m_registry.WriteString(kUserKey, section, name, value, error);
    });
}

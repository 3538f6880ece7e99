// Vaerlo4Settings.cpp: loading and storing the settings record.
//
// Sections: the registry forms, the settings table, loading, the own ship's
// last position, setters, writing.
#include "handheld/common/Vaerlo4Settings.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvRegistry.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "platform/Log.h"
#include "platform/QuietHostFailures.h"

#include <bit>
#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>
#include <optional>
#include <type_traits>
#include <variant>

namespace {

constexpr RegistryKeyKind kUserKey = RegistryKeyKind::User;

// Datum classes 1..3 are offered on the handheld.
constexpr uint32_t kDatumLevel = 3;

constexpr int32_t kLastTrackingMode = 7;
constexpr int32_t kLastDistanceCalcMode = 2;

const CDatumTable& Datums()
{
    if (GeodeticDatabase == nullptr || GeodeticDatabase->DatumTable() == nullptr)
        throw CException("CSettings: the geodetic database is not started");
    return *GeodeticDatabase->DatumTable();
}

// ---- registry forms ---------------------------------------------------------------------
//
// A form names the member that holds a value, reads it (its default for a
// value that is missing, of another type or size, or outside what the
// program can use) and, where a setter stores it, writes it.

// Where a value lies below the per-user program key.
struct Place {
    const CRegistryApp& registry;
    const char* section;
    const char* name;
};

template <typename T>
using Member = T CSettings::*;

// flag: REG_DWORD 0 or 1; any non-zero reads true.
struct Flag {
    Member<bool> member;
    bool defaultValue;

    bool& Field(CSettings& settings) const { return settings.*member; }
    bool Read(const Place& at) const { return at.registry.ReadBool(kUserKey, at.section, at.name, defaultValue); }
    void Write(const Place& at, bool value, int32_t& error) const
    {
        at.registry.WriteBool(kUserKey, at.section, at.name, value, error);
    }
};

// integer: REG_DWORD, signed; a value outside lowest..highest reads as the
// default.
struct Integer {
    Member<int32_t> member;
    int32_t defaultValue;
    int32_t lowest = std::numeric_limits<int32_t>::min();
    int32_t highest = std::numeric_limits<int32_t>::max();

    int32_t& Field(CSettings& settings) const { return settings.*member; }
    int32_t Read(const Place& at) const
    {
        const int32_t stored = at.registry.ReadInteger(kUserKey, at.section, at.name, defaultValue);
        return stored < lowest || stored > highest ? defaultValue : stored;
    }
    void Write(const Place& at, int32_t value, int32_t& error) const
    {
        at.registry.WriteInteger(kUserKey, at.section, at.name, value, error);
    }
};

// unit id stored as an integer: an id the unit table does not know, or of
// another quantity than the default's, reads as the default (the unit
// conversions would throw at every start).
struct Unit {
    Member<UnitId> member;
    UnitId defaultValue;

    UnitId& Field(CSettings& settings) const { return settings.*member; }
    UnitId Read(const Place& at) const
    {
        const auto stored = static_cast<UnitId>(
            at.registry.ReadInteger(kUserKey, at.section, at.name, static_cast<int32_t>(defaultValue)));
        const bool sameQuantity = (stored >> 16) == (defaultValue >> 16);
        return IsValidUnitId(stored) && sameQuantity ? stored : defaultValue;
    }
    void Write(const Place& at, UnitId value, int32_t& error) const
    {
        at.registry.WriteInteger(kUserKey, at.section, at.name, static_cast<int32_t>(value), error);
    }
};

// real held as a float: narrowed on load, widened on write; a real the float
// cannot hold (NaN, infinite, beyond its range) reads as the default, as the
// conversion would be undefined.
struct Float {
    Member<float> member;
    float defaultValue;

    float& Field(CSettings& settings) const { return settings.*member; }
    float Read(const Place& at) const
    {
        const double stored = at.registry.ReadDouble(kUserKey, at.section, at.name, defaultValue);
        if (!std::isfinite(stored) || std::fabs(stored) > std::numeric_limits<float>::max()) return defaultValue;
        return static_cast<float>(stored);
    }
    void Write(const Place& at, float value, int32_t& error) const
    {
        at.registry.WriteDouble(kUserKey, at.section, at.name, value, error);
    }
};

// real: 8-byte REG_BINARY double.
struct Real {
    Member<double> member;
    double defaultValue;

    double& Field(CSettings& settings) const { return settings.*member; }
    double Read(const Place& at) const { return at.registry.ReadDouble(kUserKey, at.section, at.name, defaultValue); }
};

// A part of the own ship's last position, a real in radians.
struct PositionPart {
    double CGeoPos::*member;

    double& Field(CSettings& settings) const { return settings.LastPosition.*member; }
    double Read(const Place& at) const { return at.registry.ReadDouble(kUserKey, at.section, at.name, kNoPosition); }
    void Write(const Place& at, double value, int32_t& error) const
    {
        at.registry.WriteDouble(kUserKey, at.section, at.name, value, error);
    }
};

// course: 4-byte REG_BINARY, the bits of a float (default 0).
struct Course {
    Member<float> member;

    float& Field(CSettings& settings) const { return settings.*member; }
    float Read(const Place& at) const
    {
        return std::bit_cast<float>(
            at.registry.ReadBinary32(kUserKey, at.section, at.name, std::bit_cast<int32_t>(0.0f)));
    }
    void Write(const Place& at, float value, int32_t& error) const
    {
        at.registry.WriteBinary32(kUserKey, at.section, at.name, std::bit_cast<int32_t>(value), error);
    }
};

// time: 8-byte REG_BINARY DateTime (default 0).
struct Time {
    Member<DateTime> member;

    DateTime& Field(CSettings& settings) const { return settings.*member; }
    DateTime Read(const Place& at) const { return at.registry.ReadDateTime(kUserKey, at.section, at.name, 0.0); }
};

// GUID: 16-byte REG_BINARY (default all zero).
struct Guid {
    Member<GUID> member;

    GUID& Field(CSettings& settings) const { return settings.*member; }
    GUID Read(const Place& at) const { return at.registry.ReadGUID(kUserKey, at.section, at.name, GUID{}); }
};

// text: REG_SZ (default empty).
struct Text {
    Member<CStr> member;

    CStr& Field(CSettings& settings) const { return settings.*member; }
    CStr Read(const Place& at) const { return at.registry.ReadStringDef(kUserKey, at.section, at.name, CStr()); }
    void Write(const Place& at, const CStr& value, int32_t& error) const
    {
        at.registry.WriteString(kUserKey, at.section, at.name, value, error);
    }
};

// datum: the code of a built-in datum of class 3 or lower as text. Any other
// code reads as WGS 1984 (the stored text stays until the user sets one);
// the device threw from the constructor at every start.
struct Datum {
    Member<const CDatum*> member;

    const CDatum*& Field(CSettings& settings) const { return settings.*member; }
    const CDatum* Read(const Place& at) const
    {
        const CDatumTable& datums = Datums();
        const CStr code = at.registry.ReadStringDef(kUserKey, at.section, at.name, CStr(WGS84Datum->code));
        int32_t error = 0;
        const CDatum* datum = datums.FindByCode(code.Text(), kDatumLevel, error);
        return datum != nullptr ? datum : WGS84Datum;
    }
    void Write(const Place& at, const CDatum* value, int32_t& error) const
    {
        at.registry.WriteString(kUserKey, at.section, at.name, CStr(value->code), error);
    }
};

// flag stored as an integer that is true when it is 0 (default stored 0).
struct ZeroIsTrue {
    Member<bool> member;

    bool& Field(CSettings& settings) const { return settings.*member; }
    bool Read(const Place& at) const { return at.registry.ReadInteger(kUserKey, at.section, at.name, 0) == 0; }
};

using Form = std::variant<Flag, Integer, Unit, Float, Real, PositionPart, Course, Time, Guid, Text, Datum, ZeroIsTrue>;

// Who writes a stored value.
enum class WrittenBy {
    Setter,            // the setter of its member
    LastPositionSave,  // SaveLastPosition, the three together
    Nobody,            // loaded and kept only
};

struct Row {
    const char* section;
    const char* name;
    Form form;
    WrittenBy writtenBy;
};

// ---- the settings table ------------------------------------------------------------------
//
// One row per stored value, in load order (sections GPS, Simulator, Sound,
// Locale, COM, View, Routes, Waypoints, Navigation). "GPS datum" needs the
// geodetic database; a record made without it throws there, before the
// sections after GPS are read.
constexpr Row kRows[] = {
    {"GPS", "COG", Course{&CSettings::COG}, WrittenBy::LastPositionSave},
    {"GPS", "Lat", PositionPart{&CGeoPos::latitude}, WrittenBy::LastPositionSave},
    {"GPS", "Long", PositionPart{&CGeoPos::longitude}, WrittenBy::LastPositionSave},
    {"GPS", "GPS datum", Datum{&CSettings::GPSDatum}, WrittenBy::Setter},
    {"GPS", "GPS filter", Flag{&CSettings::GPSFilter, false}, WrittenBy::Setter},
    {"Simulator", "AutoRoute", Flag{&CSettings::AutoRoute, false}, WrittenBy::Setter},
    // The misspelt name is the one stored settings use.
    {"Simulator", "Simluator on", Flag{&CSettings::SimulatorOn, false}, WrittenBy::Setter},
    {"Simulator", "Rudder", Float{&CSettings::Rudder, 0.0f}, WrittenBy::Setter},
    {"Simulator", "Throttle", Float{&CSettings::Throttle, 0.0f}, WrittenBy::Setter},
    {"Sound", "Enabled", Flag{&CSettings::SoundEnabled, true}, WrittenBy::Setter},
    {"Locale", "Unit depth", Unit{&CSettings::UnitDepth, kUnitMetre}, WrittenBy::Setter},
    {"Locale", "Unit distance small", Unit{&CSettings::UnitDistanceSmall, kUnitMetre}, WrittenBy::Setter},
    {"Locale", "Unit distance", Unit{&CSettings::UnitDistance, kUnitKilometre}, WrittenBy::Setter},
    {"Locale", "Unit speed", Unit{&CSettings::UnitSpeed, kUnitMetrePerSecond}, WrittenBy::Setter},
    {"Locale", "UTC offset", Integer{&CSettings::UTCOffset, 0}, WrittenBy::Setter},
    {"COM", "Open", Flag{&CSettings::Open, false}, WrittenBy::Setter},
    {"COM", "Baudrate", Integer{&CSettings::Baudrate, 4800}, WrittenBy::Setter},
    {"COM", "Port", Integer{&CSettings::Port, 7}, WrittenBy::Setter},
    {"View", "AutoCursorPos", Flag{&CSettings::AutoCursorPos, true}, WrittenBy::Nobody},
    // The name ends with a blank.
    {"View", "CursorShape ", Integer{&CSettings::CursorShape, 0}, WrittenBy::Nobody},
    {"View", "DistanceCalcMode", Integer{&CSettings::DistanceCalcMode, 1, 0, kLastDistanceCalcMode}, WrittenBy::Nobody},
    {"View", "Draw compass needle", Flag{&CSettings::DrawCompassNeedle, true}, WrittenBy::Setter},
    {"View", "Draw scale", Flag{&CSettings::DrawScale, true}, WrittenBy::Setter},
    {"View", "Draw track", Flag{&CSettings::DrawTrack, true}, WrittenBy::Setter},
    {"View", "Navigation type", Integer{&CSettings::NavigationType, 0}, WrittenBy::Setter},
    {"View", "GeoEditStyle", Integer{&CSettings::GeoEditStyle, 1}, WrittenBy::Nobody},
    {"View", "PlotPos X", Float{&CSettings::PlotPosX, 0.5f}, WrittenBy::Nobody},
    {"View", "PlotPos Y", Float{&CSettings::PlotPosY, 0.5f}, WrittenBy::Nobody},
    // 0 (no tracking) is the default, so only 1..7 need keeping.
    {"View", "TrackingMode", Integer{&CSettings::TrackingMode, 0, 1, kLastTrackingMode}, WrittenBy::Setter},
    {"View", "TrackingZoom100", Flag{&CSettings::TrackingZoom100, false}, WrittenBy::Setter},
    {"View", "Backchart", Text{&CSettings::Backchart}, WrittenBy::Setter},
    {"View", "BackchartDef", Text{&CSettings::BackchartDef}, WrittenBy::Nobody},
    {"View", "Frontchart", Text{&CSettings::Frontchart}, WrittenBy::Setter},
    {"View", "FrontchartDef", Text{&CSettings::FrontchartDef}, WrittenBy::Nobody},
    {"View", "Navigation visible", Flag{&CSettings::NavigationVisible, true}, WrittenBy::Setter},
    {"View", "Segment count", Integer{&CSettings::SegmentCount, 5}, WrittenBy::Nobody},
    {"View", "Segment time", Integer{&CSettings::SegmentTime, 120}, WrittenBy::Nobody},
    {"View", "Show IMO Circles", Flag{&CSettings::ShowIMOCircles, true}, WrittenBy::Nobody},
    {"View", "Show route names", Flag{&CSettings::ShowRouteNames, true}, WrittenBy::Nobody},
    {"View", "Show routepoint names", Flag{&CSettings::ShowRoutepointNames, true}, WrittenBy::Nobody},
    {"View", "Show track names", Flag{&CSettings::ShowTrackNames, true}, WrittenBy::Nobody},
    {"View", "Show waypoint names", Flag{&CSettings::ShowWaypointNames, true}, WrittenBy::Nobody},
    {"View", "Show waypoints", Flag{&CSettings::ShowWaypoints, true}, WrittenBy::Nobody},
    {"View", "Track point interval", Integer{&CSettings::TrackPointInterval, 0}, WrittenBy::Nobody},
    {"View", "Track time interval", Integer{&CSettings::TrackTimeInterval, 0}, WrittenBy::Nobody},
    {"Routes", "Default Radius", Float{&CSettings::DefaultRadius, 50.0f}, WrittenBy::Nobody},
    {"Routes", "DOGRoute", Real{&CSettings::DOGRoute, 0.0}, WrittenBy::Nobody},
    {"Routes", "GUID", Guid{&CSettings::RouteGUID}, WrittenBy::Nobody},
    {"Routes", "PointIndex", Integer{&CSettings::PointIndex, -1}, WrittenBy::Nobody},
    {"Routes", "Automatic", Flag{&CSettings::Automatic, true}, WrittenBy::Nobody},
    {"Routes", "Dir", ZeroIsTrue{&CSettings::Dir}, WrittenBy::Nobody},
    {"Routes", "Start time", Time{&CSettings::StartTime}, WrittenBy::Nobody},
    {"Waypoints", "Default Proximity", Float{&CSettings::DefaultProximity, 50.0f}, WrittenBy::Nobody},
    {"Navigation", "DOGTotal", Real{&CSettings::DOGTotal, 0.0}, WrittenBy::Nobody},
};

// Whether `form` keeps its value in `member` (a member of the record or of
// its last position).
template <typename FormType, typename Key>
constexpr bool Holds(const FormType& form, Key member)
{
    if constexpr (std::is_same_v<decltype(form.member), Key>)
        return form.member == member;
    else
        return false;
}

// The index of the row whose value `member` holds; the end of the table when
// none does.
template <typename Key>
constexpr std::size_t RowIndexOf(Key member)
{
    for (std::size_t index = 0; index < std::size(kRows); ++index)
        if (std::visit([member](const auto& form) { return Holds(form, member); }, kRows[index].form)) return index;
    return std::size(kRows);
}

// The row of `kMember`, checked while compiling.
template <auto kMember>
constexpr const Row& RowOf()
{
    constexpr std::size_t kIndex = RowIndexOf(kMember);
    static_assert(kIndex < std::size(kRows), "the member has no row in the settings table");
    return kRows[kIndex];
}

// The form of `kMember`'s row as its own type.
template <auto kMember>
constexpr const auto& FormOf()
{
    return std::get<RowOf<kMember>().form.index()>(RowOf<kMember>().form);
}

std::string KeyOf(const Row& row)
{
    return std::string(row.section) + '\\' + row.name;
}

} // namespace

// ---- loading ----------------------------------------------------------------------

CSettings::CSettings(const CRegistryApp& registry)
    : m_registry(registry)
{
    for (const Row& row : kRows) {
        const Place at{m_registry, row.section, row.name};
        std::visit([this, &at](const auto& form) { form.Field(*this) = form.Read(at); }, row.form);
    }
    m_positionToSave = LastPosition;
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
    constexpr const Row& kCourseRow = RowOf<&CSettings::COG>();
    constexpr const Row& kLatitudeRow = RowOf<&CGeoPos::latitude>();
    constexpr const Row& kLongitudeRow = RowOf<&CGeoPos::longitude>();
    static_assert(kCourseRow.writtenBy == WrittenBy::LastPositionSave &&
                  kLatitudeRow.writtenBy == WrittenBy::LastPositionSave &&
                  kLongitudeRow.writtenBy == WrittenBy::LastPositionSave);
    const float course = COG;
    const bool withPosition = m_positionUnsaved;
    const CGeoPos position = m_positionToSave;
    m_courseUnsaved = false;
    m_positionUnsaved = false;
    // One save for the three values (a waiting earlier position is replaced).
    const std::string key = KeyOf(kCourseRow) + ", " + kLatitudeRow.name + ", " + kLongitudeRow.name;
    Store(key, Where::current(), [this, course, withPosition, position](int32_t& error) {
        RegBeginBatch();
        FormOf<&CSettings::COG>().Write({m_registry, kCourseRow.section, kCourseRow.name}, course, error);
        if (error == 0 && withPosition)
            FormOf<&CGeoPos::latitude>().Write({m_registry, kLatitudeRow.section, kLatitudeRow.name},
                                               position.latitude, error);
        if (error == 0 && withPosition)
            FormOf<&CGeoPos::longitude>().Write({m_registry, kLongitudeRow.section, kLongitudeRow.name},
                                                position.longitude, error);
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

template <auto kMember, typename Value>
void CSettings::Assign(const Value& value, Where where)
{
    // A text setter handed the member's own text has nothing to copy.
    if (&value != &(this->*kMember)) this->*kMember = value;
    Write<kMember>(where);
}

template <auto kMember>
void CSettings::Write(Where where)
{
    constexpr const Row& kRow = RowOf<kMember>();
    static_assert(kRow.writtenBy == WrittenBy::Setter, "only a setter's own value is written this way");
    constexpr const auto& kForm = FormOf<kMember>();
    const Place at{m_registry, kRow.section, kRow.name};
    Store(KeyOf(kRow), where, [at, value = this->*kMember](int32_t& error) { kForm.Write(at, value, error); });
}

void CSettings::SetBackchart(const CStr& path)
{
    Assign<&CSettings::Backchart>(path);
}

void CSettings::SetFrontchart(const CStr& path)
{
    Assign<&CSettings::Frontchart>(path);
}

void CSettings::SetBaudrate(int32_t baudrate)
{
    Assign<&CSettings::Baudrate>(baudrate);
}

void CSettings::SetPort(int32_t port)
{
    Assign<&CSettings::Port>(port);
}

void CSettings::SetOpen(bool open)
{
    Assign<&CSettings::Open>(open);
}

void CSettings::SetGPSDatum(const CDatum& datum)
{
    Assign<&CSettings::GPSDatum>(&datum);
}

void CSettings::SetGPSFilter(bool filter)
{
    Assign<&CSettings::GPSFilter>(filter);
}

void CSettings::SetDrawCompassNeedle(bool draw)
{
    Assign<&CSettings::DrawCompassNeedle>(draw);
}

void CSettings::SetDrawScale(bool draw)
{
    Assign<&CSettings::DrawScale>(draw);
}

void CSettings::SetDrawTrack(bool draw)
{
    Assign<&CSettings::DrawTrack>(draw);
}

void CSettings::SetTrackingMode(int32_t mode)
{
    Assign<&CSettings::TrackingMode>(mode);
}

void CSettings::SetTrackingZoom100(bool zoom100)
{
    Assign<&CSettings::TrackingZoom100>(zoom100);
}

void CSettings::SetNavigationType(int32_t type)
{
    Assign<&CSettings::NavigationType>(type);
}

void CSettings::SetNavigationVisible(bool visible)
{
    Assign<&CSettings::NavigationVisible>(visible);
}

void CSettings::SetSimulatorOn(bool on)
{
    Assign<&CSettings::SimulatorOn>(on);
}

void CSettings::SetSimulator(bool autoRoute, float rudder, float throttle)
{
    AutoRoute = autoRoute;
    Rudder = rudder;
    Throttle = throttle;
    Write<&CSettings::AutoRoute>();
    Write<&CSettings::Rudder>();
    Write<&CSettings::Throttle>();
}

void CSettings::SetSoundEnabled(bool enabled)
{
    Assign<&CSettings::SoundEnabled>(enabled);
}

void CSettings::SetUnitDepth(UnitId unit)
{
    Assign<&CSettings::UnitDepth>(unit);
}

void CSettings::SetUnitDistanceSmall(UnitId unit)
{
    Assign<&CSettings::UnitDistanceSmall>(unit);
}

void CSettings::SetUnitDistance(UnitId unit)
{
    Assign<&CSettings::UnitDistance>(unit);
}

void CSettings::SetUnitSpeed(UnitId unit)
{
    Assign<&CSettings::UnitSpeed>(unit);
}

void CSettings::SetUTCOffset(int32_t minutes)
{
    Assign<&CSettings::UTCOffset>(minutes);
}

// ---- writing -----------------------------------------------------------------------------

void CSettings::Store(const std::string& key, Where where, Writer write)
{
    const bool first = m_unsaved.empty();
    // Within a streak the host's failure lines are repeats of its first.
    std::optional<platform::QuietHostFailures> quiet;
    if (!first) quiet.emplace();
    int32_t error = 0;
    write(error);
    if (error == 0) {
        m_unsaved.erase(key);
        EndStreakWhenSaved();
        return;
    }
    m_unsaved[key] = std::move(write);
    ++m_failedWrites;
    ++m_streakFailures;
    if (!first) return;
    platform::Log(platform::LogLevel::Warning, "storage: " + std::string(MakeErrorText(error, CStr(), where).View()) +
                                                   ": " + key +
                                                   " not saved; kept in memory and saved when the storage allows");
    OnSaveFailed(error);
}

bool CSettings::RetryUnsaved()
{
    const platform::QuietHostFailures quiet;
    while (!m_unsaved.empty()) {
        int32_t error = 0;
        m_unsaved.begin()->second(error);
        if (error != 0) {
            ++m_streakFailures;
            return false;
        }
        m_unsaved.erase(m_unsaved.begin());
    }
    EndStreakWhenSaved();
    return true;
}

void CSettings::EndStreakWhenSaved()
{
    if (!m_unsaved.empty() || m_streakFailures == 0) return;
    platform::Log(platform::LogLevel::Warning,
                  "storage: settings saved again after " + std::to_string(m_streakFailures) + " failed writes");
    m_streakFailures = 0;
}

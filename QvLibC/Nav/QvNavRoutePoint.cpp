/*
 * Holds the state of one plan point and works out its environment for a given arrival time. The
 * router first clears the leg results with ResetLeg, then stores an arrival and calls
 * UpdateEnvironment, which samples grid vectors, station currents and the level for that moment;
 * an arrival of 0 means no time is known. Setters that change an input end in a recomputation
 * through the plan, so the derived values are refreshed by the router and not by the setter. The
 * leg queries read the plan's direction and the route's cumulative distances on every call.
 */
#include "QvLibC/Nav/QvNavRoutePoint.h"

#include "QvLibC/Nav/QvGridDataSet.h"
#include "QvLibC/Nav/QvNavRoutePlan.h"
#include "QvLibC/Nav/QvRoute.h"
#include "QvLibC/Nav/QvRoutePoint.h"
#include "QvLibC/Nav/QvTimeSeriesSet.h"
#include "QvLibC/NavMsg/QvGPSClock.h"

#include <atomic>
#include <cmath>

namespace {

// Ids count up from 1 for the whole run (atomic: nothing ties plan points
// to one thread).
uint64_t NextNavRoutePointId()
{
    static std::atomic<uint64_t> last{0};
    // fetch_add returns the value before the addition, so the first id is 1. Relaxed order is
    // enough because only uniqueness matters, not the order against other memory.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

constexpr double kPlanPointSecondsPerDay = 86400.0;
constexpr double kPlanPointMinutesPerDay = 1440.0;
// Bounds the loop over both arrays of CStationWeights, so it must not exceed their length.
constexpr int32_t kPlanPointStationSlots = 4;

CGeoPos PlanPointLatLon(const CRoutePoint& point) { return {point.Position().latitude, point.Position().longitude}; }

// The local calendar day of a time: the display time offset (minutes) added.
double PlanPointLocalDay(DateTime utc, int32_t offsetMinutes)
{
    // With an offset of 120 minutes, 100.90 gives day 100 (100.983) but 100.95 gives day 101
    // (101.033), although both lie in UTC day 100.
    return std::floor(utc + offsetMinutes / kPlanPointMinutesPerDay);
}

} // namespace

// Copies the plan speed once; a later change of it reaches this leg only through GetLegSpeed while
// usePlanSpeed is set.
CNavRoutePoint::CNavRoutePoint(CNavRoutePlan* plan, CRoutePoint* routePoint)
    : LegSpeed(plan != nullptr ? plan->Settings().planSpeed : 0.0f), m_plan(plan), m_routePoint(routePoint),
      m_id(NextNavRoutePointId())
{
}

CNavRoutePoint::CNavRoutePoint(const CGeoPos3& position, float arrivalRadiusM)
    : m_ownRoutePoint(std::make_unique<CRoutePoint>(nullptr, CStr(""), position, arrivalRadiusM)),
      m_id(NextNavRoutePointId())
{
    // Must be set in the body: m_routePoint is declared before m_ownRoutePoint and so is
    // initialised first.
    m_routePoint = m_ownRoutePoint.get();
}

// Defined here because unique_ptr needs the complete CRoutePoint to delete it, and the header only
// declares that class.
CNavRoutePoint::~CNavRoutePoint() = default;

int32_t CNavRoutePoint::GetIndex() const
{
    const CRoute* route = m_routePoint->Route();
    return route != nullptr ? route->IndexOfPoint(m_routePoint) : -1;
}

bool CNavRoutePoint::GetLegCourse(float& course) const
{
    const int32_t index = GetIndex();
    if (m_plan == nullptr || index < 0) return false;
    const int32_t last = m_routePoint->Route()->PointCount() - 1;
    if (m_plan->Forward && index < last) {
        course = m_routePoint->CourseToNext();
        return true;
    }
    if (!m_plan->Forward && index > 0) {
        course = m_routePoint->CourseToPrevious();
        return true;
    }
    return false;
}

double CNavRoutePoint::GetLegDistance() const
{
    const int32_t index = GetIndex();
    if (m_plan == nullptr || index < 0) return 0.0;
    const CRoute& route = *m_routePoint->Route();
    const int32_t other = m_plan->Forward ? index + 1 : index - 1;
    const bool inPlan = m_plan->Forward ? index < m_plan->PointCount() - 1 : index >= 1;
    // The second test covers a plan that counts more points than its route, where Point(other)
    // would be out of range.
    if (!inPlan || other >= route.PointCount()) return 0.0;
    return std::fabs(route.Point(other).CumulativeDistance() - m_routePoint->CumulativeDistance());
}

float CNavRoutePoint::GetLegSpeed() const
{
    if (m_plan != nullptr && m_plan->Settings().usePlanSpeed) return m_plan->Settings().planSpeed;
    return LegSpeed;
}

double CNavRoutePoint::GetTimeFromStart() const
{
    const int32_t index = GetIndex();
    if (m_plan == nullptr || index < 0) return 0.0;
    // Each duration belongs to the leg that ends at its point, so the start of travel adds
    // nothing. With 5 points, index 3 sums points 1, 2 and 3 going forward, but only point 3 going
    // backward, where travel starts at 4.
    const int32_t first = m_plan->Forward ? 1 : index;
    const int32_t last = m_plan->Forward ? index : m_plan->PointCount() - 2;
    double seconds = 0.0;
    for (int32_t i = first; i <= last && i < m_plan->PointCount(); ++i) seconds += m_plan->Point(i).LegDuration();
    return seconds;
}

bool CNavRoutePoint::ArrivesOnNewDay() const
{
    if (m_plan == nullptr) return false;
    const CNavRoutePoint* previous = m_plan->GetPreviousPoint(*this);
    if (previous == nullptr) return false;
    const int32_t offset = GPSClock != nullptr ? GPSClock->GetTimeOffset() : 0;
    return PlanPointLocalDay(m_arrival, offset) != PlanPointLocalDay(previous->m_arrival, offset);
}

void CNavRoutePoint::ResetLeg(bool clearCurrent, bool clearWind)
{
    m_legDuration = 0.0;
    m_arrival = 0.0;
    // The router asks for this only when the vector comes from the grid; values entered through
    // SetCurrent or SetWind must survive a recomputation.
    if (clearCurrent) m_current.SetXY(0.0f, 0.0f);
    if (clearWind) m_wind.SetXY(0.0f, 0.0f);
}

void CNavRoutePoint::SetCurrent(const CPolarPair& current)
{
    m_current = CPolarVector(current);
    RecomputeRouter();
}

void CNavRoutePoint::SetWind(const CPolarPair& wind)
{
    m_wind = CPolarVector(wind);
    RecomputeRouter();
}

void CNavRoutePoint::SetOffset(float levelOffset)
{
    if (levelOffset == m_levelOffset) return;
    m_levelOffset = levelOffset;
    RecomputeRouter();
}

void CNavRoutePoint::SetPosition(const CGeoPos& position, int32_t& error)
{
    m_routePoint->SetPosition(CGeoPos3{position.latitude, position.longitude, 0.0}, error);
    // Has to precede the recomputation, which reads these weights when the current comes from
    // stations.
    FindStationWeights();
    RecomputeRouter();
}

void CNavRoutePoint::FindStationWeights()
{
    const CCurrentStationSet* stations = m_plan != nullptr ? m_plan->Settings().currentStations : nullptr;
    m_stationWeights = CStationWeights{};
    m_stationWeightsValid =
        stations != nullptr && FindCurrentStationWeights(*stations, m_stationWeights, PlanPointLatLon(*m_routePoint));
}

void CNavRoutePoint::UpdateEnvironment()
{
    if (m_plan == nullptr) return;
    const DateTime arrival = m_arrival;
    UpdateGridEnvironment(arrival);
    if (m_plan->CurrentSource == CNavRoutePlan::kSourceStations) UpdateStationCurrent(arrival);
    UpdateLevel(arrival);
}

void CNavRoutePoint::RecomputeRouter() const
{
    if (m_plan != nullptr) m_plan->RecomputeRouter();
}

// Grid vectors are (u east, v north). The plan's wind points where the air
// comes from, so the sample is turned round; the current keeps its sense.
void CNavRoutePoint::UpdateGridEnvironment(DateTime arrival)
{
    const CGridDataSet* grid = m_plan->Settings().gridData;
    if (grid == nullptr) return;
    const CGeoPos position = PlanPointLatLon(*m_routePoint);
    auto sample = [&](int32_t kind, CPoint2F& uv) {
        // Without an arrival there is no time to sample at, so the vector becomes zero instead of
        // keeping an old sample.
        const CGridSeries* series = arrival > 0.0 ? grid->FindSeriesAt(kind, position) : nullptr;
        return series != nullptr && series->GetVectorAtPosition(uv, position, arrival);
    };
    CPoint2F uv;
    if (m_plan->WindSource == CNavRoutePlan::kSourceGrid) {
        // Air moving east at 5 (u 5, v 0) is stored as x 0, y -5, an angle of -90 degrees: wind
        // from the west.
        if (sample(CGridSeries::Wind, uv))
            m_wind.SetXY(-uv.y, -uv.x);
        else
            m_wind.SetXY(0.0f, 0.0f);
    }
    if (m_plan->CurrentSource == CNavRoutePlan::kSourceGrid) {
        if (sample(CGridSeries::Current, uv))
            m_current.SetXY(uv.y, uv.x);
        else
            m_current.SetXY(0.0f, 0.0f);
    }
}

void CNavRoutePoint::UpdateStationCurrent(DateTime arrival)
{
    float x = 0.0f;
    float y = 0.0f;
    if (m_stationWeightsValid && arrival > 0.0) {
        for (int32_t i = 0; i < kPlanPointStationSlots; ++i) {
            const CCurrentStation* station = m_stationWeights.stations[i];
            if (station == nullptr) continue;
            const CCurrentValue value = CurrentStationValueAt(*station, arrival);
            const float weight = m_stationWeights.weights[i];
            // Sums vectors, since directions cannot be averaged across north. Two stations of
            // weight 0.5 and speed 1, setting north and east, give (0.5, 0.5): speed 0.71 toward
            // 45 degrees.
            x += weight * value.speed * static_cast<float>(std::cos(value.direction));
            y += weight * value.speed * static_cast<float>(std::sin(value.direction));
        }
    }
    m_current.SetXY(x, y);
}

void CNavRoutePoint::UpdateLevel(DateTime arrival)
{
    const CRoutePlanSettings& settings = m_plan->Settings();
    m_seriesLevel = 0.0f;
    m_levelMargin = 0.0f;
    m_levelShort = false;
    m_level = settings.baseLevel + m_levelOffset;
    // Without a usable series the level stays at base plus offset, and the point never counts as
    // short, whatever the minimum level is.
    if (m_plan->SeriesSource != CNavRoutePlan::kSourceSeries || settings.timeSeries == nullptr || arrival <= 0.0)
        return;
    CTimeSeries* series = FindTimeSeriesByGuid(*settings.timeSeries, Series);
    if (series == nullptr) return;
    int32_t trend = CTimeSeries::Steady;
    const float value = series->ValueAt(arrival + SeriesTimeOffset / kPlanPointSecondsPerDay, trend) * SeriesFactor;
    m_seriesLevel = settings.baseLevel + value;
    m_level += value;
    // With base 2.0, offset 0.5, series value 1.2 and minimum 4.0, the level is 3.7 and the margin
    // -0.3. That marks the point short, and the router then times no leg beyond it.
    m_levelMargin = m_level - settings.minimumLevel;
    m_levelShort = m_levelMargin < 0.0f;
}

// QvNavChartViewHitTests.cpp: what lies under a view pixel of the chart
// view. HitTest runs every test in a fixed order and keeps each result in
// the view's hit fields; the pen tools decide from them what a pen-down
// starts. The screen places tested are those of the last paint (handles,
// AIS symbols, drawn waypoints, track segments) or are computed now through
// the view calibration (route points, measurement points, series points,
// logbook markers).
//
// Sections: HitTest; routes; AIS, waypoints, measurement; vector handles;
// environment and logbook; tracks.
//
// Distances: reference units (QvHitHandle.h) unless said to be pixels.
#include "QvLibC/ChartView/QvNavChartView.h"

#include "QvLibC/ChartView/QvCurrentStationLayer.h"
#include "QvLibC/ChartView/QvHitHandle.h"
#include "QvLibC/ChartView/QvOwnShipLayer.h"
#include "QvLibC/ChartView/QvViewPixel.h"
#include "QvLibC/Geometry/QvIntersections.h"
#include "QvLibC/Geodesy/QvPolarVector.h"
#include "QvLibC/Nav/QvDrawnObjectList.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/Nav/QvNavLogbook.h"
#include "QvLibC/Nav/QvNavRoutePlan.h"
#include "QvLibC/Nav/QvNavRoutePoint.h"
#include "QvLibC/Nav/QvNavRouter.h"
#include "QvLibC/Nav/QvNavTrack.h"
#include "QvLibC/Nav/QvNavVectors.h"
#include "QvLibC/Nav/QvRoutePlanList.h"
#include "QvLibC/Nav/QvRoutePoint.h"
#include "QvLibC/Nav/QvTimeSeriesSet.h"
#include "QvLibC/Nav/QvTrackList.h"
#include "QvLibC/Nav/QvWaypoint.h"
#include "QvLibC/Nav/QvWaypointGuids.h"

#include <cmath>
#include <numbers>

namespace {

// Hit distances.
constexpr int32_t kHitTestsRoutePointUnits = 8;
constexpr int32_t kHitTestsRouteHandleUnits = 6;
constexpr double kHitTestsLegPixels = 10.0;
constexpr double kHitTestsEmptyHandlePixels = 20.0;   // a tap this near a point opens an empty handle
constexpr double kHitTestsTipInsetPixels = 7.0;       // a vector's handle lies this far short of its tip
constexpr int32_t kHitTestsItemUnits = 10;            // AIS symbols, measurement, series and logbook points
constexpr int32_t kHitTestsVectorHandleUnits = 12;
constexpr int32_t kHitTestsTrackUnits = 5;            // across; the distance is in view pixels

constexpr double kHitTestsHalfPi = std::numbers::pi / 2.0;

bool HitTestsInRect(const CRectI& rect, int32_t x, int32_t y)
{
    return rect.left <= x && x < rect.right && rect.top <= y && y < rect.bottom;
}

CGeoPos HitTestsLatLon(const CGeoPos3& position) { return {position.latitude, position.longitude}; }

// A navigation vector (x north, y east) in view pixels (x right, y down):
// turned by (north angle - pi/2), whose sine and cosine are given, then
// divided by the factor (vector value per pixel).
CPoint2D HitTestsScreenVector(const CPolarVector& vector, float sine, float cosine, float factor)
{
    const float x = vector.X() * cosine - vector.Y() * sine;
    const float y = vector.X() * sine + vector.Y() * cosine;
    return {double(x / factor), double(y / factor)};
}

} // namespace

// ---- HitTest ------------------------------------------------------------------------

void CNavChartView::HitTest(int32_t x, int32_t y)
{
    HitTestRoutes(x, y);
    m_hits.AISHit = HitTestAIS(x, y);
    m_hits.WaypointLabelHit = HitTestWaypointLabel(x, y);
    m_hits.MeasurementHit = HitTestMeasurement(x, y);
    HitTestVectorHandles(x, y, VectorHandleGroup::Ship);
    m_hits.EnvironmentHit = HitTestEnvironment(x, y);
    HitTestVectorHandles(x, y, VectorHandleGroup::WaterAndWind);
    m_hits.LogbookHit = HitTestLogbook(x, y);
    RememberHitIds();
}

void CNavChartView::RememberHitIds()
{
    m_hitIds.RoutePoint = m_hits.RouteHitPoint != nullptr ? m_hits.RouteHitPoint->Id() : 0;
    m_hitIds.WaypointLabel = m_hits.WaypointLabelHit != nullptr ? m_hits.WaypointLabelHit->Guid() : GUID{};
    m_hitIds.MeasuredPoint = m_measurement.IdOf(m_hits.MeasurementHit);
}

// ---- hits whose items went ------------------------------------------------------------

namespace {

// Whether one of the `count` items `at(i)` is `item` (by address).
template <class At> bool HitTestsListHolds(int32_t count, At&& at, const void* item)
{
    for (int32_t i = 0; i < count; ++i)
        if (static_cast<const void*>(at(i)) == item) return true;
    return false;
}

} // namespace

void CNavChartView::DropStaleHits()
{
    // Only a plan the view reaches is read; the point is found by its id.
    const CNavRoutePlan* plan = m_hits.RouteHitRoute;
    if (plan != nullptr &&
        (!ReachesRoutePlan(plan) || PlanPoint(plan, m_hitIds.RoutePoint) != m_hits.RouteHitPoint))
        ForgetRouteHit();
    if (m_hits.MeasurementHit != nullptr) m_hits.MeasurementHit = m_measurement.Find(m_hitIds.MeasuredPoint);
    if (m_hits.WaypointLabelHit != nullptr) m_hits.WaypointLabelHit = DrawnWaypoint(m_hitIds.WaypointLabel);
    const CTimeSeriesSet* series = m_stations.SeriesSet;
    if (series == nullptr ||
        !HitTestsListHolds(series->Count(), [&](int32_t i) { return &series->Series(i); }, m_hits.EnvironmentHit))
        m_hits.EnvironmentHit = nullptr;
    const CNavLogbook* logbook = Boat != nullptr ? Boat->Logbook : nullptr;
    if (logbook == nullptr ||
        !HitTestsListHolds(logbook->Count(), [&](int32_t i) { return &logbook->Entry(i); }, m_hits.LogbookHit))
        m_hits.LogbookHit = nullptr;
    const CTrackList* tracks = m_tracks.TrackList;
    if (tracks == nullptr ||
        !HitTestsListHolds(tracks->Count(), [&](int32_t i) { return tracks->Track(i); },
                           m_drag.ReplayCandidateTrack))
        m_drag.ReplayCandidateTrack = nullptr;
}

CNavRoutePoint* CNavChartView::PlanPoint(const CNavRoutePlan* plan, uint64_t id)
{
    for (int32_t i = 0; plan != nullptr && id != 0 && i < plan->PointCount(); ++i)
        if (plan->Point(i).Id() == id) return &plan->Point(i);
    return nullptr;
}

CWaypoint* CNavChartView::DrawnWaypoint(const GUID& guid) const
{
    for (int32_t i = 0; DrawnObjects != nullptr && i < DrawnObjects->Count(); ++i) {
        CWaypoint* waypoint = DrawnObjects->Entry(i).waypoint;
        if (waypoint != nullptr && CompareGuids(waypoint->Guid(), guid) == 0) return waypoint;
    }
    return nullptr;
}

// The plans HitTestRoutes tries: the edited route, the active route and
// the listed routes' plans in the route collection.
bool CNavChartView::ReachesRoutePlan(const CNavRoutePlan* plan) const
{
    if (plan == m_routes.EditedRoute || plan == ActiveRoutePlan()) return true;
    if (m_routes.RouteList == nullptr || m_routes.RouteCollection == nullptr) return false;
    for (const CRoute* route : *m_routes.RouteList)
        if (m_routes.RouteCollection->FindByRoute(route) == plan) return true;
    return false;
}

// ---- routes --------------------------------------------------------------------------

void CNavChartView::ForgetRouteHit()
{
    m_hitIds.RoutePoint = 0;
    m_hits.RouteHitRoute = nullptr;
    m_hits.RouteHitPoint = nullptr;
    m_hits.RouteHitKind = RouteHit::Nothing;
    m_hits.RouteHitOffsetX = m_hits.RouteHitOffsetY = 0;
}

void CNavChartView::HitTestRoutes(int32_t x, int32_t y)
{
    ForgetRouteHit();
    auto tryRoute = [&](CNavRoutePlan* plan, uint32_t mask) {
        if (plan == nullptr) return false;
        m_hits.RouteHitKind =
            HitTestRoute(m_hits.RouteHitPoint, m_hits.RouteHitOffsetX, m_hits.RouteHitOffsetY, *plan, x, y, mask);
        if (m_hits.RouteHitKind == RouteHit::Nothing) return false;
        m_hits.RouteHitRoute = plan;
        return true;
    };
    if (tryRoute(m_routes.EditedRoute, EditedRouteHitMask())) return;
    CNavRoutePlan* active = ActiveRoutePlan();
    if (tryRoute(active, kRouteMaskPoints | kRouteMaskLegs)) return;
    if (m_routes.RouteList == nullptr || m_routes.RouteCollection == nullptr) return;
    const CRoute* edited = m_routes.EditedRoute ? m_routes.EditedRoute->Route() : nullptr;
    const CRoute* activeRoute = active ? active->Route() : nullptr;
    for (size_t i = m_routes.RouteList->size(); i-- > 0;) {
        const CRoute* route = (*m_routes.RouteList)[i];
        if (route == edited || route == activeRoute) continue;
        if (tryRoute(m_routes.RouteCollection->FindByRoute(route), kRouteMaskPoints | kRouteMaskLegs)) return;
    }
}

CNavRoutePlan* CNavChartView::ActiveRoutePlan() const
{
    return Boat != nullptr && Boat->Router() != nullptr ? &Boat->Router()->Plan() : nullptr;
}

uint32_t CNavChartView::EditedRouteHitMask() const
{
    uint32_t mask = kRouteMaskPoints | kRouteMaskLegs;
    // Leg values may be edited only with option bit 3 on and bit 1 (report
    // released points) off.
    if (!RouteEditAllows(kRouteEditLegValues) || m_routes.EditedRoute == nullptr) return mask;
    if (m_routes.EditedRoute->CurrentSwitch == 1) mask |= kRouteMaskCurrents;
    if (m_routes.EditedRoute->OffsetSwitch == 1) mask |= kRouteMaskOffsets;
    if (m_routes.EditedRoute->WindSwitch == 1) mask |= kRouteMaskWinds;
    return mask;
}

CNavChartView::RouteHit CNavChartView::HitTestRoute(CNavRoutePoint*& point, int32_t& offsetX, int32_t& offsetY,
                                                    const CNavRoutePlan& route, int32_t x, int32_t y,
                                                    uint32_t mask) const
{
    point = nullptr;
    offsetX = offsetY = 0;
    const CGeodeticCalibration* calibration = ViewCalibration();
    if (calibration == nullptr) return RouteHit::Nothing;
    auto pixelOf = [&](int32_t index, CPoint2I& pixel) {
        return GeoToViewPixel(*calibration, HitTestsLatLon(route.Point(index).RoutePoint().Position()), pixel);
    };
    for (int32_t i = route.PointCount(); i-- > 0;) {
        CNavRoutePoint& candidate = route.Point(i);
        CPoint2I p;
        if (!pixelOf(i, p)) continue;
        auto found = [&](RouteHit kind, int32_t dx, int32_t dy) {
            point = &candidate;
            offsetX = dx;
            offsetY = dy;
            return kind;
        };
        if ((mask & kRouteMaskPoints) != 0 && HitHandle(x, y, p, kHitTestsRoutePointUnits))
            return found(RouteHit::Point, p.x - x, p.y - y);
        if ((mask & (kRouteMaskCurrents | kRouteMaskOffsets | kRouteMaskWinds)) != 0) {
            const RouteHit kind = HitTestRouteHandles(candidate, p, x, y, mask, offsetX, offsetY);
            if (kind != RouteHit::Nothing) {
                point = &candidate;
                return kind;
            }
        }
        CPoint2I next;
        if ((mask & kRouteMaskLegs) != 0 && i + 1 < route.PointCount() && pixelOf(i + 1, next)) {
            double t = 0.0;
            const double distance = DistancePointToSegment({double(p.x), double(p.y)}, {double(next.x), double(next.y)},
                                                           {double(x), double(y)}, t);
            if (distance < kHitTestsLegPixels) return found(RouteHit::Leg, 0, 0);
        }
    }
    offsetX = offsetY = 0;
    return RouteHit::Nothing;
}

// The current, wind and offset handles of one route point at view pixel p,
// and the empty handles that a tap near a point without such a value opens.
CNavChartView::RouteHit CNavChartView::HitTestRouteHandles(const CNavRoutePoint& point, const CPoint2I& p,
                                                           int32_t x, int32_t y, uint32_t mask, int32_t& offsetX,
                                                           int32_t& offsetY) const
{
    const double rotation = ViewCalibration()->GetNorthAngle({double(p.x), double(p.y)}) - kHitTestsHalfPi;
    const float sine = float(std::sin(rotation));
    const float cosine = float(std::cos(rotation));
    // A vector drawn from p: its tip gives the drag offset, the handle lies
    // a little short of the tip.
    auto vectorHandle = [&](const CPolarVector& vector, float factor, RouteHit kind) -> RouteHit {
        const CPoint2D v = HitTestsScreenVector(vector, sine, cosine, factor);
        CPoint2I tip;
        if (!RoundViewPixel({p.x + v.x, p.y + v.y}, tip)) return RouteHit::Nothing;
        offsetX = tip.x - x;
        offsetY = tip.y - y;
        const double length = std::hypot(v.x, v.y);
        // A vector shorter than a rounding step has its handle on the point.
        const double along = length > 0.0 ? (length - kHitTestsTipInsetPixels) / length : 0.0;
        CPoint2I handle;
        if (!RoundViewPixel({p.x + v.x * along, p.y + v.y * along}, handle)) return RouteHit::Nothing;
        return HitHandle(x, y, handle, kHitTestsRouteHandleUnits) ? kind : RouteHit::Nothing;
    };
    const bool hasSeries = !IsNullGuid(point.Series);
    if ((mask & kRouteMaskCurrents) != 0 && point.Current().Length() > 0.0f) {
        const RouteHit kind = vectorHandle(point.Current(), VectorScale.GetFactor(), RouteHit::Current);
        if (kind != RouteHit::Nothing) return kind;
    }
    if ((mask & kRouteMaskWinds) != 0 && point.Wind().Length() > 0.0f) {
        const RouteHit kind = vectorHandle(point.Wind(), VectorScale.GetBaseFactor(), RouteHit::Wind);
        if (kind != RouteHit::Nothing) return kind;
    }
    if ((mask & kRouteMaskOffsets) != 0 && hasSeries) {
        CPoint2I handle;
        if (RoundViewPixel({double(p.x), p.y + std::floor(VectorScale.OffsetScale * point.LevelOffset() + 0.5)},
                           handle) &&
            HitHandle(x, y, handle, kHitTestsRouteHandleUnits)) {
            offsetX = handle.x - x;
            offsetY = handle.y - y;
            return RouteHit::Offset;
        }
    }
    // Empty handles: a tap within 20 pixels of the point, in the quarter
    // where the value's handle would appear.
    const CPolarVector toPen(CPoint2F{float(x - p.x), float(y - p.y)});
    if (toPen.Length() >= kHitTestsEmptyHandlePixels) return RouteHit::Nothing;
    const float direction = toPen.Angle();   // atan2(dy, dx), y down
    RouteHit kind = RouteHit::Nothing;
    if ((mask & kRouteMaskWinds) != 0 && point.Wind().Length() == 0.0f && direction <= -kNavHalfPi)
        kind = RouteHit::Wind;
    else if ((mask & kRouteMaskCurrents) != 0 && point.Current().Length() == 0.0f && direction > -kNavHalfPi &&
             direction <= 0.0f)
        kind = RouteHit::Current;
    else if ((mask & kRouteMaskOffsets) != 0 && hasSeries && point.LevelOffset() == 0.0f && direction > 0.0f)
        kind = RouteHit::Offset;
    if (kind != RouteHit::Nothing) offsetX = offsetY = 0;
    return kind;
}

// ---- AIS, waypoints, measurement ----------------------------------------------------

uint32_t CNavChartView::HitTestAIS(int32_t x, int32_t y) const
{
    // The symbol drawn last lies on top.
    for (int32_t i = AISScreenItems.Count(); i-- > 0;) {
        const CScreenItem& item = AISScreenItems[i];
        if (HitHandle(x, y, {item.x, item.y}, kHitTestsItemUnits)) return item.identifier;
    }
    return 0;
}

CWaypointObject* CNavChartView::HitTestWaypointLabel(int32_t x, int32_t y) const
{
    if (DrawnObjects == nullptr) return nullptr;
    for (int32_t i = DrawnObjects->Count(); i-- > 0;) {
        const CDrawnObjectEntry& entry = DrawnObjects->Entry(i);
        if (HitTestsInRect(entry.rect2, x, y)) return entry.waypoint;
    }
    return nullptr;
}

CWaypointObject* CNavChartView::HitTestWaypointSymbol(int32_t x, int32_t y) const
{
    if (DrawnObjects == nullptr) return nullptr;
    for (int32_t i = DrawnObjects->Count(); i-- > 0;) {
        const CDrawnObjectEntry& entry = DrawnObjects->Entry(i);
        if (HitTestsInRect(entry.rect1, x, y)) return entry.waypoint;
    }
    return nullptr;
}

CGeoPos* CNavChartView::HitTestMeasurement(int32_t x, int32_t y) const
{
    const CGeodeticCalibration* calibration = ViewCalibration();
    if (calibration == nullptr) return nullptr;
    for (int32_t i = m_measurement.Points().Count(); i-- > 0;) {
        CPoint2I p;
        if (GeoToViewPixel(*calibration, *m_measurement.Points()[i], p) && HitHandle(x, y, p, kHitTestsItemUnits))
            return m_measurement.Points()[i];
    }
    return nullptr;
}

// ---- vector handles -----------------------------------------------------------------

void CNavChartView::HitTestVectorHandles(int32_t x, int32_t y, VectorHandleGroup group)
{
    // Own-ship option bits (the own-ship layer draws the vectors and writes
    // the handles only with these) and the vector set's conditions.
    constexpr uint32_t kVectors = OwnShipOptionVectors, kWind = OwnShipOptionWindVectors,
                       kTacks = OwnShipOptionTackVectors, kHeading = OwnShipOptionHeadingGroup;
    constexpr uint32_t kHeadingOrRunMeasured = CNavVectors::kHeadingMeasured | CNavVectors::kRunMeasured;
    using Condition = bool (*)(const CNavBoat& boat, const CNavVectors& vectors);
    struct Rule {
        VectorHandleGroup group;
        CScreenHandle CNavChartView::*handle;
        uint32_t optionsSet;
        uint32_t optionsClear;
        uint32_t vectorMask;   // CNavVectors::VectorMask bit of the vector shown
        Condition condition;
    };
    // The case bits say what is measured (CNavVectors::kHeadingMeasured ...);
    // CurrentOff and LeewayOff are the two start-up flags, set by Init until
    // the values are first edited.
    static const Rule kRules[] = {
        {VectorHandleGroup::Ship, &CNavChartView::CurrentEndHandle, kVectors | kHeading, 0, CNavVectors::kMaskCurrent,
         [](const CNavBoat& boat, const CNavVectors& v) {
             return !v.CurrentOff() && (v.Case() & kHeadingOrRunMeasured) == 0 && boat.CurrentSource == 0;
         }},
        {VectorHandleGroup::Ship, &CNavChartView::HeadingEndHandle, kVectors | kHeading, 0, CNavVectors::kMaskHeading,
         [](const CNavBoat&, const CNavVectors& v) {
             return !(v.CurrentOff() && v.LeewayOff()) && (v.Case() & CNavVectors::kHeadingMeasured) == 0;
         }},
        {VectorHandleGroup::Ship, &CNavChartView::SpeedThroughWaterHandle, kVectors | kHeading, 0,
         CNavVectors::kMaskThroughWater,
         [](const CNavBoat&, const CNavVectors& v) {
             return !v.CurrentOff() && (v.Case() & CNavVectors::kRunMeasured) == 0;
         }},
        {VectorHandleGroup::Ship, &CNavChartView::FirstTackHandle, kVectors | kTacks, 0, CNavVectors::kMaskFirstTack,
         [](const CNavBoat&, const CNavVectors& v) { return v.WindOverWater().Length() > 0.1f; }},
        {VectorHandleGroup::Ship, &CNavChartView::SecondTackHandle, kVectors | kTacks, 0,
         CNavVectors::kMaskSecondTack,
         [](const CNavBoat&, const CNavVectors& v) { return v.WindOverWater().Length() > 0.1f; }},
        {VectorHandleGroup::WaterAndWind, &CNavChartView::WaterTrackHandle, kVectors | kHeading, 0,
         CNavVectors::kMaskWaterTrack,
         [](const CNavBoat&, const CNavVectors& v) { return !v.CurrentOff() && !v.LeewayOff(); }},
        {VectorHandleGroup::WaterAndWind, &CNavChartView::TrueWindHandle, kVectors | kWind, 0,
         CNavVectors::kMaskTrueWind,
         [](const CNavBoat& boat, const CNavVectors& v) {
             return (v.Case() & CNavVectors::kWindMeasured) == 0 && boat.WindSource == 0;
         }},
        {VectorHandleGroup::WaterAndWind, &CNavChartView::RelativeWindHandle, kVectors | kWind,
         OwnShipOptionFixedRelativeWind, CNavVectors::kMaskRelativeWind,
         [](const CNavBoat& boat, const CNavVectors& v) {
             return (v.Case() & CNavVectors::kWindMeasured) == 0 && boat.WindSource == 0;
         }},
    };
    // Only the full own-ship presentation places the handles; one it did
    // not draw in the last paint keeps an old place the user cannot see.
    const bool drawn = OwnShipVectorsDrawn();
    for (const Rule& rule : kRules) {
        if (rule.group != group) continue;
        CScreenHandle& handle = this->*rule.handle;
        handle.Hit = drawn && (m_ownShip.OwnShipOptions & rule.optionsSet) == rule.optionsSet &&
                     (m_ownShip.OwnShipOptions & rule.optionsClear) == 0 &&
                     (Boat->Vectors().VectorMask() & rule.vectorMask) != 0 &&
                     rule.condition(*Boat, Boat->Vectors()) &&
                     HitHandle(x, y, {handle.x, handle.y}, kHitTestsVectorHandleUnits);
    }
}

// ---- environment and logbook --------------------------------------------------------

void* CNavChartView::HitTestEnvironment(int32_t x, int32_t y) const
{
    const CGeodeticCalibration* calibration = ViewCalibration();
    if (m_stations.SeriesSet == nullptr || (m_stations.StationOptions & kStationOptionSeries) == 0 || calibration == nullptr) return nullptr;
    for (int32_t i = 0; i < m_stations.SeriesSet->Count(); ++i) {
        CTimeSeries& series = m_stations.SeriesSet->Series(i);
        CPoint2I p;
        if (GeoToViewPixel(*calibration, series.Fields().position, p) && HitHandle(x, y, p, kHitTestsItemUnits))
            return &series;
    }
    return nullptr;
}

CLogbookEntry* CNavChartView::HitTestLogbook(int32_t x, int32_t y) const
{
    const CGeodeticCalibration* calibration = ViewCalibration();
    if (Boat == nullptr || Boat->Logbook == nullptr || calibration == nullptr) return nullptr;
    const CNavLogbook& logbook = *Boat->Logbook;
    for (int32_t i = logbook.Count(); i-- > 0;) {
        const CLogbookEntry& entry = logbook.Entry(i);
        // Only entries of kind 1 with a position carry a marker.
        if (entry.EntryValue != 1 || !entry.Snapshot.Is(CNavSnapshot::Flag::PositionValid)) continue;
        CPoint2I p;
        if (GeoToViewPixel(*calibration, {entry.Snapshot.Latitude(), entry.Snapshot.Longitude()}, p) &&
            HitHandle(x, y, p, kHitTestsItemUnits))
            return const_cast<CLogbookEntry*>(&entry);
    }
    return nullptr;
}

// ---- tracks -------------------------------------------------------------------------

CNavTrack* CNavChartView::HitTestTrack(int32_t x, int32_t y, DateTime& time) const
{
    if (m_tracks.TrackList == nullptr) return nullptr;
    const CPoint2D pen = {double(x), double(y)};
    for (int32_t i = m_tracks.TrackList->Count(); i-- > 0;) {
        const CTrackSegmentIndex& record = m_tracks.TrackList->Entry(i);
        CNavTrack* track = m_tracks.TrackList->Track(i);
        if (track == nullptr) continue;
        for (int32_t s = record.Count(); s-- > 0;) {
            const TrackSegment& segment = record.Segment(s);
            // The index describes the last paint; a track cut since then may
            // hold fewer points.
            if (segment.first < 0 || segment.last < 0 || segment.first >= track->Count() ||
                segment.last >= track->Count())
                continue;
            double t = 0.0;
            const double distance = DistancePointToSegment({segment.x1, segment.y1}, {segment.x2, segment.y2}, pen, t);
            if (!(distance < ScaleX(kHitTestsTrackUnits))) continue;
            const double t1 = track->Point(segment.first).time;
            const double t2 = track->Point(segment.last).time;
            time = t1 + (t2 - t1) * t;
            return track;
        }
    }
    return nullptr;
}

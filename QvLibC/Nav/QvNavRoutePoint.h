// QvNavRoutePoint.h: one point of a route plan: the route point it stands
// for, the current, wind and level there, the speed of the leg that ends
// here, and the leg duration and estimated time of arrival that the route
// planner (CNavRouter) computes.
//
// Units: times DateTime (days since 1899-12-30, UTC); durations seconds;
// distances metres; speeds metres per second. Current and wind are vectors
// in the local frame x north, y east (angle atan2(y, x), clockwise from
// north): the current points where the water goes, the wind where it comes
// from. A leg "ends here" in the plan's direction of travel.
#pragma once

#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvGuid.h"
#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Geodesy/QvGeoPos3.h"
#include "QvLibC/Geodesy/QvPolarVector.h"
#include "QvLibC/Nav/QvCurrentStationSet.h"
#include "QvLibC/Nav/QvNavVectorMath.h"

#include <cstdint>
#include <memory>

class CNavRoutePlan;
class CRoutePoint;

class CNavRoutePoint : public CObject {
public:
    // A point of the plan for one of its route's points; leg speed = the
    // plan speed.
    CNavRoutePoint(CNavRoutePlan* plan, CRoutePoint* routePoint);
    // A point outside any plan at a position (the router's start point at
    // the own ship): it owns a route point of its own (no route, no name);
    // leg speed 0.
    CNavRoutePoint(const CGeoPos3& position, float arrivalRadiusM);
    ~CNavRoutePoint() override;
    CNavRoutePoint(const CNavRoutePoint&) = delete;
    CNavRoutePoint& operator=(const CNavRoutePoint&) = delete;

    // A number that no other plan point of this run has had or will have.
    // Its address cannot tell a point from one made after it was freed
    // (the allocator may hand out the same memory); holders that outlive
    // a point (the chart view's pen tools) keep it by this.
    uint64_t Id() const { return m_id; }
    CNavRoutePlan* Plan() const { return m_plan; }
    CRoutePoint& RoutePoint() const { return *m_routePoint; }
    const CPolarVector& Current() const { return m_current; }
    const CPolarVector& Wind() const { return m_wind; }
    float LevelOffset() const { return m_levelOffset; }
    float SeriesLevel() const { return m_seriesLevel; }
    float Level() const { return m_level; }
    float LevelMargin() const { return m_levelMargin; }
    bool LevelShort() const { return m_levelShort; }
    const CStationWeights& StationWeights() const { return m_stationWeights; }
    bool StationWeightsValid() const { return m_stationWeightsValid; }
    double LegDuration() const { return m_legDuration; }
    DateTime Arrival() const { return m_arrival; }

    // Index of the route point in its route (linear search); -1 without one.
    int32_t GetIndex() const;
    // Course (radians) of the leg that starts here in the direction of
    // travel; false at the end of travel and outside a plan.
    bool GetLegCourse(float& course) const;
    // Metres of the leg that starts here in the direction of travel; 0 at
    // the end of travel.
    double GetLegDistance() const;
    // m/s: the plan speed when the plan says so, else this point's own.
    float GetLegSpeed() const;
    // Seconds from the start of travel to this point (sum of leg durations).
    double GetTimeFromStart() const;
    // Whether this point's arrival falls on another local calendar day than
    // the previous point's (the display time offset of the GPS clock).
    bool ArrivesOnNewDay() const;

    // Leg duration and arrival 0; clearing a vector zeroes x and y and keeps
    // its direction.
    void ResetLeg(bool clearCurrent, bool clearWind);
    // Each asks the plan's router to recompute at the GPS clock's now.
    void SetCurrent(const CPolarPair& current);
    void SetWind(const CPolarPair& wind);
    void SetOffset(float levelOffset);
    // Moves the route point (height 0; its error is returned, the rest runs
    // anyway), searches the station weights again and recomputes.
    void SetPosition(const CGeoPos& position, int32_t& error);
    // Current, wind and level at the point's arrival time from the plan's
    // sources. Outside a plan: nothing.
    void UpdateEnvironment();
    // The station weights at the route point's position (invalid without
    // current stations).
    void FindStationWeights();

    // The point's own settings, kept across recomputations.
    GUID Series;                    // series of the time series set that feeds the level; zero: none chosen
    int32_t SeriesTimeOffset = 0;   // seconds added to the arrival when the series is read
    float SeriesFactor = 1.0f;      // multiplies the series value
    GUID PolarKey;                  // polar diagram of the leg that ends here
    float LegSpeed = 0.0f;          // m/s of the leg that ends here

    // -- for the router: the results of a recomputation
    void SetLegTiming(double durationS, DateTime arrival)
    {
        m_legDuration = durationS;
        m_arrival = arrival;
    }
    void SetArrival(DateTime arrival) { m_arrival = arrival; }

private:
    void RecomputeRouter() const;
    void UpdateGridEnvironment(DateTime arrival);
    void UpdateStationCurrent(DateTime arrival);
    void UpdateLevel(DateTime arrival);

    CPolarVector m_current;
    float m_levelOffset = 0.0f;
    float m_seriesLevel = 0.0f;
    float m_level = 0.0f;
    float m_levelMargin = 0.0f;
    bool m_levelShort = false;
    CStationWeights m_stationWeights;
    bool m_stationWeightsValid = false;
    CNavRoutePlan* m_plan = nullptr;                    // the owner, or null
    CRoutePoint* m_routePoint = nullptr;                // the route's, or m_ownRoutePoint's
    std::unique_ptr<CRoutePoint> m_ownRoutePoint;       // without a plan
    double m_legDuration = 0.0;
    DateTime m_arrival = 0.0;
    CPolarVector m_wind;
    uint64_t m_id;
};

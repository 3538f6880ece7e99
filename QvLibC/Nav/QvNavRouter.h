// QvNavRouter.h: the route planner: follows a route plan with the own ship,
// times every leg of the plan and derives the steering outputs, the arrival
// check and the route sentences.
//
// Units: times DateTime (days since 1899-12-30, UTC); leg durations seconds;
// distances metres; speeds m/s; angles radians clockwise from true north
// (atan2(east, north)). Local coordinates are the own ship's horizontal
// frame (x north, y east, z up, the own ship at the origin). Outputs that
// are not set hold -9999.0 with their valid flag clear.
//
// Changes (bit 1 the active point, bit 2 the direction) are collected while
// an update is open and delivered to the change callback once the outermost
// update ends (EndUpdate); a callback that keeps changing things is stopped
// after eleven passes with a CException.
//
// Source files: QvNavRouter.cpp (updates, direction, advancing, the
// recomputation), QvNavRouterLegs.cpp (leg timing), QvNavRouterSteering.cpp
// (steering outputs), QvNavRouterArrival.cpp (arrival check),
// QvNavRouterNMEA.cpp (route sentences).
#pragma once

#include "QvLibC/Base/QvCallback.h"
#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Geometry/QvPoint2F.h"
#include "QvLibC/Nav/QvArrivalRecord.h"

#include <cstdint>
#include <memory>
#include <vector>

class CNavRoutePlan;
class CNavRoutePoint;
class CNavRouterOwnShip;
class CPolarDiagram;
class CPolarDiagramSet;
class CRoutePoint;
struct CNavSchedulerChannel;

class CNavRouter : public CObject {
public:
    static constexpr float kUnset = -9999.0f;
    static constexpr uint32_t kChangedActivePoint = 1;
    static constexpr uint32_t kChangedDirection = 2;
    static constexpr int32_t kMaxChangePasses = 11;

    using ChangeCallback = CCallback<void(CNavRouter* router, uint32_t changes)>;
    using LeaveCallback = CCallback<void(CNavRouter* router, CRoutePoint* routePoint, CArrivalRecord* record,
                                         float closestDistance)>;
    using ArriveCallback = CCallback<void(CNavRouter* router)>;

    // Follows the plan (which then names this router); without an own ship
    // the plan is timed from its departure. The active point starts as the
    // first point of travel.
    CNavRouter(CNavRoutePlan& plan, CNavRouterOwnShip* ownShip, CPolarDiagramSet* polars = nullptr);
    ~CNavRouter() override;
    CNavRouter(const CNavRouter&) = delete;
    CNavRouter& operator=(const CNavRouter&) = delete;

    // ---- updates
    void BeginUpdate() { ++m_updateDepth; }
    // Ends one level; the outermost delivers the pending changes.
    void EndUpdate();
    void AddPendingChanges(uint32_t changes) { m_pendingChanges |= changes; }

    // ---- following
    // Recomputes leg times, arrivals and steering outputs for time t.
    void Recompute(DateTime t);
    void SetDirection(bool forward);
    // Makes the next point of travel active; false when there is none and
    // the direction is not reversed (reversal only with the autopilot).
    bool AdvanceToNextPoint();
    // Makes the point active (within an update, recomputing at now).
    void SetActivePoint(CNavRoutePoint* point);
    void ResetStartPoint();
    // The plan threw its points away and made new ones (its route was
    // destroyed, or given other points): the arrival records and the turn
    // point, which hold old points, are dropped without the leave callback
    // (the own ship left no circle), and the first point of travel (none in
    // a plan without points) becomes active, reported as a change of the
    // active point.
    void FollowNewPlanPoints();
    // Once a second: records closest approaches and advances on arrival;
    // `routeFinished` when the last point of travel was reached.
    void CheckArrival(bool& routeFinished);
    // The route sentences through the own ship's route and data outputs.
    void SendNMEA(const CNavSchedulerChannel& tick);

    // ---- leg timing (true on success)
    bool TimeToActivePoint(DateTime t);
    bool LegTime(CNavRoutePoint& from, CNavRoutePoint& to, CPolarDiagram* polar);
    bool SailLeg(CNavRoutePoint& from, CNavRoutePoint& to, CPolarDiagram* polar);
    bool NeedsEnvironment(const CNavRoutePoint& point, const CPolarDiagram* polar) const;

    // ---- settings
    void SetChangeCallback(const ChangeCallback& callback) { m_changeCallback = callback; }
    void SetLeaveCallback(const LeaveCallback& callback) { m_leaveCallback = callback; }
    void SetArriveCallback(const ArriveCallback& callback) { m_arriveCallback = callback; }
    bool AutoAdvance = true;        // on arrival go on to the next point
    bool Autopilot = false;         // set by the own ship every second
    DateTime PredictionTime = 0.0;  // a time at which the position along the plan is wanted
    double DistanceSailed = 0.0;    // metres; the own ship adds its ground distance

    // ---- state and outputs
    CNavRoutePlan& Plan() const { return *m_plan; }
    CNavRouterOwnShip* OwnShip() const { return m_ownShip; }
    CNavRoutePoint* ActivePoint() const { return m_activePoint; }
    CNavRoutePoint* StartPoint() const { return m_startPoint.get(); }
    int32_t UpdateDepth() const { return m_updateDepth; }
    const std::vector<std::unique_ptr<CArrivalRecord>>& ArrivalRecords() const { return m_arrivalRecords; }

    float LegBearing = kUnset;
    bool LegBearingValid = false;
    float CourseToSteer = kUnset;
    CGeoPos SteerPoint{kUnset, kUnset};
    bool CourseToSteerValid = false;
    float AlongTrackDistance = kUnset;
    bool AlongTrackValid = false;
    float DistanceToActivePoint = kUnset;
    bool DistanceToActivePointValid = false;
    float DistanceToGo = kUnset;
    bool DistanceToGoValid = false;
    DateTime EndArrival = kUnset;
    bool EndArrivalValid = false;
    float VelocityMadeGood = kUnset;
    bool VelocityMadeGoodValid = false;
    float CrossTrackError = kUnset;         // metres, positive: steer left
    float CorridorWidth = kUnset;
    float RelativeCrossTrackError = kUnset;
    bool CrossTrackValid = false;
    float PredictedCourse = 0.0f;
    CGeoPos PredictedPosition;              // (0, 0) when not predicted
    bool Predicted = false;
    CNavRoutePoint* TurnPoint = nullptr;    // the leg's start whose circle the own ship entered
    CGeoPos EntryPosition;
    float EntryDistance = 0.0f;

private:
    class UpdateScope;

    void ResetOutputs();
    void ChangeActivePoint(CNavRoutePoint* point);
    bool IsFirstPointOfTravel(const CNavRoutePoint* point) const;
    // Steering outputs for the leg from -> active point.
    void ComputeSteering(CNavRoutePoint& from);
    CPoint2F ChooseSteerPoint(CNavRoutePoint& from, const CPoint2F& f, const CPoint2F& a, const CPoint2F& foot,
                              float along, float radius, float legLength);
    // Whether the prediction time falls strictly inside (start, start + seconds).
    bool PredictsWithin(DateTime start, double seconds) const;
    float DistanceFromOwnShip(const CRoutePoint& point, bool withHeight) const;
    CArrivalRecord* FindArrivalRecord(const CRoutePoint* point) const;

    CNavRoutePlan* m_plan;                        // borrowed; names this router while it lives
    CNavRouterOwnShip* m_ownShip;                 // borrowed; may be null
    CPolarDiagramSet* m_polars;                   // borrowed; may be null
    CNavRoutePoint* m_activePoint = nullptr;      // a point of the plan
    std::unique_ptr<CNavRoutePoint> m_startPoint; // at the own ship, before the first point of travel
    bool m_recomputing = false;
    bool m_inChangeCallback = false;
    uint32_t m_pendingChanges = 0;
    int32_t m_updateDepth = 0;
    ChangeCallback m_changeCallback;
    LeaveCallback m_leaveCallback;
    ArriveCallback m_arriveCallback;
    std::vector<std::unique_ptr<CArrivalRecord>> m_arrivalRecords;   // owned; oldest first
};

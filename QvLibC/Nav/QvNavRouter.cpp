// The route planner's core: update nesting and change delivery, the active
// point, the direction of travel, the start point and the recomputation.
#include "QvLibC/Nav/QvNavRouter.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvFlagScope.h"
#include "QvLibC/Nav/QvNavRoutePlan.h"
#include "QvLibC/Nav/QvNavRouterOwnShip.h"
#include "QvLibC/Nav/QvPolarDiagramSet.h"
#include "QvLibC/Nav/QvRoute.h"
#include "QvLibC/Nav/QvRoutePoint.h"

#include <exception>
#include <utility>

// One level of update for the length of a scope. When the scope is left by
// an exception the level is dropped without delivering changes, so that a
// throw from a change callback is never followed by a second one.
class CNavRouter::UpdateScope {
public:
    // Remembers how many exceptions are already in flight, so a scope opened during stack
    // unwinding still ends normally unless a new one is thrown inside it.
    explicit UpdateScope(CNavRouter& router) : m_router(router), m_exceptions(std::uncaught_exceptions())
    {
        router.BeginUpdate();
    }
    // EndUpdate can throw, from the callback or after too many passes; a destructor is noexcept by
    // default and would terminate the program.
    ~UpdateScope() noexcept(false)
    {
        if (std::uncaught_exceptions() > m_exceptions) {
            // The pending bits stay set and go out with the next outermost EndUpdate.
            --m_router.m_updateDepth;
            return;
        }
        m_router.EndUpdate();
    }
    UpdateScope(const UpdateScope&) = delete;
    UpdateScope& operator=(const UpdateScope&) = delete;

private:
    CNavRouter& m_router;
    int m_exceptions;
};

CNavRouter::CNavRouter(CNavRoutePlan& plan, CNavRouterOwnShip* ownShip, CPolarDiagramSet* polars)
    : m_plan(&plan), m_ownShip(ownShip), m_polars(polars), m_activePoint(plan.FirstPointOfTravel())
{
    plan.SetRouter(this);
    ResetStartPoint();
}

CNavRouter::~CNavRouter()
{
    // Another router may have taken over the plan since, and its registration must stay.
    if (m_plan->Router() == this) m_plan->SetRouter(nullptr);
}

// ---- updates

void CNavRouter::EndUpdate()
{
    // Lowers the depth on every way out, a throw included. It stays at 1 during delivery, so an
    // update opened inside the callback reaches 2 and closes without delivering again.
    struct LeaveLevel {
        int32_t& depth;
        ~LeaveLevel() { --depth; }
    } leave{m_updateDepth};
    if (m_updateDepth != 1 || m_inChangeCallback) return;
    const CFlagScope delivering(m_inChangeCallback);
    for (int32_t pass = 0; pass < kMaxChangePasses && m_pendingChanges != 0; ++pass) {
        // Cleared before the call, so that bits set by the callback are kept for the next pass. If
        // the callback for 2 changes the active point, the second pass delivers 1.
        const uint32_t changes = std::exchange(m_pendingChanges, 0u);
        m_changeCallback(this, changes);
    }
    if (m_pendingChanges != 0) throw CException(CStr("CNavRouter::EndUpdate: change called more than 10 times"));
}

// ---- the active point and the direction

bool CNavRouter::IsFirstPointOfTravel(const CNavRoutePoint* point) const
{
    return point != nullptr && point == m_plan->FirstPointOfTravel();
}

void CNavRouter::ChangeActivePoint(CNavRoutePoint* point)
{
    // The new point must be in place first: ResetStartPoint and Recompute both read it. Null is
    // accepted and leaves nothing to follow. The change is only marked here; the caller's open
    // update delivers it.
    m_activePoint = point;
    ResetStartPoint();
    m_pendingChanges |= kChangedActivePoint;
    Recompute(RoutePlanNow());
}

void CNavRouter::SetActivePoint(CNavRoutePoint* point)
{
    if (point == m_activePoint) return;
    UpdateScope update(*this);
    ChangeActivePoint(point);
}

void CNavRouter::SetDirection(bool forward)
{
    if (forward == m_plan->Forward) return;
    UpdateScope update(*this);
    // Found before Forward flips, because previous, first and last all depend on the direction. On
    // points 0 to 3 going forward, active point 2 gives way to 1, and active point 0 to 3.
    CNavRoutePoint* successor = m_activePoint;
    if (m_activePoint != nullptr) {
        // Heading for the first point of travel, the boat turns to the other
        // end of the route; otherwise to the point it came from.
        successor = IsFirstPointOfTravel(m_activePoint) ? m_plan->LastPointOfTravel()
                                                        : m_plan->GetPreviousPoint(*m_activePoint);
    }
    m_pendingChanges |= kChangedDirection;
    m_plan->Forward = forward;
    if (m_activePoint != nullptr && successor != m_activePoint) {
        // This inner level ends without delivering, so the callback gets direction and active
        // point together, as 3.
        UpdateScope nested(*this);
        ChangeActivePoint(successor);
    }
}

bool CNavRouter::AdvanceToNextPoint()
{
    UpdateScope update(*this);
    CNavRoutePoint* next = m_activePoint != nullptr ? m_plan->GetNextPoint(*m_activePoint) : nullptr;
    if (next == nullptr) {
        // Only a boat on autopilot turns round at the end of the route.
        if (!Autopilot || m_plan->PointCount() <= 1) return false;
        // At the last of points 0 to 3 this makes point 2 active, heading back. Returning true
        // also keeps CheckArrival from reporting the route as finished.
        SetDirection(!m_plan->Forward);
        return true;
    }
    if (next != m_activePoint) ChangeActivePoint(next);
    return true;
}

void CNavRouter::FollowNewPlanPoints()
{
    UpdateScope update(*this);
    m_arrivalRecords.clear();
    TurnPoint = nullptr;
    // Not SetActivePoint, which returns early on an equal pointer: a new point may lie at the
    // address of a freed one.
    ChangeActivePoint(m_plan->FirstPointOfTravel());
}

void CNavRouter::ResetStartPoint()
{
    // The start point is about to be freed, so a turn point that refers to it must go first.
    if (TurnPoint != nullptr && TurnPoint == m_startPoint.get()) TurnPoint = nullptr;
    m_startPoint.reset();
    // With any other active point the leg starts at the previous plan point. The test also rejects
    // null, which the dereference below relies on.
    if (m_ownShip == nullptr || !IsFirstPointOfTravel(m_activePoint)) return;
    const CGeoPos position = m_ownShip->Position();
    m_startPoint = std::make_unique<CNavRoutePoint>(CGeoPos3{position.latitude, position.longitude, 0.0},
                                                    m_activePoint->RoutePoint().ArrivalRadius());
}

// ---- recomputation

void CNavRouter::ResetOutputs()
{
    // Clears Predicted as well, so the first leg of the new run that spans PredictionTime can set
    // it. CorridorWidth, PredictedCourse and the turn point's data keep their values.
    LegBearing = CourseToSteer = AlongTrackDistance = DistanceToActivePoint = DistanceToGo = kUnset;
    CrossTrackError = RelativeCrossTrackError = VelocityMadeGood = kUnset;
    SteerPoint = CGeoPos{kUnset, kUnset};
    EndArrival = kUnset;
    LegBearingValid = CourseToSteerValid = AlongTrackValid = DistanceToActivePointValid = false;
    DistanceToGoValid = EndArrivalValid = VelocityMadeGoodValid = CrossTrackValid = false;
    PredictedPosition = CGeoPos{};
    Predicted = false;
}

void CNavRouter::Recompute(DateTime t)
{
    // A call made during a running recomputation is dropped, not queued.
    if (m_recomputing) return;
    const CFlagScope recomputing(m_recomputing);

    // Done before the early returns, so that they leave the valid flags clear.
    ResetOutputs();
    CNavRoutePlan& plan = *m_plan;
    if (plan.PointCount() == 0) return;
    for (int32_t i = 0; i < plan.PointCount(); ++i)
        plan.Point(i).ResetLeg(plan.CurrentSource == CNavRoutePlan::kSourceGrid,
                               plan.WindSource == CNavRoutePlan::kSourceGrid);

    CNavRoutePoint* from = nullptr;
    bool ok = false;
    int32_t d = 0;
    if (m_ownShip != nullptr) {
        if (m_activePoint == nullptr) return;   // nothing to follow yet
        from = plan.GetPreviousPoint(*m_activePoint);
        if (from == nullptr) {
            if (m_startPoint == nullptr) ResetStartPoint();
            from = m_startPoint.get();
        }
        // On failure the loop below still refreshes the environment of the later points, but gives
        // them no times.
        ok = TimeToActivePoint(t);
        d = m_activePoint->GetIndex();
    } else {
        CNavRoutePoint& first = *plan.FirstPointOfTravel();
        first.SetArrival(plan.Departure);
        first.UpdateEnvironment();
        d = first.GetIndex();
        ok = !first.LevelShort();
    }

    if (plan.PointCount() > 1 && d >= 0) {
        const int32_t step = plan.Forward ? 1 : -1;
        // Walks in the direction of travel, since each leg starts at the arrival of the one
        // before. With 4 points and d = 1, forward visits 2 and 3, backward only 0. After the
        // first failure the remaining arrivals stay 0.
        for (int32_t e = d + step; e >= 0 && e < plan.PointCount(); e += step) {
            CNavRoutePoint& to = plan.Point(e);
            if (!ok) {
                to.UpdateEnvironment();
                continue;
            }
            CPolarDiagram* polar = m_polars != nullptr ? m_polars->GetPolar(to.PolarKey) : nullptr;
            CNavRoutePoint& legStart = plan.Point(e - step);
            // Where the environment depends on time, LegTime guesses the arrival, samples there
            // and sails twice; otherwise one pass is enough. LegTime tests the level itself, so
            // only the other branch adds that test.
            ok = NeedsEnvironment(to, polar) ? LegTime(legStart, to, polar)
                                             : SailLeg(legStart, to, polar) && !to.LevelShort();
        }
    }

    EndArrival = plan.LastPointOfTravel()->Arrival();
    // The last arrival is still 0 when the timing stopped on the way.
    EndArrivalValid = EndArrival > 0.0;
    if (m_ownShip != nullptr && from != nullptr) {
        ComputeSteering(*from);
    } else if (m_ownShip == nullptr) {
        const CRoute& route = *plan.Route();   // a plan with points has its route
        DistanceToGo = route.PointCount() > 0 ? static_cast<float>(route.Point(route.PointCount() - 1).CumulativeDistance())
                                              : 0.0f;
        DistanceToGoValid = true;
    }
}

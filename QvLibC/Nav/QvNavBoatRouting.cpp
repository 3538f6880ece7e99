// The own ship and route following: the router it owns, the router's step
// of the once-a-second update, and the own ship as the router sees it
// (CNavBoatRouterOwnShip). The program attaches no router; a library user
// that does gets the route recomputed, the arrival checked, the route
// sentences sent and, on the simulated boat, the autopilot steered.
#include "QvLibC/Nav/QvNavBoat.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Nav/QvNavRoutePlan.h"
#include "QvLibC/Nav/QvNavRouter.h"
#include "QvLibC/Nav/QvNavVectors.h"
#include "QvLibC/Nav/QvRoute.h"
#include "QvLibC/Nav/QvRoutePlanList.h"
#include "QvLibC/NavMsg/QvNMEASimulatorPort.h"

#include <utility>

// ---- the router ------------------------------------------------------------------------------

void CNavBoat::AttachRouter(std::unique_ptr<CNavRouter> router)
{
    ReleaseRouter();
    m_router = std::move(router);
}

// A route made only for following (changeable without a database) goes with
// the router: its plan leaves the plan list and the route is deleted. Errors
// on the way are of no use to anyone at this point and are dropped. A plan
// whose route was destroyed meanwhile has nothing left to delete.
void CNavBoat::ReleaseRouter()
{
    if (m_router == nullptr) return;
    CRoute* route = m_router->Plan().Route();
    m_router.reset();
    if (route == nullptr || (route->Flags() & CWaypointObject::FlagModifiable) == 0) return;
    int32_t ignored = ErrNone;
    if (RoutePlans != nullptr) RoutePlans->RemovePlanOfRoute(route, ignored);
    route->Delete(ignored);
}

// Step 6 of the update: the router follows the own ship. Its autopilot flag
// says whether the simulated boat steers by it; the course to steer goes to
// the simulator only then.
void CNavBoat::FollowRoute(const CNavSchedulerChannel& tick)
{
    if (m_router == nullptr) return;
    CNMEASimulatorPort* simulator = Simulator();
    m_router->Autopilot = m_simulatedSetInUse && m_state == Running && simulator != nullptr &&
                          simulator->Worker() != nullptr && simulator->GetAutopilot();
    m_router->Recompute(tick.time);
    if (m_router->OwnShip() == nullptr || !m_router->OwnShip()->IsRunning()) return;
    bool finished = false;
    m_router->CheckArrival(finished);
    if (finished) {
        m_callbacks.RouteArrival(this);
        return;
    }
    if (m_router->Autopilot && m_router->CourseToSteerValid) simulator->SetCourseToSteer(m_router->CourseToSteer);
}

// ---- the own ship as the router sees it --------------------------------------------------------

bool CNavBoatRouterOwnShip::IsRunning() const { return m_boat.GetState() == CNavBoat::Running; }

CGeoPos CNavBoatRouterOwnShip::Position() const { return m_boat.Position(); }

const CCoordinateSystem& CNavBoatRouterOwnShip::HorizontalFrame() const { return m_boat.HorizontalFrame(); }

const CPolarVector& CNavBoatRouterOwnShip::GroundTrack() const { return m_boat.Vectors().GroundTrack(); }

bool CNavBoatRouterOwnShip::IsAutopilotEngaged() const { return m_boat.IsAutopilotEngaged(); }

void CNavBoatRouterOwnShip::GetNavSnapshot(CNavSnapshot& snapshot) const { m_boat.GetNavSnapshot(snapshot); }

CNavMsgRouteOutput* CNavBoatRouterOwnShip::RouteOutput() const { return m_boat.RouteOutput(); }

CNavMsgDataOutput* CNavBoatRouterOwnShip::DataOutput() const { return m_boat.DataOutput(); }

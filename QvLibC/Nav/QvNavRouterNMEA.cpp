// The route sentences of the route planner: APB, BOD, BWC, RMB, WPL and XTE
// through the own ship's route output, and RMB also through its data
// output, in this order, each when its device is open and its flag set.
#include "QvLibC/Nav/QvNavRouter.h"

#include "QvLibC/Nav/QvNavRoutePlan.h"
#include "QvLibC/Nav/QvNavRouterOwnShip.h"
#include "QvLibC/Nav/QvNavSchedulerChannel.h"
#include "QvLibC/Nav/QvRoutePoint.h"
#include "QvLibC/Nav/QvWaypoint.h"
#include "QvLibC/NavMsg/QvNavMsgDataOutput.h"
#include "QvLibC/NavMsg/QvNavMsgRouteOutput.h"

#include <optional>

namespace {

// Folds a value and its valid flag into one optional, so the number left in an invalid output
// never reaches a sentence: 12.5 with false becomes nullopt.
std::optional<float> SentenceValue(float value, bool valid)
{
    return valid ? std::optional<float>(value) : std::nullopt;
}

// The null test comes first because the own ship hands out null when it has no active output
// device.
bool SentenceDeviceOpen(const CNavMsgDevice* device) { return device != nullptr && device->OpenState() == kNavMsgDeviceOpen; }

// A point's name in sentences: its waypoint's when it is linked to one.
CStr SentenceName(const CNavRoutePoint* point)
{
    if (point == nullptr) return CStr("");
    const CRoutePoint& routePoint = point->RoutePoint();
    return routePoint.Waypoint() != nullptr ? routePoint.Waypoint()->Name() : routePoint.Name();
}

} // namespace

// Works from the planner's current outputs and computes no steering itself; the values shared by
// several sentences are gathered first, so the sentences of one call agree.
void CNavRouter::SendNMEA(const CNavSchedulerChannel& tick)
{
    if (m_ownShip == nullptr) return;
    CNavMsgRouteOutput* route = m_ownShip->RouteOutput();
    CNavMsgDataOutput* data = m_ownShip->DataOutput();
    // These two flags also stand for the null tests: every later use of route or data is behind
    // its flag and must stay there.
    const bool routeOpen = SentenceDeviceOpen(route);
    const bool dataOpen = SentenceDeviceOpen(data);
    if (!routeOpen && !dataOpen) return;

    const bool hasActive = m_activePoint != nullptr;
    const CGeoPos destination = hasActive ? CGeoPos{m_activePoint->RoutePoint().Position().latitude,
                                                    m_activePoint->RoutePoint().Position().longitude}
                                          : CGeoPos{};
    const CStr destinationName = SentenceName(m_activePoint);
    // The plan is asked for the origin only when a point is active, since the call dereferences
    // that point.
    const CStr originName = SentenceName(hasActive ? m_plan->GetPreviousPoint(*m_activePoint) : nullptr);
    // Arrival needs a valid distance strictly below the radius: with 50 m, 49.9 m counts and 50 m
    // does not.
    const bool arrived = DistanceToActivePointValid && hasActive &&
                         DistanceToActivePoint < m_activePoint->RoutePoint().ArrivalRadius();
    const std::optional<float> crossTrack = SentenceValue(CrossTrackError, CrossTrackValid);
    const std::optional<float> legBearing = SentenceValue(LegBearing, LegBearingValid);
    const std::optional<float> courseToSteer = SentenceValue(CourseToSteer, CourseToSteerValid);
    const std::optional<float> distance = SentenceValue(DistanceToActivePoint, DistanceToActivePointValid);

    // A sentence that cannot be sent is dropped; the next second sends again.
    int32_t error = 0;
    if (routeOpen && route->EnableAPB)
        route->SendAPB(destinationName, crossTrack, arrived, false, legBearing, courseToSteer, courseToSteer,
                       route->NameLength, error);
    if (routeOpen && route->EnableBOD) route->SendBOD(legBearing, destinationName, originName, route->NameLength, error);
    if (routeOpen && route->EnableBWC)
        route->SendBWC(tick.time, destination, courseToSteer, distance, destinationName, route->NameLength, error);
    // Three outcomes: for a 50 m radius, 30 m gives A and 80 m gives V, while a missing point or
    // distance gives nullopt, so unknown is not sent as not arrived.
    const std::optional<char> status =
        hasActive && DistanceToActivePointValid ? std::optional<char>(arrived ? 'A' : 'V') : std::nullopt;
    // Shared by both devices, so they get the same RMB values. It captures by reference and must
    // not outlive this call.
    auto sendRMB = [&](CNavMsgDevice& device) {
        device.SendRMB(hasActive ? std::optional<CGeoPos>(destination) : std::nullopt, originName, destinationName,
                       crossTrack, distance, courseToSteer, SentenceValue(VelocityMadeGood, VelocityMadeGoodValid), status,
                       error);
    };
    if (routeOpen && route->EnableRMB) sendRMB(*route);
    if (dataOpen && data->EnableRMB) sendRMB(*data);
    if (routeOpen && route->EnableWPL) route->SendWPL(destination, destinationName, route->NameLength, error);
    if (routeOpen && route->EnableXTE) route->SendXTE(crossTrack, error);
}

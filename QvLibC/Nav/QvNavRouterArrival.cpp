// The route planner's arrival check: a record of the closest approach for
// every waypoint circle the own ship is inside, the arrive and leave
// callbacks, and advancing on arrival at the active point.
#include "QvLibC/Nav/QvNavRouter.h"

#include "QvLibC/Nav/QvNavRoutePoint.h"
#include "QvLibC/Nav/QvNavRouterOwnShip.h"
#include "QvLibC/Nav/QvRoutePoint.h"

#include <algorithm>

CArrivalRecord* CNavRouter::FindArrivalRecord(const CRoutePoint* point) const
{
    const auto found = std::find_if(m_arrivalRecords.begin(), m_arrivalRecords.end(),
                                    [point](const auto& record) { return record->routePoint == point; });
    return found != m_arrivalRecords.end() ? found->get() : nullptr;
}

void CNavRouter::CheckArrival(bool& routeFinished)
{
    routeFinished = false;
    if (m_ownShip == nullptr) return;

    // Runs from the newest record down, so an erasure does not shift the records still to be
    // visited.
    for (std::size_t i = m_arrivalRecords.size(); i-- > 0;) {
        CArrivalRecord* record = m_arrivalRecords[i].get();
        const float distance = DistanceFromOwnShip(*record->routePoint, false);
        if (distance > record->routePoint->ArrivalRadius()) {
            m_leaveCallback(this, record->routePoint, record, record->closestDistance);
            // Matched by address and not by index, because the leave callback may itself have
            // changed the list.
            std::erase_if(m_arrivalRecords, [record](const auto& held) { return held.get() == record; });
            // If the callback emptied a list of three at i = 2, i becomes 0 and the loop ends
            // instead of reading past the end.
            i = std::min(i, m_arrivalRecords.size());
        } else if (distance < record->closestDistance) {
            m_ownShip->GetNavSnapshot(record->snapshot);
            record->closestDistance = distance;
        }
    }

    if (m_activePoint == nullptr) return;
    CRoutePoint& target = m_activePoint->RoutePoint();
    const float distance = DistanceFromOwnShip(target, true);
    if (distance > target.ArrivalRadius()) return;
    if (CArrivalRecord* record = FindArrivalRecord(&target)) {
        record->closestDistance = distance;
    } else {
        auto arrived = std::make_unique<CArrivalRecord>();
        m_ownShip->GetNavSnapshot(arrived->snapshot);
        arrived->closestDistance = distance;
        arrived->routePoint = &target;
        // Stored before the callback runs, so the callback can see it; later checks inside the
        // circle find it and do not report the arrival again.
        m_arrivalRecords.push_back(std::move(arrived));
        m_arriveCallback(this);
    }
    // AdvanceToNextPoint runs only with AutoAdvance on. Its false means there is no next point and
    // no reversal, and this repeats at each check while the own ship stays inside the last circle.
    routeFinished = AutoAdvance && !AdvanceToNextPoint();
}

// QvArrivalRecord.h: the own ship's closest approach so far to a waypoint
// circle it is inside (the route planner's arrival check).
#pragma once

#include "QvLibC/Nav/QvNavSnapshot.h"

class CRoutePoint;

struct CArrivalRecord {
    CNavSnapshot snapshot;              // taken at the closest approach
    float closestDistance = 0.0f;       // metres, three-dimensional
    CRoutePoint* routePoint = nullptr;  // borrowed from the plan's route
};

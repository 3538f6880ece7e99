// TransferFuzzDatabase.h: the waypoint database the transfer fuzz targets
// (Garmin and NMEA) start from, and the invariant both check afterwards.
#pragma once

#include "tests/NavMsg/support/FakeTransferData.h"

#include "QvLibC/Base/QvStr.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

// What the database holds before a transfer: `count` waypoints named
// <prefix>1..<prefix><count> (the names the target's seeds use), a thousandth
// of a radian apart from the base position, and one route of the first
// three.
struct TransferFuzzDatabaseShape {
    const char* namePrefix;
    int count;
    double latitude;
    double longitude;
    const char* routeName;
};

inline void FillTransferFuzzDatabase(FakeWaypointDatabase& database, const TransferFuzzDatabaseShape& shape)
{
    int32_t error = 0;
    for (int i = 1; i <= shape.count; ++i) {
        INavMsgWaypoint* waypoint = database.CreateWaypointAt(shape.latitude + i * 0.001, shape.longitude + i * 0.001);
        // Appended rather than added with operator+, which g++ 12 at -O3
        // wrongly warns about (-Wrestrict) once inlined here.
        std::string name(shape.namePrefix);
        name += std::to_string(i);
        waypoint->SetName(CStr(name.c_str()), error);
    }
    auto* route = static_cast<FakeRoute*>(database.CreateRoute());
    route->Name = shape.routeName;
    for (int i = 0; i < 3; ++i) route->Points.push_back(database.Waypoints[static_cast<std::size_t>(i)].get());
}

// A transfer that adds or replaces routes must never leave one pointing at a
// waypoint the database no longer holds.
inline bool RoutesHoldOnlyDatabaseWaypoints(const FakeWaypointDatabase& database)
{
    for (const auto& route : database.Routes)
        for (const INavMsgWaypoint* point : route->Points)
            if (std::none_of(database.Waypoints.begin(), database.Waypoints.end(),
                             [&](const auto& waypoint) { return waypoint.get() == point; }))
                return false;
    return true;
}

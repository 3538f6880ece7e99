// QvWaypointLink.h: one link of a waypoint: two texts kept for the owner
// (a file or web reference and its title, as the caller sees fit).
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStr.h"

class CWaypoint;

class CWaypointLink : public CObject {
public:
    CWaypointLink(const CStr& text1, const CStr& text2, CWaypoint& waypoint)
        : LinkText1(text1), LinkText2(text2), Waypoint(&waypoint)
    {
    }

    CStr LinkText1;
    CStr LinkText2;
    CWaypoint* Waypoint;   // the owner, which holds the link in its Links list
};

// QvRouteLegMath.h: how fast a boat makes good along a leg's course
// through a current, with a given speed through the water or with the
// speed a polar diagram gives at the wind over the water.
//
// Units: speeds m/s; angles radians clockwise from north, single precision;
// vectors x north, y east. The current points where the water goes; the
// wind is a plan point's wind vector (CNavRoutePoint).
#pragma once

#include "QvLibC/Geometry/QvPoint2F.h"

class CPolarDiagram;

// Speed over ground on course C with speed through water s in current c:
// the cross current is held by heading into it, the along current adds.
// False when s does not exceed the cross current or the result is below
// 0.01 m/s (the boat makes no headway).
bool SpeedOverGroundOnCourse(float& speedOverGround, const CPoint2F& current, float speedThroughWater, float course);

struct CPolarLegSpeed {
    float speed = 0.0f;     // m/s through the water
    float heading = 0.0f;   // radians: the heading that holds the course against the cross current
};

// The polar diagram's speed on course C through current c in wind w: the
// heading is corrected for the cross current (up to five refinements, until
// it changes by no more than one degree). False when the diagram gives 0.
bool PolarSpeedThroughWater(CPolarLegSpeed& result, const CPoint2F& current, const CPoint2F& wind,
                            CPolarDiagram& diagram, float course);

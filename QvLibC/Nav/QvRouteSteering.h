// QvRouteSteering.h: where the own ship steers to on a leg from F to A:
// a look-ahead point on the leg, and the arc that joins the own ship's
// entry into F's circle to the next leg.
//
// All points are 2-D in the own ship's horizontal frame (x north, y east,
// metres, the own ship at the origin); f and a are F and A there.
#pragma once

#include "QvLibC/Geometry/QvPoint2F.h"

// out = a + b.
void AddVectorsF(CPoint2F& out, const CPoint2F& a, const CPoint2F& b);

// The point a radius ahead of the foot P on the leg (P at fraction O of
// the leg, radius Q); f before the leg's start, a beyond its end.
CPoint2F LookAheadSteerPoint(const CPoint2F& foot, float along, float radius, const CPoint2F& f, const CPoint2F& a);

struct CTurnCircle {
    CPoint2F nearest;   // the point of the circle nearest the own ship
    CPoint2F centre;
    float radius = 0.0f;
};

// The circle through the entry point e that turns onto the leg at the same
// distance E from F (leg length I). False when there is none: the entry
// point within 1 m of that leg point, or more than 3.1241393 rad between
// the entry direction and the leg.
bool TurnCircle(CTurnCircle& out, const CPoint2F& entry, const CPoint2F& f, const CPoint2F& a, float entryDistance,
                float legLength);

// A point the look-ahead distance (grows with the distance to the arc, the
// ground speed in m/s and E) along the arc, or beyond its exit on the leg.
CPoint2F TurnArcSteerPoint(const CTurnCircle& circle, float groundSpeed, float entryDistance, const CPoint2F& f,
                           const CPoint2F& a);

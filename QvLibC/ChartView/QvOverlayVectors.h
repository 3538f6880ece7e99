// QvOverlayVectors.h: the overlay primitives that draw speeds through the
// view's vector scale: the arrow of a speed vector (currents of the grid
// and station layers) and the dashed predicted path of a moving object
// (own ship, AIS vessels).
//
// Pixels: doubles, x right, y down, pixel centres at whole numbers. Speeds
// in m/s; a speed divided by the vector scale's factor (m/s per pixel) is
// pixels. Angles in radians clockwise from true north; the view's north
// angle at a pixel turns them into screen directions. Lines are the
// rasteriser's anti-aliased lines one pixel wide; sizes in screen units as
// in QvOverlayDrawing.h.
#pragma once

#include "QvLibC/ChartView/QvVectorScale.h"
#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geometry/QvPoint2D.h"
#include "QvLibC/NavMsg/QvNavMsgGPS.h"

#include <cstdint>

class CBmp32;
class CGeodeticCalibration;

// The arrow of the speed vector (east, north) m/s centred on `pixel`: its
// length the speed / factor pixels (at most 300 unless the vector scale is
// in fixed mode), two barbs at the head. Nothing, and false, below 0.1
// knot.
bool DrawVectorArrow(CBmp32& bitmap, const CGeodeticCalibration& calibration, const CPoint2D& pixel, float east,
                     float north, uint32_t colour, float factor, const CVectorScale& scale);

// Where the object will be over the vector scale's time (segment count x
// segment time): dashes along its course, or along the arc of its turn
// (the turn centre from `motion`, north and east metres in `localFrame`, the
// object's horizontal frame; at most 45 degrees of turn), with ticks across
// the path at every segment time. Nothing for a path under 15 pixels.
void DrawPredictedPath(CBmp32& bitmap, const CGeodeticCalibration& calibration, const CVectorScale& scale,
                       const CPoint2D& pixel, const CCoordinateSystem& localFrame, const CNavMsgMotion& motion,
                       uint32_t colour);

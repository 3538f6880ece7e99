// QvCalibrationPixel.h: a pixel of one chart calibration carried over to the
// pixel of the same place in another calibration.
//
// Pixels: x right, y down, centres at whole numbers, in each calibration's
// own image. The chart engine uses it to place one chart's tiles, borders
// and corners in the view or in another chart.
#pragma once

#include "QvLibC/Geodesy/QvGeodeticCalibration.h"
#include "QvLibC/Geometry/QvPoint2D.h"

// The source pixel goes to grid coordinates through the source's inverse
// transform. Unless the two coordinate systems are equal and their datums
// equivalent, it then goes to a position (inverse projection), into the
// target's datum when the datums differ, and back to grid coordinates
// (forward projection of the target). The target's forward transform gives
// the pixel. `target` may be the same object as `source`: the input is read
// before the output is written. When either calibration is not valid
// (Error() not 0) the result is NaN.
void ConvertCalibrationPixel(CPoint2D& targetPixel, const CGeodeticCalibration& target,
                             const CPoint2D& sourcePixel, const CGeodeticCalibration& source);

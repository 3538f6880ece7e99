// QvPolynomialFits.h: the line, parabola and cubic through two, three or four
// samples (x, y), by Cramer's rule (QvLinearSystems.h).
//
// Each fit returns false when two abscissae are equal (the system is
// singular); its outputs are then NaN, never stale or uninitialised values.
#pragma once

#include "QvLibC/Geometry/QvPoint3D.h"

// y = slope x + offset through (x1, y1) and (x2, y2).
bool LineCoefficients(double x1, double y1, double x2, double y2, double& slope, double& offset);

// y = a x^2 + b x + c through three samples.
bool ParabolaCoefficients(double x1, double y1, double x2, double y2, double x3, double y3,
                          double& a, double& b, double& c);

// y = a x^3 + b x^2 + c x + d through four samples.
bool CubicCoefficients(double x1, double y1, double x2, double y2, double x3, double y3,
                       double x4, double y4, double& a, double& b, double& c, double& d);

// For each component k of three-component values (x, then y, then z): the
// parabola through (x1, p1.k), (x2, p2.k), (x3, p3.k) into a.k, b.k, c.k.
bool ParabolaCoefficients3(double x1, double x2, double x3, const CPoint3D& p1,
                           const CPoint3D& p2, const CPoint3D& p3, CPoint3D& a, CPoint3D& b,
                           CPoint3D& c);

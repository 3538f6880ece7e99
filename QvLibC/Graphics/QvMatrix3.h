// QvMatrix3.h: the 3 x 3 projective matrix of CBmp32::DrawTransform.
//
// Points are row vectors: (u, v, w) = (x, y, 1) x M, that is
// u = x m00 + y m10 + m20, v = x m01 + y m11 + m21, w = x m02 + y m12 + m22,
// and the mapped point is (u / w, v / w).
#pragma once

#include "QvLibC/Geometry/QvPoint2D.h"

struct CMatrix3 {
    double m00 = 0.0, m01 = 0.0, m02 = 0.0;
    double m10 = 0.0, m11 = 0.0, m12 = 0.0;
    double m20 = 0.0, m21 = 0.0, m22 = 0.0;
};

// The mapping of the unit square onto the quadrilateral: (0, 0) -> p0,
// (1, 0) -> p1, (1, 1) -> p2, (0, 1) -> p3 (Heckbert's square-to-quad
// construction). A parallelogram gives the affine matrix; a quadrilateral
// whose perspective terms are undefined (den = 0) gives all zeros.
void SquareToQuadMatrix(CMatrix3& out, const CPoint2D& p0, const CPoint2D& p1, const CPoint2D& p2,
                        const CPoint2D& p3);

// out = the inverse of m (adjugate over determinant); out may be m. When
// |det| < 1e-6 out becomes the identity and the result is false.
bool InvertMatrix3(CMatrix3& out, const CMatrix3& m);

// Every entry times the factor.
void ScaleMatrix3(CMatrix3& m, double factor);

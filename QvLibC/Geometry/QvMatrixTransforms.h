// QvMatrixTransforms.h: building, multiplying, inverting and applying the
// affine CMatrix4 transforms of the geodesy layer (datum shifts, local
// horizontal frames).
//
// The operations read only the upper-left 3 x 3 block and row 3 of their
// operands and always write column 3 as (0, 0, 0, 1). Out comes first; it may
// be the same object as an operand (results are built in a local first).
// Degenerate input gives IEEE results: inverting a singular block fills the
// result with infinities and NaN.
#pragma once

#include "QvLibC/Geometry/QvMatrix4.h"
#include "QvLibC/Geometry/QvPoint3D.h"

void SetIdentityMatrix(CMatrix4& out);

// Right-handed rotation of a row vector by the angle whose sine and cosine
// are given, about the named axis. Z: x' = x c - y s, y' = x s + y c; X turns
// y towards z, Y turns z towards x.
void SetRotationX(CMatrix4& out, double sine, double cosine);
void SetRotationY(CMatrix4& out, double sine, double cosine);
void SetRotationZ(CMatrix4& out, double sine, double cosine);

// out = a's 3 x 3 block x b's 3 x 3 block; the translations are ignored and
// out's row 3 is (0, 0, 0, 1).
void MultiplyRotationParts(CMatrix4& out, const CMatrix4& a, const CMatrix4& b);

// out = a x b for affine matrices: a applied first, then b.
void MultiplyAffineMatrices(CMatrix4& out, const CMatrix4& a, const CMatrix4& b);

// out = the inverse of the affine matrix a (adjugate over determinant; no
// test for a zero determinant).
void InvertAffineMatrix(CMatrix4& out, const CMatrix4& a);

// out = [x y z 1] x matrix. out may be the point itself.
void TransformPoint3D(CPoint3D& out, const CPoint3D& point, const CMatrix4& matrix);

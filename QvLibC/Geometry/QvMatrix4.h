// QvMatrix4.h: a 4 x 4 matrix of doubles, stored row by row as m[row][column].
//
// Conventions every user relies on:
//  - a point is a row vector: [x y z 1] x M, so x' = x m00 + y m10 + z m20 + m30;
//  - the translation is row 3, the rotation and scale the upper-left 3 x 3;
//  - every matrix the program builds is affine (column 3 is (0, 0, 0, 1));
//  - the product A x B transforms a point first by A, then by B.
// The operations live in QvMatrixTransforms.h.
#pragma once

struct CMatrix4 {
    double m[4][4] = {};
};

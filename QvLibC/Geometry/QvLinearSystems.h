// QvLinearSystems.h: determinants and Cramer's-rule solutions of 2 x 2,
// 3 x 3 and 4 x 4 linear systems.
//
// A system of size n is given as its columns c1 ... cn and right side r and
// means x1 c1 + x2 c2 + ... + xn cn = r: column k holds the coefficients of
// unknown k. The result is written in the order of the unknowns.
//
// The solvers report an exactly singular system (determinant 0) by returning
// false and leave out untouched; near-singular systems are not detected.
#pragma once

// Determinant of the matrix whose columns are a, b, c, expanded along c.
double Determinant3(const double (&a)[3], const double (&b)[3], const double (&c)[3]);
// Determinant of the matrix whose columns are a, b, c, d, expanded along d.
double Determinant4(const double (&a)[4], const double (&b)[4], const double (&c)[4],
                    const double (&d)[4]);

bool SolveLinear2(const double (&c1)[2], const double (&c2)[2], const double (&r)[2],
                  double (&out)[2]);
bool SolveLinear3(const double (&c1)[3], const double (&c2)[3], const double (&c3)[3],
                  const double (&r)[3], double (&out)[3]);
bool SolveLinear4(const double (&c1)[4], const double (&c2)[4], const double (&c3)[4],
                  const double (&c4)[4], const double (&r)[4], double (&out)[4]);

#include "QvLibC/Geometry/QvLinearSystems.h"

#include <array>
#include <cstddef>

namespace {

// The three entries of a 4-column with row `skipped` left out, for the minors
// of the expansion along the last column.
struct Minor3 {
    double v[3];
};

Minor3 WithoutRow(const double (&column)[4], int skipped)
{
    Minor3 m{};
    int k = 0;
    for (int row = 0; row < 4; ++row)
        if (row != skipped) m.v[k++] = column[row];
    return m;
}

// The columns of a system, by address, so that one can be swapped for the
// right side without copying.
template <std::size_t N>
using ColumnSet = std::array<const double (*)[N], N>;

// Cramer's rule: the determinant first (an exact 0 stops with out
// untouched), then all numerators (column 1 replaced by r, then column 2 ...),
// then the quotients in order.
template <std::size_t N, typename Determinant>
bool SolveByCramer(const ColumnSet<N>& columns, const double (&r)[N], double (&out)[N],
                   Determinant determinant)
{
    const double d = determinant(columns);
    if (d == 0.0) return false;
    double numerators[N];
    for (std::size_t k = 0; k < N; ++k) {
        ColumnSet<N> replaced = columns;
        replaced[k] = &r;
        numerators[k] = determinant(replaced);
    }
    for (std::size_t k = 0; k < N; ++k) out[k] = numerators[k] / d;
    return true;
}

double Determinant3Of(const ColumnSet<3>& c)
{
    return Determinant3(*c[0], *c[1], *c[2]);
}

double Determinant4Of(const ColumnSet<4>& c)
{
    return Determinant4(*c[0], *c[1], *c[2], *c[3]);
}

} // namespace

double Determinant3(const double (&a)[3], const double (&b)[3], const double (&c)[3])
{
    return c[0] * (a[1] * b[2] - a[2] * b[1]) - c[1] * (a[0] * b[2] - a[2] * b[0]) +
           c[2] * (a[0] * b[1] - a[1] * b[0]);
}

double Determinant4(const double (&a)[4], const double (&b)[4], const double (&c)[4],
                    const double (&d)[4])
{
    // Cofactor signs of the last column: (-1)^(row + 3).
    double sum = 0.0;
    for (int row = 0; row < 4; ++row) {
        const double minor =
            Determinant3(WithoutRow(a, row).v, WithoutRow(b, row).v, WithoutRow(c, row).v);
        sum += (row % 2 == 0 ? -d[row] : d[row]) * minor;
    }
    return sum;
}

bool SolveLinear2(const double (&c1)[2], const double (&c2)[2], const double (&r)[2],
                  double (&out)[2])
{
    const double d = c1[0] * c2[1] - c2[0] * c1[1];
    if (d == 0.0) return false;
    const double x1 = (r[0] * c2[1] - c2[0] * r[1]) / d;
    const double x2 = (c1[0] * r[1] - r[0] * c1[1]) / d;
    out[0] = x1;
    out[1] = x2;
    return true;
}

bool SolveLinear3(const double (&c1)[3], const double (&c2)[3], const double (&c3)[3],
                  const double (&r)[3], double (&out)[3])
{
    return SolveByCramer<3>({&c1, &c2, &c3}, r, out, Determinant3Of);
}

bool SolveLinear4(const double (&c1)[4], const double (&c2)[4], const double (&c3)[4],
                  const double (&c4)[4], const double (&r)[4], double (&out)[4])
{
    return SolveByCramer<4>({&c1, &c2, &c3, &c4}, r, out, Determinant4Of);
}

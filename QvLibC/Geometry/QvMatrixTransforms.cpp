/*
 * Builds, combines, inverts and applies affine row-vector transforms. The three axis rotations
 * share one plane-rotation helper that overwrites four entries of an identity. Products and the
 * inverse are assembled in a local matrix, get their constant last column, and are copied to the
 * output at the end, so operands stay intact while they are still being read.
 */
#include "QvLibC/Geometry/QvMatrixTransforms.h"

namespace {

// Element (i, j) of the product of two 3 x 3 blocks, summed in the order of
// the inner index.
double BlockProduct(const CMatrix4& a, const CMatrix4& b, int i, int j)
{
    // Row index 3 is valid too: it yields a's translation carried through b's block, without b's
    // own translation.
    return a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
}

// Callers fill columns 0 to 2 only; without this step m[3][3] would keep its initial 0.
void SetAffineColumn(CMatrix4& out)
{
    out.m[0][3] = 0.0;
    out.m[1][3] = 0.0;
    out.m[2][3] = 0.0;
    out.m[3][3] = 1.0;
}

// Identity, then the four entries of a rotation in the plane of axes p and q:
// m[p][p] = c, m[p][q] = s, m[q][p] = -s, m[q][q] = c.
void SetPlaneRotation(CMatrix4& out, int p, int q, double sine, double cosine)
{
    SetIdentityMatrix(out);
    out.m[p][p] = cosine;
    out.m[p][q] = sine;
    out.m[q][p] = -sine;
    out.m[q][q] = cosine;
}

} // namespace

void SetIdentityMatrix(CMatrix4& out)
{
    out = CMatrix4{};
    for (int i = 0; i < 4; ++i) out.m[i][i] = 1.0;
}

void SetRotationX(CMatrix4& out, double sine, double cosine)
{
    SetPlaneRotation(out, 1, 2, sine, cosine);
}

void SetRotationY(CMatrix4& out, double sine, double cosine)
{
    // The axis order 2, 0 puts +sine in m[2][0], so sine 1, cosine 0 takes (0, 0, 1) to (1, 0, 0).
    SetPlaneRotation(out, 2, 0, sine, cosine);
}

void SetRotationZ(CMatrix4& out, double sine, double cosine)
{
    SetPlaneRotation(out, 0, 1, sine, cosine);
}

void MultiplyRotationParts(CMatrix4& out, const CMatrix4& a, const CMatrix4& b)
{
    CMatrix4 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = BlockProduct(a, b, i, j);
    SetAffineColumn(r);     // row 3 stays (0, 0, 0) from the initialiser
    out = r;
}

void MultiplyAffineMatrices(CMatrix4& out, const CMatrix4& a, const CMatrix4& b)
{
    CMatrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = BlockProduct(a, b, i, j);
    // If a shifts x by 1 and b doubles it and adds 5, m[3][0] is 1 * 2 + 5 = 7.
    for (int j = 0; j < 3; ++j) r.m[3][j] += b.m[3][j];    // b's translation last
    SetAffineColumn(r);
    out = r;
}

void InvertAffineMatrix(CMatrix4& out, const CMatrix4& a)
{
    const auto& m = a.m;
    const double cofactor00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double det = m[0][0] * cofactor00 - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    const double k = 1.0 / det;

    CMatrix4 r;
    r.m[0][0] = cofactor00 * k;
    // Off-diagonal cofactors land transposed: this entry is the cofactor of m[1][0], not of
    // m[0][1].
    r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * k;
    r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * k;
    r.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * k;
    r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * k;
    r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * k;
    r.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * k;
    r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * k;
    r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * k;
    // The negated translation carried through the new block.
    for (int j = 0; j < 3; ++j)
        r.m[3][j] = -(m[3][0] * r.m[0][j] + m[3][1] * r.m[1][j] + m[3][2] * r.m[2][j]);
    // Doubling with x shift 4 inverts to factor 0.5 and shift -(4 * 0.5) = -2.
    SetAffineColumn(r);
    out = r;
}

void TransformPoint3D(CPoint3D& out, const CPoint3D& point, const CMatrix4& matrix)
{
    const auto& m = matrix.m;
    // The copy keeps the old x and y available for the later sums when out is the point itself.
    const CPoint3D p = point;
    out.x = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0];
    out.y = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1];
    out.z = p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2];
}

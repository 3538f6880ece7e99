// QvPolygonScan.h: the edge walk of CBmp32::FillPolygon, on a grid eight
// times finer than the pixels.
//
// Sub-pixel units: a coordinate v becomes V = floor(v x 8 + 0.5), so pixel
// column c holds the units 8c .. 8c + 7 and pixel row r the sub-scanlines
// 8r .. 8r + 7 (the grid starts at the pixel's integer coordinate, it is not
// centred on the pixel centre). An edge is crossed once on every
// sub-scanline from its start vertex (included) toward its end vertex
// (excluded); a vertex where the path turns between up and down gets one
// extra crossing, so the spans on its sub-scanline keep their pairing under
// the even-odd rule.
#pragma once

#include <cstdint>
#include <cstdlib>

// A vertex in sub-pixel units.
struct CSubPixelPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// Sub-pixel coordinates are kept within +-kMaxSubPixelUnit (2^24 pixels),
// so that no stepping sum leaves 32 bits and an edge has at most 2^28 steps.
constexpr int32_t kMaxSubPixelUnit = int32_t{1} << 27;

// The x moves after the first `steps` steps of an edge (n sub-scanlines,
// x extent dx) whose error started at `error`, in closed form; `error`
// becomes the error after them. While dx <= 2n the error stays in (0, n]
// after every step, and from dx >= 4n on it stays in (-n, 0] (the rounded-up
// quotient takes every step), so the moves are the number of times n fits
// the summed error. In between the error changes sides: false, step instead.
inline bool SkipEdgeSteps(int64_t n, int64_t dx, int64_t steps, int64_t& error, int64_t& moves)
{
    const int64_t total = error + steps * dx;
    if (dx <= 2 * n)
        moves = total > 0 ? (total + n - 1) / n - 1 : 0;
    else if (dx >= 4 * n)
        moves = (total + n - 1) / n;
    else
        return false;
    error = total - moves * n;
    return true;
}

// Steps the edge (xa, ya) -> (xb, yb) (units, ya != yb), calling
// add(x, y) for y from ya toward yb, yb excluded, while y lies in
// lowY..highY. Steps before that range are skipped in closed form where
// SkipEdgeSteps allows (else taken one by one); the walk stops once the range
// is behind. With n = |yb - ya| and dx = |xb - xa| the x error starts at
// (dx mod n) >> 1 and grows by dx a step; past n, x moves one unit, then a
// second, and what then remains beyond n moves x by the quotient rounded up.
// From (0, 0) to (32, 8) the crossings lie at x = 0, 4, 8, ..., 28; to
// (20, 8) at 0, 2, 6, 7, 11, 12, 16, 17.
template <typename AddCrossing>
void StepPolygonEdge(int32_t xa, int32_t ya, int32_t xb, int32_t yb, int32_t lowY, int32_t highY,
                     AddCrossing add)
{
    if (ya == yb) return;
    const int32_t dy = yb > ya ? 1 : -1;
    const int32_t firstY = ya;
    const int32_t lastY = yb - dy;
    if ((dy > 0 && (firstY > highY || lastY < lowY)) || (dy < 0 && (firstY < lowY || lastY > highY))) return;
    const int64_t n = std::abs(int64_t{yb} - ya);
    const int64_t dx = std::abs(int64_t{xb} - xa);
    const int64_t sx = xb > xa ? 1 : -1;
    int64_t e = (dx % n) >> 1;
    int64_t x = xa;
    int64_t step = 0;
    const int64_t ahead = dy > 0 ? int64_t{lowY} - ya : int64_t{ya} - highY;
    int64_t moves = 0;
    if (ahead > 0 && SkipEdgeSteps(n, dx, ahead, e, moves)) {
        step = ahead;
        x += moves * sx;
    }
    for (int32_t y = static_cast<int32_t>(ya + step * dy); step < n; ++step, y += dy) {
        if (y >= lowY && y <= highY)
            add(static_cast<int32_t>(x), y);
        else if ((dy > 0 && y > highY) || (dy < 0 && y < lowY))
            return;
        e += dx;
        if (e > n) {
            e -= n;
            x += sx;
            if (e > n) {
                e -= n;
                x += sx;
                if (e > n) {
                    const int64_t q = (e + n - 1) / n;
                    x += q * sx;
                    e -= q * n;
                }
            }
        }
    }
}

// Walks the closed polygon's edges (count >= 3): for each edge from vertex
// i - 1 to i and the closing edge back to vertex 0, horizontal edges
// skipped, the crossings of StepPolygonEdge, and one extra crossing at the
// start vertex when the edge's vertical direction differs from the previous
// non-horizontal edge's (for the first edge: from the last vertex before
// vertex 0 whose y differs from vertex 0's). add(x, y) as above.
template <typename AddCrossing>
void AddPolygonEdges(const CSubPixelPoint* v, int32_t count, int32_t lowY, int32_t highY, AddCrossing add)
{
    if (count < 3) return;
    int32_t direction = 0;
    for (int32_t i = count - 1; i > 0; --i) {
        if (v[i].y != v[0].y) {
            direction = v[0].y > v[i].y ? 1 : -1;
            break;
        }
    }
    auto edge = [&](const CSubPixelPoint& a, const CSubPixelPoint& b) {
        if (a.y == b.y) return;
        const int32_t m = b.y > a.y ? 1 : -1;
        if (m != direction && a.y >= lowY && a.y <= highY) add(a.x, a.y);
        StepPolygonEdge(a.x, a.y, b.x, b.y, lowY, highY, add);
        direction = m;
    };
    for (int32_t i = 1; i < count; ++i) edge(v[i - 1], v[i]);
    edge(v[count - 1], v[0]);
}

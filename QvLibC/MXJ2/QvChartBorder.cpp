/*
 * Keeps a chart's outline as polygon vertices, tests pixels and geographic positions against it,
 * and converts it to and from a stored list of integer points. Reading rebuilds the border point
 * by point through AddPoint, which marks the edge records stale; the next polygon test prepares
 * them again over the whole array. The block functions wrap the point functions with an in-memory
 * payload, so point coding is the same with or without a block around it.
 */
#include "QvLibC/MXJ2/QvChartBorder.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvMemoryStream.h"
#include "QvLibC/Base/QvStreamFunctions.h"
#include "QvLibC/Geometry/QvDoubleToInteger.h"
#include "QvLibC/Geometry/QvPolygons.h"
#include "QvLibC/MXJ2/QvMXJ2File.h"

#include <cmath>

namespace {

// No stored point can equal it: stored integers give vertices within
// 2^31 of zero.
constexpr CPoint2D kBeforeFirstPoint = {-1e12, -1e12};

// The stored integer of a vertex coordinate: the pixel edge, rounded.
bool StoredCoordinate(double vertex, int32_t& stored)
{
    // The first 0.5 turns the vertex back into a pixel edge, the second makes floor round to
    // nearest: 9.5 gives floor(10.5) = 10, which reads back as 9.5, and 9.3 also gives 10.
    return TryDoubleToInt32(stored, std::floor((vertex + 0.5) + 0.5));
}

} // namespace

void CChartBorder::Clear()
{
    m_vertices.SetCapacity(0);
    // With no vertices there is nothing to prepare.
    m_edgesPrepared = true;
}

void CChartBorder::AddPoint(const CPoint2D& vertex)
{
    CPolygonEdge edge;
    edge.x = vertex.x;
    edge.y = vertex.y;
    m_vertices.Add(edge);
    m_edgesPrepared = false;
}

const CPolygonEdge* CChartBorder::PreparedEdges()
{
    if (!m_edgesPrepared) {
        PreparePolygonEdges(m_vertices.begin(), m_vertices.Count());
        m_edgesPrepared = true;
    }
    // The pointer goes stale once AddPoint or Clear changes the array, so fetch it again after
    // either.
    return m_vertices.begin();
}

bool CChartBorder::ContainsPixel(const CPoint2D& pixel, int32_t width, int32_t height, UseImageRectangle rule)
{
    if (rule == UseImageRectangle::No && !IsEmpty()) {
        return PointInPolygon(pixel, PreparedEdges(), m_vertices.Count());
    }
    // Half-open, so a width of 100 accepts x from -0.5 up to but not including 99.5; NaN fails the
    // comparisons.
    return pixel.x >= -0.5 && pixel.x < width - 0.5 && pixel.y >= -0.5 && pixel.y < height - 0.5;
}

bool ChartContainsPosition(CChartBorder& border, const CGeodeticCalibration& calibration, const CGeoPos& position,
                           UseImageRectangle rule)
{
    CPoint2D pixel;
    calibration.GeoToPixel(pixel, position);        // NaN for an invalid calibration: never inside
    return border.ContainsPixel(pixel, calibration.Width(), calibration.Height(), rule);
}

void ReadChartBorderPoints(CStream& data, CChartBorder& border, BorderCountRule rule, uint32_t& warnings,
                           int32_t& error)
{
    border.Clear();
    int32_t count = 0;
    if (!StreamRead32b(data, count, error)) return;
    if (rule == BorderCountRule::Layout4 && (count < 0 || count == 1 || count == 2)) {
        error = ErrChartBoundsCount;
        return;
    }
    CPoint2D previous = kBeforeFirstPoint;
    // A negative count under Layout3 makes no pass and leaves the border empty without an error.
    for (int32_t i = 0; i < count; ++i) {
        int32_t x = 0;
        int32_t y = 0;
        if (!StreamRead32b(data, x, error) || !StreamRead32b(data, y, error)) return;
        const CPoint2D vertex = {x - 0.5, y - 0.5};
        // Exact comparison works because a 32-bit integer minus 0.5 is exact in a double.
        if (vertex.x == previous.x && vertex.y == previous.y) warnings |= kMXJ2WarningRepeatedBorderPoint;
        border.AddPoint(vertex);                 // a repeated point stays in the polygon
        previous = vertex;
    }
}

void ReadMXJ2BorderBlock(CStream& file, const MXJ2BlockRef& block, CChartBorder& border, uint32_t& warnings,
                         int32_t& error)
{
    CMemoryStream payload;
    ReadMXJ2Block(file, block.offset, block.length, payload, error);
    // A failed block read returns before the border is cleared, so its old points remain.
    if (error != ErrNone) return;
    ReadChartBorderPoints(payload, border, BorderCountRule::Layout4, warnings, error);
}

void WriteChartBorderPoints(CStream& data, const CChartBorder& border, BorderCountRule rule, int32_t& error)
{
    error = ErrNone;
    if (rule == BorderCountRule::Layout4 && (border.Count() == 1 || border.Count() == 2)) {
        error = ErrChartBoundsCount;
        return;
    }
    if (!StreamWrite32b(data, border.Count(), error)) return;
    for (int32_t i = 0; i < border.Count(); ++i) {
        const CPoint2D vertex = border.Vertex(i);
        int32_t x = 0;
        int32_t y = 0;
        // A failure here leaves the count and earlier points already in the stream.
        if (!StoredCoordinate(vertex.x, x) || !StoredCoordinate(vertex.y, y)) {
            error = ErrConversion;
            return;
        }
        if (!StreamWrite32b(data, x, error) || !StreamWrite32b(data, y, error)) return;
    }
}

void WriteMXJ2BorderBlock(CStream& file, const CChartBorder& border, int32_t& error)
{
    // Building the payload in memory first keeps a refused or unconvertible border from leaving a
    // partial block in the file.
    CMemoryStream payload;
    WriteChartBorderPoints(payload, border, BorderCountRule::Layout4, error);
    if (error == ErrNone) WriteMXJ2Block(file, payload, error);
}

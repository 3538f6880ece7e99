// QvChartBorder.h: the border polygon of a chart, the outline of the part
// of the chart image that belongs to the chart.
//
// Vertices are chart pixel coordinates: x right, y down, pixel centres at
// integers, so the image spans -0.5 .. width - 0.5. The stored form (both
// layouts) counts pixel edges from the image's top-left corner instead:
//   i32 point count, then count x {i32 x, i32 y};
// a stored point (x, y) is the vertex (x - 0.5, y - 0.5).
//
// The edge records that the containment test needs are prepared lazily: an
// added point clears the edges-prepared flag, the next test prepares them.
// Created, loaded and read on the user-interface thread only.
#pragma once

#include "QvLibC/Base/QvGrowableArray.h"
#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStream.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Geodesy/QvGeodeticCalibration.h"
#include "QvLibC/Geometry/QvPoint2D.h"
#include "QvLibC/Geometry/QvPolygonEdge.h"
#include "QvLibC/MXJ2/QvMXJ2Directory.h"

#include <cstdint>

enum class UseImageRectangle { No, Yes };

class CChartBorder : public CObject {
public:
    CChartBorder() = default;
    CChartBorder(const CChartBorder&) = delete;
    CChartBorder& operator=(const CChartBorder&) = delete;

    int32_t Count() const { return m_vertices.Count(); }
    int32_t Capacity() const { return m_vertices.Capacity(); }
    bool IsEmpty() const { return m_vertices.Count() == 0; }
    CPoint2D Vertex(int32_t index) const { return {m_vertices[index].x, m_vertices[index].y}; }
    bool EdgesPrepared() const { return m_edgesPrepared; }

    // Empties the polygon and releases its storage.
    void Clear();
    // Appends a vertex (the array grows by the library rule when full).
    void AddPoint(const CPoint2D& vertex);

    // Whether the pixel lies on the chart. With UseImageRectangle::No and at
    // least one vertex: the crossing-number test against the polygon (edges
    // prepared first when needed). Otherwise: -0.5 <= x < width - 0.5 and
    // -0.5 <= y < height - 0.5.
    bool ContainsPixel(const CPoint2D& pixel, int32_t width, int32_t height, UseImageRectangle rule);
    // The vertices with their edge records prepared (prepared now when a point
    // was added since), for tests of other points against this polygon.
    const CPolygonEdge* PreparedEdges();

private:
    CGrowableArray<CPolygonEdge> m_vertices;
    bool m_edgesPrepared = true;
};

// Whether a position (WGS 84, radians) lies on the chart: the calibration
// maps it to a chart pixel (shift to its datum, its projection, its
// projected-to-pixel transform), which ContainsPixel tests against the
// border, or against the calibration's image size. The chart object's
// ContainsPosition. An invalid calibration gives false.
bool ChartContainsPosition(CChartBorder& border, const CGeodeticCalibration& calibration, const CGeoPos& position,
                           UseImageRectangle rule);

// Warning bit of a point that repeats its predecessor.
constexpr uint32_t kMXJ2WarningRepeatedBorderPoint = 0x80;

// How a stored point count below 3 is taken: layout 4 refuses a negative
// count and counts 1 and 2 (ErrChartBoundsCount) and takes 0 as no border;
// layout 3 takes any count below 1 as no border and accepts 1 and 2.
enum class BorderCountRule { Layout3, Layout4 };

// Empties `border`, then reads the count and the points from `data`, adding
// each point, and sets kMXJ2WarningRepeatedBorderPoint (once per read) when
// a point equals the one before it. A failing read keeps the points read so
// far; stream errors pass through.
void ReadChartBorderPoints(CStream& data, CChartBorder& border, BorderCountRule rule, uint32_t& warnings,
                           int32_t& error);

// The layout-4 border block: ReadMXJ2Block (QvMXJ2File.h) of `block`, then
// the points. Entry 4 of the border-block reader table.
void ReadMXJ2BorderBlock(CStream& file, const MXJ2BlockRef& block, CChartBorder& border, uint32_t& warnings,
                         int32_t& error);

// Writes the count and every vertex as the stored integers
// floor(x + 0.5 + 0.5), floor(y + 0.5 + 0.5). Layout 4 refuses a count of 1
// or 2 (ErrChartBoundsCount, which its reader would refuse); a vertex whose
// stored integer does not fit 32 bits gives ErrConversion.
void WriteChartBorderPoints(CStream& data, const CChartBorder& border, BorderCountRule rule, int32_t& error);

// The points as a layout-4 border block at the file's position. Entry 4 of
// the border-block writer table; the program never calls it.
void WriteMXJ2BorderBlock(CStream& file, const CChartBorder& border, int32_t& error);

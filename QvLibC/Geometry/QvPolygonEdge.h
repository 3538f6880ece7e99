// QvPolygonEdge.h: one vertex of a closed polygon with the prepared data of
// the edge that starts there.
//
// A polygon of n vertices is an array of n records; edge i runs from record i
// to record i + 1, the last edge back to record 0. The owner fills x and y and
// calls PreparePolygonEdges once; the tests read the prepared fields only.
// Coordinates are those of the owner (chart pixels: x right, y down).
#pragma once

#include <cstdint>

struct CPolygonEdge {
    double x = 0.0;             // the vertex
    double y = 0.0;
    double minX = 0.0;          // bounding box of the edge's two ends
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
    double inverseSlope = 0.0;  // dx / dy towards the next vertex; 0 when horizontal
    uint8_t horizontal = 0;     // both ends have equal y
    uint8_t vertical = 0;       // both ends have equal x
};

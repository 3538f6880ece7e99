// QvContourLevel.h: the contour line of one level: the segments along which
// the linearly interpolated grid surface equals the level.
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Geodesy/QvContourSegment.h"

class CContourLevel : public CObject {
public:
    // Which border of an area lying exactly on the level is drawn.
    enum class Plateau { OutlineLowerBorder, OutlineHigherBorder };

    CContourLevel(float value, Plateau plateau) : m_plateau(plateau), m_value(value) {}
    CContourLevel(const CContourLevel&) = delete;
    CContourLevel& operator=(const CContourLevel&) = delete;
    ~CContourLevel() override = default;

    float Value() const { return m_value; }
    Plateau PlateauRule() const { return m_plateau; }
    const CContourSegmentArray& Segments() const { return m_segments; }

    void AddSegment(const CPoint2D& p1, const CPoint2D& p2) { m_segments.Add(CContourSegment{p1, p2}); }

private:
    CContourSegmentArray m_segments;
    Plateau m_plateau;
    float m_value;
};

// QvPolarVector.h: a plane vector held at once in Cartesian form (x, y) and
// polar form (length, angle), so that readers of either form need no
// conversion. The navigation model's own-ship vectors (heading, tracks,
// current, drift, winds) are built from it.
//
// Single precision throughout; sin, cos and atan2 run in double on the
// widened values and are rounded back to float. Angle in radians, atan2(y, x)
// in [-pi, pi]. Invariant: both forms agree to float precision, except that
// a vector of length 1e-6 or less keeps the angle it had before (a zero
// vector has no direction of its own; the last one is the most useful).
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Geometry/QvPoint2F.h"
#include "QvLibC/Geodesy/QvPolarF.h"

class CPolarVector : public CObject {
public:
    // The zero vector with angle 0.
    CPolarVector() = default;
    // The angle is wrapped into [-pi, pi] first.
    CPolarVector(float length, float angle);
    explicit CPolarVector(const CPolarF& polar);
    // Angle 0 when the point is (nearly) the origin.
    explicit CPolarVector(const CPoint2F& point);
    CPolarVector(const CPolarVector&) = default;
    CPolarVector& operator=(const CPolarVector&) = default;
    ~CPolarVector() override = default;

    float X() const { return m_x; }
    float Y() const { return m_y; }
    float Length() const { return m_length; }
    float Angle() const { return m_angle; }
    CPoint2F Cartesian() const { return CPoint2F{m_x, m_y}; }

    void SetXY(float x, float y);
    CPolarVector& SetCartesian(const CPoint2F& point);

    // x, y from length and angle: cos and sin in double, rounded to float,
    // then multiplied by the length in float.
    void UpdateCartesian();
    // Length from x and y (all in float); the angle from atan2 in double when
    // the length is above 1e-6, else unchanged.
    void UpdatePolar();

    // Sums and differences start from a copy of this vector, so a result of
    // length 1e-6 or less keeps this vector's angle.
    CPolarVector operator+(const CPolarVector& other) const;
    CPolarVector operator-(const CPolarVector& other) const;
    CPolarVector Offset(const CPoint2F& point) const;

    // True when x, y, angle or length differ (exact float comparison): two
    // zero vectors with different remembered angles differ.
    bool operator!=(const CPolarVector& other) const;

private:
    CPolarVector Shifted(float dx, float dy) const;

    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_length = 0.0f;
    float m_angle = 0.0f;
};

/*
 * Keeps the polar and Cartesian forms of a plane vector in step by recomputing one as soon as the
 * other is written. Polar input runs through UpdateCartesian, x and y through UpdatePolar. Sums,
 * differences and offsets add in x and y on a copy, then derive its length and angle.
 */
#include "QvLibC/Geodesy/QvPolarVector.h"

#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Geometry/QvVectorMath.h"

namespace {

// Below this length (as a double) atan2 of the rounding noise in x and y
// would give an arbitrary direction.
constexpr double kShortestDirectedLength = 1e-6;

} // namespace

// Length 2 with angle 3 pi / 2 is stored with angle -pi / 2, giving x near 0 and y near -2.
CPolarVector::CPolarVector(float length, float angle)
    : m_length(length), m_angle(NormalizeAngleF(angle))
{
    UpdateCartesian();
}

CPolarVector::CPolarVector(const CPolarF& polar) : CPolarVector(polar.length, polar.angle) {}

CPolarVector::CPolarVector(const CPoint2F& point) : m_x(point.x), m_y(point.y)
{
    UpdatePolar();
}

void CPolarVector::SetXY(float x, float y)
{
    m_x = x;
    m_y = y;
    UpdatePolar();
}

CPolarVector& CPolarVector::SetCartesian(const CPoint2F& point)
{
    SetXY(point.x, point.y);
    return *this;
}

void CPolarVector::UpdateCartesian()
{
    float sine = 0.0f;
    float cosine = 0.0f;
    SinCosF(m_angle, sine, cosine);
    m_x = cosine * m_length;
    m_y = sine * m_length;
}

void CPolarVector::UpdatePolar()
{
    m_length = VectorLengthF(CPoint2F{m_x, m_y});
    // Tests the length just computed; a NaN length fails too and leaves the angle alone.
    if (static_cast<double>(m_length) > kShortestDirectedLength)
        m_angle = VectorAngleF(CPoint2F{m_x, m_y});
}

CPolarVector CPolarVector::operator+(const CPolarVector& other) const
{
    return Shifted(other.m_x, other.m_y);
}

CPolarVector CPolarVector::operator-(const CPolarVector& other) const
{
    return Shifted(-other.m_x, -other.m_y);   // x + (-d) is x - d to the bit
}

CPolarVector CPolarVector::Offset(const CPoint2F& point) const
{
    return Shifted(point.x, point.y);
}

bool CPolarVector::operator!=(const CPolarVector& other) const
{
    // A NaN member makes a vector differ even from itself.
    return m_x != other.m_x || m_y != other.m_y || m_angle != other.m_angle ||
           m_length != other.m_length;
}

CPolarVector CPolarVector::Shifted(float dx, float dy) const
{
    // The copy carries the old angle into UpdatePolar: (3, 4) minus itself keeps about 0.927.
    CPolarVector result(*this);
    result.SetXY(m_x + dx, m_y + dy);
    return result;
}

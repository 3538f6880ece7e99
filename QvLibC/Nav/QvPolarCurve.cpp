#include "QvLibC/Nav/QvPolarCurve.h"

#include "QvLibC/Geodesy/QvCurveKeyList.h"

#include <algorithm>
#include <cmath>

namespace {

// pi and 2 pi as the single-precision values, widened.
const double kPiAsFloat = static_cast<double>(static_cast<float>(std::numbers::pi));
const double kTwoPiAsFloat = static_cast<double>(static_cast<float>(2.0 * std::numbers::pi));

// Adds a key; a key at an angle already present is refused by the curve and
// ignored here, so a beat or run key wins over a point at the same angle.
void AddKeyIfNew(CInterpolatedCurve& curve, double x, double y)
{
    int32_t error = 0;
    curve.AddKey(x, y, error);
}

} // namespace

void CPolarCurve::AddPoint(const CPolarPoint& point)
{
    // After every point of an equal angle: points of one angle keep the
    // order they were added in, so a written and read curve is the same.
    const auto position = std::upper_bound(m_points.begin(), m_points.end(), point.angle,
                                           [](float angle, const CPolarPoint& p) { return angle < p.angle; });
    m_points.insert(position, point);
}

void CPolarCurve::Rebuild()
{
    m_speedCurve.Keys().SetCapacity(0);
    const float beatSpeed = BeatVmg / std::cos(BeatAngle);
    const float runSpeed = std::fabs(RunVmg / std::cos(RunAngle));
    bool beatAdded = false;
    bool runAdded = false;
    for (const CPolarPoint& point : m_points) {
        if (!beatAdded && !(point.angle < BeatAngle)) {
            AddKeyIfNew(m_speedCurve, BeatAngle, beatSpeed);
            beatAdded = true;
        }
        if (!runAdded && !(point.angle < RunAngle)) {
            AddKeyIfNew(m_speedCurve, RunAngle, runSpeed);
            runAdded = true;
        }
        AddKeyIfNew(m_speedCurve, point.angle, point.speed);
    }
    if (!beatAdded) AddKeyIfNew(m_speedCurve, BeatAngle, beatSpeed);
    if (!runAdded) AddKeyIfNew(m_speedCurve, RunAngle, runSpeed);
    int32_t index = 0;
    if (!m_speedCurve.FindKey(kPiAsFloat, index)) AddKeyIfNew(m_speedCurve, kPiAsFloat, RunVmg);
    const CCurveKeyList& keys = m_speedCurve.Keys();
    if (keys.Count() >= 2) {
        const CCurveKey& mirrored = *keys[keys.Count() - 2];
        AddKeyIfNew(m_speedCurve, kTwoPiAsFloat - mirrored.x, mirrored.y);
    }
}

bool CPolarCurve::Reaches(float angle) const
{
    const CCurveKeyList& keys = m_speedCurve.Keys();
    return keys.Count() > 0 && !(static_cast<double>(angle) < keys[0]->x);
}

double CPolarCurve::SpeedAt(float angle)
{
    if (m_speedCurve.Keys().Count() == 0) return 0.0;
    return m_speedCurve.Evaluate(angle);
}

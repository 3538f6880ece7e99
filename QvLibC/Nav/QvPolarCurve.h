// QvPolarCurve.h: one curve of a polar diagram: the boat speed through the
// water by true wind angle at one true wind speed.
//
// Angles in radians from the bow, 0..pi; speeds in m/s. The tabulated points
// are kept in angle order; the speed curve (blended parabolas) is built from
// them with the best upwind (beat) and downwind (run) angles, a key at pi and
// a mirror key beyond pi.
#pragma once

#include "QvLibC/Geodesy/QvInterpolatedCurve.h"

#include <cstdint>
#include <numbers>
#include <vector>

struct CPolarPoint {
    float angle = 0.0f;   // radians from the bow
    float speed = 0.0f;   // m/s
};

class CPolarCurve {
public:
    explicit CPolarCurve(float windSpeed) : WindSpeed(windSpeed) {}

    // Inserted in angle order, after the points of an equal angle: equal
    // angles keep the order they were added (and written) in.
    void AddPoint(const CPolarPoint& point);
    const std::vector<CPolarPoint>& Points() const { return m_points; }

    // Empties the speed curve and fills it again from the points.
    void Rebuild();
    // False when the angle lies before the curve's first key (closer to the
    // wind than anything tabulated): the boat does not sail there.
    bool Reaches(float angle) const;
    // The speed curve at the angle (m/s); beyond the last key the last
    // interval goes on.
    double SpeedAt(float angle);

    float WindSpeed = 0.0f;                               // m/s
    float BeatAngle = 0.0f;                               // radians
    float BeatVmg = 0.0f;                                 // m/s
    float RunVmg = 0.0f;                                  // m/s
    float RunAngle = static_cast<float>(std::numbers::pi / 2.0);   // radians

private:
    std::vector<CPolarPoint> m_points;
    CInterpolatedCurve m_speedCurve;
};

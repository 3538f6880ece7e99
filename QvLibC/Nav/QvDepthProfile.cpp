/*
 * Builds a track profile, a bottom slope and a depth class from successive soundings, with
 * AddSample and SetValid both passing the class through ChangeState so that OnStateChange fires
 * only on a real change.
 */
#include "QvLibC/Nav/QvDepthProfile.h"

#include "QvLibC/Geodesy/QvGreatCircle.h"

#include <algorithm>
#include <cmath>

void CDepthProfile::AddSample(float depth, const CGeoPos& position)
{
    float written = 0.0f;   // distance of the sample just written
    if (m_samples.IsEmpty()) {
        m_samples.Add(Sample{0.0f, depth});
    } else {
        const double step = GreatCircleDistance(m_lastPosition, position);
        Sample& newest = m_samples.Newest();
        if (step > 0.0) {
            // Worked out before a merge can alter newest.depth: 10 m, then 8 m after a 20 m step,
            // gives atan(0.1), about 0.1 rad.
            m_slope = static_cast<float>(std::atan((static_cast<double>(newest.depth) - depth) / step));
            m_slopeValid = true;
        }
        const auto stepM = static_cast<float>(step);
        if (m_samples.Count() > 2 && newest.distance + stepM < kMergeDistance) {
            newest.distance += stepM;
            newest.depth = std::min(newest.depth, depth);
            // The callback and the class below use the merged depth, not the raw one.
            depth = newest.depth;
            written = newest.distance;
        } else {
            m_samples.Add(Sample{stepM, depth});
            written = stepM;
        }
        m_totalDistance += stepM;
        while (m_totalDistance > kProfileLength && !m_samples.IsEmpty()) {
            m_totalDistance -= m_samples[0].distance;
            m_samples.RemoveOldest();
        }
    }
    // OnSample runs while LastPosition() still gives the previous position; OnStateChange already
    // sees the new one.
    OnSample(depth, written);
    const int32_t state = depth < ShallowLimit ? Shallow : depth > DeepLimit ? Deep : Normal;
    m_lastPosition = position;
    ChangeState(state);
}

void CDepthProfile::SetValid(bool valid)
{
    if (!valid) ChangeState(Normal);
}

void CDepthProfile::ChangeState(int32_t state)
{
    if (state == m_state) return;
    m_state = state;
    OnStateChange(state);
}

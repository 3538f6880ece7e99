// QvDepthProfile.h: the depths the echo sounder measured along the last
// 20 km sailed, the class of the latest depth (shallow, normal, deep) and the
// bottom slope between the last two samples.
//
// Depths in metres (positive down), distances in metres along the track,
// positions WGS 84 in radians, slope in radians (positive: the bottom rises
// ahead, the depth gets smaller).
#pragma once

#include "QvLibC/Base/QvCallback.h"
#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Nav/QvRingArray.h"

#include <cstdint>

class CDepthProfile : public CObject {
public:
    struct Sample {
        float distance = 0.0f;   // metres from the previous sample
        float depth = 0.0f;      // metres
    };
    enum State : int32_t { Shallow = 0, Normal = 1, Deep = 2 };
    using StateCallback = CCallback<void(int32_t state)>;
    using SampleCallback = CCallback<void(float depth, float distance)>;

    static constexpr float kProfileLength = 20000.0f;   // metres kept
    static constexpr float kMergeDistance = 2.0f;       // metres: closer samples merge
    static constexpr float kNoSlope = -9999.0f;

    CDepthProfile() = default;

    int32_t GetState() const { return m_state; }
    float Slope() const { return m_slope; }
    bool SlopeValid() const { return m_slopeValid; }
    float TotalDistance() const { return m_totalDistance; }
    const CRingArray<Sample>& Samples() const { return m_samples; }
    const CGeoPos& LastPosition() const { return m_lastPosition; }

    // One depth at a position: a new sample, or the newest one extended when
    // the boat moved less than 2 m (once three samples exist; the smaller
    // depth is kept). Drops the oldest samples beyond 20 km, classifies the
    // depth and reports state changes.
    void AddSample(float depth, const CGeoPos& position);
    // Without a valid depth the state returns to normal.
    void SetValid(bool valid);

    float DeepLimit = 80.0f;      // metres; deeper is Deep
    float ShallowLimit = 5.0f;    // metres; shallower is Shallow
    StateCallback OnStateChange;
    SampleCallback OnSample;

private:
    void ChangeState(int32_t state);

    CRingArray<Sample> m_samples;
    int32_t m_state = Normal;
    CGeoPos m_lastPosition;
    float m_slope = kNoSlope;
    bool m_slopeValid = false;
    float m_totalDistance = 0.0f;
};

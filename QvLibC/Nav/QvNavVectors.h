// QvNavVectors.h: the own ship's vector set: the sailing triangle (heading
// and speed through water, leeway, water track, current, ground track) and
// the wind triangle (true wind over ground, wind over water, apparent wind),
// plus two tack vectors.
//
// Units and frames as in QvNavVectorMath.h: radians, x north, y east, m/s.
// Which quantities are measured and which are derived is the case number,
// 8 + mode bits: 1 heading measured (compass), 2 speed through water measured
// (speed log), 4 wind measured relative to the bow (wind sensor). Every setter
// recomputes what depends on its value in the current case, so that:
//   water track     = ground track - current
//   apparent wind   = true wind - ground track
//   wind over water = true wind - current
//   wind to bow     = {apparent wind length, apparent direction - heading}
//   tack 1/2        = wind-over-water direction + pi -/+ tack angle
//
// Change notification: the public operations nest; raw setters mark a
// changed flag, and when the outermost operation ends with the flag set the
// change callback runs once. SetDeviceValues (the once-a-second input) instead
// returns whether anything changed.
//
// Values that are not finite never enter the set: a non-finite heading or
// drift angle becomes 0, a non-finite vector the zero vector, and a solver
// that cannot use its input leaves the values as they were.
#pragma once

#include "QvLibC/Base/QvCallback.h"
#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Nav/QvNavVectorMath.h"

#include <cstdint>

class CNavVectors : public CObject {
public:
    using ChangeCallback = CCallback<void(CNavVectors* vectors)>;

    // Mode bits of SetMode; the case number is 8 | bits.
    static constexpr uint32_t kHeadingMeasured = 1;
    static constexpr uint32_t kRunMeasured = 2;
    static constexpr uint32_t kWindMeasured = 4;
    static constexpr int32_t kBaseCase = 8;
    // Bits of the vector mask: the vectors the chart view may draw and drag.
    static constexpr uint32_t kMaskCurrent = 0x1;
    static constexpr uint32_t kMaskHeading = 0x2;
    static constexpr uint32_t kMaskFirstTack = 0x4;
    static constexpr uint32_t kMaskSecondTack = 0x8;
    static constexpr uint32_t kMaskThroughWater = 0x10;
    static constexpr uint32_t kMaskGroundTrack = 0x20;
    static constexpr uint32_t kMaskWaterTrack = 0x40;
    static constexpr uint32_t kMaskTrueWind = 0x80;
    static constexpr uint32_t kMaskRelativeWind = 0x100;
    static constexpr uint32_t kMaskWindOverWater = 0x200;
    // Lengths and signed speeds are kept within +-kLimit (m/s).
    static constexpr float kLimit = 5000.0f;

    // Everything zero, case 8, tack angles pi/4, no callback, flags clear.
    CNavVectors();

    // Queries: the fields as the chart view and the own ship read them.
    const CPolarVector& Current() const { return m_current; }
    float LeewayFactor() const { return m_leewayFactor; }
    float DriftSpeed() const { return m_driftSpeed; }
    float DriftAngle() const { return m_driftAngle; }
    int32_t Case() const { return m_case; }
    float Heading() const { return m_heading; }
    const CPolarVector& Tack1() const { return m_tack1; }
    const CPolarVector& Tack2() const { return m_tack2; }
    float Run() const { return m_run; }
    const CPolarVector& WaterTrack() const { return m_waterTrack; }
    const CPolarPair& Tack1Setting() const { return m_tack1Setting; }
    const CPolarPair& Tack2Setting() const { return m_tack2Setting; }
    const CPolarVector& GroundTrack() const { return m_groundTrack; }
    uint32_t VectorMask() const { return m_vectorMask; }
    const CPolarVector& WindAbs() const { return m_windAbs; }
    const CPolarVector& WindRel() const { return m_windRel; }
    const CPolarPair& WindRelToBow() const { return m_windRelToBow; }
    const CPolarVector& WindOverWater() const { return m_windOverWater; }
    bool CurrentOff() const { return m_currentOff; }
    bool LeewayOff() const { return m_leewayOff; }
    bool Changed() const { return m_changed; }
    int32_t Nesting() const { return m_nesting; }

    // The owner's settings.
    ChangeCallback OnChange;
    void SetVectorMask(uint32_t mask) { m_vectorMask = mask; }

    // Start-up values: ground track, heading, Run, leeway factor; leaves both
    // flags (current off, leeway off) set and recomputes for case 8.
    void Init(const CPolarPair& groundTrack, float heading, float run, float leewayFactor);
    // Case = bits | 8; when that differs, recomputes in one nested update.
    void SetMode(uint32_t bits);
    // The derived vectors for the current case.
    void Recompute();
    // The devices' values once a second (each with its valid flag); returns
    // whether anything changed and clears the flag; never calls the callback.
    bool SetDeviceValues(const CPolarPair& groundTrack, bool groundValid, const CPolarPair& windToBow,
                         bool windValid, float heading, bool headingValid, float run, bool runValid);
    void SetLeftTack(const CPolarPair& tack);
    void SetRightTack(const CPolarPair& tack);

    // Vector editing: a value no device measures, set by hand (the chart view
    // while the user drags a vector end) or from environment data. Each acts
    // only in the cases named in its definition and does nothing otherwise.
    void SetCurrent(const CPolarPair& current);
    void SetDriftAngle(float driftAngle);
    void SetHDGTrue(float heading);
    void SetRun(float run);
    void SetWindAbs(const CPolarPair& trueWind);
    void SetWindRel(const CPolarPair& apparentWind);

    // Raw setters: store one value (clamped or wrapped as said) and mark the
    // changed flag; they neither nest nor recompute other vectors, except
    // that a changed wind over water recomputes the tack vectors.
    void SetCurrentVector(const CPolarVector& current);
    bool SetLeewayFactor(float factor);
    void SetDriftSpeed(float speed);
    void SetDriftAngleValue(float angle);
    void SetHeadingValue(float heading);
    void SetRunValue(float run);
    void SetWaterTrack(const CPolarVector& track);
    void SetGroundTrack(const CPolarVector& track);
    void SetWindAbsVector(const CPolarVector& wind);
    void SetWindRelVector(const CPolarVector& wind);
    void SetWindOverWater(const CPolarVector& wind);
    void SetWindRelToBow(const CPolarPair& wind);

    // Groups several operations into one notification (a drag that moves two
    // values); every BeginUpdate needs its EndUpdate.
    void BeginUpdate() { ++m_nesting; }
    // Ends one nested update: the outermost end with changes calls OnChange.
    void EndUpdate();
    // The two switches; Init sets both, and the running program keeps them.
    void SetCurrentOff(bool off) { m_currentOff = off; }
    void SetLeewayOff(bool off) { m_leewayOff = off; }

private:
    class NestedUpdate;

    void UpdateTackVectors();
    void StoreTack(CPolarPair& setting, const CPolarPair& tack);
    [[noreturn]] void ThrowUnknownCase(const char* operation) const;

    // Steps shared by the case tables (each one relation of the header).
    void ApparentFromTrueWind();          // apparent = true - ground
    void TrueFromApparentWind();          // true = apparent + ground
    void BowFromApparentWind();           // to bow = apparent relative to heading
    void ApparentFromBowWind();           // apparent = to bow turned by heading
    void WaterTrackFromGroundAndCurrent();
    void CurrentFromGroundAndWaterTrack();
    void WindOverWaterFromTrueWind();     // wind over water = true - current
    void ZeroCurrentAndFollowGround();    // current 0, water track = ground
    void ZeroDrift();
    void FollowWaterTrack(bool reverse, bool takeRun);        // heading (and Run) from the water track
    void HeadingAndRunAsCase8(bool reverseWhenAstern);
    void SplitWaterTrackAlongHeading(bool takeRun);
    void SolveDriftFromWind(bool takeRun);
    void SolveHeadingFromBowWind(bool takeRun);
    void SolveDriftFromHeading();
    void LeewayFactorFromDrift(float along);
    void HeadingDependents(bool takeRun, bool windOverWaterIsTrueWind);
    void WindTail();
    CLeewaySolution Solution() const;
    struct Take {
        bool run;
        bool heading;
        bool waterTrack;
    };
    // Drift angle and drift speed always, the rest as `take` says; nothing
    // when the solver found no solution.
    void TakeSolution(const CLeewaySolution& solution, Take take);

    bool m_changed = false;
    int32_t m_nesting = 0;
    CPolarVector m_current;
    float m_leewayFactor = 0.0f;
    float m_driftSpeed = 0.0f;
    float m_driftAngle = 0.0f;
    int32_t m_case = kBaseCase;
    float m_heading = 0.0f;
    CPolarVector m_tack1;
    CPolarVector m_tack2;
    float m_run = 0.0f;
    CPolarVector m_waterTrack;
    CPolarPair m_tack1Setting;
    CPolarPair m_tack2Setting;
    CPolarVector m_groundTrack;
    uint32_t m_vectorMask = 0;
    CPolarVector m_windAbs;
    CPolarVector m_windRel;
    CPolarPair m_windRelToBow;
    CPolarVector m_windOverWater;
    bool m_currentOff = false;
    bool m_leewayOff = false;
    // The drift search by heading's last answer, reused while its arguments
    // stay the same.
    CNavDriftMemo m_driftMemo;
};

// QvNavVectorsEditing.cpp: the six setters through which a value that no
// device measures is set by hand (the chart view while a vector end is
// dragged) or from environment data (current stations, wind grids). Each runs
// in one nested update and acts only in the cases in which its value is not
// measured.
#include "QvLibC/Nav/QvNavVectors.h"

#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Nav/QvNavVectorsUpdate.h"

void CNavVectors::SetCurrent(const CPolarPair& current)
{
    NestedUpdate update(*this);
    switch (m_case) {
    case 8:
        SetCurrentVector(CPolarVector(current));
        WaterTrackFromGroundAndCurrent();
        WindOverWaterFromTrueWind();
        if (m_leewayOff) FollowWaterTrack(m_run < 0.0f, true);
        else SolveDriftFromWind(true);
        BowFromApparentWind();
        break;
    case 12:
        SetCurrentVector(CPolarVector(current));
        WaterTrackFromGroundAndCurrent();
        if (m_leewayOff) FollowWaterTrack(m_run < 0.0f, true);
        else SolveHeadingFromBowWind(true);
        ApparentFromBowWind();
        TrueFromApparentWind();
        WindOverWaterFromTrueWind();
        break;
    case 9:
    case 10:
    case 11:
    case 13:
    case 14:
    case 15:
        break;   // heading or speed through water measured: the current follows from them
    default:
        ThrowUnknownCase("SetCurrent");
    }
}

void CNavVectors::SetDriftAngle(float driftAngle)
{
    NestedUpdate update(*this);
    if (m_case < 8 || m_case > 15) ThrowUnknownCase("SetDriftAngle");
    float drift = NormalizeAngleF(driftAngle);
    LimitDriftToLeeward(drift, m_windOverWater, m_heading, m_run);
    SetDriftAngleValue(drift);
    const bool astern = m_run < 0.0f;
    SetWaterTrack(CPolarVector(WaterTrackFromRunAndDrift(m_run, m_driftAngle, m_heading)));
    SetDriftSpeed(LateralSpeed(m_waterTrack, m_driftAngle, astern));
    CurrentFromGroundAndWaterTrack();
    WindOverWaterFromTrueWind();
    SetLeewayFactor(LeewayFactorFromLateralSpeed(m_driftSpeed, m_windOverWater,
                                                 AngleFromWind(m_windOverWater, m_heading, astern)));
}

// After a new heading: with the current held at zero the drift follows from
// the ground track and the heading (and sets the leeway factor); otherwise
// the water track follows from heading and Run and the current closes the
// triangle.
void CNavVectors::HeadingDependents(bool takeRun, bool windOverWaterIsTrueWind)
{
    if (m_currentOff) {
        const CHeadingSplit split = SplitAlongHeading(m_waterTrack, m_heading);
        SetDriftAngleValue(split.folded);
        SetDriftSpeed(split.lateral);
        if (takeRun) SetRunValue(split.along);
        if (windOverWaterIsTrueWind) SetWindOverWater(m_windAbs);
        LeewayFactorFromDrift(split.along);
        return;
    }
    if (m_leewayOff) SetWaterTrack(CPolarVector(WaterTrackFromRun(m_run, m_heading)));
    else SolveDriftFromHeading();
    CurrentFromGroundAndWaterTrack();
    WindOverWaterFromTrueWind();
}

void CNavVectors::SetHDGTrue(float heading)
{
    NestedUpdate update(*this);
    switch (m_case) {
    case 8:
    case 10:
        if (m_currentOff) LimitHeadingToDriftSectors(heading, PairOf(m_groundTrack), PairOf(m_windRel));
        SetHeadingValue(heading);
        BowFromApparentWind();
        HeadingDependents(m_case == 8, false);
        break;
    case 12:
    case 14:
        SetHeadingValue(heading);
        ApparentFromBowWind();
        TrueFromApparentWind();
        HeadingDependents(m_case == 12, true);
        break;
    case 9:
    case 11:
    case 13:
    case 15:
        break;   // compass present
    default:
        ThrowUnknownCase("SetHDGTrue");
    }
}

void CNavVectors::SetRun(float run)
{
    NestedUpdate update(*this);
    switch (m_case) {
    case 8:
    case 12:
    case 13:
        SetRunValue(run);
        if (m_leewayOff) SetWaterTrack(CPolarVector(WaterTrackFromRun(m_run, m_heading)));
        else SolveDriftFromHeading();
        CurrentFromGroundAndWaterTrack();
        WindOverWaterFromTrueWind();
        break;
    case 9:
        SetRunValue(run);
        SolveDriftFromHeading();   // whatever the leeway flag
        CurrentFromGroundAndWaterTrack();
        WindOverWaterFromTrueWind();
        break;
    case 10:
    case 11:
    case 14:
    case 15:
        break;   // speed log present
    default:
        ThrowUnknownCase("SetRun");
    }
}

// What follows a new wind triangle in cases 8 to 11 (the winds and, in cases
// 9 and 11, the wind to the bow are already set).
void CNavVectors::WindTail()
{
    switch (m_case) {
    case 8:
        WindOverWaterFromTrueWind();
        if (m_leewayOff) HeadingAndRunAsCase8(!m_currentOff);
        else SolveDriftFromWind(true);
        BowFromApparentWind();
        break;
    case 10:
        WindOverWaterFromTrueWind();
        if (m_leewayOff) FollowWaterTrack(m_run < 0.0f, false);
        else SolveDriftFromWind(false);
        BowFromApparentWind();
        break;
    default: {   // 9, 11
        const bool solve = m_case == 9 ? !m_currentOff : (!m_currentOff && !m_leewayOff);
        if (solve) {
            SolveDriftFromHeading();
            CurrentFromGroundAndWaterTrack();
        }
        WindOverWaterFromTrueWind();
        break;
    }
    }
}

void CNavVectors::SetWindAbs(const CPolarPair& trueWind)
{
    NestedUpdate update(*this);
    if (m_case < 8 || m_case > 15) ThrowUnknownCase("SetWindAbs");
    if (m_case >= 12) return;   // wind sensor present
    SetWindAbsVector(CPolarVector(trueWind));
    ApparentFromTrueWind();
    if (m_case == 9 || m_case == 11) BowFromApparentWind();
    WindTail();
}

void CNavVectors::SetWindRel(const CPolarPair& apparentWind)
{
    NestedUpdate update(*this);
    if (m_case < 8 || m_case > 15) ThrowUnknownCase("SetWindRel");
    if (m_case >= 12) return;   // wind sensor present
    SetWindRelVector(CPolarVector(apparentWind));
    if (m_case == 9 || m_case == 11) BowFromApparentWind();
    TrueFromApparentWind();
    WindTail();
}

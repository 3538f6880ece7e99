// QvNavVectors.cpp: construction and raw setters, the shared steps, the case
// tables of Recompute and SetDeviceValues, and the tack vectors. The vector
// editing setters are in QvNavVectorsEditing.cpp.
#include "QvLibC/Nav/QvNavVectors.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Nav/QvNavVectorsUpdate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kQuarterPi = 0.78539819f;

// Replaces NaN and infinity by zero, so a bad reading cannot spread through the triangles.
float FiniteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

float ClampedSpeed(float value)
{
    // The finite test comes first because std::clamp hands NaN through; an infinite speed
    // therefore becomes 0, not kLimit.
    return std::clamp(FiniteOrZero(value), -CNavVectors::kLimit, CNavVectors::kLimit);
}

// The vector with its length within [lo, hi] and its angle wrapped; a vector
// with a part that is not finite becomes the zero vector.
CPolarVector Bounded(const CPolarVector& vector, float lo, float hi)
{
    if (!std::isfinite(vector.Length()) || !std::isfinite(vector.Angle()) || !std::isfinite(vector.X()) ||
        !std::isfinite(vector.Y()))
        return CPolarVector();
    const float length = std::clamp(vector.Length(), lo, hi);
    // A vector already in range is returned as it is, so its components are not recomputed from
    // length and angle with new rounding.
    if (length == vector.Length() && vector.Angle() >= -kPiF && vector.Angle() <= kPiF) return vector;
    return CPolarVector(length, vector.Angle());
}

CPolarVector BoundedBothWays(const CPolarVector& vector)
{
    return Bounded(vector, -CNavVectors::kLimit, CNavVectors::kLimit);
}

} // namespace

CNavVectors::CNavVectors()
{
    // Both tacks start at 45 degrees from the wind; their lengths keep the default of the setting.
    m_tack1Setting.angle = kQuarterPi;
    m_tack2Setting.angle = kQuarterPi;
}

// ---- raw setters ----

void CNavVectors::SetCurrentVector(const CPolarVector& current)
{
    m_current = BoundedBothWays(current);
    // Flagged without a comparison, so storing an equal current also counts as a change.
    m_changed = true;
}

bool CNavVectors::SetLeewayFactor(float factor)
{
    // A factor that is not finite ends as 0, meaning no leeway. The result tells the caller
    // whether the stored factor changed.
    const float clamped = std::clamp(FiniteOrZero(factor), 0.0f, 1.0f);
    if (clamped == m_leewayFactor) return false;
    m_leewayFactor = clamped;
    m_changed = true;
    return true;
}

void CNavVectors::SetDriftSpeed(float speed)
{
    if (speed != m_driftSpeed) m_changed = true;
    m_driftSpeed = ClampedSpeed(speed);
}

void CNavVectors::SetDriftAngleValue(float angle)
{
    m_driftAngle = NormalizeAngleF(FiniteOrZero(angle));
    m_changed = true;
}

void CNavVectors::SetHeadingValue(float heading)
{
    m_heading = NormalizeAngleF(FiniteOrZero(heading));
    m_changed = true;
}

void CNavVectors::SetRunValue(float run)
{
    if (run != m_run) m_changed = true;
    m_run = ClampedSpeed(run);
}

void CNavVectors::SetWaterTrack(const CPolarVector& track)
{
    // Only the upper limit: a negative length stays.
    const CPolarVector bounded = Bounded(track, -std::numeric_limits<float>::max(), kLimit);
    if (bounded.Length() != m_waterTrack.Length() || bounded.Angle() != m_waterTrack.Angle()) m_changed = true;
    m_waterTrack = bounded;
}

namespace {

bool StoreIfDifferent(CPolarVector& field, const CPolarVector& value)
{
    // Bounding precedes the comparison, so a vector that is cut back to the value already stored
    // does not count as a change.
    const CPolarVector bounded = BoundedBothWays(value);
    if (!(bounded != field)) return false;
    field = bounded;
    return true;
}

} // namespace

void CNavVectors::SetGroundTrack(const CPolarVector& track)
{
    if (StoreIfDifferent(m_groundTrack, track)) m_changed = true;
}

void CNavVectors::SetWindAbsVector(const CPolarVector& wind)
{
    if (StoreIfDifferent(m_windAbs, wind)) m_changed = true;
}

void CNavVectors::SetWindRelVector(const CPolarVector& wind)
{
    if (StoreIfDifferent(m_windRel, wind)) m_changed = true;
}

void CNavVectors::SetWindOverWater(const CPolarVector& wind)
{
    if (!StoreIfDifferent(m_windOverWater, wind)) return;
    m_changed = true;
    // The tack vectors are measured from this wind's direction and must follow every change of it.
    UpdateTackVectors();
}

void CNavVectors::SetWindRelToBow(const CPolarPair& wind)
{
    const CPolarPair stored{ClampedSpeed(wind.length), NormalizeAngleF(FiniteOrZero(wind.angle))};
    if (stored.length == m_windRelToBow.length && stored.angle == m_windRelToBow.angle) return;
    m_windRelToBow = stored;
    m_changed = true;
}

void CNavVectors::EndUpdate()
{
    --m_nesting;
    // Inner levels leave without notifying, so a group of nested setters leads to one OnChange,
    // and to none when nothing was flagged. The flag is cleared after the call and still reads
    // true inside the handler.
    if (m_nesting != 0 || !m_changed) return;
    OnChange(this);
    m_changed = false;
}

void CNavVectors::ThrowUnknownCase(const char* operation) const
{
    throw CException(CStr("CNavVectors::") + CStr(operation) + CStr(": unknown case"));
}

// ---- shared steps ----

void CNavVectors::ApparentFromTrueWind()
{
    // Wind felt on board is the true wind less the boat's own motion: a wind blowing south at 5
    // m/s with the boat making 3 m/s north gives 8 m/s southward.
    SetWindRelVector(m_windAbs - m_groundTrack);
}

void CNavVectors::TrueFromApparentWind()
{
    SetWindAbsVector(m_windRel + m_groundTrack);
}

void CNavVectors::BowFromApparentWind()
{
    // Uses the stored heading, so it must run after the heading of the current pass has been
    // settled.
    SetWindRelToBow(ToBowRelative(PairOf(m_windRel), m_heading));
}

void CNavVectors::ApparentFromBowWind()
{
    SetWindRelVector(CPolarVector(FromBowRelative(m_windRelToBow, m_heading)));
}

void CNavVectors::WaterTrackFromGroundAndCurrent()
{
    // Motion over ground is motion through water plus current: 6 m/s north over ground in a 1 m/s
    // north-going current leaves 5 m/s through the water.
    SetWaterTrack(m_groundTrack - m_current);
}

void CNavVectors::CurrentFromGroundAndWaterTrack()
{
    SetCurrentVector(m_groundTrack - m_waterTrack);
}

void CNavVectors::WindOverWaterFromTrueWind()
{
    SetWindOverWater(m_windAbs - m_current);
}

void CNavVectors::ZeroCurrentAndFollowGround()
{
    SetCurrentVector(CPolarVector());
    // With no current, the water moves with the ground and both tracks are the same vector.
    SetWaterTrack(m_groundTrack);
}

void CNavVectors::ZeroDrift()
{
    SetDriftAngleValue(0.0f);
    SetDriftSpeed(0.0f);
}

void CNavVectors::FollowWaterTrack(bool reverse, bool takeRun)
{
    // For a track {4, 0.5} the reversed form gives heading 0.5 + pi, stored wrapped as about
    // -2.64, and a Run of -4. Without takeRun the stored Run stays, as needed when it is measured.
    const CHeadingAndSpeed result = ::HeadingFromWaterTrack(m_waterTrack, reverse);
    SetHeadingValue(result.heading);
    if (takeRun) SetRunValue(result.speed);
}

void CNavVectors::SplitWaterTrackAlongHeading(bool takeRun)
{
    // Heading is the fixed side here and drift the remainder: with Lt = 5 and At - H = 0.1, the
    // lateral part is about 0.50 and the part along the heading about 4.98.
    const CHeadingSplit split = SplitAlongHeading(m_waterTrack, m_heading);
    SetDriftAngleValue(split.folded);
    SetDriftSpeed(split.lateral);
    if (takeRun) SetRunValue(split.along);
}

CLeewaySolution CNavVectors::Solution() const
{
    // Starts the solvers from the present state, so whatever they do not set comes back unchanged.
    // `solved` stays false until a solver sets it.
    CLeewaySolution solution;
    solution.driftAngle = m_driftAngle;
    solution.driftSpeed = m_driftSpeed;
    solution.run = m_run;
    solution.heading = m_heading;
    solution.waterTrack = m_waterTrack;
    return solution;
}

void CNavVectors::TakeSolution(const CLeewaySolution& solution, Take take)
{
    // A failed solution leaves the whole vector set as it was. On success drift is taken in any
    // case, while the `take` flags protect values that served as input, such as a measured Run.
    if (!solution.solved) return;
    SetDriftAngleValue(solution.driftAngle);
    SetDriftSpeed(solution.driftSpeed);
    if (take.run) SetRunValue(solution.run);
    if (take.heading) SetHeadingValue(solution.heading);
    if (take.waterTrack) SetWaterTrack(solution.waterTrack);
}

void CNavVectors::SolveDriftFromWind(bool takeRun)
{
    // Astern is decided from the sign of the Run held before solving, which is thus an input even
    // when takeRun replaces it.
    TakeSolution(SolveDriftFromWindOverWater(Solution(), m_run < 0.0f, m_windOverWater, m_waterTrack, m_leewayFactor),
                 Take{takeRun, true, false});
}

void CNavVectors::SolveHeadingFromBowWind(bool takeRun)
{
    TakeSolution(SolveHeadingFromRelativeWind(Solution(), m_run < 0.0f, m_windRelToBow, m_waterTrack, m_current,
                                              m_groundTrack, m_leewayFactor),
                 Take{takeRun, true, false});
}

void CNavVectors::SolveDriftFromHeading()
{
    // Heading and Run are given here, so besides the drift just the water track is taken back. The
    // memo spares a repeated grid search for equal arguments.
    TakeSolution(SolveDriftFromHeadingAndRun(Solution(), m_heading, m_run, m_leewayFactor, m_groundTrack, m_windAbs,
                                             &m_driftMemo),
                 Take{false, false, true});
}

void CNavVectors::LeewayFactorFromDrift(float along)
{
    // The sign of `along` decides between ahead and astern. SetLeewayFactor limits the result to
    // [0, 1], so the solver-side fallback of 1e10, for instance with the wind dead ahead, is
    // stored as 1.
    SetLeewayFactor(LeewayFactorFromLateralSpeed(m_driftSpeed, m_windOverWater,
                                                 AngleFromWind(m_windOverWater, m_heading, along < 0.0f)));
}

void CNavVectors::HeadingAndRunAsCase8(bool reverseWhenAstern)
{
    // Callers pass !m_currentOff: without a current, a negative Run does not reverse the heading,
    // and the boat is taken to go ahead along the track.
    FollowWaterTrack(reverseWhenAstern && m_run < 0.0f, true);
}

// ---- public operations ----

void CNavVectors::Init(const CPolarPair& groundTrack, float heading, float run, float leewayFactor)
{
    // Holds back notification until all values are consistent, so OnChange does not see a
    // half-built set.
    NestedUpdate update(*this);
    m_currentOff = false;
    m_leewayOff = false;
    SetGroundTrack(CPolarVector(groundTrack));
    SetHeadingValue(heading);
    SetRunValue(run);
    SetWindRelToBow(CPolarPair{});
    SetWindAbsVector(CPolarVector());
    SetCurrentVector(CPolarVector());
    SetLeewayFactor(leewayFactor);
    ApparentFromTrueWind();
    WaterTrackFromGroundAndCurrent();
    WindOverWaterFromTrueWind();
    m_case = kBaseCase;
    m_currentOff = true;
    m_leewayOff = true;
    // Both switches are on by now. Under case 8 this replaces the heading and Run passed in by the
    // direction and length of the ground track.
    Recompute();
}

void CNavVectors::SetMode(uint32_t bits)
{
    // An unchanged case returns before any recomputation. Bits outside the known cases are not
    // masked off and make Recompute throw.
    const auto newCase = static_cast<int32_t>(bits | kBaseCase);
    if (newCase == m_case) return;
    NestedUpdate update(*this);
    m_case = newCase;
    Recompute();
}

void CNavVectors::Recompute()
{
    // Each case derives what is not given: 8 and 12 solve heading and Run, 10 and 14 heading
    // alone, 9 and 13 Run and drift, 11 and 15 the current. Values must be settled before the
    // steps that read them.
    switch (m_case) {
    case 8:
    case 10:
        if (m_currentOff) {
            ZeroCurrentAndFollowGround();
            SetWindOverWater(m_windAbs);
        }
        if (m_leewayOff) {
            ZeroDrift();
            if (m_case == 8) HeadingAndRunAsCase8(!m_currentOff);
            else FollowWaterTrack(m_run < 0.0f, false);
        } else {
            SolveDriftFromWind(m_case == 8);
        }
        // Comes last because the branches above may have turned the heading.
        BowFromApparentWind();
        break;
    case 11:
    case 15:
        // Heading and Run are both given. With the current off, the angle between heading and
        // track can only be drift; otherwise the mismatch between water and ground track becomes
        // the current.
        if (m_currentOff) {
            ZeroCurrentAndFollowGround();
            SplitWaterTrackAlongHeading(false);
        } else {
            if (m_leewayOff) {
                ZeroDrift();
                SetWaterTrack(CPolarVector(WaterTrackFromRun(m_run, m_heading)));
            } else {
                SolveDriftFromHeading();
            }
            CurrentFromGroundAndWaterTrack();
        }
        // Must follow the new current, which it subtracts from the true wind.
        WindOverWaterFromTrueWind();
        break;
    case 12:
    case 14:
        if (m_currentOff) ZeroCurrentAndFollowGround();
        if (m_leewayOff) {
            ZeroDrift();
            if (m_case == 12) HeadingAndRunAsCase8(!m_currentOff);
            else FollowWaterTrack(m_run < 0.0f, false);
        } else {
            SolveHeadingFromBowWind(m_case == 12);
        }
        // The bow-relative wind is the given one, so it is turned into the earth frame with the
        // heading just found. The true wind then needs this result, and the wind over water needs
        // the true wind.
        ApparentFromBowWind();
        TrueFromApparentWind();
        WindOverWaterFromTrueWind();
        break;
    case 9:
    case 13:
        if (m_currentOff) {
            ZeroCurrentAndFollowGround();
            SetWindOverWater(m_windAbs);
        }
        // A given heading fixes the drift, so m_leewayOff has no influence in these two cases.
        SplitWaterTrackAlongHeading(true);
        break;
    default:
        ThrowUnknownCase("SetDeviceValues");
    }
}

bool CNavVectors::SetDeviceValues(const CPolarPair& groundTrack, bool groundValid, const CPolarPair& windToBow,
                                  bool windValid, float heading, bool headingValid, float run, bool runValid)
{
    // Checked before anything is stored, so an unknown case leaves the values untouched.
    if (m_case < 8 || m_case > 15) ThrowUnknownCase("SetDeviceValues");
    if (groundValid) SetGroundTrack(CPolarVector(groundTrack));
    const uint32_t bits = static_cast<uint32_t>(m_case) & 7u;
    // A reading is stored when its case bit is set and it is valid; otherwise the previous value
    // stays in use. The ground track needs no bit.
    if ((bits & kHeadingMeasured) && headingValid) SetHeadingValue(heading);
    if ((bits & kRunMeasured) && runValid) SetRunValue(run);
    if ((bits & kWindMeasured) && windValid) SetWindRelToBow(windToBow);

    switch (m_case) {
    case 8:
    case 10:
        ApparentFromTrueWind();
        // Unlike Recompute, this path does not zero current or drift itself; it works with the
        // current as stored.
        WaterTrackFromGroundAndCurrent();
        if (m_leewayOff) {
            if (m_case == 8) HeadingAndRunAsCase8(!m_currentOff);
            else FollowWaterTrack(m_run < 0.0f, false);
        } else {
            SolveDriftFromWind(m_case == 8);
        }
        BowFromApparentWind();
        break;
    case 11:
    case 15:
        // Case 15 starts from the measured bow wind, case 11 from the stored true wind; each
        // derives the other with the heading stored above.
        if (m_case == 15) {
            ApparentFromBowWind();
            TrueFromApparentWind();
        } else {
            ApparentFromTrueWind();
            BowFromApparentWind();
        }
        if (m_currentOff) {
            SetWaterTrack(m_groundTrack);
            SplitWaterTrackAlongHeading(false);
        } else {
            if (m_leewayOff) SetWaterTrack(CPolarVector(WaterTrackFromRun(m_run, m_heading)));
            else SolveDriftFromHeading();
            CurrentFromGroundAndWaterTrack();
        }
        WindOverWaterFromTrueWind();
        break;
    case 12:
    case 14:
        WaterTrackFromGroundAndCurrent();
        if (m_leewayOff) {
            if (m_case == 12) HeadingAndRunAsCase8(!m_currentOff);
            else FollowWaterTrack(m_run < 0.0f, false);
        } else {
            SolveHeadingFromBowWind(m_case == 12);
        }
        ApparentFromBowWind();
        TrueFromApparentWind();
        WindOverWaterFromTrueWind();
        break;
    default:   // 9, 13
        if (m_case == 13) {
            ApparentFromBowWind();
            TrueFromApparentWind();
            WindOverWaterFromTrueWind();
        } else {
            ApparentFromTrueWind();
            BowFromApparentWind();
        }
        WaterTrackFromGroundAndCurrent();
        SplitWaterTrackAlongHeading(true);
        // Cases 9 and 13 report a change on every call, even when all values came out equal.
        m_changed = true;
        break;
    }
    // The change is handed to the caller as the return value instead of through OnChange, and
    // clearing the flag keeps a later EndUpdate from announcing it again.
    const bool changed = m_changed;
    m_changed = false;
    return changed;
}

// ---- tacks ----

void CNavVectors::StoreTack(CPolarPair& setting, const CPolarPair& tack)
{
    const CPolarPair wrapped{tack.length, NormalizeAngleF(FiniteOrZero(tack.angle))};
    // Returns before the update opens, so repeating a setting causes no notification.
    if (wrapped.length == setting.length && wrapped.angle == setting.angle) return;
    NestedUpdate update(*this);
    setting = wrapped;
    m_changed = true;
    UpdateTackVectors();
}

void CNavVectors::SetLeftTack(const CPolarPair& tack)
{
    StoreTack(m_tack1Setting, tack);
}

void CNavVectors::SetRightTack(const CPolarPair& tack)
{
    StoreTack(m_tack2Setting, tack);
}

void CNavVectors::UpdateTackVectors()
{
    // Tacks lie either side of the direction the wind comes from. With a wind angle of 0 and both
    // settings at 0.785, `from` is pi, tack 1 points to 2.356 and tack 2 to 3.927, wrapped to
    // -2.356.
    const float from = m_windOverWater.Angle() + kNavPi;
    m_tack1 = CPolarVector(m_tack1Setting.length, NormalizeAngleF(from - m_tack1Setting.angle));
    m_tack2 = CPolarVector(m_tack2Setting.length, NormalizeAngleF(from + m_tack2Setting.angle));
}

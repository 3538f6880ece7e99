// QvNavVectorMath.cpp: the triangle functions, then the three leeway solvers
// with their grid searches.
//
// Glossary: Lt/At water track length/angle, Lw/Aw wind length/angle, Hm the
// direction of motion through the water (heading, or heading - pi astern),
// J or D a candidate drift angle, K a candidate heading.
#include "QvLibC/Nav/QvNavVectorMath.h"

#include "QvLibC/Geodesy/QvAngles.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kLargestFloat = 3.4028235e38f;      // starting best difference of a search
constexpr float kLargestLeewayFactor = 1e10f;
constexpr float kShortestWaterTrack = 0.001f;       // m/s; below it no drift can be told
constexpr float kSmallestRun = 0.01f;               // m/s the heading solver needs to find a track
constexpr double kWindAsternLimit = 3.1241393;      // pi less one degree
constexpr double kBalanceLimit = 0.1;               // |f Lw - Lt| below it: wind from astern is a special case
constexpr float kNearlyAbeam = 1.5533431f;          // 89 degrees

// Centre and half-range (radians) of the three refinement passes.
struct Pass {
    bool fromResult;   // centre on the result so far, else on 0
    float halfRange;
};
constexpr Pass kDriftPasses[] = {
    {false, kNavHalfPi},
    {true, 0.034906585f},      // 2 degrees
    {true, 0.00077570189f},    // 2/45 degree
};
constexpr Pass kHeadingPasses[] = {
    {false, kNavPi},
    {true, 0.034906585f},      // 2 degrees
    {true, 0.00038785095f},    // 1/45 degree
};
constexpr int kDriftGridSteps = 90;
constexpr int kHeadingGridSteps = 180;

float SinF(float angle)
{
    return static_cast<float>(std::sin(static_cast<double>(angle)));
}

float CosF(float angle)
{
    return static_cast<float>(std::cos(static_cast<double>(angle)));
}

// H - pi, wrapped back once when below -pi.
float Reciprocal(float heading)
{
    float r = heading - kNavPi;
    if (r < -kNavPi) r += kNavTwoPi;
    return r;
}

float MotionDirection(float heading, bool astern)
{
    return astern ? Reciprocal(heading) : heading;
}

bool Finite(float value)
{
    return std::isfinite(value);
}

bool Finite(const CPolarVector& v)
{
    return Finite(v.Length()) && Finite(v.Angle()) && Finite(v.X()) && Finite(v.Y());
}

bool Finite(const CPolarPair& p)
{
    return Finite(p.length) && Finite(p.angle);
}

bool Finite(const CLeewaySolution& s)
{
    return Finite(s.driftAngle) && Finite(s.driftSpeed) && Finite(s.run) && Finite(s.heading) &&
           Finite(s.waterTrack);
}

// The grid of one pass: `steps` + 1 candidates from hi down to lo. Step and
// candidate are formed in double and rounded to float.
struct Grid {
    double lo;
    double step;
    float At(int n) const { return static_cast<float>(lo + n * step); }
};

Grid MakeGrid(float centre, float halfRange, float limit, int steps)
{
    const double lo = std::max(static_cast<double>(-limit), static_cast<double>(centre) - halfRange);
    const double hi = std::min(static_cast<double>(limit), static_cast<double>(centre) + halfRange);
    return Grid{lo, (hi - lo) / steps};
}

// One pass of the drift search of SolveDriftFromWindOverWater.
float SearchDriftAgainstWind(const CPolarVector& wind, const CPolarVector& track, float factor, float centre,
                             float halfRange)
{
    const float u = NormalizeAngleF(track.Angle() - (wind.Angle() + kNavPi));
    const double balance = static_cast<double>(factor) * wind.Length() - track.Length();
    if (std::fabs(balance) < kBalanceLimit) {
        // Wind from astern of the track with lateral balance: no lateral
        // force decides the side, so the drift is a full quarter either way.
        if (u < -kWindAsternLimit) return -kNavHalfPi;
        if (u > kWindAsternLimit) return kNavHalfPi;
    }
    const Grid grid = MakeGrid(centre, halfRange, kNavHalfPi, kDriftGridSteps);
    float result = centre;
    float best = kLargestFloat;
    for (int n = kDriftGridSteps; n >= 0; --n) {
        const float j = grid.At(n);
        if (!OnSameSide(wind, track, track.Angle() - j)) continue;
        const float lateral = std::fabs(track.Length() * SinF(j));
        const float cross = std::fabs(wind.Length() * SinF(u - j) * factor);
        const float difference = std::fabs(lateral - cross);
        if (difference < best) {
            best = difference;
            result = j;
        }
    }
    return result;
}

// One pass of the heading search of SolveHeadingFromRelativeWind.
void SearchHeadingForWind(CLeewaySolution& result, bool astern, const CPolarPair& bowWind,
                          const CPolarVector& track, const CPolarVector& current, const CPolarVector& ground,
                          float factor, float centre, float halfRange)
{
    const Grid grid = MakeGrid(centre, halfRange, kNavPi, kHeadingGridSteps);
    float best = kLargestFloat;
    for (int n = kHeadingGridSteps; n >= 0; --n) {
        const float k = grid.At(n);
        const CHeadingSplit split = SplitAlongHeading(track, k);
        if (astern ? split.along >= 0.0f : split.along < 0.0f) continue;
        const CPolarVector apparent(bowWind.length, NormalizeAngleF(k + bowWind.angle));
        const CPolarVector overWater = apparent + ground - current;
        if (!OnSameSide(overWater, track, track.Angle() - split.folded)) continue;
        const float cross = SinF(AngleFromWind(overWater, k, split.along < 0.0f)) * overWater.Length() * factor;
        const float difference = std::fabs(std::fabs(split.lateral) - std::fabs(cross));
        if (difference < best) {
            best = difference;
            result.driftAngle = split.folded;
            result.driftSpeed = std::fabs(split.lateral);
            result.run = split.along;
            result.heading = k;
            result.solved = true;
        }
    }
}

// One pass of the drift search of SolveDriftFromHeadingAndRun.
void SearchDriftForHeading(CLeewaySolution& result, float heading, float run, float factor,
                           const CPolarVector& ground, const CPolarVector& trueWind, float centre, float halfRange)
{
    const bool astern = run < 0.0f;
    const float motion = MotionDirection(heading, astern);
    const Grid grid = MakeGrid(centre, halfRange, kNavHalfPi, kDriftGridSteps);
    float best = kLargestFloat;
    for (int n = kDriftGridSteps; n >= 0; --n) {
        const float d = grid.At(n);
        const CPolarVector track(WaterTrackFromRunAndDrift(run, d, heading));
        const CPolarVector overWater = trueWind - (ground - track);
        if (!OnSameSide(overWater, track, motion)) continue;
        const float lateral = std::fabs(SinF(d) * track.Length());
        const float cross = SinF(AngleFromWind(overWater, heading, astern)) * overWater.Length() * factor;
        const float difference = std::fabs(std::fabs(cross) - lateral);
        if (difference < best) {
            best = difference;
            result.driftAngle = d;
            result.driftSpeed = lateral;
            result.waterTrack = track;
            result.solved = true;
        }
    }
}

// The caller's values, marked unsolved: what a solver gives for input it
// cannot use, so that nothing not finite reaches the vectors.
CLeewaySolution Unsolved(const CLeewaySolution& current)
{
    CLeewaySolution result = current;
    result.solved = false;
    return result;
}

CLeewaySolution Checked(const CLeewaySolution& result, const CLeewaySolution& current)
{
    return Finite(result) ? result : Unsolved(current);
}

} // namespace

CPolarPair PolarPairFromNorthEast(float north, float east)
{
    const CPolarVector vector(CPoint2F{north, east});
    return PairOf(vector);
}

CPolarPair PairOf(const CPolarVector& vector)
{
    return CPolarPair{vector.Length(), vector.Angle()};
}

CHeadingAndSpeed HeadingFromWaterTrack(const CPolarVector& waterTrack, bool reverse)
{
    if (reverse) return {waterTrack.Angle() + kNavPi, -waterTrack.Length()};
    return {waterTrack.Angle(), waterTrack.Length()};
}

CPolarPair WaterTrackFromRun(float run, float heading)
{
    return {std::fabs(run), MotionDirection(heading, run < 0.0f)};
}

CPolarPair WaterTrackFromRunAndDrift(float run, float driftAngle, float heading)
{
    const float cosine = std::max(0.0001f, CosF(driftAngle));
    return {std::fabs(run / cosine), NormalizeAngleF(MotionDirection(heading, run < 0.0f) + driftAngle)};
}

CPolarPair FromBowRelative(const CPolarPair& relative, float heading)
{
    return {relative.length, NormalizeAngleF(relative.angle + heading)};
}

CPolarPair ToBowRelative(const CPolarPair& absolute, float heading)
{
    return {absolute.length, NormalizeAngleF(absolute.angle - heading)};
}

CHeadingSplit SplitAlongHeading(const CPolarVector& waterTrack, float heading)
{
    float r = NormalizeAngleF(waterTrack.Angle() - heading);
    float sign = 1.0f;
    if (r < -kNavHalfPi) {
        r += kNavPi;
        sign = -1.0f;
    } else if (r > kNavHalfPi) {
        r -= kNavPi;
        sign = -1.0f;
    }
    const float length = waterTrack.Length();
    return {r, sign * length * SinF(r), sign * length * std::fabs(CosF(r))};
}

CDriftSplit SplitByDriftAngle(const CPolarVector& waterTrack, float driftAngle, bool astern)
{
    const float sign = astern ? -1.0f : 1.0f;
    const float length = waterTrack.Length();
    return {sign * length * SinF(driftAngle), sign * length * std::fabs(CosF(driftAngle))};
}

float LateralSpeed(const CPolarVector& waterTrack, float driftAngle, bool astern)
{
    const float lateral = waterTrack.Length() * SinF(driftAngle);
    return astern ? -lateral : lateral;
}

float AngleFromWind(const CPolarVector& windOverWater, float heading, bool astern)
{
    return NormalizeAngleF(MotionDirection(heading, astern) - (windOverWater.Angle() + kNavPi));
}

bool OnSameSide(const CPolarVector& a, const CPolarVector& b, float reference)
{
    const bool aNegative = NormalizeAngleF(a.Angle() - reference) < 0.0f;
    const bool bNegative = NormalizeAngleF(b.Angle() - reference) < 0.0f;
    return aNegative == bNegative;
}

float LeewayFactorFromLateralSpeed(float driftSpeed, const CPolarVector& windOverWater, float angleFromWind)
{
    const float k = std::fabs(driftSpeed / (windOverWater.Length() * SinF(angleFromWind)));
    return (std::isfinite(k) && k < kLargestLeewayFactor) ? k : kLargestLeewayFactor;
}

void LimitDriftToLeeward(float& driftAngle, const CPolarVector& windOverWater, float heading, float run)
{
    const float limit = static_cast<float>(std::atan2(100.0, std::fabs(static_cast<double>(run))));
    const float side = AngleFromWind(windOverWater, heading, run < 0.0f);
    if (side < 0.0f) {
        if (driftAngle > 0.0f) driftAngle = 0.0f;
        else if (driftAngle < -limit) driftAngle = -limit;
    } else {
        if (driftAngle < 0.0f) driftAngle = 0.0f;
        else if (driftAngle > limit) driftAngle = limit;
    }
}

void LimitHeadingToDriftSectors(float& heading, const CPolarPair& groundTrack, const CPolarPair& apparentWind)
{
    heading = NormalizeAngleF(heading);
    const float course = groundTrack.angle;
    const float windTo = apparentWind.angle;
    const struct {
        float bound1;
        float bound2;
    } kSectors[] = {{course, windTo + kNavPi}, {course + kNavPi, windTo}};
    for (const auto& sector : kSectors) {
        float clamped = heading;
        ClampAngleToSector(clamped, sector.bound1, sector.bound2);
        if (clamped == heading) return;
    }
    // Outside both: the nearest limit. Between the course and its reciprocal
    // the reciprocal wins a tie; the wind's limits replace the choice only
    // when strictly nearer.
    const auto distanceTo = [heading](float limit) { return std::fabs(NormalizeAngleF(limit - heading)); };
    float choice = distanceTo(course) < distanceTo(course + kNavPi) ? course : course + kNavPi;
    for (float limit : {windTo, windTo + kNavPi})
        if (distanceTo(limit) < distanceTo(choice)) choice = limit;
    heading = NormalizeAngleF(choice);
}

CLeewaySolution SolveDriftFromWindOverWater(const CLeewaySolution& current, bool astern,
                                            const CPolarVector& windOverWater,
                                            const CPolarVector& waterTrack, float leewayFactor)
{
    if (!Finite(windOverWater) || !Finite(waterTrack) || !Finite(leewayFactor) ||
        !Finite(current.driftAngle) || !Finite(current.heading))
        return Unsolved(current);
    float drift = current.driftAngle;
    if (waterTrack.Length() > kShortestWaterTrack) {
        drift = 0.0f;
        for (const Pass& pass : kDriftPasses)
            drift = SearchDriftAgainstWind(windOverWater, waterTrack, leewayFactor,
                                           pass.fromResult ? drift : 0.0f, pass.halfRange);
    }
    const auto headingFor = [&](float d) { return MotionDirection(waterTrack.Angle() - d, astern); };
    float heading = headingFor(drift);
    // A drift near 90 degrees can be reached from either side; keep the
    // heading on the side of the one the boat had.
    if (std::fabs(drift) > kNearlyAbeam && std::fabs(NormalizeAngleF(current.heading - heading)) > kNavHalfPi) {
        drift = -drift;
        heading = headingFor(drift);
    }
    const CDriftSplit split = SplitByDriftAngle(waterTrack, drift, astern);
    CLeewaySolution result = current;
    result.driftAngle = drift;
    result.driftSpeed = split.driftSpeed;
    result.run = split.run;
    result.heading = heading;
    result.solved = true;
    return Checked(result, current);
}

CLeewaySolution SolveHeadingFromRelativeWind(const CLeewaySolution& current, bool astern,
                                             const CPolarPair& apparentWindToBow,
                                             const CPolarVector& waterTrack, const CPolarVector& currentVector,
                                             const CPolarVector& groundTrack, float leewayFactor)
{
    if (!Finite(apparentWindToBow) || !Finite(waterTrack) || !Finite(currentVector) || !Finite(groundTrack) ||
        !Finite(leewayFactor) || !Finite(current.driftAngle) || !Finite(current.heading))
        return Unsolved(current);
    CLeewaySolution result = current;
    result.solved = false;
    if (waterTrack.Length() <= kShortestWaterTrack) {
        const CDriftSplit split = SplitByDriftAngle(waterTrack, current.driftAngle, astern);
        result.driftSpeed = split.driftSpeed;
        result.run = split.run;
        result.solved = true;
        return Checked(result, current);
    }
    for (const Pass& pass : kHeadingPasses)
        SearchHeadingForWind(result, astern, apparentWindToBow, waterTrack, currentVector, groundTrack, leewayFactor,
                             pass.fromResult ? result.heading : 0.0f, pass.halfRange);
    return Checked(result, current);
}

CLeewaySolution SolveDriftFromHeadingAndRun(const CLeewaySolution& current, float heading, float run,
                                            float leewayFactor, const CPolarVector& groundTrack,
                                            const CPolarVector& trueWind)
{
    if (!Finite(heading) || !Finite(run) || !Finite(leewayFactor) || !Finite(groundTrack) || !Finite(trueWind) ||
        !Finite(current.driftAngle))
        return Unsolved(current);
    if (std::fabs(run) < kSmallestRun) run = run < 0.0f ? -kSmallestRun : kSmallestRun;
    CLeewaySolution result = current;
    result.solved = false;
    for (const Pass& pass : kDriftPasses)
        SearchDriftForHeading(result, heading, run, leewayFactor, groundTrack, trueWind,
                              pass.fromResult ? result.driftAngle : 0.0f, pass.halfRange);
    return Checked(result, current);
}

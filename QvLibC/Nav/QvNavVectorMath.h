// QvNavVectorMath.h: the sailing and wind triangles of the own ship's vector
// set (CNavVectors) as stateless functions.
//
// Units and frames: angles in radians, single precision, wrapped into
// [-pi, pi] by NormalizeAngleF; a direction is where a vector points (course,
// heading, current set, the way the wind blows TO); x north, y east, so a
// direction is atan2(y, x). Speeds in metres per second. A negative speed
// through the water (Run) means going astern: the boat then moves through the
// water towards heading + pi.
//
// Names used below: T water track {Lt, At}, W a wind vector {Lw, Aw}, H a
// heading, D a drift (leeway) angle from the heading to the water track, R
// the Run, f the leeway factor (lateral speed per unit of cross wind).
//
// The three leeway solvers are bounded grid searches refined in three passes
// (91 or 181 candidates per pass); they allocate nothing. Grids, orders and
// the tie rule (a later candidate wins only when strictly better) are fixed,
// so results do not depend on the compiler.
#pragma once

#include "QvLibC/Geodesy/QvPolarF.h"
#include "QvLibC/Geodesy/QvPolarVector.h"
#include "QvLibC/Nav/QvNavDriftMemo.h"

// Length then angle (radians): the argument form of the vector setters.
using CPolarPair = CPolarF;

// Single-precision pi, pi/2 and 2 pi as the triangles use them.
inline constexpr float kNavPi = 3.1415927f;
inline constexpr float kNavHalfPi = 1.5707964f;
inline constexpr float kNavTwoPi = 6.2831855f;

struct CHeadingAndSpeed {
    float heading = 0.0f;   // radians; may lie outside [-pi, pi] (the setter wraps it)
    float speed = 0.0f;     // Run, m/s, negative astern
};

struct CHeadingSplit {
    float folded = 0.0f;    // angle from the heading (or its reciprocal) to T, [-pi/2, pi/2]
    float lateral = 0.0f;   // Lt * sin(At - H), m/s
    float along = 0.0f;     // Lt * cos(At - H), m/s; negative when T points astern
};

struct CDriftSplit {
    float driftSpeed = 0.0f;   // lateral part, m/s
    float run = 0.0f;          // part along the heading, m/s
};

// What a leeway solver hands back. Solvers start from the caller's current
// values and overwrite only what an eligible candidate sets; `solved` is false
// when the input was not finite (nothing is touched then) or when no
// candidate of any pass was eligible.
struct CLeewaySolution {
    float driftAngle = 0.0f;
    float driftSpeed = 0.0f;
    float run = 0.0f;
    float heading = 0.0f;
    CPolarVector waterTrack;
    bool solved = false;
};

// A vector given by its north and east components (m/s) as {length, direction}.
// Environment data (current stations, wind grids) arrive in that form.
CPolarPair PolarPairFromNorthEast(float north, float east);

// The pair of a vector (its length and angle).
CPolarPair PairOf(const CPolarVector& vector);

// Heading = At, speed = Lt; reversed: heading = At + pi, speed = -Lt.
CHeadingAndSpeed HeadingFromWaterTrack(const CPolarVector& waterTrack, bool reverse);
// {|R|, H}; astern the angle is H - pi (plus 2 pi below -pi).
CPolarPair WaterTrackFromRun(float run, float heading);
// {|R / max(0.0001, cos D)|, normalise(Hm + D)}, Hm = H or H - pi astern.
CPolarPair WaterTrackFromRunAndDrift(float run, float driftAngle, float heading);
// A pair relative to the bow into the earth frame, and back.
CPolarPair FromBowRelative(const CPolarPair& relative, float heading);
CPolarPair ToBowRelative(const CPolarPair& absolute, float heading);
CHeadingSplit SplitAlongHeading(const CPolarVector& waterTrack, float heading);
// Drift speed Lt sin D, Run Lt |cos D|, both negated astern.
CDriftSplit SplitByDriftAngle(const CPolarVector& waterTrack, float driftAngle, bool astern);
float LateralSpeed(const CPolarVector& waterTrack, float driftAngle, bool astern);
// Angle from the direction the wind over water comes from to the direction of
// motion through the water: normalise(Hm - (Aw + pi)).
float AngleFromWind(const CPolarVector& windOverWater, float heading, bool astern);
// Both directions on the same side of `reference` (zero counts as positive).
bool OnSameSide(const CPolarVector& a, const CPolarVector& b, float reference);
// |S / (Lw sin a)|, or 1e10 when that is not finite or not below 1e10.
float LeewayFactorFromLateralSpeed(float driftSpeed, const CPolarVector& windOverWater, float angleFromWind);
// Makes D point to leeward and limits it to atan2(100, |R|).
void LimitDriftToLeeward(float& driftAngle, const CPolarVector& windOverWater, float heading, float run);
// Keeps a dragged heading inside the two sectors in which a drift is possible:
// between the course and the apparent wind's from-direction, or between the
// reciprocal course and its to-direction; else the nearest of the four limits.
void LimitHeadingToDriftSectors(float& heading, const CPolarPair& groundTrack, const CPolarPair& apparentWind);

// Heading, Run, drift angle and drift speed from the wind over water and the
// water track. `current` supplies the starting drift angle and heading.
CLeewaySolution SolveDriftFromWindOverWater(const CLeewaySolution& current, bool astern,
                                            const CPolarVector& windOverWater,
                                            const CPolarVector& waterTrack, float leewayFactor);
// Heading, Run, drift angle and drift speed from the apparent wind relative to
// the bow (a wind sensor without a compass).
CLeewaySolution SolveHeadingFromRelativeWind(const CLeewaySolution& current, bool astern,
                                             const CPolarPair& apparentWindToBow,
                                             const CPolarVector& waterTrack, const CPolarVector& currentVector,
                                             const CPolarVector& groundTrack, float leewayFactor);
// Drift angle, drift speed and water track from heading and Run. With a
// memo, an answer found before for the same arguments is reused, and the
// answer found now is kept when it follows from the arguments alone (a
// candidate of the first pass was eligible).
CLeewaySolution SolveDriftFromHeadingAndRun(const CLeewaySolution& current, float heading, float run,
                                            float leewayFactor, const CPolarVector& groundTrack,
                                            const CPolarVector& trueWind, CNavDriftMemo* memo = nullptr);

/*
 * Works out the point to steer to near a leg, with the own ship at the origin of the frame, so the
 * length of a point is its range from the ship. LookAheadSteerPoint serves a straight leg. For a
 * turn, TurnCircle must succeed first, as it fills the circle that TurnArcSteerPoint then follows;
 * on false the circle is left untouched.
 */
#include "QvLibC/Nav/QvRouteSteering.h"

#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Geometry/QvVectorMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kTurnMinimumArcChord = 1.0f;            // metres between the entry and its leg point
// One degree short of pi.
constexpr float kTurnMaximum = 3.1241393f;          // radians: a turn back onto itself has no arc
constexpr float kLookAheadPerArcMetre = 1.5f;
constexpr float kLookAheadPerEntryMetre = 0.1f;

CPoint2F SteerDifference(const CPoint2F& a, const CPoint2F& b) { return {a.x - b.x, a.y - b.y}; }
CPoint2F SteerScaled(const CPoint2F& v, float factor) { return {v.x * factor, v.y * factor}; }

} // namespace

// The sum is built before out is assigned, so out may be the same object as a or b.
void AddVectorsF(CPoint2F& out, const CPoint2F& a, const CPoint2F& b)
{
    out = CPoint2F{a.x + b.x, a.y + b.y};
}

CPoint2F LookAheadSteerPoint(const CPoint2F& foot, float along, float radius, const CPoint2F& f, const CPoint2F& a)
{
    // On a 1000 m leg with along 0.4 and radius 300, ahead is 700 and the foot moves 300 m towards
    // a; with along 0.8 it is 1100 and a is returned.
    const CPoint2F leg = SteerDifference(a, f);
    const float length = VectorLengthF(leg);
    const float ahead = length * along + radius;
    if (ahead < 0.0f) return f;
    if (ahead > length) return a;
    CPoint2F out;
    AddVectorsF(out, foot, SteerScaled(leg, radius / length));
    return out;
}

bool TurnCircle(CTurnCircle& out, const CPoint2F& entry, const CPoint2F& f, const CPoint2F& a, float entryDistance,
                float legLength)
{
    const CPoint2F fromTurn = SteerDifference(entry, f);
    const CPoint2F toLegPoint = SteerScaled(SteerDifference(a, f), entryDistance / legLength);
    CPoint2F legPoint;
    AddVectorsF(legPoint, f, toLegPoint);
    const float chord = DistanceF(entry, legPoint);
    if (chord < kTurnMinimumArcChord) return false;
    // Measured at f between the directions to the entry and to the leg point; near pi the two lie
    // on opposite sides of f.
    const float turn = AngleBetweenVectorsF(fromTurn, toLegPoint);
    if (std::fabs(turn) > kTurnMaximum) return false;
    const float entryRange = VectorLengthF(fromTurn);
    // Rounding can put the half chord a hair beyond the entry range: asin
    // would give NaN, so its argument is clamped.
    const float sine = std::clamp(chord / 2.0f / entryRange, -1.0f, 1.0f);
    const float radius =
        chord / 2.0f / static_cast<float>(std::cos(std::numbers::pi_v<float> / 2.0f - std::asin(sine)));
    const CPoint2F normal = turn >= 0.0f ? CPoint2F{-fromTurn.y / entryDistance, fromTurn.x / entryDistance}
                                         : CPoint2F{fromTurn.y / entryDistance, -fromTurn.x / entryDistance};
    AddVectorsF(out.centre, entry, SteerScaled(normal, radius));
    const float centreRange = VectorLengthF(out.centre);
    // A centre at (300, 400) with radius 100 has range 500 and factor 0.8, giving (240, 320). With
    // the ship inside the circle the factor is negative, which puts the point on the ship's side
    // of the centre.
    out.nearest = SteerScaled(out.centre, (centreRange - radius) / centreRange);
    out.radius = radius;
    return true;
}

CPoint2F TurnArcSteerPoint(const CTurnCircle& circle, float groundSpeed, float entryDistance, const CPoint2F& f,
                           const CPoint2F& a)
{
    // 20 m from the arc at 5 m/s with an entry distance of 200 m gives 30 + 5 + 20 = 55 m.
    const float lookAhead =
        VectorLengthF(circle.nearest) * kLookAheadPerArcMetre + groundSpeed + entryDistance * kLookAheadPerEntryMetre;
    const CPoint2F leg = SteerDifference(a, f);
    const float legLength = VectorLengthF(leg);
    const CPoint2F direction = SteerScaled(leg, 1.0f / legLength);
    CPoint2F exit;
    AddVectorsF(exit, f, SteerScaled(direction, entryDistance));
    const float arc =
        AngleBetweenVectorsF(SteerDifference(circle.nearest, circle.centre), SteerDifference(exit, circle.centre)) * circle.radius;
    CPoint2F out;
    // What the arc does not use up is laid off along the leg: 55 m over a 40 m arc ends 15 m past
    // the exit. The cap stops the point at a.
    if (lookAhead > std::fabs(arc)) {
        AddVectorsF(out, exit, SteerScaled(direction, std::min(lookAhead - std::fabs(arc), legLength - entryDistance)));
        return out;
    }
    // The arc length carries the sign of its angle, so the rotation runs from the nearest point
    // towards the exit.
    const float sense = arc >= 0.0f ? 1.0f : -1.0f;
    RotatePointAroundF(out, circle.nearest, circle.centre, sense * lookAhead / circle.radius);
    return out;
}

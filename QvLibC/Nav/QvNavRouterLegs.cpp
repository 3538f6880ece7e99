// Leg timing of the route planner: the own ship's run to the active point,
// and each later leg sailed through the plan's current and wind, in 10 s
// steps where they vary along the leg.
#include "QvLibC/Nav/QvNavRouter.h"

#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geodesy/QvGreatCircle.h"
#include "QvLibC/Geodesy/QvHorizontalFrame.h"
#include "QvLibC/Nav/QvNavRoutePlan.h"
#include "QvLibC/Nav/QvNavRouterOwnShip.h"
#include "QvLibC/Nav/QvRouteLegMath.h"
#include "QvLibC/Nav/QvRoutePoint.h"

#include <cmath>

namespace {

constexpr double kLegSecondsPerDay = 86400.0;
constexpr float kLegMinimumSpeed = 0.01f;       // m/s: slower is no headway
constexpr double kLegStepSeconds = 10.0;
// A leg shorter than this (two points on top of each other) takes no time:
// dividing along it would give 0 / 0 and stop the timing of the rest.
constexpr float kLegShortestM = 0.01f;
// Bound on the steps of one leg (about 116 days of sailing), so that a
// crawl along a long leg cannot hold the user-interface thread.
constexpr int64_t kLegMaxSteps = 1'000'000;

CGeoPos LegLatLon(const CRoutePoint& point) { return {point.Position().latitude, point.Position().longitude}; }

// The position `metres` from `start` along the course, through the
// horizontal frame at `start`.
CGeoPos LegMovedAlong(const CGeoPos& start, float course, double metres)
{
    CCoordinateSystem frame;
    MakeHorizontalCoordinateSystem(frame, CGeoPos3{start.latitude, start.longitude, 0.0});
    CGeoPos3 moved;
    HorizontalToGeodetic(moved, CPoint3D{metres * std::cos(course), metres * std::sin(course), 0.0}, frame);
    return {moved.latitude, moved.longitude};
}

CPoint2F LegMixed(const CPolarVector& at, const CPolarVector& toward, float keep, float take)
{
    return {at.X() * keep + toward.X() * take, at.Y() * keep + toward.Y() * take};
}

bool LegVectorsDiffer(const CPolarVector& a, const CPolarVector& b) { return a.X() != b.X() || a.Y() != b.Y(); }

// What one leg sails through: which vectors count and which vary from its
// start to its end.
struct LegEnvironment {
    bool currentInUse = false;
    bool currentVaries = false;
    bool windInUse = false;
    bool windVaries = false;

    // Current and wind at the fraction `take` of the leg.
    void At(const CNavRoutePoint& from, const CNavRoutePoint& to, float take, CPoint2F& current, CPoint2F& wind) const
    {
        const float keep = 1.0f - take;
        current = currentVaries ? LegMixed(from.Current(), to.Current(), keep, take)
                  : currentInUse ? from.Current().Cartesian()
                                 : CPoint2F{};
        wind = windVaries ? LegMixed(from.Wind(), to.Wind(), keep, take) : windInUse ? from.Wind().Cartesian() : CPoint2F{};
    }
};

// Speed over ground on the leg's course: through the water at the polar
// diagram's speed when the wind counts, else at the leg speed.
bool LegSpeedOverGround(float& speedOverGround, const CPoint2F& current, const CPoint2F& wind, CPolarDiagram* polar,
                   bool windInUse, const CNavRoutePoint& to, float course)
{
    float throughWater = to.GetLegSpeed();
    if (windInUse) {
        CPolarLegSpeed polarSpeed;
        if (!PolarSpeedThroughWater(polarSpeed, current, wind, *polar, course)) return false;
        throughWater = polarSpeed.speed;
    }
    return SpeedOverGroundOnCourse(speedOverGround, current, throughWater, course);
}

} // namespace

bool CNavRouter::PredictsWithin(DateTime start, double seconds) const
{
    return PredictionTime > start && PredictionTime < start + seconds / kLegSecondsPerDay;
}

bool CNavRouter::NeedsEnvironment(const CNavRoutePoint& /*point*/, const CPolarDiagram* polar) const
{
    const CNavRoutePlan& plan = *m_plan;
    const bool gridNeeded = plan.Settings().gridData != nullptr &&
                            ((plan.WindSource == CNavRoutePlan::kSourceGrid && polar != nullptr) ||
                             plan.CurrentSource == CNavRoutePlan::kSourceGrid);
    return gridNeeded || plan.CurrentSource == CNavRoutePlan::kSourceStations;
}

bool CNavRouter::TimeToActivePoint(DateTime t)
{
    if (!m_ownShip->IsRunning()) return false;
    const CRoutePoint& target = m_activePoint->RoutePoint();
    CPoint3D local;
    Geodetic3ToHorizontal(local, target.Position(), m_ownShip->HorizontalFrame());
    const float bearing = static_cast<float>(std::atan2(local.y, local.x));
    const CPolarVector& track = m_ownShip->GroundTrack();
    const float offTrack = NormalizeAngleF(bearing - track.Angle());
    // Moving away from the active point (or square to it) gives no time.
    if (!(offTrack > -kNavHalfPi && offTrack < kNavHalfPi)) return false;
    const float closing = static_cast<float>(std::cos(offTrack)) * track.Length();
    if (closing < kLegMinimumSpeed) return false;
    const CGeoPos own = m_ownShip->Position();
    const double seconds = GreatCircleDistance(own, LegLatLon(target)) / closing;
    if (!Predicted && PredictsWithin(t, seconds)) {
        PredictedPosition = LegMovedAlong(own, bearing, closing * (PredictionTime - t) * kLegSecondsPerDay);
        PredictedCourse = bearing;
        Predicted = true;
    }
    m_activePoint->SetLegTiming(seconds, t + seconds / kLegSecondsPerDay);
    m_activePoint->UpdateEnvironment();
    return !m_activePoint->LevelShort();
}

bool CNavRouter::LegTime(CNavRoutePoint& from, CNavRoutePoint& to, CPolarDiagram* polar)
{
    const float speed = polar != nullptr ? m_plan->Settings().planSpeed : to.GetLegSpeed();
    if (!(speed >= kLegMinimumSpeed)) return false;
    // A first guess of the arrival, so that the environment is sampled
    // near the right time; sailing twice refines it.
    to.SetArrival(from.Arrival() + from.GetLegDistance() / speed / kLegSecondsPerDay);
    to.UpdateEnvironment();
    if (!SailLeg(from, to, polar) || !SailLeg(from, to, polar)) return false;
    return !to.LevelShort();
}

bool CNavRouter::SailLeg(CNavRoutePoint& from, CNavRoutePoint& to, CPolarDiagram* polar)
{
    float course = 0.0f;
    from.GetLegCourse(course);
    const float length =
        static_cast<float>(std::fabs(to.RoutePoint().CumulativeDistance() - from.RoutePoint().CumulativeDistance()));
    LegEnvironment environment;
    environment.currentInUse = m_plan->CurrentSource != 0;
    environment.currentVaries = environment.currentInUse && LegVectorsDiffer(from.Current(), to.Current());
    environment.windInUse = m_plan->WindSource != 0 && polar != nullptr;
    environment.windVaries = environment.windInUse && LegVectorsDiffer(from.Wind(), to.Wind());
    const CGeoPos start = LegLatLon(from.RoutePoint());

    double total = 0.0;
    bool ok = true;
    CPoint2F current;
    CPoint2F wind;
    float speed = 0.0f;
    if (length < kLegShortestM) {
        total = 0.0;
    } else if (environment.currentVaries || environment.windVaries) {
        CGeoPos position = start;
        for (int64_t steps = 0;; ++steps) {
            const float take = static_cast<float>(GreatCircleDistance(start, position)) / length;
            const float left = 1.0f - take;
            environment.At(from, to, take, current, wind);
            if (steps >= kLegMaxSteps ||
                !LegSpeedOverGround(speed, current, wind, polar, environment.windInUse, to, course)) {
                ok = false;
                break;
            }
            double step = kLegStepSeconds;
            const DateTime stepStart = from.Arrival() + total / kLegSecondsPerDay;
            const bool toPrediction = !Predicted && PredictsWithin(stepStart, kLegStepSeconds);
            if (toPrediction) step = (PredictionTime - stepStart) * kLegSecondsPerDay;
            const CGeoPos next = LegMovedAlong(position, course, speed * step);
            if (GreatCircleDistance(position, next) >= left * length) {
                total += left * length / speed;
                break;
            }
            position = next;
            total += step;
            if (toPrediction) {
                PredictedPosition = next;
                PredictedCourse = course;
                Predicted = true;
            }
        }
    } else {
        environment.At(from, to, 0.0f, current, wind);
        ok = LegSpeedOverGround(speed, current, wind, polar, environment.windInUse, to, course);
        if (ok) {
            total = length / speed;
            if (!Predicted && PredictsWithin(from.Arrival(), total)) {
                PredictedPosition =
                    LegMovedAlong(start, course, speed * (PredictionTime - from.Arrival()) * kLegSecondsPerDay);
                PredictedCourse = course;
                Predicted = true;
            }
        }
    }
    if (ok)
        to.SetLegTiming(total, from.Arrival() + total / kLegSecondsPerDay);
    else
        to.SetLegTiming(0.0, 0.0);
    to.UpdateEnvironment();
    return ok;
}

/*
 * Solves the triangle of boat speed, current and course made good. One function takes the speed
 * through the water as given and returns the speed over ground; the other finds the speed from the
 * polar diagram, where speed and heading depend on each other and are refined in turn. Neither
 * keeps any state.
 */
#include "QvLibC/Nav/QvRouteLegMath.h"

#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Geometry/QvVectorMath.h"
#include "QvLibC/Nav/QvPolarDiagram.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kLegMathMinimumHeadway = 0.01f;                 // m/s
constexpr int32_t kLegMathHeadingRefinements = 5;
constexpr double kLegMathHeadingSettled = 0.017453292519943295; // one degree, radians

// The heading that holds course C when the cross current is k (m/s) and
// the boat sails at s through the water; the sine is clamped, as a cross
// current stronger than the boat only turns it square into the current.
float LegMathHeadingAgainstCurrent(float course, float crossCurrent, float speed)
{
    // Example: with course 0, a cross current of 1 m/s to the right and a boat speed of 2 m/s, the
    // sine is 0.5 and the heading is 30 degrees to the left. The speed must not be 0.
    return course - static_cast<float>(std::asin(std::clamp(crossCurrent / speed, -1.0f, 1.0f)));
}

} // namespace

bool SpeedOverGroundOnCourse(float& speedOverGround, const CPoint2F& current, float speedThroughWater, float course)
{
    const float offCourse = NormalizeAngleF(VectorAngleF(current) - course);
    const float strength = VectorLengthF(current);
    const float cross = std::fabs(static_cast<float>(std::sin(offCourse)) * strength);
    speedOverGround = 0.0f;
    // Written as a negated comparison so that a NaN is refused as well. Example: 5 m/s through the
    // water with 3 m/s square across leaves 4 m/s over ground.
    if (!(speedThroughWater > cross)) return false;
    speedOverGround = static_cast<float>(std::cos(offCourse)) * strength +
                      std::sqrt(speedThroughWater * speedThroughWater - cross * cross);
    // When this is false the output still holds the computed value, which is negative if the
    // current ahead is stronger than the boat.
    return speedOverGround >= kLegMathMinimumHeadway;
}

bool PolarSpeedThroughWater(CPolarLegSpeed& result, const CPoint2F& current, const CPoint2F& wind,
                            CPolarDiagram& diagram, float course)
{
    result = CPolarLegSpeed{};
    // The boat moves with the water, so the diagram is asked for the wind as felt from the
    // drifting water, not over ground.
    const CPoint2F overWater{wind.x - current.x, wind.y - current.y};
    const float windSpeed = VectorLengthF(overWater);
    const float windDirection = VectorAngleF(overWater);
    // The first guess heads straight along the course; the loop then looks up the speed again at
    // the corrected heading.
    float speed = diagram.GetBoatSpeed(windSpeed, std::fabs(NormalizeAngleF(course - windDirection)));
    if (speed == 0.0f) return false;
    const float crossCurrent =
        VectorLengthF(current) * static_cast<float>(std::sin(NormalizeAngleF(VectorAngleF(current) - course)));
    float heading = LegMathHeadingAgainstCurrent(course, crossCurrent, speed);
    // Starts above the limit so that the first pass always runs.
    double change = kLegMathHeadingSettled + 1.0;
    for (int32_t pass = 0; pass < kLegMathHeadingRefinements && change > kLegMathHeadingSettled; ++pass) {
        speed = diagram.GetBoatSpeed(windSpeed, std::fabs(NormalizeAngleF(heading - windDirection)));
        if (speed == 0.0f) return false;
        const float next = LegMathHeadingAgainstCurrent(course, crossCurrent, speed);
        change = std::fabs(heading - next);
        heading = next;
    }
    result.speed = speed;
    result.heading = heading;
    return true;
}

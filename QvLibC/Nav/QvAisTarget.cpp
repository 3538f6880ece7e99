#include "QvAisTarget.h"

#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Geodesy/QvEllipsoidTable.h"
#include "QvLibC/Geodesy/QvGeocentric.h"
#include "QvLibC/Geodesy/QvGreatCircle.h"
#include "QvLibC/Geodesy/QvHorizontalFrame.h"
#include "QvLibC/Geometry/QvIntersections.h"
#include "QvLibC/Geometry/QvMatrixTransforms.h"
#include "QvLibC/Geometry/QvVectorMath.h"
#include "QvLibC/Nav/QvAisTargetList.h"

#include <cmath>

// Sections: constants; the position report (speed, course, heading, rate of
// turn, motion for prediction); prediction; distance; the update with CPA.

namespace {

constexpr double kAisRawToRad = kPi / (180.0 * 600000.0);     // 1/10000 minute to radians
constexpr float kAisTenthKnotToMps = 0.0514444f;
constexpr float kAisTenthDegreeToRad = 0.0017453293f;
constexpr float kAisDegreeToRad = 0.017453293f;
constexpr float kAisCreepMps = 0.154333f;                      // 0.3 knot
constexpr float kAisOneKnotMps = 0.514444f;
constexpr float kAisQuarterPi = static_cast<float>(kPi / 4.0);
// Rate of turn: ROT_AIS = 4.733 sqrt(ROT deg/min); 0.00029088821 rad/s is 1 deg/min.
constexpr float kAisRotScale = 4.733f;
constexpr float kAisDegPerMinToRadPerS = 0.00029088821f;
constexpr float kAisFastTurnRadPerS = 0.0029088820f;          // 10 deg/min, the code for "more than 5 deg/30 s"
constexpr float kAisNegligibleTurn = 0.0001f;

float AisReportedRateOfTurn(int32_t code, int32_t validity)
{
    switch (validity) {
    case AisValid: {
        const float root = static_cast<float>(code) / kAisRotScale;
        const float rate = root * root * kAisDegPerMinToRadPerS;
        return code < 0 ? -rate : rate;
    }
    case AisOutOfRange: return -kAisFastTurnRadPerS;
    case AisRotRightFast: return kAisFastTurnRadPerS;
    default: return 0.0f;
    }
}

} // namespace

void MakeFloatLatLon(CPoint2F& out, const CPoint2D& in)
{
    out.x = static_cast<float>(in.x);
    out.y = static_cast<float>(in.y);
}

CAisTarget::CAisTarget(CAisTargetList* owner, uint32_t targetMmsi, int32_t targetKind)
    : list(owner), kind(targetKind), mmsi(targetMmsi)
{
}

void CAisTarget::MarkMessage(int64_t t)
{
    stale = 0;
    messageTime = t;
}

void CAisTarget::SetPositionReport(int64_t t, int32_t longitude, int32_t latitude, int32_t latitudeValidity,
                                   int32_t speedTenths, int32_t speedValid, int32_t courseTenths,
                                   int32_t courseValidity, int32_t headingDegrees, int32_t headingValidity,
                                   int32_t rotCode, int32_t rotValidity)
{
    if (latitudeValidity != AisValid) return;
    const CGeoPos position{latitude * kAisRawToRad, longitude * kAisRawToRad};
    if (kind == AisKindBaseStation || kind == AisKindAtoN) {
        StoreMotion(t, position);
        return;
    }
    const bool previous = reportTime != 0;
    const float dt = previous && t > reportTime ? static_cast<float>((t - reportTime) * list->SecondsPerTick()) : 0.0f;

    CPoint3D d;
    if (previous) GeodeticToHorizontal(d, position, reportFrame);

    // Speed: the reported one when valid, else the chord speed between reports.
    const float vr = (speedValid == AisValid || speedValid == AisOutOfRange) ? speedTenths * kAisTenthKnotToMps : 0.0f;
    float v = vr;
    if (speedValid != AisValid && previous && dt > 0.0f) v = static_cast<float>(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z)) / dt;

    // Course: the reported one when valid, else the chord course.
    const float cr = courseValidity == AisValid ? NormalizeAngleF(courseTenths * kAisTenthDegreeToRad) : 0.0f;
    float cd = cr;
    if (previous) cd = IsNonZero(CPoint2D{d.x, d.y}) ? static_cast<float>(std::atan2(d.y, d.x)) : chordCourse;
    const float c = courseValidity == AisValid ? cr : cd;

    // Heading: reported, else the course once the target moves, else kept.
    float h = heading;
    float rh = 0.0f;
    if (headingValidity == AisValid) {
        h = NormalizeAngleF(headingDegrees * kAisDegreeToRad);
        rh = h;
    } else if (previous && v <= kAisCreepMps) {
        h = heading;
    } else if (v > kAisOneKnotMps) {
        h = c;
    } else {
        h = std::fabs(NormalizeAngleF(course - c)) >= kAisQuarterPi ? heading : c;
    }

    // Rate of turn: reported, or estimated from the change of course.
    const float wr = AisReportedRateOfTurn(rotCode, rotValidity);
    const bool estimate = rotValidity != AisValid && v > kAisCreepMps && (list->flags & AisEstimateRateOfTurn) && dt > 0.0f;
    float w = wr;
    bool negligible = false;
    if (estimate) {
        w = NormalizeAngleF(c - course) / dt;
        negligible = std::fabs(w) < kAisNegligibleTurn;
        if (negligible) w = 0.0f;
    }
    // A turn that reverses from one report to the next is taken as noise.
    if (!negligible && w != 0.0f && rateOfTurn != 0.0f && ((w > 0.0f) != (rateOfTurn > 0.0f))) w = 0.0f;

    reportHeading = h;
    reportSpeed = v;
    reportRateOfTurn = w;
    if (w == 0.0f) {
        reportCourse = c;
        turnCentre = {};
    } else {
        const float c0 = previous ? NormalizeAngleF(cd + NormalizeAngleF(cd - chordCourse) / 2.0f) : cd;
        const double radius = static_cast<double>(v) / w;
        reportCourse = c0;
        turnCentre = {-radius * std::sin(c0), radius * std::cos(c0)};
    }
    speed = v;
    course = c;
    reportedSpeed = vr;
    rateOfTurn = w;
    speedValidity = speedValid;
    reportedCourse = cr;
    reportedCourseValid = courseValidity == AisValid ? 1 : 0;
    chordCourse = cd;
    heading = h;
    reportedHeading = rh;
    reportedHeadingValid = headingValidity == AisValid ? 1 : 0;
    reportedRateOfTurn = wr;
    rateOfTurnValidity = rotValidity;
    rateOfTurnEstimated = estimate ? 1 : 0;
    StoreMotion(t, position);
}

void CAisTarget::StoreMotion(int64_t t, const CGeoPos& position)
{
    reportTime = t;
    positionValid = 1;
    reportedPosition = position;
    predictedPosition = position;
    if (WGS84Ellipsoid != nullptr) GeodeticToGeocentric(reportedGeocentric, position, *WGS84Ellipsoid);
    predictedGeocentric = reportedGeocentric;
    MakeHorizontalCoordinateSystem(reportFrame, CGeoPos3{position.latitude, position.longitude, 0.0});
}

void CAisTarget::Predict(int64_t now, float lookAheadS, int64_t maximumAgeTicks)
{
    bool predict = (list->flags & AisPredictPositions) && reportSpeed > kAisOneKnotMps;
    if (predict && (list->flags & AisPredictWithinAgeLimit)) predict = now - reportTime <= maximumAgeTicks;

    bool moved = false;
    CPoint3D local;
    if (predict) {
        const int64_t lookAheadTicks = static_cast<int64_t>(std::floor(lookAheadS * list->TicksPerSecond() + 0.5));
        const double tau = static_cast<double>(now - reportTime + lookAheadTicks) * list->SecondsPerTick();
        if (reportRateOfTurn == 0.0f) {
            local = {reportSpeed * tau * std::cos(reportCourse), reportSpeed * tau * std::sin(reportCourse), 0.0};
            course = reportCourse;
            heading = reportHeading;
            moved = true;
        } else if (std::fabs(reportRateOfTurn * tau) <= kPi / 4.0) {
            const double turn = reportRateOfTurn * tau;
            course = NormalizeAngleF(static_cast<float>(reportCourse + turn));
            heading = NormalizeAngleF(static_cast<float>(reportHeading + turn));
            CPoint2D rotated;
            RotatePointAroundByAngle(rotated, CPoint2D{0.0, 0.0}, turnCentre, turn);
            local = {rotated.x, rotated.y, 0.0};
            moved = true;
        }
    }
    if (moved && WGS84Ellipsoid != nullptr) {
        TransformPoint3D(predictedGeocentric, local, reportFrame.fromLocal);
        CGeoPos3 position;
        GeocentricToGeodetic(position, predictedGeocentric, *WGS84Ellipsoid);
        predictedPosition = {position.latitude, position.longitude};
        return;
    }
    predictedPosition = reportedPosition;
    predictedGeocentric = reportedGeocentric;
    course = reportCourse;
    heading = reportHeading;
}

void CAisTarget::UpdateDistance()
{
    distanceValid = (list->ownPositionValid && positionValid) ? 1 : 0;
    if (distanceValid) distance = static_cast<float>(GreatCircleDistance(predictedPosition, list->ownPosition));
}

void CAisTarget::ClearApproach()
{
    distanceValid = 0;
    cpa = 0.0f;
    tcpa = 0.0f;
    bearing = 0.0f;
    bearingValid = 0;
    dangerous = 0;
}

bool CAisTarget::Update(int64_t now, float lookAheadS, const CAisUpdateAges& ages, const CAisOwnShip& own)
{
    const int64_t age = now - messageTime;
    if (age >= ages.removal) return false;
    stale = age >= ages.stale ? 1 : 0;
    if (stale || !positionValid || !list->ownPositionValid || own.frame == nullptr) {
        ClearApproach();
        return true;
    }
    Predict(now, lookAheadS, ages.maximumPrediction);
    UpdateDistance();
    ComputeApproach(own);
    if (list->dangerSwitchOff) dangerous = 0;
    return true;
}

// Closest point of approach in the own ship's local frame (x north, y east).
// The own ship moves relative to the target with Vr = Vo - Vt from the
// origin; the target sits at Pr. X, the foot of the perpendicular from Pr on
// that line, is where the own ship is at the closest approach: CPA = |Pr - X|,
// TCPA = X.Vr / |Vr|^2 (signed: negative once the ships draw apart).
void CAisTarget::ComputeApproach(const CAisOwnShip& own)
{
    CPoint3D relative;
    TransformPoint3D(relative, predictedGeocentric, own.frame->toLocal);
    CPoint2F pr;
    MakeFloatLatLon(pr, CPoint2D{relative.x, relative.y});
    bearing = std::atan2(pr.y, pr.x);
    bearingValid = 1;
    cpa = 0.0f;
    tcpa = 0.0f;
    dangerous = 0;
    if (!reportedCourseValid || speedValidity == AisNotAvailable) return;

    const float vo = std::hypot(own.groundVelocity.x, own.groundVelocity.y);
    // Quick test: too far away to come within the CPA limit in time.
    if (distance - (std::fabs(speed) + vo) * list->tcpaLimit >= list->cpaLimit) return;

    const CPoint2F vt{speed * std::cos(course), speed * std::sin(course)};
    const CPoint2F vr{own.groundVelocity.x - vt.x, own.groundVelocity.y - vt.y};
    const CPoint2F normal{vr.y, -vr.x};
    CPoint2F x;
    if (!IntersectLinesF(CPoint2F{0.0f, 0.0f}, vr, pr, CPoint2F{pr.x + normal.x, pr.y + normal.y}, x)) return;
    const float vr2 = vr.x * vr.x + vr.y * vr.y;
    if (!(vr2 > 0.0f)) return;
    cpa = std::hypot(pr.x - x.x, pr.y - x.y);
    if (cpa >= list->cpaLimit) return;
    tcpa = (x.x * vr.x + x.y * vr.y) / vr2;
    // Dangerous while the closest approach lies ahead and within the limit;
    // a receding target (TCPA below 0) is not.
    dangerous = (tcpa >= 0.0f && tcpa < list->tcpaLimit) ? 1 : 0;
}

// Sections: the satellite table; construction and setters; one tick (speed,
// steering, position, GPS error); derived motion; satellites.
#include "QvLibC/NavMsg/QvNMEASimulatorBoat.h"

#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geodesy/QvHorizontalFrame.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegree = 0.0174532925F;

// PRN, orbit phase and orbit plane angle in degrees: six planes of four.
struct SatelliteRow {
    uint8_t prn;
    float phaseDegrees;
    float planeDegrees;
};
constexpr SatelliteRow kSatelliteTable[CNMEASimulatorBoat::kSatelliteCount] = {
    {1, 0, 15},    {2, 90, 15},   {3, 180, 15},  {4, 270, 15},  {5, 30, 75},   {6, 120, 75},
    {7, 210, 75},  {8, 300, 75},  {9, 60, 135},  {10, 150, 135}, {11, 240, 135}, {12, 330, 135},
    {13, 0, 205},  {14, 90, 205}, {15, 180, 205}, {16, 270, 205}, {17, 30, 265}, {18, 120, 265},
    {19, 210, 265}, {20, 300, 265}, {21, 60, 325}, {22, 150, 325}, {23, 240, 325}, {24, 330, 325},
};

constexpr float kStill = 1e-6F;                   // m/s: below this the boat stands
// Speed curves: a quarter sine up to full speed in 25 s, 1 - cos down to
// standstill in 15 s; the constants are those times over pi/2.
constexpr float kAccelerationScale = 15.915494F;  // s per radian of the sine
constexpr float kAccelerationTime = 25.0F;        // s from standstill to full speed
constexpr float kDecelerationScale = 9.549296F;   // s per radian of the cosine
constexpr float kAutopilotGain = 0.75F;           // rad/s of turn per radian of course error
constexpr float kStandingTurnRate = kPiF / 6.0F;  // rad/s at full rudder while stopped

// GPS error: the offset wanders at 0.05 to 0.25 m/s, turns every 2 to 10 s,
// and is pulled back once it is longer than 1.25 m, fully at 5 m.
constexpr float kDriftChangeBase = 2.0F, kDriftChangeSpread = 8.0F;      // s
constexpr float kDriftSpeedBase = 0.05F, kDriftSpeedSpread = 0.2F;        // m/s
constexpr float kPullStart = 1.25F, kPullSpan = 3.75F;                    // m
constexpr float kLowSpeed = 1.0F;                                         // m/s: noise below this
constexpr float kLowSpeedSpeedNoise = 0.25F;                              // m/s

constexpr double kOrbitRadius = 20186000.0;       // m
constexpr double kEarthRadius = 6371007.0;        // m
constexpr double kRevolutionsPerDay = 2.0;
constexpr float kLowSatellite = 0.1745329F;       // rad (10 degrees): the signal fades below
constexpr float kFullSignal = 56.0F;              // dB-Hz
constexpr float kSignalPerRadian = 56.0F * 5.729578F;   // 56 per 10 degrees

float Squared(float value) { return value * value; }

} // namespace

// ---- construction and setters ------------------------------------------------------

CNMEASimulatorBoat::CNMEASimulatorBoat()
{
    for (int32_t i = 0; i < kSatelliteCount; ++i) {
        CNMEASimulatorSatellite& satellite = Satellites[static_cast<std::size_t>(i)];
        satellite.PRN = kSatelliteTable[i].prn;
        satellite.OrbitPhase = kSatelliteTable[i].phaseDegrees * kDegree;
        satellite.OrbitPlane = kSatelliteTable[i].planeDegrees * kDegree;
    }
    Recalculate();
}

void CNMEASimulatorBoat::SetPosition(const CGeoPos& position)
{
    TruePosition = position;
    GPSErrorOffset = {};
    ReportedPosition = TruePosition;
}

namespace {
// Not above -1 (NaN included) gives -1, not below 1 gives 1.
float ClampControl(float value)
{
    if (!(value > -1.0F)) return -1.0F;
    if (!(value < 1.0F)) return 1.0F;
    return value;
}
} // namespace

void CNMEASimulatorBoat::SetRudder(float value) { Rudder = ClampControl(value); }

void CNMEASimulatorBoat::SetThrottle(float value) { Throttle = ClampControl(value); }

void CNMEASimulatorBoat::SetCourseToSteer(float angle) { CourseToSteer = NormalizeAngleF(angle); }

void CNMEASimulatorBoat::SetMaximumSpeed(float speed)
{
    MaximumSpeed = speed;
    Speed = std::min(Speed, MaximumSpeed);
    Recalculate();
}

CGeoPos CNMEASimulatorBoat::GPSPosition() const { return GPSErrorSimulation ? ReportedPosition : TruePosition; }

float CNMEASimulatorBoat::GPSSpeedOverGround() const
{
    return GPSErrorSimulation ? SpeedOverGround + SpeedOverGroundError : SpeedOverGround;
}

float CNMEASimulatorBoat::GPSCourseOverGround() const
{
    return GPSErrorSimulation ? CourseOverGround + CourseOverGroundError : CourseOverGround;
}

// ---- one tick ----------------------------------------------------------------------------

void CNMEASimulatorBoat::Advance(DateTime now, float dt)
{
    bool moved = ChangeSpeed(dt);
    moved = Steer(dt) || moved;
    if (moved) Recalculate();

    CCoordinateSystem frame;
    MakeHorizontalCoordinateSystem(frame, CGeoPos3{TruePosition.latitude, TruePosition.longitude, 0.0});
    const CPoint2F run{SpeedOverGround * std::cos(CourseOverGround) * dt,
                       SpeedOverGround * std::sin(CourseOverGround) * dt};
    MoveTruePosition(frame, run);
    if (GPSErrorSimulation) SimulateGPSError(frame, run, dt);
    UpdateSatellites(now);
}

// From standstill full speed comes in 25 s along a quarter sine; from full
// speed the boat stops in 15 s. The speed never falls below 0.
bool CNMEASimulatorBoat::ChangeSpeed(float dt)
{
    const float target = Throttle * MaximumSpeed;
    if (!(std::fabs(target - Speed) > kStill)) return false;
    if (!(MaximumSpeed > 0.0F)) {
        Speed = std::max(target, 0.0F);
        return true;
    }
    const float fraction = std::clamp(Speed / MaximumSpeed, 0.0F, 1.0F);
    if (target > Speed) {
        const float t = std::min(std::atan2(fraction, std::sqrt(1.0F - fraction * fraction)) * kAccelerationScale + dt,
                                 kAccelerationTime);
        const float faster = std::sin(t / kAccelerationScale) * MaximumSpeed;
        Speed = faster < target ? faster : target;
    } else {
        const float t = std::max(std::acos(1.0F - fraction) * kDecelerationScale - dt, 0.0F);
        const float slower = (1.0F - std::cos(t / kDecelerationScale)) * MaximumSpeed;
        Speed = slower > target ? slower : target;
    }
    return true;
}

// The autopilot sets the rudder to turn the course over ground towards the
// course to steer; the rudder turns the heading by speed / turning radius
// (30 degrees a second at full rudder while stopped).
bool CNMEASimulatorBoat::Steer(float dt)
{
    if (Autopilot) {
        if (Speed <= kStill) {
            Rudder = 0.0F;
            return false;
        }
        Rudder = std::clamp(NormalizeAngleF(CourseToSteer - CourseOverGround) * kAutopilotGain * TurningRadius / Speed,
                            -1.0F, 1.0F);
    }
    if (Rudder == 0.0F) return false;
    const float rate = Speed > kStill ? Rudder * Speed / TurningRadius : Rudder * kStandingTurnRate;
    Heading = NormalizeAngleF(Heading + rate * dt);
    return true;
}

// A frame without the geodetic database gives NaN: the position stays.
void CNMEASimulatorBoat::MoveTruePosition(const CCoordinateSystem& frame, const CPoint2F& run)
{
    if (run.x == 0.0F && run.y == 0.0F) return;       // standing still: no rounding drift
    CGeoPos3 moved;
    HorizontalToGeodetic(moved, CPoint3D{run.x, run.y, 0.0}, frame);
    if (std::isfinite(moved.latitude) && std::isfinite(moved.longitude))
        TruePosition = {moved.latitude, moved.longitude};
}

// The offset of the reported position from the true one drifts and is pulled
// back; the course and speed the GPS measures follow from the reported run.
// The random turns of the drift and of the low-speed course noise get a
// random sign, so that neither only ever turns one way.
void CNMEASimulatorBoat::SimulateGPSError(const CCoordinateSystem& frame, const CPoint2F& run, float dt)
{
    if (TimeToDriftChange <= 0.0F) ChangeDrift();
    TimeToDriftChange -= dt;
    const CPoint2F oldOffset = GPSErrorOffset;
    GPSErrorOffset.x += DriftVelocity.x * dt;
    GPSErrorOffset.y += DriftVelocity.y * dt;

    const CPoint2F reported{GPSErrorOffset.x + run.x, GPSErrorOffset.y + run.y};
    CGeoPos3 position;
    HorizontalToGeodetic(position, CPoint3D{reported.x, reported.y, 0.0}, frame);
    if (std::isfinite(position.latitude) && std::isfinite(position.longitude))
        ReportedPosition = {position.latitude, position.longitude};

    if (dt > 0.0F) {
        const CPoint2F measured{reported.x - oldOffset.x, reported.y - oldOffset.y};
        SpeedOverGroundError = std::hypot(measured.x, measured.y) / dt - SpeedOverGround;
        CourseOverGroundError = NormalizeAngleF(std::atan2(measured.y, measured.x) - CourseOverGround);
    }
    const float lowSpeed = SpeedOverGround < kLowSpeed ? std::pow(kLowSpeed - SpeedOverGround, 5.0F) : 0.0F;
    SpeedOverGroundError += std::pow(Random.Uniform(), 3.0F) * lowSpeed * kLowSpeedSpeedNoise;
    CourseOverGroundError += Random.Sign() * Random.Uniform() * lowSpeed * kPiF;
}

void CNMEASimulatorBoat::ChangeDrift()
{
    TimeToDriftChange = Squared(Random.Uniform()) * kDriftChangeSpread + kDriftChangeBase;
    const float turn = Random.Sign() * Squared(Random.Uniform()) * kPiF / 2.0F;
    const float length = std::hypot(GPSErrorOffset.x, GPSErrorOffset.y);
    const float pull = length <= kPullStart ? 0.0F : std::min((length - kPullStart) / kPullSpan, 1.0F);
    const float driftDirection = VectorAngleF(DriftVelocity);
    const float homeDirection = VectorAngleF(CPoint2F{-GPSErrorOffset.x, -GPSErrorOffset.y});
    const float direction =
        std::pow(pull, 5.0F) * NormalizeAngleF(homeDirection - driftDirection) + driftDirection + turn;
    const float speed = std::pow(Random.Uniform(), 1.5F) * kDriftSpeedSpread + kDriftSpeedBase;
    DriftVelocity = {speed * std::cos(direction), speed * std::sin(direction)};
}

// ---- derived motion -----------------------------------------------------------------------

void CNMEASimulatorBoat::Recalculate()
{
    const CPolarVector wind = TrueWind - Current;
    const float heading = NormalizeAngleF(Speed < 0.0F ? Heading - kPiF : Heading);
    // Leeway: the wind over the water pushes the boat sideways.
    const float leeway = LeewayFactor * wind.Length() * std::sin(heading - (wind.Angle() + kPiF));
    const float drift = std::fabs(Speed) > kStill || std::fabs(leeway) > kStill ? std::atan2(leeway, Speed) : 0.0F;
    const CPolarVector water(std::sqrt(Speed * Speed + leeway * leeway), heading + drift);
    const CPolarVector ground = water + Current;
    ApparentWind = TrueWind - ground;
    CourseOverGround = ground.Angle();
    SpeedOverGround = ground.Length();
}

// ---- satellites ------------------------------------------------------------------------------

void CNMEASimulatorBoat::UpdateSatellites(DateTime now)
{
    SatellitesInView = 0;
    SatellitesUsed = 0;
    for (auto satellite = Satellites.rbegin(); satellite != Satellites.rend(); ++satellite) {
        ComputeSatellite(*satellite, now);
        if (satellite->Elevation > 0.0F) ++SatellitesInView;
        if (satellite->SignalToNoise > kSignalUsed) ++SatellitesUsed;
    }
    if (FixModeSetting != kNMEASimulatorFixAutomatic) FixMode = FixModeSetting;
    else if (SatellitesUsed <= 2) FixMode = kNMEASimulatorNoFix;
    else if (SatellitesUsed == 3) FixMode = kNMEASimulatorFix2D;
    else FixMode = kNMEASimulatorFix3D;
}

void CNMEASimulatorBoat::ComputeSatellite(CNMEASimulatorSatellite& satellite, double days)
{
    const double theta = NormalizeAngle(days * kRevolutionsPerDay * kTwoPi);
    const double a = theta + satellite.OrbitPhase;
    const double plane = satellite.OrbitPlane;
    const double x = kOrbitRadius * std::cos(a) * std::cos(plane);
    const double y = kOrbitRadius * std::sin(a);
    satellite.Azimuth = static_cast<float>(std::atan2(x, y));
    satellite.Elevation =
        static_cast<float>(std::atan2(kOrbitRadius * std::sin(plane) - kEarthRadius, std::sqrt(x * x + y * y)));
    if (!satellite.Enabled || satellite.Elevation < 0.0F) satellite.SignalToNoise = 0;
    else if (satellite.Elevation < kLowSatellite)
        satellite.SignalToNoise = static_cast<uint8_t>(std::lround(satellite.Elevation * kSignalPerRadian));
    else satellite.SignalToNoise = static_cast<uint8_t>(kFullSignal);
}

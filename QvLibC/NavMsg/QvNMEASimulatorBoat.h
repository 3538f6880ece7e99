// QvNMEASimulatorBoat.h: the simulated boat and GPS inside the NMEA
// simulator port (QvNMEASimulatorPort.h).
//
// Each tick moves the boat by the elapsed time: throttle and rudder (or the
// autopilot) change speed and heading, current, leeway and wind give the
// course and speed over ground and the apparent wind, the true position
// moves along the ground vector, an optional GPS error lets the reported
// position wander around it, and a fixed constellation of 24 satellites
// gives the satellites in view and used and the fix mode.
//
// Units: angles in radians (true bearings, wrapped into [-pi, pi]), speeds in
// m/s, distances in metres, times in seconds; positions are WGS 84 latitude
// and longitude in radians (double). Model values are floats. The vectors
// (current, winds, ground) point where the motion goes, in the horizontal
// frame with x north and y east.
//
// No lock here: the port holds its lock around every use. Moving the
// position needs the geodetic database (WGS 84); without it the position
// stays where it is.
#pragma once

#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Geometry/QvPoint2F.h"
#include "QvLibC/Geodesy/QvPolarVector.h"
#include "QvLibC/NavMsg/QvNMEASimulatorRandom.h"

#include <array>
#include <cstdint>

struct CCoordinateSystem;

struct CNMEASimulatorSatellite {
    float Azimuth = 0.0F;               // radians, atan2 of the orbit's X over Y
    float Elevation = 0.0F;             // radians above the horizon
    bool Enabled = true;
    float OrbitPhase = 0.0F;            // radians
    float OrbitPlane = 0.0F;            // radians
    uint8_t PRN = 0;
    uint8_t SignalToNoise = 0;          // dB-Hz; above 50 the satellite is used
};

// The fix modes of the simulated GPS.
inline constexpr int32_t kNMEASimulatorNoFix = 1;
inline constexpr int32_t kNMEASimulatorFix2D = 2;
inline constexpr int32_t kNMEASimulatorFix3D = 3;
inline constexpr int32_t kNMEASimulatorFixAutomatic = 0;       // a fix mode setting: from the satellites

class CNMEASimulatorBoat {
public:
    static constexpr int32_t kSatelliteCount = 24;
    static constexpr float kSignalUsed = 50.0F;                 // a satellite above this SNR is used

    // The satellite table, then Recalculate.
    CNMEASimulatorBoat();

    // One tick of dt seconds at clock time `now`: speed, autopilot, turning,
    // Recalculate when the boat moved, position, GPS error, satellites.
    void Advance(DateTime now, float dt);
    // Course and speed over ground, and the apparent wind, from speed,
    // heading, leeway, current and true wind. Call after changing any of them.
    void Recalculate();
    // Every satellite at `now` (days), the counts in view and used, and the
    // fix mode in use.
    void UpdateSatellites(DateTime now);
    // Azimuth, elevation and signal-to-noise ratio of one satellite at time
    // `days`: circular orbits of 20,186 km radius, two revolutions a day.
    static void ComputeSatellite(CNMEASimulatorSatellite& satellite, double days);

    // The true position; the GPS error offset is cleared, so the reported
    // position is the true one.
    void SetPosition(const CGeoPos& position);
    // Clamped to [-1, 1]; NaN becomes -1.
    void SetRudder(float value);
    void SetThrottle(float value);
    // Wrapped into [-pi, pi].
    void SetCourseToSteer(float angle);
    // The speed is capped to the new maximum, then Recalculate.
    void SetMaximumSpeed(float speed);

    // What the GPS reports: with GPS error simulation on the reported
    // position and the ground track with its errors, else the true values.
    CGeoPos GPSPosition() const;
    float GPSSpeedOverGround() const;
    float GPSCourseOverGround() const;

    // ---- the model's fields (the port's lock guards them)
    float Altitude = 36.4F;                    // of the GPS antenna, m
    float CourseOverGround = 0.0F;
    float CourseOverGroundError = 0.0F;
    float CourseToSteer = 0.0F;
    CPolarVector Current;
    float LeewayFactor = 0.0F;
    float Depth = 12.6745F;                    // below the surface, m
    int32_t FixMode = kNMEASimulatorFix3D;     // in use: 1 none, 2 2D, 3 3D
    int32_t FixModeSetting = kNMEASimulatorFix3D;   // 0 automatic, else the mode to use
    float GeoidSeparation = 29.8F;             // m
    bool GPSErrorSimulation = false;
    float HDOP = 2.2F;
    float Heading = 0.0F;                      // true
    float Deviation = -0.00212207F;            // about -0.12 degrees
    float Variation = 0.00884194F;             // about 0.51 degrees east
    CGeoPos TruePosition;
    CGeoPos ReportedPosition;
    CPoint2F GPSErrorOffset;                   // x north, y east, m
    CPoint2F DriftVelocity;                    // of the offset, x north, y east, m/s
    float TimeToDriftChange = 0.0F;            // s
    float PDOP = 1.9F;
    float TurningRadius = 10.0F;               // m
    float Rudder = 0.0F;                       // -1 .. 1, positive turns to starboard
    float Speed = 0.0F;                        // through the water
    float MaximumSpeed = 50.0F;
    int32_t SatellitesInView = 0;
    int32_t SatellitesUsed = 0;
    std::array<CNMEASimulatorSatellite, kSatelliteCount> Satellites{};
    float SpeedOverGround = 0.0F;
    float SpeedOverGroundError = 0.0F;
    float Throttle = 0.0F;                     // -1 .. 1
    bool Autopilot = false;
    CPolarVector TrueWind;                     // where the air goes
    CPolarVector ApparentWind;
    float VDOP = 1.4F;
    CNMEASimulatorRandom Random;

private:
    // Steps of Advance; each returns true when the boat moved.
    bool ChangeSpeed(float dt);
    bool Steer(float dt);
    void MoveTruePosition(const CCoordinateSystem& frame, const CPoint2F& run);
    void SimulateGPSError(const CCoordinateSystem& frame, const CPoint2F& run, float dt);
    void ChangeDrift();
};

// QvAisTarget.h: one station heard on AIS, identified by its MMSI, with its
// last report, its predicted position and its closest point of approach.
//
// Units: angles in radians (float), true, from north towards east, in
// [-pi, pi]; speeds in m/s; distances in metres; positions WGS 84 radians;
// geocentric points in the program's geocentric frame (QvGeocentric.h);
// times are ticks of the performance counter (CHighResolutionClock), which
// the owning list converts with its ticks per second.
//
// The target is a record that the list fills and the chart view reads: its
// fields are public, in the order the chart view expects them. The kinds
// (CAisShip, CAisBaseStation, CAisAtoN, CAisSarAircraft) are told apart by
// `kind`; the list applies a message only to a target of the kind that the
// message's type makes.
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Geometry/QvPoint2D.h"
#include "QvLibC/Geometry/QvPoint2F.h"
#include "QvLibC/Geometry/QvPoint3D.h"
#include "QvLibC/Nav/QvAisMessages.h"

#include <cstdint>

class CAisTargetList;

enum AisTargetKind : int32_t { AisKindShip = 0, AisKindBaseStation = 1, AisKindAtoN = 2, AisKindSarAircraft = 3 };

// What a target reads of the own ship on every update.
struct CAisOwnShip {
    const CCoordinateSystem* frame = nullptr;   // local horizontal frame at the own position
    CPoint2F groundVelocity;                     // north, east, m/s
};

// The ages of one update, in counter ticks.
struct CAisUpdateAges {
    int64_t stale = 0;
    int64_t removal = 0;           // from the last message, stale age included
    int64_t maximumPrediction = 0;
};

class CAisTarget : public CObject {
public:
    CAisTarget(CAisTargetList* list, uint32_t mmsi, int32_t kind);

    // A position report as decoded (raw units; see QvAisMessages.h), received
    // at tick t. Called for reports whose longitude is valid; does nothing
    // when the latitude is not.
    void SetPositionReport(int64_t t, int32_t longitude, int32_t latitude, int32_t latitudeValidity, int32_t speed,
                           int32_t speedValidity, int32_t course, int32_t courseValidity, int32_t heading,
                           int32_t headingValidity, int32_t rateOfTurnCode, int32_t rateOfTurnValidity);
    // Dead reckoning to `now` + lookAheadS, when the list enables it.
    void Predict(int64_t now, float lookAheadS, int64_t maximumAgeTicks);
    void UpdateDistance();
    // Ages the target and computes distance, bearing, CPA, TCPA and danger.
    // False when the target is to be removed.
    bool Update(int64_t now, float lookAheadS, const CAisUpdateAges& ages, const CAisOwnShip& own);

    // Stale = 0 and message time = t: the first step of every message.
    void MarkMessage(int64_t t);

    CAisTargetList* list = nullptr;
    float bearing = 0.0f;
    uint8_t bearingValid = 0;
    int32_t kind = AisKindShip;
    float course = 0.0f;
    float reportedCourse = 0.0f;
    uint8_t reportedCourseValid = 0;
    float chordCourse = 0.0f;
    float cpa = 0.0f;                    // metres
    uint8_t dangerous = 0;
    float heading = 0.0f;
    float reportedHeading = 0.0f;
    uint8_t reportedHeadingValid = 0;
    float reportHeading = 0.0f;
    uint8_t stale = 1;
    uint32_t mmsi = 0;
    CGeoPos predictedPosition;
    CGeoPos reportedPosition;
    CPoint3D reportedGeocentric;
    uint8_t positionValid = 0;
    CPoint3D predictedGeocentric;
    int64_t reportTime = 0;              // 0: no position report yet
    float reportCourse = 0.0f;
    float reportSpeed = 0.0f;
    float reportRateOfTurn = 0.0f;       // rad/s
    CPoint2D turnCentre;                 // north, east metres from the reported position
    CCoordinateSystem reportFrame{};
    float distance = 0.0f;
    uint8_t distanceValid = 0;
    float rateOfTurn = 0.0f;
    float reportedRateOfTurn = 0.0f;
    int32_t rateOfTurnValidity = 0;
    uint8_t rateOfTurnEstimated = 0;
    float speed = 0.0f;
    float reportedSpeed = 0.0f;
    int32_t speedValidity = 0;
    float tcpa = 0.0f;                   // seconds; negative once the closest approach is past
    CAisDimensions dimensions;
    int64_t messageTime = 0;
    CStr name;
    int32_t positionAccuracy = 2;        // 0 low, 1 high, 2 not reported
    int64_t staticTime = 0;
    int32_t positionFixingDevice = 0;

private:
    void StoreMotion(int64_t t, const CGeoPos& position);
    void ClearApproach();
    void ComputeApproach(const CAisOwnShip& own);
};

// Two doubles to floats (local coordinates; the simulator uses it too).
void MakeFloatLatLon(CPoint2F& out, const CPoint2D& in);

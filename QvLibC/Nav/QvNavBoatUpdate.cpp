// CNavBoat::Update: the own ship's once-a-second step (the route follower's
// step is in QvNavBoatRouting.cpp). Sections: the step; device values; environment sources; look-ahead; distance; logbook.
//
// Errors of the logbook, the AIS list and the sentence builders inside the
// step are dropped: the step always completes.
#include "QvLibC/Nav/QvNavBoat.h"

#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/Geodesy/QvGeoPos3.h"
#include "QvLibC/Geodesy/QvHorizontalFrame.h"
#include "QvLibC/Geometry/QvPoint3D.h"
#include "QvLibC/Nav/QvAisTargetList.h"
#include "QvLibC/Nav/QvCurrentStationSet.h"
#include "QvLibC/Nav/QvDepthProfile.h"
#include "QvLibC/Nav/QvGridDataSet.h"
#include "QvLibC/Nav/QvNavClock.h"
#include "QvLibC/Nav/QvNavLogbook.h"
#include "QvLibC/Nav/QvNavRouter.h"
#include "QvLibC/Nav/QvNavSnapshot.h"
#include "QvLibC/Nav/QvNavVectors.h"
#include "QvLibC/NavMsg/QvNavMsgCompass.h"
#include "QvLibC/NavMsg/QvNavMsgSounder.h"
#include "QvLibC/NavMsg/QvNavMsgSpeedLog.h"
#include "QvLibC/NavMsg/QvNavMsgWindSensor.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace {

// Grid quantity kinds the update samples.
constexpr int32_t kBoatGridKindWind = 2;
constexpr int32_t kBoatGridKindCurrent = 3;

constexpr int32_t kBoatLogbookDaily = 86400;                 // seconds: one entry a day, at local noon
constexpr const char* kBoatAutomaticEntryTitle = "Automatically generated logbook entry";

// A grid vector as the vector setters take it. The grids hold the east
// component first and the north one second.
CPolarPair BoatPairFromGridSample(const CPoint2F& sample) { return PolarPairFromNorthEast(sample.y, sample.x); }

} // namespace

// ---- the step -------------------------------------------------------------------------

void CNavBoat::Update(const CNavSchedulerChannel& tick, float lookAheadS, uint32_t& changeBits)
{
    changeBits = 0;
    ApplyDeviceValues(tick, changeBits);
    ApplyCurrentSource(tick);
    ApplyWindSource(tick);
    UpdateLookAhead(tick, lookAheadS);
    AddDistance(tick.elapsed[0]);
    FollowRoute(tick);
    const CPolarVector& ground = m_vectors->GroundTrack();
    m_activeAisList->Update(tick, lookAheadS, m_position, m_positionValid, m_horizontalFrame,
                            CPoint2F{ground.X(), ground.Y()});
    if (m_state == Running) {
        WriteAutomaticLogbookEntry(tick);
        // Strictly more than one second of counter ticks since the last output.
        if (tick.tick - m_lastOutputCounter > CHighResolutionClock::Frequency) {
            m_lastOutputCounter = tick.tick;
            SendNMEAOutput(tick);
        }
    }
    m_lastUpdateTime = tick.time;
}

// ---- device values ------------------------------------------------------------------------

void CNavBoat::ApplyDeviceValues(const CNavSchedulerChannel& tick, uint32_t& changeBits)
{
    CNavMsgGPS& gps = *GPS();
    const uint32_t gpsChanges = std::exchange(gps.ChangeBits, 0U);
    const bool positionChanged = (gpsChanges & kGPSChangePosition) != 0;
    if (positionChanged) {
        CGeoPos position;
        if (gps.GetPositionAt(position, tick.time)) {
            SetPosition(position);
            changeBits |= kChangePosition;
        }
    }
    if ((gpsChanges & kGPSChangeTurnRate) != 0) {
        m_turnValueValid = gps.TurnRate().valid;
        m_turnValue = m_turnValueValid ? gps.TurnRate().value : 0.0F;
        changeBits |= kChangeVectors;
    }
    if ((gpsChanges & kGPSChangeFix) != 0) changeBits |= kChangeFix;
    if ((gpsChanges & kGPSChangePrecision) != 0) changeBits |= kChangePrecision;

    float speed = 0.0F;
    float course = 0.0F;
    const bool groundValid = gps.GetVelocity(speed, course);
    if (groundValid) {
        m_groundCourseKnown = gps.CourseKnown();
        // Without a course yet the boat keeps pointing where it did.
        if (!m_groundCourseKnown) course = m_vectors->GroundTrack().Angle();
    } else if (m_state == Running) {
        // Running, the stored or last session's course is not the GPS's.
        m_groundCourseKnown = false;
    }
    const CNavMsgWind& wind = WindSensor()->Wind();
    if (m_vectors->SetDeviceValues(CPolarPair{speed, course}, groundValid, CPolarPair{wind.speed, wind.direction},
                                   WindSensor()->WindValid(), Compass()->Heading(), Compass()->HeadingValid(),
                                   SpeedLog()->SpeedThroughWater(), SpeedLog()->SpeedValid()))
        changeBits |= kChangeVectors;
    m_motion = gps.Motion();

    CNavMsgSounder& sounder = *Sounder();
    const uint32_t depthChanges = std::exchange(sounder.ChangeBits, 0U);
    if (positionChanged || (depthChanges & kSounderChangeClearance) != 0) {
        // The profile keeps depths below the surface: the clearance plus the
        // transducer's depth and the keel below it.
        if (sounder.ClearanceValid() && gps.Position().valid)
            m_depthProfile->AddSample(sounder.Clearance() + sounder.TransducerDepth + sounder.KeelDepthBelowTransducer,
                                      gps.Position().value);
        changeBits |= kChangeDepth;
    }
}

// ---- environment sources ------------------------------------------------------------------

// Current from grid data or tidal-stream stations, when no instrument
// measures the heading or the speed through water.
void CNavBoat::ApplyCurrentSource(const CNavSchedulerChannel&)
{
    const uint32_t measured = static_cast<uint32_t>(m_vectors->Case()) &
                              (CNavVectors::kHeadingMeasured | CNavVectors::kRunMeasured);
    if (CurrentSource == 0 || m_vectors->CurrentOff() || measured != 0 || !m_positionValid) return;
    const DateTime now = NavUtcNow();
    if (CurrentSource == 1) {
        CPoint2F sample;
        const CGridSeries* grid = GridData != nullptr ? GridData->FindSeriesAt(kBoatGridKindCurrent, m_position) : nullptr;
        const bool sampled = grid != nullptr && grid->GetVectorAtPosition(sample, m_position, now);
        m_vectors->SetCurrent(sampled ? BoatPairFromGridSample(sample) : CPolarPair{});
        return;
    }
    float north = 0.0F;
    float east = 0.0F;
    CStationWeights weights;
    if (CurrentStations != nullptr && FindCurrentStationWeights(*CurrentStations, weights, m_position)) {
        for (int32_t i = 0; i < 4; ++i) {
            if (weights.stations[i] == nullptr) continue;
            const CCurrentValue value = CurrentStationValueAt(*weights.stations[i], now);
            north += weights.weights[i] * value.speed * std::cos(value.direction);
            east += weights.weights[i] * value.speed * std::sin(value.direction);
        }
    }
    m_vectors->SetCurrent(PolarPairFromNorthEast(north, east));
}

// True wind from grid data, when no wind sensor measures it.
void CNavBoat::ApplyWindSource(const CNavSchedulerChannel&)
{
    const bool measured = (static_cast<uint32_t>(m_vectors->Case()) & CNavVectors::kWindMeasured) != 0;
    if (WindSource != 1 || measured || !m_positionValid) return;
    CPoint2F sample;
    const CGridSeries* grid = GridData != nullptr ? GridData->FindSeriesAt(kBoatGridKindWind, m_position) : nullptr;
    const bool sampled = grid != nullptr && grid->GetVectorAtPosition(sample, m_position, NavUtcNow());
    m_vectors->SetWindAbs(sampled ? BoatPairFromGridSample(sample) : CPolarPair{});
}

// ---- look-ahead ----------------------------------------------------------------------------

void CNavBoat::UpdateLookAhead(const CNavSchedulerChannel& tick, float lookAheadS)
{
    m_lookAhead.valid = lookAheadS > 0.0F;
    if (!m_lookAhead.valid) return;
    double north = 0.0;
    double east = 0.0;
    if (m_turnValueValid && m_turnValue != 0.0F) {
        // Along the turn circle: the ship's origin turned by t about the turn centre.
        const double t = static_cast<double>(m_motion.turnRate) * lookAheadS;
        if (std::fabs(t) > std::numbers::pi / 4.0) {
            m_lookAhead.valid = false;
            return;
        }
        m_lookAhead.course = m_motion.course + static_cast<float>(t);
        m_lookAhead.heading = m_vectors->Heading() + static_cast<float>(t);
        const double cx = m_motion.centreNorth;
        const double cy = m_motion.centreEast;
        north = cx - (cx * std::cos(t) - cy * std::sin(t));
        east = cy - (cx * std::sin(t) + cy * std::cos(t));
    } else {
        m_lookAhead.course = m_motion.course;
        m_lookAhead.heading = m_vectors->Heading();
        const double distance = static_cast<double>(m_motion.speed) * lookAheadS;
        north = std::cos(m_lookAhead.course) * distance;
        east = std::sin(m_lookAhead.course) * distance;
    }
    CGeoPos3 ahead;
    HorizontalToGeodetic(ahead, CPoint3D{north, east, 0.0}, m_horizontalFrame);
    m_lookAhead.position = CGeoPos{ahead.latitude, ahead.longitude};
    m_lookAhead.counter =
        tick.tick + static_cast<int64_t>(std::floor(static_cast<double>(CHighResolutionClock::Frequency) * lookAheadS + 0.5));
}

// ---- distance ------------------------------------------------------------------------------

void CNavBoat::AddDistance(float seconds)
{
    float speed = 0.0F;
    float course = 0.0F;
    if (!GPS()->GetVelocity(speed, course)) return;
    const double d = static_cast<double>(speed) * seconds;
    if (!(d > 0.0)) return;
    if (m_countingDistance) m_distanceSinceStart += d;
    if (m_router != nullptr && m_state == Running) m_router->DistanceSailed += d;
    m_totalDistance += d;
    if (Logbook != nullptr) {
        int32_t ignored = ErrNone;
        Logbook->AddToTotal(d, ignored);
    }
}

// ---- logbook -------------------------------------------------------------------------------

// The next entry falls at local noon (daily) or on the next multiple of the
// interval in local time after the last update.
void CNavBoat::WriteAutomaticLogbookEntry(const CNavSchedulerChannel& tick)
{
    if (Logbook == nullptr || !Logbook->AutomaticEntries || Logbook->Interval == 0 || !(m_lastUpdateTime > 0.0))
        return;
    const int64_t offsetMinutes = NavDisplayTimeOffset();
    const DateTime local = AddMinutes(m_lastUpdateTime, offsetMinutes);
    const double interval = static_cast<double>(Logbook->Interval);
    const DateTime next = Logbook->Interval == kBoatLogbookDaily ? std::floor(local + 0.5) + 0.5
                                                      : std::floor(local * 86400.0 / interval + 1.0) * interval / 86400.0;
    if (tick.time < AddMinutes(next, -offsetMinutes)) return;
    CNavSnapshot snapshot;
    GetNavSnapshot(snapshot);
    Logbook->AddEntry(CStr(kBoatAutomaticEntryTitle), CStr(), snapshot);
    int32_t ignored = ErrNone;
    Logbook->Save(ignored);
}

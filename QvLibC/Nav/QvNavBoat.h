// QvNavBoat.h: the own ship.
//
// Owns the eight navigation-message devices twice (QvNavBoatDeviceTriple.h):
// once for the real ports and once on the NMEA simulator port that it asks
// the device manager for. The real set is active (construction and Stop make
// it so; nothing in the program switches to the simulated set), and the
// shell attaches the active devices to the ports its settings name.
//
// Communication: Start opens the switched-on active devices, Stop closes
// them. States: Stopped -> Start -> Starting -> every open reported back ->
// Running -> Stop -> Stopped. A Stop called while Start is still opening
// (from a device callback) takes effect when Start ends. With no device
// switched on, Start goes straight to Running. A device that closes while
// running (a port error: the far end of a pty closed, an adapter unplugged)
// is reported through CommunicationStopped; the other devices and the track
// recording go on.
//
// Once a second (the scheduler's device channel, through the owner) Update
// takes the device values into the position, the vectors (CNavVectors), the
// depth profile, the distance counters and the AIS targets, and sends the
// own-ship NMEA output (QvNavBoatUpdate.cpp, QvNavBoatNMEAOutput.cpp).
//
// Route following (not used by the program): a route planner (CNavRouter)
// attached with AttachRouter is recomputed and checked for arrival on every
// update, sends its route sentences with the own-ship output, and, while
// the simulated set is in use with the simulator's autopilot on, steers the
// simulated boat (CNMEASimulatorPort::SetCourseToSteer).
//
// Units: positions WGS 84 latitude and longitude in radians; angles radians
// true, clockwise from north; speeds m/s; distances and depths metres; times
// DateTime (days, UTC) from the GPS clock (QvNavClock.h); counters
// CHighResolutionClock ticks. User-interface thread only.
#pragma once

#include "QvLibC/Base/QvCallback.h"
#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Nav/QvNavBoatDeviceTriple.h"
#include "QvLibC/Nav/QvNavBoatRouterOwnShip.h"
#include "QvLibC/Nav/QvNavSchedulerChannel.h"
#include "QvLibC/Nav/QvNavVectors.h"
#include "QvLibC/NavMsg/QvNavMsgGPS.h"

#include <cstdint>
#include <memory>

struct CAisBitBuffer;
class CAisTargetList;
class CCurrentStationSet;
class CDepthProfile;
class CGridDataSet;
class CNavAlarmList;
class CNavLogbook;
class CNavMsgAISReceiver;
class CNavMsgCompass;
class CNavMsgDataOutput;
class CNavMsgDevice;
class CNavMsgDeviceManager;
class CNavMsgPort;
class CNavMsgRouteOutput;
class CNavMsgSounder;
class CNavMsgSpeedLog;
class CNavMsgWindSensor;
class CNavRouter;
class CNMEASimulatorPort;
class CRoutePlanList;
class CNavSnapshot;
class CNavTrack;
class CNMEAPacket;
class CWaypointManager;

class CNavBoat : public CObject {
public:
    // ---- what the own ship tells its owner, each bound to the owner's handler
    // Communication runs (error 0).
    using StartedCallback = CCallback<void(CNavBoat* boat, int32_t error)>;
    // A device failed to open (never for ErrNavPortError); final: the open
    // is over.
    using DeviceErrorCallback = CCallback<void(CNavBoat* boat, CNavMsgDevice* device, int32_t error, bool final)>;
    // A device entered a no-data state, or the state (given) ended.
    using DeviceStateCallback = CCallback<void(CNavBoat* boat, CNavMsgDevice* device, int32_t state)>;
    // An open device closed while communication was not stopped by Stop
    // (a port error): the device, its open state before and the error.
    using CommunicationStoppedCallback =
        CCallback<void(CNavBoat* boat, CNavMsgDevice* device, int32_t stateBefore, int32_t error)>;
    // The route follower reached the end of its route.
    using RouteArrivalCallback = CCallback<void(CNavBoat* boat)>;
    // The track being recorded could not write its file (a full or removed
    // card); the track reports once per run of failures and keeps the points.
    // Called inside the delivery of a fix: the owner must not open a modal
    // box here (it would hold up every later fix), only note it.
    using TrackFileErrorCallback = CCallback<void(CNavBoat* boat, int32_t error)>;
    struct Callbacks {
        StartedCallback Started;
        DeviceErrorCallback DeviceError;
        DeviceStateCallback NoData;
        DeviceStateCallback DataBack;
        CommunicationStoppedCallback CommunicationStopped;
        RouteArrivalCallback RouteArrival;        // the program passes none
        TrackFileErrorCallback TrackFileError;
    };

    enum State : int32_t { Stopped = 0, Starting = 1, Running = 2 };

    // The vectors the chart view draws and drags while stopped (those the
    // user sets by hand: current, tacks, true wind, wind over water) and
    // while running (all ten).
    static constexpr uint32_t kStoppedVectorMask = CNavVectors::kMaskCurrent | CNavVectors::kMaskFirstTack |
                                                   CNavVectors::kMaskSecondTack | CNavVectors::kMaskTrueWind |
                                                   CNavVectors::kMaskWindOverWater;
    static constexpr uint32_t kRunningVectorMask =
        kStoppedVectorMask | CNavVectors::kMaskHeading | CNavVectors::kMaskThroughWater |
        CNavVectors::kMaskGroundTrack | CNavVectors::kMaskWaterTrack | CNavVectors::kMaskRelativeWind;

    // Change bits of Update.
    static constexpr uint32_t kChangeFix = 1;             // the GPS's fix state changed
    static constexpr uint32_t kChangePrecision = 2;       // precision values or satellites
    static constexpr uint32_t kChangeVectors = 4;         // vectors or turn rate
    static constexpr uint32_t kChangePosition = 8;
    static constexpr uint32_t kChangeDepth = 16;          // position or depth: the depth profile

    static constexpr double kNoValue = -9999.0;

    // Builds everything in the documented order (alarm list, vectors, depth
    // profile, simulator port, AIS lists, then per kind the real and the
    // simulated device). Throws CException when the device manager has no
    // simulator, and when the GPS cannot be switched off or placed.
    CNavBoat(CWaypointManager* waypointManager, CNavMsgDeviceManager* deviceManager, const Callbacks& callbacks);
    // Stop, then the devices (each leaves the device manager's list), the
    // AIS lists, the simulator port, the depth profile, the vectors and the
    // alarm list.
    ~CNavBoat() override;
    CNavBoat(const CNavBoat&) = delete;
    CNavBoat& operator=(const CNavBoat&) = delete;

    // ---- communication
    void Start();
    void Stop();
    int32_t GetState() const { return m_state; }
    // DateTime at which communication began to run (0 while stopped).
    DateTime StartTime() const { return m_startTime; }
    // Data-age watching of the devices follows the state (watched only
    // while running, on the set in use).
    void UpdateDataWatch();

    // ---- the once-a-second step (QvNavBoatUpdate.cpp)
    // lookAheadS: seconds the look-ahead state predicts (the program: 0).
    void Update(const CNavSchedulerChannel& tick, float lookAheadS, uint32_t& changeBits);
    void ApplyDeviceValues(const CNavSchedulerChannel& tick, uint32_t& changeBits);
    void UpdateLookAhead(const CNavSchedulerChannel& tick, float lookAheadS);
    void AddDistance(float seconds);
    // The own-ship sentences through the data and route output (QvNavBoatNMEAOutput.cpp).
    void SendNMEAOutput(const CNavSchedulerChannel& tick);

    // ---- position
    // Stores a position that differs (PositionsEqual) and rebuilds the
    // horizontal frame there; marks the position valid in every case.
    void SetPosition(const CGeoPos& position);
    const CGeoPos& Position() const { return m_position; }
    bool PositionValid() const { return m_positionValid; }
    // Running while the GPS in use sends nothing: it is in a no-data state
    // (nothing received within its data time-out, or nothing since it
    // opened) or closed by a port error (the cable pulled). Its last
    // position, course and speed are no longer current.
    bool GPSDataStale() const;
    // The position, course and speed shown are the GPS's current ones: the
    // own ship runs, the GPS in use sends and holds a position and a fix.
    // Otherwise (stopped, no fix, silent, closed) they are the last known.
    bool GPSValuesCurrent() const;
    // The vector set's ground track points along a course over ground:
    // false while running without a velocity from the GPS, and while the GPS
    // reports a speed below its minimum speed and has had no course since
    // its velocity became valid (a receiver standing still since it
    // started; the ground track then keeps its direction). Stopped, the last
    // course stays known.
    bool GroundCourseKnown() const { return m_groundCourseKnown; }
    // Local frame at the position: x north, y east, metres.
    const CCoordinateSystem& HorizontalFrame() const { return m_horizontalFrame; }
    void GetNavSnapshot(CNavSnapshot& out) const;
    // An autopilot steers by the route: the route output is switched on and
    // its steering flag set, or, with the simulated set in use, the
    // simulator runs with its autopilot on.
    bool IsAutopilotEngaged() const;

    // ---- distance run (metres over ground)
    // -9999.0 while stopped.
    double DistanceSinceStart() const { return m_distanceSinceStart; }
    double TotalDistance() const { return m_totalDistance; }

    // ---- the look-ahead state (valid only with a look-ahead above 0)
    struct LookAhead {
        CGeoPos position{kNoValue, kNoValue};
        float course = 0.0F;                      // radians
        float heading = 0.0F;                     // radians
        int64_t counter = 0;                      // the tick's counter + the look-ahead in ticks
        bool valid = false;
    };
    const LookAhead& GetLookAhead() const { return m_lookAhead; }
    // The GPS motion record as of the last Update.
    const CNavMsgMotion& Motion() const { return m_motion; }
    // The GPS turn rate as of the last Update (rad/s, clockwise).
    float TurnValue() const { return m_turnValue; }
    bool TurnValueValid() const { return m_turnValueValid; }

    // ---- the devices (the active ones; the triples for the shell's settings)
    CNavMsgAISReceiver* AISReceiver() const { return m_aisReceiver.Active; }
    CNavMsgRouteOutput* RouteOutput() const { return m_routeOutput.Active; }
    CNavMsgCompass* Compass() const { return m_compass.Active; }
    CNavMsgGPS* GPS() const { return m_gps.Active; }
    CNavMsgSpeedLog* SpeedLog() const { return m_speedLog.Active; }
    CNavMsgDataOutput* DataOutput() const { return m_dataOutput.Active; }
    CNavMsgSounder* Sounder() const { return m_sounder.Active; }
    CNavMsgWindSensor* WindSensor() const { return m_windSensor.Active; }
    const CNavBoatDeviceTriple<CNavMsgAISReceiver>& AISReceivers() const { return m_aisReceiver; }
    const CNavBoatDeviceTriple<CNavMsgRouteOutput>& RouteOutputs() const { return m_routeOutput; }
    const CNavBoatDeviceTriple<CNavMsgCompass>& Compasses() const { return m_compass; }
    const CNavBoatDeviceTriple<CNavMsgGPS>& GPSDevices() const { return m_gps; }
    const CNavBoatDeviceTriple<CNavMsgSpeedLog>& SpeedLogs() const { return m_speedLog; }
    const CNavBoatDeviceTriple<CNavMsgDataOutput>& DataOutputs() const { return m_dataOutput; }
    const CNavBoatDeviceTriple<CNavMsgSounder>& Sounders() const { return m_sounder; }
    const CNavBoatDeviceTriple<CNavMsgWindSensor>& WindSensors() const { return m_windSensor; }
    // The eight active devices in the order Start opens them.
    CNavMsgDevice* ActiveDevice(int32_t index) const;
    static constexpr int32_t kDeviceKinds = 8;
    CNavMsgPort* SimulatorPort() const { return m_simulatorPort.get(); }
    bool SimulatedSetInUse() const { return m_simulatedSetInUse; }
    // Makes the devices on the simulator port active (the AIS target list
    // stays the first one, which both AIS receivers feed). Only while
    // stopped; Stop makes the real set active again. The program never
    // calls it: its shell puts the real devices on the simulator port.
    void UseSimulatedSet();

    // ---- owned model objects
    CNavVectors& Vectors() const { return *m_vectors; }
    CDepthProfile& DepthProfile() const { return *m_depthProfile; }
    CNavAlarmList& AlarmList() const { return *m_alarmList; }
    // The active AIS target list (fed by both AIS receivers); the second
    // list is never fed.
    CAisTargetList& AisTargets() const { return *m_activeAisList; }
    CAisTargetList& RealAisTargets() const { return *m_realAisList; }
    CAisTargetList& SimulatedAisTargets() const { return *m_simulatedAisList; }
    CWaypointManager* WaypointManager() const { return m_waypointManager; }
    CNavMsgDeviceManager* DeviceManager() const { return m_deviceManager; }

    // ---- attachments (borrowed; the program attaches only the track)
    // The track being recorded: it receives every GPS fix while set. The
    // owner sets it while communication runs and keeps ownership.
    CNavTrack* RecordingTrack = nullptr;
    // Sources of current and true wind for the update when no instrument
    // measures them: CurrentSource 1 grid data (kind 3), any other non-zero
    // value the current stations; WindSource 1 grid data (kind 2).
    int32_t CurrentSource = 0;
    int32_t WindSource = 0;
    const CGridDataSet* GridData = nullptr;
    const CCurrentStationSet* CurrentStations = nullptr;
    // Automatic entries and the distance total (when attached).
    CNavLogbook* Logbook = nullptr;
    // Data-age watching is switched on only while this is set.
    bool WatchData = true;

    // ---- route following (the program attaches no router)
    // What a router made for this own ship is given as its own ship.
    CNavRouterOwnShip* RouterOwnShip() { return &m_routerOwnShip; }
    // The own ship owns the router from here on (null detaches and destroys
    // the one attached).
    void AttachRouter(std::unique_ptr<CNavRouter> router);
    // The route follower (null when none): the chart view turns up its
    // active leg and draws its route as the active route.
    CNavRouter* Router() const { return m_router.get(); }
    // Where the plans of routes made for following live (borrowed): when the
    // own ship goes, the plan of a changeable route that it follows leaves
    // this list and the route is deleted.
    CRoutePlanList* RoutePlans = nullptr;

private:
    // Device callbacks.
    void OnDeviceOpened(CNavMsgDevice* device);
    void OnDeviceClosed(CNavMsgDevice* device, int32_t stateBefore, int32_t error);
    void OnNoData(CNavMsgDevice* device, int32_t state);
    void OnDataBack(CNavMsgDevice* device, int32_t state);
    void OnGPSPosition(DateTime fixTime, const CGeoPos& position);
    void OnAisMessage(CNavMsgAISReceiver* device, const CNMEAPacket* packet, const CAisBitBuffer& message);

    // Construction and destruction steps.
    void CreateDevices();
    template <typename Device, typename Make>
    void CreateDevice(CNavBoatDeviceTriple<Device>& triple, Make make);
    template <typename Device>
    void PrepareDevice(Device& device, CNavMsgPort* port, bool throwOnError);
    template <typename Device>
    void ReleaseDevices(CNavBoatDeviceTriple<Device>& triple);
    void ReleaseAll();

    // Communication steps.
    void SetMonitorCallbacks(bool install);
    void OpenDone();
    // Every open reported back (or none was needed): running.
    void EnterRunningWhenOpened();
    void OpenError(CNavMsgDevice* device, int32_t error);
    void UseRealSet();
    void SetDeviceWatch(CNavMsgDevice* device, bool watch) const;

    // Update steps.
    void ApplyCurrentSource(const CNavSchedulerChannel& tick);
    void ApplyWindSource(const CNavSchedulerChannel& tick);
    void WriteAutomaticLogbookEntry(const CNavSchedulerChannel& tick);
    void SendSatellites();
    void FollowRoute(const CNavSchedulerChannel& tick);
    void ReleaseRouter();
    // The simulator port as such; null when the device manager made another kind.
    CNMEASimulatorPort* Simulator() const;

    std::unique_ptr<CAisTargetList> m_realAisList;
    std::unique_ptr<CAisTargetList> m_simulatedAisList;
    CAisTargetList* m_activeAisList = nullptr;
    CNavBoatDeviceTriple<CNavMsgAISReceiver> m_aisReceiver;
    CNavBoatDeviceTriple<CNavMsgRouteOutput> m_routeOutput;
    int32_t m_state = Stopped;
    DateTime m_startTime = 0.0;
    bool m_starting = false;
    CNavBoatDeviceTriple<CNavMsgCompass> m_compass;
    std::unique_ptr<CDepthProfile> m_depthProfile;
    CNavMsgDeviceManager* m_deviceManager = nullptr;
    int32_t m_pendingOpens = 0;
    double m_distanceSinceStart = kNoValue;
    bool m_countingDistance = false;
    double m_totalDistance = 0.0;
    LookAhead m_lookAhead;
    CNavBoatDeviceTriple<CNavMsgGPS> m_gps;
    int64_t m_lastOutputCounter = 0;
    DateTime m_lastUpdateTime = 0.0;
    CNavBoatDeviceTriple<CNavMsgSpeedLog> m_speedLog;
    bool m_stopRequested = false;
    std::unique_ptr<CNavMsgPort> m_simulatorPort;
    Callbacks m_callbacks;
    CGeoPos m_position{kNoValue, kNoValue};
    bool m_positionValid = false;
    bool m_groundCourseKnown = true;                // the stored course counts until the GPS says otherwise
    CNavMsgMotion m_motion;
    CCoordinateSystem m_horizontalFrame;
    CNavBoatDeviceTriple<CNavMsgDataOutput> m_dataOutput;
    float m_turnValue = 0.0F;
    bool m_turnValueValid = false;
    bool m_simulatedSetInUse = false;
    CNavBoatDeviceTriple<CNavMsgSounder> m_sounder;
    std::unique_ptr<CNavAlarmList> m_alarmList;
    std::unique_ptr<CNavVectors> m_vectors;
    CWaypointManager* m_waypointManager = nullptr;
    CNavBoatDeviceTriple<CNavMsgWindSensor> m_windSensor;
    CNavBoatRouterOwnShip m_routerOwnShip{*this};
    std::unique_ptr<CNavRouter> m_router;
};

// True when both latitudes and both longitudes are exactly equal.
bool PositionsEqual(const CGeoPos& a, const CGeoPos& b);

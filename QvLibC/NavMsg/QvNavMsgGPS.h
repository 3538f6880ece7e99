// QvNavMsgGPS.h: the GPS device (kind 3).
//
// Turns GGA, GLL, GSA, GSV, RMC and VTG sentences, and on a Garmin host the
// decoded D800 record, into the own ship's fix state, position, velocity
// over ground, turn rate, precision values, satellite table and GPS time.
// When several sentences carry one quantity, one CNavMsgDataAge tracker per
// quantity decides which source is taken (source ids: GGA 0x10, GLL 0x20,
// GSA 0x40, position-derived velocity 0x2000, RMC 0x4000, VTG 0x10000).
// It feeds the GPS clock with every received UTC time and plays the
// fix-lost and fix-restored sounds when a usable fix goes or comes back.
//
// Units: positions WGS 84 latitude and longitude in radians (received in
// Datum, transformed); angles radians from true north, clockwise, wrapped
// into [-pi, pi]; speeds m/s; precision values HDOP/VDOP of NMEA receivers,
// metres of Garmin units; stamps counter ticks of the received block;
// date-times DateTime (days, UTC). A value without validity holds -9999.
// Change bits (set by the setters, cleared by the owner): 1 fix state,
// 2 position, 4 turn rate, 8 precision, satellites in use or table,
// 0x10 velocity. User-interface thread only.
#pragma once

#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/NavMsg/Garmin/QvGarminPvtData.h"
#include "QvLibC/NavMsg/NMEA/QvNMEASentenceData.h"
#include "QvLibC/NavMsg/QvNavMsgDataAge.h"
#include "QvLibC/NavMsg/QvNavMsgDevice.h"
#include "QvLibC/NavMsg/QvNavMsgFixHistory.h"
#include "QvLibC/NavMsg/QvNavMsgGSACycle.h"
#include "QvLibC/NavMsg/QvNavMsgTransfer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CGPSClock;
class CWaveSound;
struct CDatum;

// Source ids of the GPS's trackers.
constexpr int32_t kGPSSourceGGA = 0x10;
constexpr int32_t kGPSSourceGLL = 0x20;
constexpr int32_t kGPSSourceGSA = 0x40;
constexpr int32_t kGPSSourceDerived = 0x2000;
constexpr int32_t kGPSSourceRMC = 0x4000;
constexpr int32_t kGPSSourceVTG = 0x10000;

// Change bits.
constexpr uint32_t kGPSChangeFix = 0x1;
constexpr uint32_t kGPSChangePosition = 0x2;
constexpr uint32_t kGPSChangeTurnRate = 0x4;
constexpr uint32_t kGPSChangePrecision = 0x8;
constexpr uint32_t kGPSChangeVelocity = 0x10;

constexpr int32_t kGPSNoFixState = 0x7FFFFFFF;
// A velocity derived from two fixes faster than this (100 knots, in m/s)
// is a jump of the position, not a speed.
constexpr float kGPSDerivedSpeedLimit = 51.44445F;
// A velocity faster than any vessel's is not taken from any source.
constexpr float kGPSSpeedLimit = kNMEAGroundSpeedLimit;
constexpr float kGPSNoValue = -9999.0F;
constexpr int32_t kGPSGroupSentences = 9;          // GSV group buffer: 36 satellites
// A course derived from the positions is known once the boat has moved for
// this many velocities in a row over at least these seconds.
constexpr int32_t kGPSMovingSamples = 3;
constexpr double kGPSMovingSeconds = 2.0;
// The shortest time a velocity is derived over: the positions of one fix
// sent by two talkers (GP and GL, some 20 ms apart) are one fix, not a movement.
constexpr double kGPSDerivationSeconds = 0.5;
// Talkers (constellations) whose satellites the table holds at once; a
// further talker's group replaces the one heard longest ago.
constexpr std::size_t kGPSSatelliteTalkers = 8;

struct CNavMsgVelocity {
    float north = kGPSNoValue;                     // m/s
    float east = kGPSNoValue;
    float speed = kGPSNoValue;
    float course = 0.0F;                           // radians true, [-pi, pi]

    static CNavMsgVelocity FromSpeedCourse(float speed, float course);
    // Speed below 0.001 m/s: speed 0 and keptCourse. The speed is the
    // length of (north, east) without overflow of the squares.
    static CNavMsgVelocity FromNorthEast(float north, float east, float keptCourse);
};

// What the own ship draws: the vector and the turn it describes.
struct CNavMsgMotion {
    float course = 0.0F;                           // radians true
    float speed = 0.0F;                            // m/s
    float turnRate = 0.0F;                         // rad/s, clockwise positive
    double centreNorth = 0.0;                      // turn centre from the ship, metres
    double centreEast = 0.0;
};

// One satellite of the table. A satellite is its talker's number: GPS 7
// ("GP") and Galileo 7 ("GA") are two entries.
struct CNavMsgSatellite {
    float azimuth = 0.0F;                          // radians
    float elevation = 0.0F;                        // radians
    uint8_t prn = 0;
    uint8_t signalToNoise = 0;                     // dB
    bool inUse = false;
    bool listedByGSA = false;                      // by a GSA of the current GSA cycle
    bool stale = false;                            // mark while a group is applied
    uint32_t talker = 0;                           // of its GSV group, packed as CNMEAPacket::Talker
    int64_t groupStamp = 0;                        // of the last group that listed it
};

template <typename T>
struct CNavMsgMeasured {
    int64_t stamp = 0;
    T value{};
    bool valid = false;
};

class CNavMsgGPS : public CNavMsgDevice {
public:
    // (fix date-time, position)
    using PositionCallback = CCallback<void(DateTime fixTime, const CGeoPos& position)>;
    // (device, record)
    using PvtCallback = CCallback<void(CNavMsgGPS* device, const CGarminPvtData& record)>;

    // ticksPerSecond: the counter frequency of the stamps (the clock's unless
    // a test gives its own).
    explicit CNavMsgGPS(CNavMsgDeviceManager* manager, int64_t ticksPerSecond = CHighResolutionClock::Frequency);

    // ---- device hooks
    void OnDisconnected(int32_t error) override;
    void HandlePacket(const CNMEAPacket& packet) override;
    void OnConnected(CNavMsgTransfer& transfer) override;
    bool IsProtocolSupported(int32_t protocolId) override { return protocolId == 1 || protocolId == 2; }

    // The Garmin protocol's position-data dispatch (after NotifyDataReceived).
    void HandleGarminPvt(const CGarminPvtData& record);

    // ---- sentences (stamp: the packet's)
    void HandleGGA(const NMEAGGAData& gga, int64_t stamp);
    void HandleGLL(const NMEAGLLData& gll, int64_t stamp);
    // The satellites in use are those of all GSAs of a cycle (one per
    // constellation); the cycle is complete at the next other sentence
    // through HandlePacket. talker: the sentence's, which names the
    // constellation of a GSA without a system id ("GP", ...; "GN" none).
    void HandleGSA(const NMEAGSAData& gsa, int64_t stamp, uint32_t talker = 0);
    // talker: the sentence's (CNMEAPacket::Talker); each talker's group
    // replaces only that talker's satellites.
    void HandleGSV(const NMEAGSVData& gsv, int64_t stamp, uint32_t talker = 0);
    void HandleRMC(const NMEARMCData& rmc, int64_t stamp);
    void HandleVTG(const NMEAVTGData& vtg, int64_t stamp);

    // ---- one quantity each, through its tracker
    void HandleFix(int32_t source, int64_t stamp, int32_t state);
    void HandlePos(int32_t source, DateTime fixTime, int64_t stamp, const CGeoPos& position);
    // The fix date-time, 0 while the clock has not settled.
    DateTime HandleTime(int32_t source, DateTime date, bool dateValid, DateTime timeOfDay, bool timeValid,
                        int64_t stamp);
    void HandleV(int32_t source, int64_t stamp, const CNavMsgVelocity& velocity);
    void HandleSatsUsedCount(int32_t source, int64_t stamp, int32_t count);

    // ---- setters (the common rule: a change of validity or value sets the bit)
    void SetFixState(int32_t state, bool valid, int64_t stamp, bool playSounds);
    bool SetPosition(const CGeoPos& position, bool valid, DateTime fixTime, int64_t stamp,
                     CNavMsgVelocity& derivedVelocity, bool& derived);
    bool SetVelocity(const CNavMsgVelocity& velocity, bool valid, int64_t stamp);
    void SetTurnRate(float rate, bool valid, int64_t stamp);
    void SetHDOP(float value, bool valid, int64_t stamp);
    void SetVDOP(float value, bool valid, int64_t stamp);

    // 3D-only: 1 and 3; otherwise 1, 2 and 3.
    bool IsFixUsable(int32_t state) const;

    // ---- for the owner
    // With the fix history on: the position at `time` from the history
    // (false and -9999 when it is empty); otherwise the last position and
    // its validity.
    bool GetPositionAt(CGeoPos& position, DateTime time) const;
    // Speed and course of the smoothed velocity; -9999 both when not valid.
    // Below MinimumSpeed the speed is 0 and the course the one held before.
    bool GetVelocity(float& speed, float& course) const;
    // The smoothed course is a course: the boat moves, its smoothed speed at
    // or above MinimumSpeed, as the receiver's own velocity says or, derived
    // from the positions, for kGPSMovingSamples velocities in a row spanning
    // kGPSMovingSeconds (one faster velocity of a receiver at rest is no
    // movement; until then the speed counts as 0). False while it stands,
    // and once it stops: the course held below the minimum speed is only
    // where the boat keeps pointing.
    bool CourseKnown() const { return m_courseKnown; }

    uint32_t ChangeBits = 0;
    const CNavMsgMeasured<int32_t>& FixState() const { return m_fixState; }
    const CNavMsgMeasured<CGeoPos>& Position() const { return m_position; }
    const CNavMsgMeasured<CNavMsgVelocity>& Velocity() const { return m_velocity; }
    const CNavMsgMeasured<CNavMsgVelocity>& SmoothedVelocity() const { return m_smoothedVelocity; }
    const CNavMsgMotion& Motion() const { return m_motion; }
    const CNavMsgMeasured<float>& TurnRate() const { return m_turnRate; }
    const CNavMsgMeasured<float>& HDOP() const { return m_hdop; }
    const CNavMsgMeasured<float>& VDOP() const { return m_vdop; }
    const CNavMsgMeasured<int32_t>& SatellitesInUse() const { return m_satellitesInUse; }
    const std::vector<CNavMsgSatellite>& Satellites() const { return m_satellites; }
    bool SatellitesValid() const { return m_satellitesValid; }
    int64_t SatellitesStamp() const { return m_satellitesStamp; }
    uint32_t CapabilityMask() const { return m_capabilityMask; }

    // Settings (the shell's).
    const CDatum* Datum = nullptr;                 // of the received positions; null: WGS 84
    bool ThreeDOnly = false;
    bool PositionSmoothing = false;
    float PositionSmoothingDistance = 2.0F;        // metres
    bool TurnRateSmoothing = false;
    float TurnRateSmoothingTime = 5.0F;            // seconds
    bool JumpFilter = false;
    float JumpDistance = 100.0F;                   // metres
    float JumpTime = 5.0F;                         // seconds
    bool VelocitySmoothing = false;
    float VelocitySmoothingTime = 5.0F;            // seconds
    float MinimumSpeed = 0.1F;                     // m/s
    // Nothing in the program switches the history on; with it, every stored
    // position is kept with its fix date-time (FixHistory's windows bound the
    // times GetPositionAt answers for).
    bool FixHistoryOn = false;
    CNavMsgFixHistory FixHistory;
    bool TurnCompensation = false;
    float TurnCompensationFactor = 0.5F;
    PositionCallback OnPosition;
    PvtCallback OnPvt;
    const CWaveSound* FixLostSound = nullptr;      // not owned; "GPS lost.wav"
    const CWaveSound* FixRestoredSound = nullptr;  // "GPS restored.wav"
    CGPSClock* Clock = nullptr;                    // null: the process's GPSClock

private:
    CGPSClock* ClockInUse() const;
    double SecondsBetween(int64_t from, int64_t to) const;
    // Update, then the factor rule: false discards the value; true makes the
    // source current. takeWhileOwnIntervalUnknown: RMC's time.
    bool Arbitrate(CNavMsgDataAge& tracker, int32_t source, int64_t stamp, float factor,
                   bool takeWhileOwnIntervalUnknown = false);
    CGeoPos ToWgs84(double latitude, double longitude) const;
    void PlayFixSound(bool usable) const;
    void ApplySatelliteGroup(int64_t stamp);
    bool BeginsTalkerCycle(const NMEAGSVData& lastSentence, int64_t stamp);
    CNavMsgSatellite& GroupEntry(uint8_t prn);
    CNavMsgSatellite* InUseEntry(uint8_t system, uint8_t prn);
    void CompleteGSACycle();
    template <typename T>
    void SetMeasured(CNavMsgMeasured<T>& measured, T value, bool valid, int64_t stamp, T noValue, uint32_t bit);
    // The velocity from the last fix taken as a base to `fix`, both as
    // measured (before smoothing); false while no velocity is due (see
    // DerivationBase).
    bool DeriveVelocity(const CGeoPos& fix, int64_t stamp, CNavMsgVelocity& velocity);
    // SetVelocity of a velocity derived from the positions (`derived`) or
    // the receiver's own.
    bool ApplyVelocity(const CNavMsgVelocity& velocity, bool valid, int64_t stamp, bool derived);
    // Whether the boat moves, after a velocity whose smoothed speed stands
    // below the minimum or not (sets m_courseKnown).
    void TrackMovement(bool standing, bool derived, int64_t stamp);

    int64_t m_ticksPerSecond;
    uint32_t m_capabilityMask = 0;
    CNavMsgTextRule m_textRule1, m_textRule2, m_textRule3;
    std::array<uint32_t, 3> m_countLimits{};
    CNavMsgMeasured<int32_t> m_fixState{0, kGPSNoFixState, false};
    CNavMsgDataAge m_fixTracker;
    NMEAGSVData m_gsvGroup[kGPSGroupSentences];
    int32_t m_gsvCount = 0;
    uint32_t m_gsvTalker = 0;                      // of the buffered sentences
    // A talker's cycle: its groups since the one that began the cycle, one
    // signal id each (u-blox and others send a group per signal).
    struct TalkerCycle {
        uint32_t talker = 0;
        uint32_t signals = 0;                      // bit per signal id of this cycle's groups
        int64_t stamp = 0;                         // of its last complete group
    };
    std::vector<TalkerCycle> m_talkerCycles;       // at most kGPSSatelliteTalkers
    CNavMsgGSACycle m_gsaCycle;
    CNavMsgMeasured<float> m_hdop{0, kGPSNoValue, false};
    CNavMsgDataAge m_hdopTracker;
    CNavMsgMeasured<CGeoPos> m_position{0, {kGPSNoValue, kGPSNoValue}, false};
    CNavMsgDataAge m_positionTracker;
    CNavMsgMotion m_motion;
    CCoordinateSystem m_localFrame;
    // The measured fix of this connection a derived velocity starts from:
    // kept until a fix at least kGPSDerivationSeconds later replaces it;
    // none after a disconnection (no velocity from a fix of another
    // connection, the simulator's or the stored position).
    struct DerivationBase {
        CCoordinateSystem frame;                   // horizontal, centred on the fix
        int64_t stamp = 0;
        bool valid = false;
    };
    DerivationBase m_derivationBase;
    CNavMsgMeasured<float> m_turnRate{0, kGPSNoValue, false};
    std::vector<CNavMsgSatellite> m_satellites;
    int64_t m_satellitesStamp = 0;
    bool m_satellitesValid = false;
    CNavMsgMeasured<int32_t> m_satellitesInUse{0, -9999, false};
    CNavMsgDataAge m_satellitesTracker;
    CNavMsgDataAge m_timeTracker;
    CNavMsgMeasured<CNavMsgVelocity> m_velocity;
    CNavMsgMeasured<CNavMsgVelocity> m_smoothedVelocity;
    bool m_courseKnown = false;
    int32_t m_movingSamples = 0;                   // velocities in a row at or above the minimum speed
    int64_t m_movingSince = 0;                     // stamp of the first of them
    CNavMsgMeasured<float> m_vdop{0, kGPSNoValue, false};
    CNavMsgDataAge m_vdopTracker;
    CNavMsgDataAge m_velocityTracker;
};

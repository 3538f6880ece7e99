// QvCurrentStationSet.h: tidal-stream stations, their reference ports and
// tide phases, and the reader of the ports' high and low water events.
//
// Times are DateTime values (days since 1899-12-30). The set answers the
// current of a station at a time and which stations around a position
// weigh in on the current there. The events are read from the station data
// file a window of two events at a time and cached per port.
//
// Event blocks of the data file (little-endian), from byte event-block
// offset + 4, one block per port, each its port's event count of 25-byte
// records in time order:
//   0  16  port GUID      16  8  event time (IEEE double, DateTime)
//   24  1  event kind (0 or 1; the kinds alternate)
// The reader stays inside the file, checks the GUID and kind of every record
// it uses and gives no window unless an event of the port's reference kind
// lies on each side of the time.
#pragma once

#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Geodesy/QvGeoPos3.h"
#include "QvLibC/Geometry/QvMatrix4.h"
#include "QvLibC/Nav/QvCurrentStation.h"

#include <memory>
#include <vector>

struct CDatum;

struct CTidePhase {
    DateTime time = 0.0;
    int32_t kind = 0;   // 0, 2: spring tides; 1, 3: neap tides; each two days later
};

struct CTideReferencePort {
    int32_t eventCount = 0;      // records of its block in the data file
    GUID guid;
    int32_t referenceKind = 0;   // the event kind that marks hour 0 of its stations
};

struct CTideEventWindow {
    int64_t seconds = 0;         // between the query time and the nearest event
    GUID port;
    DateTime nearest = 0.0;
    DateTime previous = 0.0;
    DateTime next = 0.0;
};

// Up to four stations around a position, one per quadrant (null where
// empty), with weights that sum to 1 over the occupied quadrants.
struct CStationWeights {
    CCurrentStation* stations[4] = {};
    float weights[4] = {};
};

// Speed and direction of a current: direction in radians [0, 2 pi),
// clockwise from north, towards which the water flows.
struct CCurrentValue {
    float speed = 0.0f;
    float direction = 0.0f;
};

class CCurrentStationSet {
public:
    static constexpr int32_t kRecordBytes = 25;
    static constexpr int32_t kHalfCycleLimitSeconds = 22350;
    static constexpr int32_t kFullLimitSeconds = 21600;

    // The local frame is the horizontal frame at `origin` on WGS 84 (x north,
    // y east, metres); needs the geodetic database.
    CCurrentStationSet(const CStr& dataFile, int32_t eventBlockOffset, DateTime startTime, DateTime endTime,
                       bool halfCycle, const CGeoPos3& origin);
    ~CCurrentStationSet();
    CCurrentStationSet(const CCurrentStationSet&) = delete;
    CCurrentStationSet& operator=(const CCurrentStationSet&) = delete;

    // The set owns what is added; a station gets its local coordinates.
    CCurrentStation& AddStation(std::unique_ptr<CCurrentStation> station);
    void AddPort(const CTideReferencePort& port) { m_ports.push_back(port); }
    // Kept in time order.
    void AddPhase(const CTidePhase& phase);

    int32_t StationCount() const { return static_cast<int32_t>(m_stations.size()); }
    CCurrentStation& Station(int32_t index) const { return *m_stations[static_cast<std::size_t>(index)]; }
    bool HalfCycle() const { return m_halfCycle; }
    DateTime StartTime() const { return m_startTime; }
    DateTime EndTime() const { return m_endTime; }
    int32_t WindowLoads() const { return m_windowLoads; }

    const CTideReferencePort* FindTideReferencePort(const GUID& guid) const;
    // The cached window of the port valid at t, (re)loaded when needed; null
    // with the error when it cannot be had.
    const CTideEventWindow* FindTideEventWindow(const GUID& port, DateTime t, int32_t& error);
    void LoadTideEventWindow(CTideEventWindow& window, DateTime t, int32_t& error);
    // 1 at spring tides, 0 at neap tides, linear between the phases (each
    // taking effect two days after its time).
    float SpringNeapFactor(DateTime t) const;
    // Local frame coordinates (x north, y east, metres) of a position.
    void ToLocal(const CGeoPos& position, double& x, double& y) const;

private:
    DateTime m_startTime;
    DateTime m_endTime;
    CStr m_dataFile;
    int32_t m_eventBlockOffset;
    std::vector<CTidePhase> m_phases;
    std::vector<std::unique_ptr<CTideEventWindow>> m_windows;   // one per port, never shrunk
    std::vector<std::unique_ptr<CCurrentStation>> m_stations;
    const CDatum* m_datum = nullptr;
    CMatrix4 m_localFrame;          // program geocentric -> local horizontal
    std::vector<CTideReferencePort> m_ports;
    bool m_halfCycle;
    int32_t m_windowLoads = 0;
};

// The station's current at t: zero outside the set's time range and when no
// event window can be had.
CCurrentVector CurrentStationSampleAt(const CCurrentStation& station, DateTime t);
CCurrentValue CurrentStationValueAt(const CCurrentStation& station, DateTime t);
// True when at least one station lies within 60 km of the position.
bool FindCurrentStationWeights(const CCurrentStationSet& set, CStationWeights& weights, const CGeoPos& position);

// QvNavMsgTransferData.h: what a transfer needs of the navigation model's
// waypoints, routes and tracks, as narrow interfaces. The navigation model
// (QvLibC/Nav, which builds on this library) implements them over its
// waypoint database and track list; tests use fakes.
//
// Positions: WGS 84 latitude and longitude in radians. Errors through the
// last out-parameter (the model's codes: 0xB0000 read-only, 0xB0029 name too
// long, 0x110002 a track not recording).
#pragma once

#include "QvLibC/Base/QvStr.h"

#include <array>
#include <cstdint>

class INavMsgWaypoint {
public:
    virtual ~INavMsgWaypoint() = default;
    virtual CStr Name() const = 0;
    virtual CStr GetSubName() const = 0;
    // Metres; -1.0: none.
    virtual float GetProximityDistance() const = 0;
    virtual double Latitude() const = 0;
    virtual double Longitude() const = 0;
    virtual void SetName(const CStr& name, int32_t& error) = 0;
    virtual void SetSubName(const CStr& subName, int32_t& error) = 0;
    // Metres; -1.0: none.
    virtual void SetProximityDistance(float distanceM, int32_t& error) = 0;
    // Removes the waypoint from its database; the object is gone afterwards.
    virtual void Delete(int32_t& error) = 0;
};

class INavMsgRoute {
public:
    virtual ~INavMsgRoute() = default;
    virtual CStr GetName() const = 0;
    virtual int32_t PointCount() const = 0;
    // The waypoint of point `index` (0..PointCount()-1).
    virtual INavMsgWaypoint* PointWaypoint(int32_t index) = 0;
    // A point for the waypoint at index 0..PointCount().
    virtual void InsertPoint(int32_t index, INavMsgWaypoint& waypoint, const std::array<uint8_t, 16>& guid, double value,
                             int32_t& error) = 0;
    virtual void SetName(const CStr& name, int32_t& error) = 0;
    virtual void Delete(int32_t& error) = 0;
};

class INavMsgWaypointDatabase {
public:
    virtual ~INavMsgWaypointDatabase() = default;
    virtual int32_t RouteCount() const = 0;
    virtual INavMsgRoute* Route(int32_t index) = 0;
    // A new empty route (default name) in the database.
    virtual INavMsgRoute* CreateRoute() = 0;
    virtual int32_t WaypointCount() const = 0;
    virtual INavMsgWaypoint* Waypoint(int32_t index) = 0;
    // A new waypoint at the position, default type, proximity distance -1.
    virtual INavMsgWaypoint* CreateWaypointAt(double latitude, double longitude) = 0;
};

// A received track point: time a DateTime (days since 1899-12-30, UTC), 0
// in an untimed track.
struct CNavMsgTrackPoint {
    double Time = 0.0;
    double Latitude = 0.0;
    double Longitude = 0.0;
};

class INavMsgTrack {
public:
    virtual ~INavMsgTrack() = default;
    virtual int32_t PointCount() const = 0;
    virtual void SetName(const CStr& name) = 0;         // cut to 255 characters
    virtual void SetTimed(bool timed) = 0;
    virtual bool IsRecording() const = 0;
    virtual void AddTrackPoint(const CNavMsgTrackPoint& point) = 0;
};

class INavMsgTrackList {
public:
    virtual ~INavMsgTrackList() = default;
    virtual int32_t Count() const = 0;
    // A new empty timed track inserted into the list.
    virtual INavMsgTrack* CreateTrack() = 0;
    // Takes the track out of the list and deletes it.
    virtual void Discard(INavMsgTrack* track) = 0;
};

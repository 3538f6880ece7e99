// FakeTransferData.h: an in-memory waypoint database and track list behind
// the transfer's model interfaces (QvNavMsgTransferData.h).
#pragma once

#include "QvLibC/NavMsg/QvNavMsgTransferData.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Keeps waypoints, routes and tracks in plain vectors, so a test can run a transfer against the
// model interfaces and then look at what it stored. The database and the track list own their
// items through unique_ptr and hand out raw pointers, which stay good while the vectors grow and
// end when the item is erased. Waypoints and routes hold a reference back to their database,
// because deleting one means removing it from the owner's list.
class FakeWaypointDatabase;

class FakeWaypoint : public INavMsgWaypoint {
public:
    FakeWaypoint(FakeWaypointDatabase& owner, double latitude, double longitude)
        : m_owner(owner), m_latitude(latitude), m_longitude(longitude)
    {
    }
    CStr Name() const override { return m_name; }
    CStr GetSubName() const override { return SubName; }
    float GetProximityDistance() const override { return ProximityM; }
    double Latitude() const override { return m_latitude; }
    double Longitude() const override { return m_longitude; }
    void SetName(const CStr& name, int32_t& error) override
    {
        // A name of 255 characters is accepted; one of 256 sets the error and leaves the old name
        // in place.
        error = name.Length() > 255 ? 0xB0029 : 0;
        if (error == 0) m_name = name;
    }
    void SetSubName(const CStr& subName, int32_t& error) override
    {
        error = 0;
        SubName = subName;
    }
    void SetProximityDistance(float distanceM, int32_t& error) override
    {
        error = 0;
        ProximityM = distanceM;
    }
    void Delete(int32_t& error) override;

    CStr SubName;
    float ProximityM = -1.0F;

private:
    // Used by Delete to reach the list that owns this waypoint, so the database must outlive it.
    FakeWaypointDatabase& m_owner;
    CStr m_name;
    double m_latitude;
    double m_longitude;
};

class FakeRoute : public INavMsgRoute {
public:
    explicit FakeRoute(FakeWaypointDatabase& owner) : m_owner(owner) {}
    CStr GetName() const override { return Name; }
    int32_t PointCount() const override { return static_cast<int32_t>(Points.size()); }
    // No range check: index must lie in 0 to PointCount() - 1.
    INavMsgWaypoint* PointWaypoint(int32_t index) override { return Points[static_cast<std::size_t>(index)]; }
    void InsertPoint(int32_t index, INavMsgWaypoint& waypoint, const std::array<uint8_t, 16>&, double value,
                     int32_t& error) override
    {
        error = 0;
        // index may run from 0 to the current size; with three points, 3 appends and 0 puts the
        // new one first.
        Points.insert(Points.begin() + index, &waypoint);
        Values.push_back(value);
    }
    void SetName(const CStr& name, int32_t& error) override
    {
        error = 0;
        Name = name;
    }
    void Delete(int32_t& error) override;

    CStr Name;
    // Borrowed pointers: the route never frees a waypoint, and erasing one from the database does
    // not take it out of here.
    std::vector<INavMsgWaypoint*> Points;
    std::vector<double> Values;

private:
    FakeWaypointDatabase& m_owner;
};

class FakeWaypointDatabase : public INavMsgWaypointDatabase {
public:
    int32_t RouteCount() const override { return static_cast<int32_t>(Routes.size()); }
    INavMsgRoute* Route(int32_t index) override { return Routes[static_cast<std::size_t>(index)].get(); }
    INavMsgRoute* CreateRoute() override
    {
        Routes.push_back(std::make_unique<FakeRoute>(*this));
        return Routes.back().get();
    }
    int32_t WaypointCount() const override { return static_cast<int32_t>(Waypoints.size()); }
    INavMsgWaypoint* Waypoint(int32_t index) override { return Waypoints[static_cast<std::size_t>(index)].get(); }
    INavMsgWaypoint* CreateWaypointAt(double latitude, double longitude) override
    {
        Waypoints.push_back(std::make_unique<FakeWaypoint>(*this, latitude, longitude));
        return Waypoints.back().get();
    }

    // Finds the item by address, not by content, so equal names do not matter. An item not in the
    // list changes nothing; after a hit, later items move down one index.
    template <typename T>
    static void Erase(std::vector<std::unique_ptr<T>>& list, const T* item)
    {
        std::erase_if(list, [&](const std::unique_ptr<T>& entry) { return entry.get() == item; });
    }

    std::vector<std::unique_ptr<FakeRoute>> Routes;
    std::vector<std::unique_ptr<FakeWaypoint>> Waypoints;
};

inline void FakeWaypoint::Delete(int32_t& error)
{
    // Set before the erase, which destroys this object; no member may be touched after that.
    error = 0;
    FakeWaypointDatabase::Erase(m_owner.Waypoints, this);
}

inline void FakeRoute::Delete(int32_t& error)
{
    error = 0;
    // Frees the route itself; the waypoints it pointed to stay in the database.
    FakeWaypointDatabase::Erase(m_owner.Routes, this);
}

class FakeTrack : public INavMsgTrack {
public:
    int32_t PointCount() const override { return static_cast<int32_t>(Points.size()); }
    // Unlike a waypoint's name, a long one is cut without an error: 300 characters become the
    // first 255.
    void SetName(const CStr& name) override { Name = name.Left(255); }
    void SetTimed(bool timed) override { Timed = timed; }
    bool IsRecording() const override { return Recording; }
    void AddTrackPoint(const CNavMsgTrackPoint& point) override { Points.push_back(point); }

    CStr Name;
    bool Timed = true;
    bool Recording = true;
    std::vector<CNavMsgTrackPoint> Points;
};

class FakeTrackList : public INavMsgTrackList {
public:
    int32_t Count() const override { return static_cast<int32_t>(Tracks.size()); }
    INavMsgTrack* CreateTrack() override
    {
        Tracks.push_back(std::make_unique<FakeTrack>());
        return Tracks.back().get();
    }
    void Discard(INavMsgTrack* track) override
    {
        // Destroys the track, so the caller's pointer is dead afterwards; a null or unknown
        // pointer matches no created track.
        std::erase_if(Tracks, [&](const std::unique_ptr<FakeTrack>& entry) { return entry.get() == track; });
    }

    std::vector<std::unique_ptr<FakeTrack>> Tracks;
};

// QvWaypoint.h: a waypoint: a named position with label texts, a proximity
// circle, links, a type that draws it and the route points that follow it.
//
// Position: latitude and longitude in radians (WGS 84), the longitude always
// wrapped into [-pi, pi]; height in metres. Proximity distance in metres,
// 0 for none. Flags are always 0, so a waypoint outside a database is
// read-only.
//
// Invariants kept here and by the manager: the waypoint is in the manager's
// proximity list exactly while its proximity distance is above 0; it is in
// the default group of a kind exactly while its counter of that kind is 0;
// every route point in RoutePoints names this waypoint. Optional texts are
// never stored empty.
#pragma once

#include "QvLibC/Base/QvPtrList.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Geodesy/QvGeoPos3.h"
#include "QvLibC/Nav/QvWaypointLink.h"
#include "QvLibC/Nav/QvWaypointObject.h"

#include <memory>

class CRoutePoint;
class CWaypointType;

// What a new waypoint is made of (besides GUID, database and manager).
struct CWaypointFields {
    CStr name;
    CStr subName;
    int32_t labelPosition = 5;     // 0..8, as the waypoint layer places labels
    uint32_t created = 0;
    uint32_t modified = 0;
    CGeoPos3 position;
    int32_t intAttribute = 0;
    float floatAttribute = -1.0f;
    float proximityDistance = 0.0f;   // metres
    float fullSizeScale = 0.0f;       // chart scale; 0 = always full size
    CStr labelText;
    CStr extraText;
    CWaypointType* type = nullptr;    // null: the manager's default type
};

class CWaypoint : public CWaypointObject {
public:
    using LinkList = CPtrList<CWaypointLink>;
    using RoutePointList = CPtrList<CRoutePoint>;

    // Joins the manager's proximity list when the distance is above 0.
    CWaypoint(const GUID& guid, const CWaypointFields& fields, CWaypointDatabase* database,
              CWaypointManager& manager);
    ~CWaypoint() override;

    const CGeoPos3& Position() const { return m_position; }
    float ProximityDistance() const { return m_proximityDistance; }
    float FullSizeScale() const { return m_fullSizeScale; }
    float FloatAttribute() const { return m_floatAttribute; }
    int32_t IntAttribute() const { return m_intAttribute; }
    int32_t LabelPosition() const { return m_labelPosition; }
    CWaypointType& Type() const { return *m_type; }
    // The texts, or the manager's shared empty string.
    const CStr& GetSubName() const;
    const CStr& GetLabelText() const;
    const CStr& GetExtraText() const;
    bool HasSubName() const { return m_subName != nullptr; }

    int32_t GroupCount() const { return m_groupCount; }
    int32_t CallbackGroupCount() const { return m_callbackGroupCount; }
    uint16_t DrawnMarks() const { return m_drawnMarks; }
    uint16_t SelectionMarks() const { return m_selectionMarks; }
    // Null until the first link / the first linked route point.
    const LinkList* Links() const { return m_links.get(); }
    const RoutePointList* RoutePoints() const { return m_routePoints.get(); }
    const CWaypointLink* MarkedLink1() const { return m_markedLink1; }
    const CWaypointLink* MarkedLink2() const { return m_markedLink2; }

    // Longitude wrapped; linked route points follow and their routes
    // measure again the legs next to them.
    void SetPosition(const CGeoPos3& position, int32_t& error);
    // SetPosition with height 0.
    void SetLatLon(const CGeoPos& position, int32_t& error);
    void SetProximityDistance(float distanceM, int32_t& error);
    void SetSubName(const CStr& text, int32_t& error);
    // The type must belong to this waypoint's manager (else CException).
    void SetType(CWaypointType& type, int32_t& error);

    // Appends a link with copies of both texts; its index.
    int32_t AddLink(const CStr& text1, const CStr& text2);
    // Marks link `index` (-1: none) as marked link 1 or 2; out of range: -1.
    void MarkLinks(int32_t index1, int32_t index2);

    void Assign(const CWaypointObject& source, WithReferences references, int32_t& error) override;
    int64_t GetMemorySize(IncludeObject include) const override;
    void Delete(int32_t& error) override;

    // -- for the route points, groups, lists and the database --
    // Appends the point, copies the position into it and updates its route.
    void LinkRoutePoint(CRoutePoint& point);
    // Takes the point out of RoutePoints; frees the list when it empties.
    void UnlinkRoutePoint(CRoutePoint& point);
    // Unlinks every linked route point (each keeps its position).
    void UnlinkAllRoutePoints();
    int32_t& GroupCounter() { return m_groupCount; }
    int32_t& CallbackGroupCounter() { return m_callbackGroupCount; }
    void SetDrawnMark(uint16_t mark, bool on);
    void SetSelectionMark(uint16_t mark, bool on);
    // The manager's default type stands in for a type being destroyed.
    void ReplaceType(CWaypointType& type) { m_type = &type; }

private:
    static void SetOptionalText(std::unique_ptr<CStr>& slot, const CStr& text);
    void CopyLinksFrom(const CWaypoint& source);
    CWaypointType& TypeForAssign(const CWaypoint& source) const;

    uint16_t m_drawnMarks = 0;
    int32_t m_groupCount = 0;
    int32_t m_callbackGroupCount = 0;
    std::unique_ptr<CStr> m_labelText;
    CWaypointLink* m_markedLink1 = nullptr;       // into m_links
    int32_t m_intAttribute = 0;
    std::unique_ptr<LinkList> m_links;            // owns its links
    CWaypointLink* m_markedLink2 = nullptr;       // into m_links
    int32_t m_labelPosition = 5;
    CGeoPos3 m_position;
    float m_floatAttribute = -1.0f;
    float m_proximityDistance = 0.0f;
    std::unique_ptr<RoutePointList> m_routePoints;   // borrows: the routes own their points
    float m_fullSizeScale = 0.0f;
    uint16_t m_selectionMarks = 0;
    std::unique_ptr<CStr> m_subName;
    std::unique_ptr<CStr> m_extraText;
    CWaypointType* m_type = nullptr;              // borrowed; never null
};

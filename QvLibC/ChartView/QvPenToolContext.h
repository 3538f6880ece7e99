// QvPenToolContext.h: what a pen tool of the chart view may read and change
// of its view. The view hands each of its pen tools (measurement, waypoint
// and route tool) this context and drives their pen operations; a tool
// reaches the view through nothing else.
//
// A tool reads the view as its owners do (options, hits, pen and cursor
// positions, the calibration, the model references), changes the model
// those references lead to, and tells the owner through the context's
// callbacks. Across pen events a tool keeps the items of the model it works
// on by ids that no later item can share (a waypoint's GUID, a plan point's
// Id), never by address: the model may delete an item between two pen
// events (a waypoint transfer arriving mid-drag), and a new item may then
// take the deleted one's memory. The context finds the item an id stands
// for now, or null once it went. User-interface thread only.
#pragma once

#include "QvLibC/Base/QvGuid.h"

#include <cstdint>

class CNavChartView;
class CNavRoutePoint;
class CWaypoint;

class CPenToolContext {
public:
    virtual ~CPenToolContext() = default;

    // The view, read as an owner reads it.
    virtual const CNavChartView& View() const = 0;
    // The owner's item-event callback: what the pen changed (the view's
    // ItemEventKinds).
    virtual void FireItemEvent(void* item, int32_t kind) const = 0;
    // The base viewer's change callback (the owner repaints) and scroll
    // callback (the owner repaints during a drag).
    virtual void NotifyChange() = 0;
    virtual void NotifyScroll() = 0;

    // -- the items the tools hold --
    // The waypoint of the view's object selection with this GUID, or null.
    virtual CWaypoint* SelectedWaypoint(const GUID& guid) const = 0;
    // The waypoint of the view's waypoint manager with this GUID, or null.
    virtual CWaypoint* ModelWaypoint(const GUID& guid) const = 0;
    // The point of the edited route with this id (CNavRoutePoint::Id), or
    // null.
    virtual CNavRoutePoint* EditedRoutePoint(uint64_t id) const = 0;

protected:
    CPenToolContext() = default;
    CPenToolContext(const CPenToolContext&) = default;
    CPenToolContext& operator=(const CPenToolContext&) = default;
};

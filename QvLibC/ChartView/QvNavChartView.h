// QvNavChartView.h: the navigation chart view: the chart engine's viewer
// with everything the program draws over the charts (own ship, vectors,
// tracks, waypoints, routes, AIS targets, grids, current stations,
// annotations), the tracking modes that keep the own ship in view, and the
// pen interaction on the chart (hit tests, pen tools).
//
// The view holds, borrowed, the own ship and the waypoint manager (Attach),
// one option record per layer (switches, option words, the data it draws),
// the fonts and colours the layer painters get, the results of the last
// hit test, the state of the current pen drag, replay and the vector scale.
// Owners read an option record through its getter and change it through
// its Edit operation, which repaints; the pen state is read only.
//
// Sources: QvNavChartView.cpp (construction, the model, calibration
// changes), QvNavChartViewDraw.cpp (the paint and its fixed layer order),
// QvNavChartViewTracking.cpp (tracking modes), QvNavChartViewHitTests.cpp (hit
// tests), QvNavChartViewPenTools.cpp (pen tools).
//
// Frames: view pixels x right, y down, centres at whole numbers; positions
// WGS 84 latitude, longitude in radians; angles radians clockwise from north;
// distances metres; speeds m/s; times DateTime (days, UTC). Colours:
// 0xAARRGGBB words unless said otherwise. User-interface thread only.
#pragma once

#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvPtrList.h"
#include "QvLibC/ChartView/QvChartAnnotations.h"
#include "QvLibC/ChartView/QvGridSampleCell.h"
#include "QvLibC/ChartView/QvMeasurementTool.h"
#include "QvLibC/ChartView/QvPenToolContext.h"
#include "QvLibC/ChartView/QvPointArray.h"
#include "QvLibC/ChartView/QvRouteDrawRequest.h"
#include "QvLibC/ChartView/QvScreenHandle.h"
#include "QvLibC/ChartView/QvScreenItemArray.h"
#include "QvLibC/ChartView/QvVectorScale.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Geometry/QvPoint2D.h"
#include "QvLibC/Geometry/QvPoint2F.h"
#include "QvLibC/Geodesy/QvPoint2I.h"
#include "QvLibC/Geodesy/QvPolarVector.h"
#include "QvLibC/MXJ2/QvMXJ2ChartViewer.h"
#include "QvLibC/Nav/QvTrackSegmentIndex.h"
#include "QvLibC/UI/QvFont.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CCurrentStationSet;
class CDrawnObjectList;
class CGridDataSet;
class CLogbookEntry;
class CNavBoat;
class CNavRoutePlan;
class CNavRoutePoint;
class CNavTrack;
class CObjectSelection;
class CPolarDiagramSet;
class CRoute;
class CRoutePlanList;
class CRouteTool;
class CTimeSeriesSet;
class CTrackList;
class CWaypoint;
class CWaypointDatabase;
class CWaypointManager;
class CWaypointObject;
class CWaypointTool;

class CNavChartView : public CMXJ2ChartViewer {
public:
    // What the pen changed or tapped, handed to the owner's callbacks; the
    // kinds belong to the pen tools.
    struct ItemEvent {
        int32_t Kind = 0;
        void* Item = nullptr;
        uint32_t Identifier = 0;   // a tapped AIS target: its identifier (Item null)
    };
    struct ItemCallback {
        void (*Function)(void* context, const ItemEvent* event) = nullptr;
        void* Context = nullptr;
    };

    // The fifteen fonts, numbered as their users know them (all "Tahoma").
    enum class ViewFont : int32_t {
        AISLabels = 1,          // 7 bold
        Cursor,                 // 10 bold
        MeasurementLarge,       // 10 bold
        MeasurementLargeThin,   // 10 regular
        MeasurementSmall,       // 7 bold
        MeasurementSmallThin,   // 7 regular
        Grid,                   // 8 regular: grid labels, current stations
        Route1,                 // 7 regular: routes, time series
        Route2,                 // 7 bold
        Route3,                 // 7 bold italic: routes, time series
        Route4,                 // 6 bold italic: routes, time series
        ScaleBar,               // 7 regular
        TrackLabels,            // 7 regular
        Logbook,                // 7 regular
        Caption,                // 7 regular: the active-viewer caption
    };
    static constexpr int32_t kFontCount = 15;

    // Values of TrackingMode; the settings store them as 0 to 7 in this
    // order.
    enum class Tracking : int32_t {
        tmNone,
        tmFollow,
        tmChartUp,
        tmCourseUp,
        tmHeadUp,
        tmLegUp,
        tmNorthUp,
        tmWindUp,
    };

    // The painted layers in the order Draw paints them.
    enum class PaintLayer : int32_t {
        Charts,
        GridOverlay,
        CurrentStations,
        TimeSeriesStations,
        Logbook,
        Waypoints,
        ListedRoutes,
        ActiveRoute,
        TrackList,
        BoatTrack,
        EditedRoute,
        PositionCircle,
        ScaleBar,
        CompassNeedle,
        AISTargets,
        OwnShip,
        DistanceMeasurement,
        Cursor,
        SelectionBox,
        ActiveViewer,
    };
    // Told each layer just before Draw paints it (a seam for tests and
    // diagnostics; nothing in the program sets it).
    struct PaintObserver {
        void (*Function)(void* context, PaintLayer layer) = nullptr;
        void* Context = nullptr;
    };

    // The base viewer on the owner (the control) with the viewer bit, the
    // fields at their start values, the fonts, then the colour registrations.
    CNavChartView(void* owner, uint16_t viewerBit);
    // Detach, the colour registrations undone, then the owned parts.
    ~CNavChartView() override;
    CNavChartView(const CNavChartView&) = delete;
    CNavChartView& operator=(const CNavChartView&) = delete;

    // -- the model --
    // Borrows the manager and the boat; forgets every other data reference;
    // registers a drawn-object list and an object selection with the
    // manager (which owns them) and keeps them. The second argument is not
    // used. Without a manager no lists are made.
    void Attach(CWaypointManager* manager, void* unused, CNavBoat* boat);
    // Forgets the boat, the manager, their two registered lists and the
    // other data references (the track list too, without a repaint: the
    // owner detaches while it tears down); empties the selection copy.
    void Detach();

    // -- virtual operations of the viewer --
    // A new view calibration: the vector scale's view scale, the grid
    // geometry discarded (DiscardGridGeometry).
    void OnCalibrationChanged() override;
    // Rebuilds the grid overlay's wind sample lattice for the view
    // calibration; clears the dirty flag.
    void UpdateOverlayGeometry();
    // Discards the wind sample lattice and marks it dirty (rebuilt at the
    // next paint with a data set).
    void DiscardGridGeometry();
    void PenDown(int32_t button, int32_t modifiers, int32_t x, int32_t y, int32_t& error) override;
    void PenMove(uint32_t flags, int32_t x, int32_t y, int32_t& error) override;
    void PenUp(int32_t button, int32_t modifiers, int32_t x, int32_t y, int32_t& error) override;
    // The charts, then the layers in their fixed order (QvNavChartViewDraw.cpp).
    void Draw(CBmp32& target) override;

    // -- tracking (QvNavChartViewTracking.cpp) --
    // Tool mode 0, a tracking mode, and a boat that runs (or TrackingFlag),
    // or replay.
    bool IsTracking() const;
    // No selection box being drawn and no tracking.
    bool CanPan() const;
    // While tracking: moves (and turns) the view so that the tracked
    // position lies at the tracking point, then the change callback.
    void UpdateTracking();
    // The boat's position and its valid flag, or in replay the replay
    // track's position at the replay time; false without a view calibration.
    bool GetTrackedPosition(CGeoPos& position) const;
    // Course (radians true) and speed (m/s) over ground: the boat's ground
    // track, or the replay track's; left as they are when neither exists.
    void GetTrackedMotion(float& course, float& speed) const;
    // The wind over water's direction - pi and its speed, or in replay the
    // replay track's course and speed.
    void GetTrackedWind(float& direction, float& speed) const;
    // The view pixel for the tracked position: the plot position, or with
    // the look-ahead shifted against the screen direction of motion
    // (radians clockwise from screen up) by up to 3/4 of the half view at
    // 1.5 m/s and more.
    CPoint2D GetTrackingPoint(float direction, float speed) const;

    CFont& Font(ViewFont font) const { return *m_fonts[size_t(int32_t(font) - 1)]; }

    // -- hit tests (QvNavChartViewHitTests.cpp) --
    // Route hit kinds (RouteHitKind) and route hit mask bits.
    enum class RouteHit : int32_t {
        Nothing,
        Leg,        // the point returned starts the leg
        Point,
        Current,    // handle of the point's leg current
        Wind,       // handle of the point's leg wind
        Offset,     // handle of the point's level offset
    };
    static constexpr uint32_t kRouteMaskPoints = 0x1, kRouteMaskCurrents = 0x2, kRouteMaskOffsets = 0x4,
                              kRouteMaskWinds = 0x8, kRouteMaskLegs = 0x10;
    // Runs every hit test at the view pixel, in a fixed order, and stores
    // each result in the hit fields (the vector handles' Hit flags too).
    void HitTest(int32_t x, int32_t y);
    // What of the plan lies under the pen (mask: kRouteMask bits); the point
    // and the offset (its handle minus the pen, pixels) go out.
    RouteHit HitTestRoute(CNavRoutePoint*& point, int32_t& offsetX, int32_t& offsetY, const CNavRoutePlan& route,
                         int32_t x, int32_t y, uint32_t mask) const;
    // The track of the track list under the pen and the time there, or null.
    CNavTrack* HitTestTrack(int32_t x, int32_t y, DateTime& time) const;
    // The waypoint whose symbol lies under the pen, or null.
    CWaypointObject* HitTestWaypointSymbol(int32_t x, int32_t y) const;
    // The individual tests of HitTest, in its order (the route test,
    // which stores its results itself, is private: HitTestRoutes).
    uint32_t HitTestAIS(int32_t x, int32_t y) const;
    CWaypointObject* HitTestWaypointLabel(int32_t x, int32_t y) const;
    CGeoPos* HitTestMeasurement(int32_t x, int32_t y) const;
    void* HitTestEnvironment(int32_t x, int32_t y) const;   // a CTimeSeries
    CLogbookEntry* HitTestLogbook(int32_t x, int32_t y) const;

    // -- pen tools (QvNavChartViewPenTools.cpp) --
    // Values of ToolMode.
    enum class Tool : int32_t {
        Pan,
        Waypoints,
        Routes,
        Measurement,
        PanEdit,           // pan over the waypoints of DrawWaypointLayerEdit
    };
    // Values of DragState: what the pen drags.
    enum class Drag : int32_t {
        Nothing,
        Pan,
        Current,           // the end of a vector of the own ship ...
        Heading,
        RoutePoint,        // a point of the edited route
        SpeedThroughWater,
        FirstTack,
        SecondTack,
        Replay,            // a time on a track
        WaterTrack,        // (the drift angle)
        Waypoint,
        TrueWind,
        RelativeWind,
        MeasurementPoint,
        SelectionBox,
        LegCurrent,        // a handle of the edited route's points
        LegWind,
        LegOffset,
    };
    // Kinds of the item-event callback; ItemEvent::Item in brackets (none:
    // null).
    enum ItemEventKinds : int32_t {
        kEventCurrentSet = 2,
        kEventMeasurementAdded = 3,       // (CGeoPos)
        kEventMeasurementMoved = 4,       // (CGeoPos)
        kEventMeasurementPicked = 5,      // (CGeoPos)
        kEventHeadingSet = 6,
        kEventRoutePointInserted = 7,     // (CNavRoutePoint)
        kEventRoutePointMoved = 8,        // (CNavRoutePoint)
        kEventLegValueSet = 9,            // (CNavRoutePoint) its leg current, leg wind or offset
        kEventRoutePointReleased = 10,    // (CNavRoutePoint) with route-edit option bit 1
        kEventSelectedRoutePoint = 11,    // (CNavRoutePoint)
        kEventWaypointAttached = 12,      // (CNavRoutePoint) a waypoint attached or detached
        kEventSpeedThroughWaterSet = 13,
        kEventFirstTackSet = 14,
        kEventSecondTackSet = 15,
        kEventReplayChosen = 16,          // (CNavTrack)
        kEventDriftAngleSet = 17,
        kEventWaypointCreated = 18,       // (CWaypoint)
        kEventWaypointMoved = 20,         // (CWaypoint)
        kEventSelectionChanged = 22,      // (CWaypoint or none)
        kEventTrueWindSet = 23,
        kEventRelativeWindSet = 24,
    };
    // Kinds of the item-tapped callback; ItemEvent::Item in brackets.
    enum TappedKinds : int32_t {
        kTappedAISTarget = 0,             // (none; ItemEvent::Identifier)
        kTappedChart = 1,                 // (CMXJ2Chart) the first chart under the cursor
        kTappedLogbookEntry = 3,          // (CLogbookEntry)
        kTappedRoute = 4,                 // (CNavRoutePlan)
        kTappedRoutePoint = 5,            // (CNavRoutePoint)
        kTappedWaypoint = 7,              // (CWaypointObject)
        kTappedGridMarker = 8,            // (none)
        kTappedEnvironment = 9,           // (CTimeSeries)
    };
    // Bits of RouteEditOptions: what the route-editing tool may change.
    // kRouteEditReportRelease holds the three edits back and makes a
    // released point report kEventRoutePointReleased instead of attaching a
    // waypoint.
    static constexpr uint32_t kRouteEditInsertPoints = 0x1;
    static constexpr uint32_t kRouteEditReportRelease = 0x2;
    static constexpr uint32_t kRouteEditMovePoints = 0x4;
    static constexpr uint32_t kRouteEditLegValues = 0x8;   // leg currents, leg winds and offsets
    // The edit (a kRouteEdit bit) is on and releases are not reported.
    bool RouteEditAllows(uint32_t edit) const
    {
        return (m_routes.RouteEditOptions & (edit | kRouteEditReportRelease)) == edit;
    }
    // A dragged view pixel as a navigation value, measured from the boat's
    // pixel P (zero without a valid boat position); snap (pixels, 0 none):
    // nearer to P than this gives zero.
    CPolarVector GetDraggedCurrent(int32_t x, int32_t y, float snap) const;   // m/s
    CPoint2F GetDraggedWind(int32_t x, int32_t y, float snap) const;         // m/s, x north, y east
    // From the route point's pixel instead (no boat needed).
    CPoint2F GetDraggedLegVector(int32_t x, int32_t y, float snap, const CNavRoutePoint& point, bool tenfold) const;
    float GetDraggedDirection(int32_t x, int32_t y) const;                    // radians true
    float GetDraggedLength(int32_t x, int32_t y, float direction) const;     // metres along the true direction

    // ---- layer options: read through the getters; changed through the
    // Edit operations, which hand the options to `edit` (a callable taking
    // them by reference) and then call the change callback (NotifyChange),
    // so that every change repaints ----
    // Position circle, cursor line, compass needle, active-viewer marking,
    // logbook markers and scale bar.
    struct AnnotationOptions {
        bool DrawPositionCircle = false;
        bool DrawCursor = false;
        bool DrawCompassNeedle = false;
        bool DrawActiveViewer = false;
        bool DrawLogbook = false;
        bool DrawScaleBar = false;
        float CircleRadius = 0.0f;            // metres
        CGeoPos CircleCentre;                 // WGS 84
        int32_t ScaleBarWidth = 210;          // pixels
    };
    // The track list's tracks and the boat's recording track.
    struct TrackOptions {
        CTrackList* TrackList = nullptr;      // borrowed
        bool DrawTrackList = false;
        bool DrawBoatTrack = false;
        bool TrackLabels = false;             // handed to DrawTrack as its labels flag
        int32_t MinorMarkInterval = 0;        // seconds
        int32_t MajorMarkInterval = 0;        // seconds
    };
    // The units the painters show values in (unit ids).
    struct UnitOptions {
        uint32_t DepthUnit = 0x6800B;         // metre
        uint32_t DistanceUnit = 0x6800E;      // kilometre
        uint32_t SmallDistanceUnit = 0x6800B; // metre
        uint32_t SpeedUnit = 0x9800B;         // metre per second
    };
    // The AIS target layer.
    struct AISLayerOptions {
        uint32_t AISOptions = 0;              // bit 0 draws the layer; handed to the painter whole
        uint32_t SelectedAISTarget = 0;       // MMSI of the selected target
        float AISDistanceLimit = 0.0f;        // metres
        uint32_t OwnMMSI = 0;
    };
    // The own ship's symbol, its vectors and range rings.
    struct OwnShipLayerOptions {
        uint32_t OwnShipOptions = 1;          // bit 0 draws the own ship
        bool OwnShipSimpleMarker = false;
        float SymbolSizeFactor = 1.0f;        // own-ship and AIS symbols
        CPointArray HullOutline;              // metres relative to the antenna; nothing fills it
        float HullDistances[4] = {};          // metres from the antenna to the hull's ends
        float RingSpacing = 0.0f;             // metres, own-ship range rings
        int32_t RingCount = 0;
    };
    // How tracking keeps the tracked position in view. EditTracking moves
    // the view at once (as UpdateTracking does) and notifies once.
    struct TrackingOptions {
        Tracking TrackingMode = Tracking::tmNone;
        bool ZoomFlag = false;                // "TrackingZoom100": move onto the best chart
        bool TrackingFlag = false;            // track also while the boat is not running
        bool LookAhead = false;               // shift the tracked point against its motion
        float PlotPosition[2] = {0.5f, 0.5f}; // fractions of the view width and height
    };
    // The waypoint layer.
    struct WaypointLayerOptions {
        uint32_t WaypointOptions = 0;         // bit 0 draws the waypoint layer
        CWaypointDatabase* WaypointDatabase = nullptr;
        const CPtrList<CWaypoint>* WaypointLayerData = nullptr;   // waypoints to draw; nothing sets it
        CWaypoint* SpecialWaypoint1 = nullptr;
        CWaypoint* SpecialWaypoint2 = nullptr;
        int32_t MaxLabelWidth = 0;            // pixels; below 1 no limit
    };
    // The listed, the active and the edited route, and what the
    // route-editing tool may change (kRouteEdit bits).
    struct RouteLayerOptions {
        uint32_t RouteDisplayOptions = 0;     // bit 0 draws the listed routes
        uint32_t RouteStyleOptions = 0;
        uint32_t RouteEditOptions = 0;
        CRoutePlanList* RouteCollection = nullptr;
        const std::vector<const CRoute*>* RouteList = nullptr;   // routes to draw, by their plans' route
        CNavRoutePlan* EditedRoute = nullptr;
        CPolarDiagramSet* PolarSet = nullptr;
    };
    // The grid overlay.
    struct GridLayerOptions {
        uint32_t GridOptions = 0;
        int32_t ContourInterval = 500;
        CGridDataSet* GridData = nullptr;
        CGeoPos GridMarkerPosition;           // WGS 84
        DateTime GridTime = 0.0;              // 0.0: the stations' ViewTime
    };
    // The current stations and time series.
    struct StationLayerOptions {
        uint32_t StationOptions = 0;          // bit 0 draws the station layers
        CCurrentStationSet* StationSet = nullptr;
        CTimeSeriesSet* SeriesSet = nullptr;
        DateTime ViewTime = 0.0;              // time of the grid and station layers; nothing sets it
    };
    // The pen tool in use and how it works.
    struct PenToolOptions {
        Tool ToolMode = Tool::Pan;
        bool MultiSelect = false;             // the waypoint tool may draw a selection box
        MeasurementLabelMode DistanceMode = MeasurementLabelMode::Full;   // the measurement's labels
    };
    // The view's own colours, registered with the colour scheme while the
    // view lives (the scheme rewrites them); read only.
    struct ViewColours {
        uint32_t DangerousTargetColour = 0xFFFF0000;
        uint32_t TargetColour = 0xFFFFFF9F;
        uint32_t FrameColour = 0xFF000000;    // active-viewer marking: outer frame
        uint32_t FrameShade = 0x7F000000;     // inner frame, caption background
        uint32_t CaptionColour = 0x00FFFFFF;  // caption text, 0x00BBGGRR (a colour entry)
        uint32_t HullColour = 0x7F7F7F;       // 0xRRGGBB: own ship with a valid position
        uint32_t WarningColour = 0xFF3F3F;    // 0xRRGGBB: own ship without one; boat symbol fill of routes
    };
    const AnnotationOptions& Annotations() const { return m_annotations; }
    const TrackOptions& Tracks() const { return m_tracks; }
    const UnitOptions& Units() const { return m_units; }
    const AISLayerOptions& AIS() const { return m_ais; }
    const OwnShipLayerOptions& OwnShip() const { return m_ownShip; }
    const TrackingOptions& TrackingSettings() const { return m_tracking; }
    const WaypointLayerOptions& Waypoints() const { return m_waypoints; }
    const RouteLayerOptions& Routes() const { return m_routes; }
    const GridLayerOptions& Grid() const { return m_grid; }
    const StationLayerOptions& Stations() const { return m_stations; }
    const PenToolOptions& PenTools() const { return m_penTools; }
    const ViewColours& Colours() const { return m_colours; }
    template <class Edit> void EditAnnotations(Edit&& edit) { EditAndNotify(m_annotations, edit); }
    template <class Edit> void EditTracks(Edit&& edit) { EditAndFollow(m_tracks, edit); }
    template <class Edit> void EditUnits(Edit&& edit) { EditAndNotify(m_units, edit); }
    template <class Edit> void EditAIS(Edit&& edit) { EditAndNotify(m_ais, edit); }
    template <class Edit> void EditOwnShip(Edit&& edit) { EditAndNotify(m_ownShip, edit); }
    template <class Edit> void EditWaypoints(Edit&& edit) { EditAndNotify(m_waypoints, edit); }
    template <class Edit> void EditRoutes(Edit&& edit)
    {
        edit(m_routes);
        // The route tool's selected point and the last route hit may have
        // gone with their route.
        DropStaleRouteSelection();
        DropStaleHits();
        NotifyChange();
    }
    template <class Edit> void EditGrid(Edit&& edit)
    {
        const CGridDataSet* before = m_grid.GridData;
        edit(m_grid);
        // The cached wind lattice holds the series of the data set it was
        // built from.
        if (m_grid.GridData != before) DiscardGridGeometry();
        NotifyChange();
    }
    template <class Edit> void EditStations(Edit&& edit) { EditAndFollow(m_stations, edit); }
    template <class Edit> void EditPenTools(Edit&& edit) { EditAndNotify(m_penTools, edit); }
    template <class Edit> void EditTracking(Edit&& edit)
    {
        edit(m_tracking);
        // The view moves at once; the edit and the move are one change.
        MoveToTrackedPosition();
        NotifyChange();
    }

    // ---- pen state: read through the getters; only the view's pen
    // operations (the hit tests and the pen tools) change it ----
    // What the last hit test (HitTest) found under the pen. A result whose
    // item the view no longer reaches (DropStaleHits) is dropped after the
    // edits of the routes, stations, tracks and measurement and at every
    // pen-up; Attach and Detach drop them all. The view keeps the ids of
    // the route point, waypoint and measured point found, so a result is
    // never taken for an item that took its item's memory.
    struct HitResults {
        uint32_t AISHit = 0;                  // target found by the last hit test, 0 none
        CGeoPos* MeasurementHit = nullptr;
        CLogbookEntry* LogbookHit = nullptr;
        void* EnvironmentHit = nullptr;       // station or series point
        CWaypointObject* WaypointLabelHit = nullptr;
        CNavRoutePlan* RouteHitRoute = nullptr;
        CNavRoutePoint* RouteHitPoint = nullptr;
        RouteHit RouteHitKind = RouteHit::Nothing;
        int32_t RouteHitOffsetX = 0;          // handle minus pen position, pixels
        int32_t RouteHitOffsetY = 0;
    };
    // What the pen drags from pen-down to pen-up.
    struct PenDragState {
        Drag DragState = Drag::Nothing;
        int32_t DragOffsetX = 0;              // handle minus pen position at pen-down
        int32_t DragOffsetY = 0;
        CNavTrack* ReplayCandidateTrack = nullptr;   // the track and time a replay drag would choose
        DateTime ReplayCandidateTime = 0.0;
    };
    // Replay: the view shows a recorded track at a time instead of the boat.
    // The pen chooses it (kEventReplayChosen); owners through EditReplay.
    struct ReplayState {
        bool Replay = false;
        CNavTrack* ReplayTrack = nullptr;
        DateTime ReplayTime = 0.0;
    };
    const HitResults& Hits() const { return m_hits; }
    const PenDragState& PenDrag() const { return m_drag; }
    const ReplayState& Replaying() const { return m_replay; }
    template <class Edit> void EditReplay(Edit&& edit) { EditAndNotify(m_replay, edit); }
    // The pen tools, read only: only the view's pen operations drive them,
    // and the tools reach the view only through its CPenToolContext.
    // The distance-measurement tool: its points, the point bound to the
    // boat and the point its drag moves.
    const CMeasurementTool& Measurement() const { return m_measurement; }
    // The waypoint tool: the waypoint its drag moves and the selection a
    // selection box started with.
    const CWaypointTool& WaypointTool() const { return *m_waypointTool; }
    // The route tool: the selected point of the edited route.
    const CRouteTool& RouteTool() const { return *m_routeTool; }
    // The measured points (the tool owns them) for an owner that lays out
    // or clears a measurement: `edit` gets the list (CMeasuredPoints); a
    // point it takes out is no longer dragged, bound to the boat or the
    // last hit; repaints.
    template <class Edit> void EditMeasurement(Edit&& edit)
    {
        m_measurement.EditPoints(edit);
        DropStaleHits();
        NotifyChange();
    }

    // ---- fields the painters and the hit tests share, the model
    // references and the owner's callbacks ----
    // Where the painters drew what the pen can hit.
    CScreenItemArray AISScreenItems;          // one record per AIS target drawn
    CScreenHandle CurrentEndHandle;           // the ends of the own ship's vectors
    CScreenHandle HeadingEndHandle;
    CScreenHandle SpeedThroughWaterHandle;
    CScreenHandle FirstTackHandle;
    CScreenHandle SecondTackHandle;
    CScreenHandle WaterTrackHandle;
    CScreenHandle TrueWindHandle;
    CScreenHandle RelativeWindHandle;
    CTrackSegmentIndex BoatTrackRecord;       // the boat's recording track as last drawn
    // the grid layer's cached wind lattice
    CPtrList<CGridSampleCell> GridGeometry{ListOrder::Unsorted, nullptr, 1, ListOwnership::Owns,
                                           ListDuplicates::Allow};
    bool GridGeometryDirty = true;            // rebuilt at the next paint with a data set
    CVectorScale VectorScale;
    // the model (Attach)
    CNavBoat* Boat = nullptr;                 // borrowed
    CWaypointManager* WaypointManager = nullptr;
    CDrawnObjectList* DrawnObjects = nullptr;  // registered with (owned by) the manager
    CObjectSelection* Selection = nullptr;    // registered with (owned by) the manager
    // the owner's callbacks
    ItemCallback ItemEventCallback;           // the pen changed an item
    ItemCallback ItemTappedCallback;          // the pen tapped an item
    PaintObserver OnPaintLayer;

private:
    // The layers (QvNavChartViewDraw.cpp), each skipped when its switch is
    // off or its data is missing.
    void DrawWaypoints(CBmp32& target, const CGeodeticCalibration& view);
    void DrawLogbookMarkers(CBmp32& target, const CGeodeticCalibration& view);
    // The track list's tracks, then the boat's recording track.
    void DrawTracks(CBmp32& target, const CGeodeticCalibration& view);
    // Position circle, scale bar and compass needle.
    void DrawViewAnnotations(CBmp32& target, const CGeodeticCalibration& view);
    void DrawMeasurement(CBmp32& target, const CGeodeticCalibration& view);
    // The line from the boat to the pen's cursor (`boatPosition` null while
    // the boat has no valid position), then the selection box while the pen
    // drags one.
    void DrawPenLayers(CBmp32& target, const CGeodeticCalibration& view, const CGeoPos* boatPosition);
    // The route layers (QvNavChartViewRoutes.cpp); `boatPixel` is null
    // while the boat has no valid position.
    void DrawListedRoutes(CBmp32& target, const CGeodeticCalibration& view);
    void DrawActiveRoute(CBmp32& target, const CGeodeticCalibration& view, const CPoint2D* boatPixel);
    void DrawEditedRoute(CBmp32& target, const CGeodeticCalibration& view, const CPoint2D* boatPixel);
    CRouteDrawRequest BaseRouteRequest() const;
    // The grid overlay, then the current stations and time series.
    void DrawEnvironmentLayers(CBmp32& target, const CGeodeticCalibration& view);

    // Whether the paint draws the own ship (its switch, no replay, a valid
    // boat position), and whether it draws the full presentation, the only
    // one that places the vector handles (QvNavChartViewDraw.cpp).
    bool OwnShipDrawn() const;
    bool OwnShipVectorsDrawn() const { return OwnShipDrawn() && !m_ownShip.OwnShipSimpleMarker; }

    // -- hit test and pen tool helpers (QvNavChartViewHitTests.cpp, QvNavChartViewPenTools.cpp) --
    // The route test of HitTest: stores the route hit.
    void HitTestRoutes(int32_t x, int32_t y);
    // Pen-down of the route-editing tool (modifier bits 0 to 7).
    void EditRoute(int32_t modifiers, int32_t& error);
    // The tapped item, in a fixed priority, to the item-tapped callback.
    void ReportTappedItem();
    void FireItemEvent(void* item, int32_t kind) const;
    void FireItemTapped(void* item, int32_t kind, uint32_t identifier = 0) const;
    // A new selected route point: event 11 and the change callback.
    void SetActiveRoutePoint(CNavRoutePoint* point);
    enum class VectorHandleGroup { Ship, WaterAndWind };   // steps 5-9 and 11-13 of HitTest
    void HitTestVectorHandles(int32_t x, int32_t y, VectorHandleGroup group);
    uint32_t EditedRouteHitMask() const;
    RouteHit HitTestRouteHandles(const CNavRoutePoint& point, const CPoint2I& p, int32_t x, int32_t y, uint32_t mask,
                                int32_t& offsetX, int32_t& offsetY) const;
    CNavRoutePlan* ActiveRoutePlan() const;
    // The route tool forgets a selected point that is not one of the
    // edited route's (CRouteTool::FollowEditedRoute).
    void DropStaleRouteSelection();
    // Each hit result, and the replay candidate, kept only while the view
    // still reaches its item through what it shows now: the route hit's
    // plan (edited, active or listed) holding its point, a drawn waypoint,
    // a measured point (these three by their ids), a series of the series
    // set, an entry of the boat's logbook, a track of the track list (these
    // by address: they carry no id the view could go by).
    // What the owner or the model took away is thus never reported or
    // changed by the pen.
    void DropStaleHits();
    // The ids of what the hit test just found.
    void RememberHitIds();
    // The plan's point with this id, or null (a null plan holds none).
    static CNavRoutePoint* PlanPoint(const CNavRoutePlan* plan, uint64_t id);
    // The waypoint of the drawn-object list with this GUID, or null.
    CWaypoint* DrawnWaypoint(const GUID& guid) const;
    // Attach and Detach: every hit result and the replay candidate dropped.
    void ForgetHits();
    void ForgetRouteHit();
    bool ReachesRoutePlan(const CNavRoutePlan* plan) const;
    void StartDragAt(const CGeoPos& position, int32_t x, int32_t y);
    void TakeOverVectorHandle(int32_t x, int32_t y);
    bool ApplyDrag(int32_t m, int32_t x, int32_t y, int32_t& error);
    void PenUpPan(int32_t m, bool tap, int32_t x, int32_t y, int32_t& error);
    bool BoatPixel(CPoint2D& pixel, double& northAngle) const;

    // The frame along the target's border and the caption "active viewer".
    void DrawActiveViewerMarking(CBmp32& target);
    void RegisterColours();
    struct TrackingStep;
    // The tracking step without the change callback: while tracking, the
    // view moved (and turned) to put the tracked position at the tracking
    // point; false when it did not move.
    bool MoveToTrackedPosition();
    // The screen direction of motion, the speed and the new rotation of the
    // current mode; false when the mode has no step.
    bool ComputeTrackingStep(const CGeoPos& position, TrackingStep& step);
    TrackingStep FollowStep() const;
    void UnregisterColours();
    // The Edit operations: the record changed, then the change callback.
    template <class Record, class Edit> void EditAndNotify(Record& record, Edit& edit)
    {
        edit(record);
        NotifyChange();
    }
    // The same for a record that holds what hit results point into.
    template <class Record, class Edit> void EditAndFollow(Record& record, Edit& edit)
    {
        edit(record);
        DropStaleHits();
        NotifyChange();
    }
    // The colours the scheme dims in night mode, in the order they are
    // registered; CaptionColour is a colour entry of its own.
    static constexpr uint32_t ViewColours::*kSchemeColours[] = {
        &ViewColours::DangerousTargetColour, &ViewColours::TargetColour, &ViewColours::FrameColour,
        &ViewColours::FrameShade,            &ViewColours::HullColour,   &ViewColours::WarningColour,
    };
    void Notify(PaintLayer layer) const
    {
        if (OnPaintLayer.Function) OnPaintLayer.Function(OnPaintLayer.Context, layer);
    }

    std::array<std::unique_ptr<CFont>, kFontCount> m_fonts;
    AnnotationOptions m_annotations;
    TrackOptions m_tracks;
    UnitOptions m_units;
    AISLayerOptions m_ais;
    OwnShipLayerOptions m_ownShip;
    TrackingOptions m_tracking;
    WaypointLayerOptions m_waypoints;
    RouteLayerOptions m_routes;
    GridLayerOptions m_grid;
    StationLayerOptions m_stations;
    PenToolOptions m_penTools;
    ViewColours m_colours;
    HitResults m_hits;
    // Ids of the hit items that may be deleted and their memory reused.
    struct HitIds {
        uint64_t RoutePoint = 0;              // CNavRoutePoint::Id
        GUID WaypointLabel{};
        uint64_t MeasuredPoint = 0;           // CMeasuredPoints id
    } m_hitIds;
    PenDragState m_drag;

    // What the pen tools may read and change of the view (QvPenToolContext.h).
    class ToolContext final : public CPenToolContext {
    public:
        explicit ToolContext(CNavChartView& view) : m_view(view) {}
        const CNavChartView& View() const override { return m_view; }
        void FireItemEvent(void* item, int32_t kind) const override { m_view.FireItemEvent(item, kind); }
        void NotifyChange() override { m_view.NotifyChange(); }
        void NotifyScroll() override { m_view.NotifyScroll(); }
        CWaypoint* SelectedWaypoint(const GUID& guid) const override;
        CWaypoint* ModelWaypoint(const GUID& guid) const override;
        CNavRoutePoint* EditedRoutePoint(uint64_t id) const override
        {
            return PlanPoint(m_view.m_routes.EditedRoute, id);
        }

    private:
        CNavChartView& m_view;
    };
    ToolContext m_toolContext{*this};
    CMeasurementTool m_measurement{m_toolContext};
    std::unique_ptr<CWaypointTool> m_waypointTool;
    std::unique_ptr<CRouteTool> m_routeTool;
    ReplayState m_replay;
};

// CNavChartView::Draw: the charts, then every overlay layer in a fixed
// order, then the active-viewer marking. Each layer is a free painter of its
// overlay unit that gets the target, the view calibration and what it draws;
// the view keeps no drawing state of its own besides the fields the painters
// fill (AIS screen items, vector handles, the drawn waypoints).
//
// Layer order (bottom to top): charts; grid overlay; current stations, time
// series; logbook markers; waypoints; listed routes; active route; track
// list; boat's track; edited route; position circle; scale bar, compass
// needle; AIS targets; own ship; distance measurement; cursor; selection
// box; active-viewer marking. Without a view calibration only the charts and
// the marking are drawn.
//
// Sections: the boat on the view; the paint; the active-viewer marking.
#include "QvLibC/ChartView/QvNavChartView.h"

#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/ChartView/QvAisTargetLayer.h"
#include "QvLibC/ChartView/QvChartAnnotations.h"
#include "QvLibC/ChartView/QvOwnShipLayer.h"
#include "QvLibC/ChartView/QvTrackLayer.h"
#include "QvLibC/ChartView/QvWaypointLayer.h"
#include "QvLibC/Graphics/QvPixelBlends.h"
#include "QvLibC/Nav/QvAisTargetList.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/Nav/QvNavClock.h"
#include "QvLibC/Nav/QvTrackList.h"
#include "QvLibC/Nav/QvObjectSelection.h"
#include "platform/DeviceContext.h"
#include "QvLibC/UI/QvScreenScale.h"
#include "platform/TextDrawing.h"

#include <algorithm>

namespace {

// -- the boat on the view ------------------------------------------------------------

// Where the boat is this paint; read once, used by every layer that places
// something at the boat.
struct NavChartViewBoatOnView {
    CGeoPos position;
    bool valid = false;
    CPoint2D pixel;             // view pixel, valid only with `valid`
};

NavChartViewBoatOnView LocateBoat(const CNavBoat* boat, const CGeodeticCalibration& view)
{
    NavChartViewBoatOnView located;
    if (!boat) return located;
    located.position = boat->Position();
    located.valid = boat->PositionValid();
    if (located.valid) view.GeoToPixel(located.pixel, located.position);
    return located;
}

// -- the ship layers --------------------------------------------------------------------

CAisLayerSettings NavChartViewAisSettings(CNavChartView& view)
{
    CAisLayerSettings settings;
    settings.smallDistanceUnit = view.Units().SmallDistanceUnit;
    settings.selectedMmsi = view.AIS().SelectedAISTarget;
    settings.labelFont = view.Font(CNavChartView::ViewFont::AISLabels).Handle();
    settings.options = view.AIS().AISOptions;
    settings.sizeFactor = view.OwnShip().SymbolSizeFactor;
    settings.ownMmsi = view.AIS().OwnMMSI;
    settings.distanceLimit = view.AIS().AISDistanceLimit;
    settings.targetColour = view.Colours().TargetColour;
    settings.dangerousColour = view.Colours().DangerousTargetColour;
    return settings;
}

// The full own-ship presentation of the attached boat (`boat.valid`).
COwnShipScene NavChartViewOwnShipScene(const CNavChartView& view, const NavChartViewBoatOnView& boat)
{
    const CNavBoat& ship = *view.Boat;
    COwnShipScene scene;
    scene.pixel = boat.pixel;
    scene.position = boat.position;
    scene.frame = &ship.HorizontalFrame();
    scene.positionValid = OwnShipPositionValid(ship);
    scene.vectors = &ship.Vectors();
    scene.motion = ship.Motion();
    scene.options = view.OwnShip().OwnShipOptions;
    scene.ringCount = view.OwnShip().RingCount;
    scene.ringSpacing = view.OwnShip().RingSpacing;
    scene.cpaLimit = ship.AisTargets().cpaLimit;
    scene.anyDangerous = ship.AisTargets().anyDangerous != 0;
    scene.sizeFactor = view.OwnShip().SymbolSizeFactor;
    scene.hullOutline = {view.OwnShip().HullOutline.Items(), static_cast<std::size_t>(view.OwnShip().HullOutline.Count())};
    // The two sums of the hull distances: the third and fourth, the first and second.
    scene.hullBeam = view.OwnShip().HullDistances[2] + view.OwnShip().HullDistances[3];
    scene.hullLength = view.OwnShip().HullDistances[0] + view.OwnShip().HullDistances[1];
    scene.hullColour = view.Colours().HullColour;
    scene.warningColour = view.Colours().WarningColour;
    const CNavBoat::LookAhead& ahead = ship.GetLookAhead();
    scene.reference = {ahead.position, ahead.heading, ahead.valid};
    scene.noRouteActive = ship.Router() == nullptr;
    return scene;
}

// The view's vector handles in the order of OwnShipHandle.
COwnShipHandles NavChartViewOwnShipHandles(CNavChartView& view)
{
    return {&view.CurrentEndHandle, &view.WaterTrackHandle, &view.SpeedThroughWaterHandle, &view.HeadingEndHandle,
            &view.TrueWindHandle,   &view.RelativeWindHandle, &view.FirstTackHandle,       &view.SecondTackHandle};
}

// -- the active-viewer marking -------------------------------------------------------

// Empty slots fall back to English (German has none of its own).
const CLanguageText kActiveViewerText = {{"active viewer", "actief venster", "", "", "", "", "", ""}};

// Blends the colour over the pixels of [left, right) x [top, bottom),
// clipped to the bitmap.
void BlendActiveViewerRect(CBmp32& target, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, target.Width());
    bottom = std::min(bottom, target.Height());
    for (int32_t y = top; y < bottom; ++y) {
        uint32_t* row = target.Row(y);
        for (int32_t x = left; x < right; ++x) row[x] = PixelBlend::AlphaBlend(row[x], colour, 0);
    }
}

// A one-pixel frame along the inside of [left, right) x [top, bottom).
void BlendActiveViewerFrame(CBmp32& target, int32_t left, int32_t top, int32_t right, int32_t bottom,
                            uint32_t colour)
{
    BlendActiveViewerRect(target, left, top, right, top + 1, colour);
    BlendActiveViewerRect(target, left, bottom - 1, right, bottom, colour);
    BlendActiveViewerRect(target, left, top + 1, left + 1, bottom - 1, colour);
    BlendActiveViewerRect(target, right - 1, top + 1, right, bottom - 1, colour);
}

// The target's device context for the length of a scope: its kept one, or
// one made for the scope.
class NavChartViewTextContext {
public:
    explicit NavChartViewTextContext(CBmp32& target) : m_target(target), m_dc(target.DCCreate()) {}
    ~NavChartViewTextContext() { m_target.DCRelease(); }
    NavChartViewTextContext(const NavChartViewTextContext&) = delete;
    NavChartViewTextContext& operator=(const NavChartViewTextContext&) = delete;
    platform::DeviceContext& DC() const { return *m_dc; }

private:
    CBmp32& m_target;
    platform::DeviceContext* m_dc;
};

} // namespace

// -- the paint ---------------------------------------------------------------------------

void CNavChartView::Draw(CBmp32& target)
{
    Notify(PaintLayer::Charts);
    CMXJ2ChartViewer::Draw(target);
    if (const CGeodeticCalibration* view = ViewCalibration()) {
        const NavChartViewBoatOnView boat = LocateBoat(Boat, *view);
        // A measurement point bound to the boat follows it, unless the pen
        // is dragging that very point.
        if (boat.valid) m_measurement.FollowBoat(boat.position);
        DrawEnvironmentLayers(target, *view);
        DrawLogbookMarkers(target, *view);
        DrawWaypoints(target, *view);
        const CPoint2D* boatPixel = boat.valid ? &boat.pixel : nullptr;
        DrawListedRoutes(target, *view);
        DrawActiveRoute(target, *view, boatPixel);
        DrawTracks(target, *view);
        DrawEditedRoute(target, *view, boatPixel);
        DrawViewAnnotations(target, *view);
        if (!m_replay.Replay && (m_ais.AISOptions & AisOptionDraw) != 0 && Boat) {
            Notify(PaintLayer::AISTargets);
            DrawAISTargets(target, *view, VectorScale, Boat->AisTargets(), NavChartViewAisSettings(*this),
                           AISScreenItems);
        }
        if (OwnShipDrawn()) {
            Notify(PaintLayer::OwnShip);
            if (OwnShipVectorsDrawn())
                DrawOwnShip(target, *view, VectorScale, NavChartViewOwnShipScene(*this, boat),
                            NavChartViewOwnShipHandles(*this));
            else
                DrawOwnShipMarker(target, *view, boat.pixel, *Boat);
        }
        DrawMeasurement(target, *view);
        DrawPenLayers(target, *view, boat.valid ? &boat.position : nullptr);
    }
    DrawActiveViewerMarking(target);
}

// -- the layers ----------------------------------------------------------------------------------

bool CNavChartView::OwnShipDrawn() const
{
    return (m_ownShip.OwnShipOptions & OwnShipOptionDraw) != 0 && !m_replay.Replay && Boat != nullptr &&
           Boat->PositionValid();
}

void CNavChartView::DrawWaypoints(CBmp32& target, const CGeodeticCalibration& view)
{
    if (!m_waypoints.WaypointLayerData) return;
    const CWaypointLayerView layerView{view, ViewCentrePosition(), ViewerBit(), ViewScale(), ViewRadius(),
                                       m_waypoints.MaxLabelWidth};
    if (m_penTools.ToolMode == Tool::PanEdit) {
        Notify(PaintLayer::Waypoints);
        DrawWaypointLayerEdit(target, layerView, *m_waypoints.WaypointLayerData, m_waypoints.SpecialWaypoint1, m_waypoints.SpecialWaypoint2, DrawnObjects);
    } else if ((m_waypoints.WaypointOptions & kWaypointOptionDraw) != 0 || m_penTools.ToolMode == Tool::Waypoints) {
        Notify(PaintLayer::Waypoints);
        const bool waypointTool = m_penTools.ToolMode == Tool::Waypoints;
        const CPtrList<CWaypoint>* selection = waypointTool && Selection ? &Selection->Items() : nullptr;
        DrawWaypointLayer(target, layerView, *m_waypoints.WaypointLayerData, selection, m_waypoints.WaypointOptions,
                          waypointTool ? WaypointBox::Yes : WaypointBox::No, DrawnObjects);
    }
}

// -- the active-viewer marking -------------------------------------------------------------

void CNavChartView::DrawLogbookMarkers(CBmp32& target, const CGeodeticCalibration& view)
{
    if (!m_annotations.DrawLogbook || !Boat || !Boat->Logbook) return;
    Notify(PaintLayer::Logbook);
    ::DrawLogbookLayer(target, view, *Boat->Logbook, Font(ViewFont::Logbook).Handle());
}

void CNavChartView::DrawTracks(CBmp32& target, const CGeodeticCalibration& view)
{
    TrackLayerOptions options;
    options.majorMarkInterval = m_tracks.MajorMarkInterval;
    options.minorMarkInterval = m_tracks.MinorMarkInterval;
    options.utcOffset = NavDisplayTimeOffset();
    options.labels = m_tracks.TrackLabels;
    options.font = Font(ViewFont::TrackLabels).Handle();
    options.replayTime = m_replay.ReplayTime;
    if (m_tracks.DrawTrackList && m_tracks.TrackList) {
        Notify(PaintLayer::TrackList);
        options.replay = m_replay.Replay;
        for (int32_t i = m_tracks.TrackList->Count() - 1; i >= 0; --i) {
            CTrackSegmentIndex& entry = m_tracks.TrackList->Entry(i);
            options.replayedTrack = entry.Track() != nullptr && entry.Track() == m_replay.ReplayTrack;
            ::DrawTrack(target, view, ViewCentrePosition(), ViewScale(), ViewRadius(), entry, options);
        }
    }
    CNavTrack* recording = Boat ? Boat->RecordingTrack : nullptr;
    if (!m_tracks.DrawBoatTrack || !recording) {
        // Not drawn: the record keeps no pointer to a track that may go.
        BoatTrackRecord.SetTrack(nullptr);
        return;
    }
    Notify(PaintLayer::BoatTrack);
    if (BoatTrackRecord.Track() != recording) BoatTrackRecord.SetTrack(recording);
    options.replay = false;
    options.replayedTrack = false;
    ::DrawTrack(target, view, ViewCentrePosition(), ViewScale(), ViewRadius(), BoatTrackRecord, options);
}

void CNavChartView::DrawViewAnnotations(CBmp32& target, const CGeodeticCalibration& view)
{
    if (m_annotations.DrawPositionCircle) {
        Notify(PaintLayer::PositionCircle);
        CPoint2D centre;
        view.GeoToPixel(centre, m_annotations.CircleCentre);
        ::DrawPositionCircle(target, centre, m_annotations.CircleRadius, ViewScale());
    }
    constexpr int32_t kScaleBarCorner = 5;        // reference units from the top-left
    constexpr int32_t kNeedleX = 25;              // reference units
    constexpr int32_t kNeedleBelowScaleBar = 60;
    constexpr int32_t kNeedleAlone = 25;
    if (m_annotations.DrawScaleBar) {
        Notify(PaintLayer::ScaleBar);
        ::DrawScaleBar(target, ScaleX(kScaleBarCorner), ScaleY(kScaleBarCorner), m_annotations.ScaleBarWidth,
                       ViewScale(), m_units.DistanceUnit, m_units.SmallDistanceUnit, Font(ViewFont::ScaleBar).Handle());
    }
    if (m_annotations.DrawCompassNeedle) {
        Notify(PaintLayer::CompassNeedle);
        const int32_t needleY = m_annotations.DrawScaleBar ? kNeedleBelowScaleBar : kNeedleAlone;
        const CPoint2D centre{static_cast<double>(ScaleX(kNeedleX)), static_cast<double>(ScaleY(needleY))};
        ::DrawCompassNeedle(target, centre, view.GetNorthAngle(ViewCentrePixel()));
    }
}

void CNavChartView::DrawMeasurement(CBmp32& target, const CGeodeticCalibration& view)
{
    if (m_measurement.Points().Count() == 0) return;
    Notify(PaintLayer::DistanceMeasurement);
    ::DrawDistanceMeasurement(target, view, m_measurement.Points(), m_units.SmallDistanceUnit, m_units.DistanceUnit,
                              Font(ViewFont::MeasurementLarge).Handle(), Font(ViewFont::MeasurementLargeThin).Handle(),
                              Font(ViewFont::MeasurementSmall).Handle(), Font(ViewFont::MeasurementSmallThin).Handle(),
                              m_penTools.DistanceMode);
}

void CNavChartView::DrawPenLayers(CBmp32& target, const CGeodeticCalibration& view, const CGeoPos* boatPosition)
{
    // CursorMoved: the base viewer's cursor is valid once a pen move placed it.
    if (m_annotations.DrawCursor && CursorMoved() && boatPosition && m_penTools.ToolMode != Tool::Measurement) {
        Notify(PaintLayer::Cursor);
        ::DrawCursor(target, view, *boatPosition, CursorPosition(), m_units.SmallDistanceUnit, m_units.DistanceUnit,
                     Font(ViewFont::Cursor).Handle());
    }
    if (m_drag.DragState == Drag::SelectionBox) {
        Notify(PaintLayer::SelectionBox);
        ::DrawSelectionBox(target, PenDownX(), PenDownY(), CursorX(), CursorY());
    }
}

void CNavChartView::DrawActiveViewerMarking(CBmp32& target)
{
    const int32_t width = target.Width();
    const int32_t height = target.Height();
    if (!m_annotations.DrawActiveViewer || width <= 2 || height <= 2) return;
    Notify(PaintLayer::ActiveViewer);
    BlendActiveViewerFrame(target, 0, 0, width, height, m_colours.FrameColour);
    if (width <= 4 || height <= 4) return;
    BlendActiveViewerFrame(target, 1, 1, width - 1, height - 1, m_colours.FrameShade);

    const CStr caption = GetLanguageString(kActiveViewerText);
    CFont& font = Font(ViewFont::Caption);
    platform::PixelSize size;
    target.GetTextExtent(caption, font.Handle(), size);
    const int32_t shadeWidth = std::min(size.cx + 4, width - 2);
    BlendActiveViewerRect(target, 2, height - 2 - size.cy, 2 + shadeWidth, height - 2, m_colours.FrameShade);

    NavChartViewTextContext text(target);
    platform::DeviceContext& dc = text.DC();
    platform::Font* previousFont = dc.SelectFont(font.Handle());
    const platform::ColourRef previousColour = dc.SetTextColour(m_colours.CaptionColour);
    const platform::BackgroundMode previousMode = dc.SetBackgroundMode(platform::BackgroundMode::Transparent);
    const char16_t* wide = caption.WideText();
    platform::TextOut(dc, 3, height - size.cy - 1, wide ? std::u16string_view(wide) : std::u16string_view());
    dc.SetBackgroundMode(previousMode);
    dc.SetTextColour(previousColour);
    dc.SelectFont(previousFont);
}

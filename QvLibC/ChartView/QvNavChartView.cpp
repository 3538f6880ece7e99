// Sections: fonts; construction and destruction; the model; calibration
// changes.
#include "QvLibC/ChartView/QvNavChartView.h"
#include "QvLibC/ChartView/QvRouteTool.h"
#include "QvLibC/ChartView/QvWaypointTool.h"

#include "QvLibC/Graphics/QvColourScheme.h"
#include "QvLibC/Nav/QvDrawnObjectList.h"
#include "QvLibC/Nav/QvObjectSelection.h"
#include "QvLibC/Nav/QvWaypointManager.h"

#include <memory>

// -- fonts ----------------------------------------------------------------------------

namespace {

struct NavChartViewFontRow {
    int32_t points;
    int32_t style;
};

// In the order of CNavChartView::ViewFont.
constexpr NavChartViewFontRow kNavChartViewFonts[CNavChartView::kFontCount] = {
    {7, kFontBold},                 // AIS labels
    {10, kFontBold},                // cursor
    {10, kFontBold},                // measurement
    {10, 0},
    {7, kFontBold},
    {7, 0},
    {8, 0},                         // grid and current stations
    {7, 0},                         // routes and time series
    {7, kFontBold},
    {7, kFontBold | kFontItalic},
    {6, kFontBold | kFontItalic},
    {7, 0},                         // scale bar
    {7, 0},                         // track labels
    {7, 0},                         // logbook
    {7, 0},                         // active-viewer caption
};

constexpr const char* kNavChartViewFontFace = "Tahoma";

} // namespace

// -- construction and destruction -----------------------------------------------------

CNavChartView::CNavChartView(void* owner, uint16_t viewerBit)
    : CMXJ2ChartViewer(owner, viewerBit), m_waypointTool(std::make_unique<CWaypointTool>(m_toolContext)),
      m_routeTool(std::make_unique<CRouteTool>(m_toolContext))
{
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        m_fonts[i] = std::make_unique<CFont>(kNavChartViewFontFace, kNavChartViewFonts[i].points,
                                             kNavChartViewFonts[i].style);
    }
    RegisterColours();
}

CNavChartView::~CNavChartView()
{
    Detach();
    UnregisterColours();
    VectorScale = CVectorScale();
    GridGeometry.SetCapacity(0);
    for (auto font = m_fonts.rbegin(); font != m_fonts.rend(); ++font) font->reset();
    m_measurement.Clear();
    m_hits.MeasurementHit = nullptr;
    m_ownShip.HullOutline.Free();
    AISScreenItems.Free();
}

// The colour scheme dims these in night mode; without a scheme (a test that
// brings up no toolkit) they keep their day values.
void CNavChartView::RegisterColours()
{
    if (!ColourScheme) return;
    for (uint32_t ViewColours::*colour : kSchemeColours) ColourScheme->RegisterColour(&(m_colours.*colour));
    ColourScheme->AddColourEntry(&m_colours.CaptionColour);
}

void CNavChartView::UnregisterColours()
{
    if (!ColourScheme) return;
    for (uint32_t ViewColours::*colour : kSchemeColours) ColourScheme->UnregisterColour(&(m_colours.*colour));
    ColourScheme->UnregisterColourEntry(&m_colours.CaptionColour);
}

// -- the model --------------------------------------------------------------------------

void CNavChartView::Attach(CWaypointManager* manager, void*, CNavBoat* boat)
{
    ForgetHits();
    WaypointManager = manager;
    Boat = boat;
    m_waypoints.WaypointDatabase = nullptr;
    m_routes.RouteCollection = nullptr;
    m_grid.GridData = nullptr;
    m_stations.StationSet = nullptr;
    m_routes.PolarSet = nullptr;
    m_stations.SeriesSet = nullptr;
    if (!manager) {
        DrawnObjects = nullptr;
        Selection = nullptr;
        return;
    }
    DrawnObjects = &manager->AddDrawnList(
        std::make_unique<CDrawnObjectList>(CDrawnObjectList::kDefaultCapacity, ViewerBit(), *manager));
    Selection = &manager->AddSelection(
        std::make_unique<CObjectSelection>(CObjectSelection::kDefaultCapacity, ViewerBit(), *manager));
}

void CNavChartView::Detach()
{
    // The two lists stay registered with the manager, which frees them.
    Selection = nullptr;
    m_waypointTool->Detach();
    DrawnObjects = nullptr;
    m_waypoints.WaypointDatabase = nullptr;
    WaypointManager = nullptr;
    m_stations.StationSet = nullptr;
    m_grid.GridData = nullptr;
    m_routes.RouteCollection = nullptr;
    m_tracks.TrackList = nullptr;
    Boat = nullptr;
    ForgetHits();
}

// What the last hit test found lay in the model (or was reached through
// it) and goes with it, unread: the model may be on its way out.
void CNavChartView::ForgetHits()
{
    m_hits = HitResults{};
    m_hitIds = HitIds{};
    m_drag.ReplayCandidateTrack = nullptr;
}

// -- calibration changes ------------------------------------------------------------------

void CNavChartView::OnCalibrationChanged()
{
    VectorScale.ViewScale = float(ViewScale());
    // The wind lattice lies in screen coordinates of the old calibration.
    DiscardGridGeometry();
}

void CNavChartView::DiscardGridGeometry()
{
    GridGeometry.SetCapacity(0);
    GridGeometryDirty = true;
}

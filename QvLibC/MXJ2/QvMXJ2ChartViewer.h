// QvMXJ2ChartViewer.h: shows a set of MXJ2 charts through one view
// calibration.
//
// Keeps the charts handed to it (not owned), decides which show in the view
// and how they stack (front chart first, back chart last, then the chart
// whose pixels best fit the view's, the more detailed, the title, the
// entry's address), draws them into a back buffer of the view's size, and
// knows the charts under the cursor. The view moves (QvMXJ2ChartViewerNavigation.cpp)
// by building a new three-point calibration whose pixel points are the
// view's top-left, top-right and bottom-right corners.
//
// Frames: view pixels x right, y down, centres at whole numbers; positions
// WGS 84 in radians; view scale in metres per pixel; rotation in radians,
// the view's x axis counter-clockwise from grid east (as the calibration's).
// Colours: 0xAARRGGBB words (registered with the colour scheme).
//
// User-interface thread only.
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Geodesy/QvGeodeticCalibration.h"
#include "QvLibC/Geometry/QvPoint2D.h"
#include "QvLibC/Geometry/QvPoint3D.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "platform/WindowHandle.h"

#include <cstdint>
#include <memory>
#include <vector>

class CColourScheme;
class CMXJ2Chart;
class CMXJ2ChartViewer;
class CTileManager;

// One chart in the viewer.
class CChartViewEntry {
public:
    uint8_t Opacity = 255;                      // 0 hides, 1..254 constant alpha
    CMXJ2Chart* Chart = nullptr;                // not owned; null while being removed
    std::vector<CChartViewEntry*> Contained;    // charts wholly inside this opaque one
    bool Drawn = false;
    double Coverage = 0.0;
    bool BorderCutsView = false;
    bool Compared = false;
    bool ClipToBorder = true;                   // border polygon, else the image rectangle
    CMXJ2ChartViewer* Viewer = nullptr;
    double Magnification = 0.0;                 // view pixels per chart pixel
};

class CMXJ2ChartViewer : public CObject {
public:
    // function(context, owner).
    struct Callback {
        void (*Function)(void* context, void* owner) = nullptr;
        void* Context = nullptr;
    };

    static constexpr double kLargestViewScale = 4000.0;   // metres per pixel
    static constexpr double kSmallestViewScale = 0.2;

    CMXJ2ChartViewer(void* owner, uint16_t viewerBit);
    ~CMXJ2ChartViewer() override;
    CMXJ2ChartViewer(const CMXJ2ChartViewer&) = delete;
    CMXJ2ChartViewer& operator=(const CMXJ2ChartViewer&) = delete;

    // -- charts --
    // The chart's entry; a chart added before returns its first entry.
    CChartViewEntry* AddChart(CMXJ2Chart* chart);
    void RemoveChart(int32_t index);
    void RemoveAllCharts();
    int32_t ChartCount() const { return int32_t(m_entries.size()); }
    CChartViewEntry* Entry(int32_t index) const { return m_entries[size_t(index)].get(); }

    // An update bracket (nestable): inside it no rebuild and no change
    // callback; the outermost EndUpdate does them once.
    void BeginUpdate();
    void EndUpdate();
    void Refresh();
    void Invalidate();
    // The change callback (inside a bracket none: EndUpdate calls it).
    void NotifyChange();
    void NotifyScroll();

    // The top visible chart's entry containing the position, or null.
    CChartViewEntry* GetVisibleChartAt(const CGeoPos& position);
    // Of all charts containing the position, the most detailed, or null.
    CMXJ2Chart* FindBestChart(const CGeoPos& position);
    void SetCursorPos(int32_t x, int32_t y);
    void OnColoursChanged();

    // -- drawing --
    virtual void OnCalibrationChanged() {}
    virtual void PenDown(int32_t, int32_t, int32_t x, int32_t y, int32_t& error);
    virtual void ClearCursorMoved();
    virtual void PenMove(uint32_t flags, int32_t x, int32_t y, int32_t& error);
    virtual void PenUp(int32_t, int32_t, int32_t x, int32_t y, int32_t& error);
    // The pen as the pen operations left it: the pen-down point, whether the
    // pen is down, the Manhattan distance (pixels) of the last point from the
    // pen-down point and the movement of the last move while it was down.
    bool PenIsDown() const { return m_penDown; }
    int32_t PenDownX() const { return m_penDownX; }
    int32_t PenDownY() const { return m_penDownY; }
    int32_t DragDistance() const { return m_dragDistance; }
    int32_t LastMoveX() const { return m_lastDx; }
    int32_t LastMoveY() const { return m_lastDy; }
    // Rebuilds the back buffer when needed, copies it into the target and
    // draws the borders asked for.
    virtual void Draw(CBmp32& target);
    // The same with the view's top-left at (x, y) of the target (a control
    // that does not start at the window's corner).
    void DrawAt(CBmp32& target, int32_t x, int32_t y);

    // -- navigation (QvMXJ2ChartViewerNavigation.cpp) --
    void CreateCalibration(CGeodeticCalibration& calibration, const CCoordinateSystem& system, const CPoint2D& g1,
                           const CPoint2D& g2, const CPoint2D& g3) const;
    void SetCalibration(const CGeodeticCalibration* calibration);
    void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
    void Scroll(const CPoint2D& offset);
    void ScrollBy(int32_t dx, int32_t dy);
    void SetPositionAt(const CGeoPos& position, const CPoint2D& point, double rotation);
    void SetRotation(double rotation);
    void Zoom(double factor, const CPoint2D& point);
    void ShowChart(CMXJ2Chart* chart);
    bool ShowBestChart(const CGeoPos& position, const CPoint2D& point);
    bool ShowBestChartRotated(const CGeoPos& position, const CPoint2D& point, double rotation);
    void GotoPosition(const CGeoPos& position, const CPoint2D& point);
    void GotoPositionRotated(const CGeoPos& position, const CPoint2D& point, double rotation);

    // -- state --
    const CGeodeticCalibration* ViewCalibration() const { return m_viewCalibration.get(); }
    const std::vector<CChartViewEntry*>& VisibleEntries() const { return m_visible; }
    const std::vector<CChartViewEntry*>& EntriesUnderCursor() const { return m_underCursor; }
    CChartViewEntry* HighlightedEntry() const { return m_highlighted; }
    const CBmp32& BackBuffer() const { return m_backBuffer; }
    double ViewScale() const { return m_viewScale; }
    double ViewRadius() const { return m_viewRadius; }
    double Rotation() const { return m_rotation; }
    const CGeoPos& ViewCentrePosition() const { return m_viewCentrePosition; }
    const CPoint2D& ViewCentrePixel() const { return m_viewCentrePixel; }
    const CGeoPos& CursorPosition() const { return m_cursorPosition; }
    // The cursor's pixel: the last pen point (or the tap-and-hold point).
    int32_t CursorX() const { return m_cursorX; }
    int32_t CursorY() const { return m_cursorY; }
    // Whether the cursor counts as valid: a pen move placed it and nothing
    // cleared it since (ClearCursorMoved).
    bool CursorMoved() const { return m_cursorMoved; }
    int32_t ViewWidth() const { return m_viewWidth; }
    uint16_t ViewerBit() const { return m_viewerBit; }
    int32_t ViewHeight() const { return m_viewHeight; }
    bool RedrawNeeded() const { return m_redrawNeeded; }
    uint32_t MixedBackground() const { return m_mixedBackground; }
    int32_t CompareCharts(const CChartViewEntry* a, const CChartViewEntry* b) const;

    // Set directly by owners.
    uint32_t BorderColour = 0xFF800000;
    uint32_t TintColour = 0x00000000;
    uint32_t HighlightColour = 0xFFFF0000;
    uint32_t BackgroundColour = 0xFF808080;
    CMXJ2Chart* FrontChart = nullptr;
    CMXJ2Chart* BackChart = nullptr;
    bool DrawBorders = false;
    bool Highlight = false;
    bool SortEnabled = true;                    // the visible charts are sorted only while set
    Callback OnChange, OnScroll, OnCalibration, OnZoom;
    CTileManager* TileManager = nullptr;
    platform::WindowHandle RequesterWindow = platform::WindowHandle::None;

private:
    void Call(const Callback& callback) { if (callback.Function) callback.Function(callback.Context, m_owner); }
    void ReleaseTiles(CChartViewEntry& entry);
    void Rebuild();
    void UpdateChartList();
    void UpdateChartsAtCursor();
    void BuildVisibleCharts(const CGeodeticCalibration& view, std::vector<CChartViewEntry*>& list);
    void DrawCharts(const std::vector<CChartViewEntry*>& list);
    void DrawChartBorder(CBmp32& target, CMXJ2Chart& chart, bool useBorder, uint32_t colour,
                         CPoint2D offset = {}) const;
    bool Contains(CChartViewEntry& entry, const CGeoPos& position) const;
    void MapPixels(const CPoint2D (&pixels)[3], CPoint2D (&projected)[3]) const;
    void InstallFromPixels(const CPoint2D (&pixels)[3]);
    // The colour scheme's listener: the colours follow every mode change.
    void OnColourModeChanged(CColourScheme& scheme, int32_t mode);

    void* m_owner;
    uint16_t m_viewerBit;
    bool m_redrawNeeded = true;
    CPoint3D m_viewCentreVector;
    CBmp32 m_backBuffer{0, 0, KeepDC::Yes};
    std::vector<std::unique_ptr<CChartViewEntry>> m_entries;
    std::vector<CChartViewEntry*> m_underCursor;
    std::vector<CChartViewEntry*> m_visible;
    uint32_t m_mixedBackground = 0xFF808080;
    CChartViewEntry* m_highlighted = nullptr;
    CChartViewEntry* m_firstUnderCursor = nullptr;
    CPoint2D m_cursorProjected;
    int32_t m_updateNesting = 0;
    bool m_listUpdatePending = false;
    std::unique_ptr<CGeodeticCalibration> m_viewCalibration;
    CGeoPos m_viewCentrePosition;
    CPoint2D m_viewCentrePixel{-0.5, -0.5};
    double m_viewScale = 0.0;
    double m_viewRadius = 0.0;
    bool m_penDown = false;
    int32_t m_dragDistance = 0;
    int32_t m_lastDx = 0, m_lastDy = 0;
    int32_t m_penDownX = 0, m_penDownY = 0;
    int32_t m_viewHeight = 0;
    int32_t m_cursorX = 0, m_cursorY = 0;
    bool m_cursorMoved = false;
    CGeoPos m_cursorPosition;
    int32_t m_viewWidth = 0;
    double m_rotation = 0.0;
};

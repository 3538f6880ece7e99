// QvMXJ2Chart.h: one MXJ2 chart opened for display.
//
// Owns the chart information read from the file and the calibration between
// its full-resolution pixels and positions, and keeps a small geometric
// summary (centre unit vector, radius, metres per pixel) with which the
// chart viewer rejects far charts cheaply. Draw (QvMXJ2ChartDraw.cpp) paints
// the chart's tiles, which come from the tile manager, into the view.
//
// Frames: chart and view pixels x right, y down, centres at whole numbers
// (an image of w x h covers -0.5 .. w - 0.5); positions WGS 84 in radians;
// radius and chart scale in metres (the sphere of GreatCircleDistance).
//
// User-interface thread only. The tile manager's worker never touches a
// chart; it compares the chart pointer only as an identity.
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Geodesy/QvGeodeticCalibration.h"
#include "QvLibC/Geometry/QvPoint2D.h"
#include "QvLibC/Geometry/QvPoint3D.h"
#include "QvLibC/Geometry/QvPolygonEdge.h"
#include "QvLibC/Geometry/QvRectD.h"
#include "QvLibC/MXJ2/QvMXJ2ChartInfo.h"
#include "platform/WindowHandle.h"

#include <cstdint>
#include <memory>

class CBmp32;
struct CCoordinateSystem;
class CTileManager;

// Where the view's corners land in chart pixels (GetViewQuad).
struct CMXJ2ViewQuad {
    CPolygonEdge corners[4];    // prepared edges: top-left, top-right, bottom-right, bottom-left
    CRectD bounds;              // smallest and largest x and y of the four corners
};

// What IsVisible reports besides its answer.
struct CMXJ2ChartVisibility {
    double magnification = 0.0;     // view pixels per chart pixel, along the most stretched side
    double coverage = 0.0;          // share of the view the opaque image covers, 0..1
    bool borderCutsView = false;    // the view lies not wholly inside the border (only at coverage 1)
};

class CMXJ2Chart : public CObject {
public:
    // Loads the chart information and calibrates. The object exists whatever
    // the error; the chart collection decides what to do with a chart whose
    // error is not 0.
    CMXJ2Chart(const CStr& fileName, uint32_t& warnings, int32_t& error);
    // A chart around chart information that is already loaded (tests,
    // tools); calibrates from its header.
    CMXJ2Chart(std::unique_ptr<CMXJ2ChartInfo> info, int32_t& error);
    // Tells every tile manager to forget the chart (the viewers have released
    // its tiles before).
    ~CMXJ2Chart() override;
    CMXJ2Chart(const CMXJ2Chart&) = delete;
    CMXJ2Chart& operator=(const CMXJ2Chart&) = delete;

    // Reads the chart information (a device path), gives a chart without a
    // border the four image corners as its border, and calibrates from the
    // header's points.
    void Load(const CStr& fileName, uint32_t& warnings, int32_t& error);
    // Kind 2 or 3 (else ErrCalibPointCount and nothing changes). On success
    // the geometric summary is computed; a calibration error is passed on and
    // the summary keeps its previous values.
    void Calibrate(int32_t kind, const CPoint2D (&pixels)[3], const CPoint2D (&grids)[3],
                   const CCoordinateSystem& system, int32_t& error);

    // Whether the position (WGS 84) lies inside the border, or inside the
    // image rectangle with imageOnly or an empty border.
    bool ContainsPosition(const CGeoPos& position, bool imageOnly);
    // Whether this chart lies wholly inside the other's border.
    bool LiesWithin(CMXJ2Chart& other);
    // Whether the chart shows in a view of `view` (its calibration's size),
    // whose centre unit vector and radius (metres) are given; opacity 0..255.
    bool IsVisible(const CPoint3D& viewCentre, double viewRadiusM, const CGeodeticCalibration& view,
                   int32_t opacity, CMXJ2ChartVisibility& visibility);

    // -- drawing (QvMXJ2ChartDraw.cpp) --
    // Paints the tiles the view touches into `target` at the pyramid level
    // that suits `magnification` (from IsVisible). Tiles not loaded yet are
    // left out; they come with the tile manager's 0x2700 and the next draw.
    // tint: 0xAARRGGBB, used when its alpha is not 0; opacity 0..255.
    void Draw(CTileManager& tiles, CBmp32& target, const CGeodeticCalibration& view, double magnification,
              uint16_t viewerBit, platform::WindowHandle requester, bool clipToBorder, uint32_t tint,
              int32_t opacity);
    // 0 for magnification above 0.5 / 0.95; else floor(log2(1 / (0.95 m))),
    // at most the last level.
    int32_t GetPyramidLevel(double magnification) const;
    // The view's corners in this chart's pixels.
    void GetViewQuad(const CGeodeticCalibration& view, CMXJ2ViewQuad& quad) const;

    const CGeodeticCalibration& Calibration() const { return m_calibration; }
    const CPoint3D& CentreVector() const { return m_centreVector; }
    double ChartScale() const { return m_chartScale; }           // metres per chart pixel
    double Radius() const { return m_radius; }                   // metres
    CMXJ2ChartInfo& Info() { return *m_info; }
    const CMXJ2ChartInfo& Info() const { return *m_info; }
    uint16_t ViewerBits() const { return m_viewerBits; }
    void SetViewerBits(uint16_t bits) { m_viewerBits = bits; }

private:
    void AddImageCornersAsBorder();
    void CalibrateFromHeader(int32_t& error);
    void ComputeSummary();
    // Border vertices converted into another calibration's pixels, prepared.
    void BorderInto(const CGeodeticCalibration& target, CGrowableArray<CPolygonEdge>& edges) const;

    CGeodeticCalibration m_calibration;
    CPoint3D m_centreVector;
    double m_chartScale = 0.0;
    std::unique_ptr<CMXJ2ChartInfo> m_info;
    double m_radius = 0.0;
    uint16_t m_viewerBits = 0;
};

// 0 when |value| <= 0.1, else the value: corners that land within a tenth
// of a pixel of the view's origin snap onto it.
float SnapNearZero(float value);

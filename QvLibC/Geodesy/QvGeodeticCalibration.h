// QvGeodeticCalibration.h: ties the pixels of a raster image (a chart, or
// the chart view's screen) to a projected coordinate system, and through it
// to geographic positions.
//
// Frames:
//  - pixels: doubles, x right, y down, pixel centres at whole numbers; an
//    image of width w and height h covers x from -0.5 to w - 0.5 and y from
//    -0.5 to h - 0.5;
//  - grid: metres, x east, y north, in the calibration's coordinate system
//    (always of type Projection once calibrated);
//  - positions: latitude, longitude in radians on WGS 84, except
//    PixelToLocalGeo, which stays in the coordinate system's own datum.
//
// A calibration keeps two or three reference pairs (pixel, grid), checks
// them (QvCalibrationValidation.h) and derives a transform without shear: one
// rotation, one scale per pixel axis (pixels per metre) and an offset, held
// in both directions as CAffine2D. The model:
//   pixel x = sx (c dE + s dN) + P.x,   pixel y = sy (s dE - c dN) + P.y,
// with (dE, dN) the grid offset from the grid anchor G, P the pixel anchor
// and (c, s) the cosine and sine of the rotation, the direction of the pixel
// x axis in the grid, counter-clockwise from grid east.
//
// Invariant: while Error() is 0 the two transforms are exact inverses derived
// from the stored points. A failed calibration stores the failed call's
// points, sizes, coordinate system, error and weak flag and keeps the
// transforms of the last successful one (all zero after Reset). Conversions
// run only while Error() is 0; on any other calibration they give NaN.
//
// A value class: owners embed it and copy it by assignment. No lock:
// conversions only read, so any thread may convert through a calibration
// that its owner does not change meanwhile.
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Geodesy/QvAffine2D.h"
#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Geometry/QvPoint2D.h"
#include "QvLibC/Geometry/QvRectD.h"

#include <cstdint>

class CGeodeticCalibration : public CObject {
public:
    // Kind() values.
    static constexpr int32_t KindNone = 0;
    static constexpr int32_t KindTwoPoints = 2;
    static constexpr int32_t KindThreePoints = 3;

    // Empty, as after Reset.
    CGeodeticCalibration();
    CGeodeticCalibration(const CGeodeticCalibration&) = default;
    CGeodeticCalibration& operator=(const CGeodeticCalibration&) = default;
    ~CGeodeticCalibration() override = default;

    // Every point (0, 0), kind 0, no rotation or scale, zero transforms, an
    // all-zero coordinate system, size 0, error ErrCalibNotInitialized.
    void Reset();

    // Calibrate from two pairs (no rotation) or three pairs. Stores the call's
    // points, size and a copy of the coordinate system, validates them and,
    // when they pass, derives the transforms. The error (0 or group 0x8) is
    // stored and written to `error`; the result is the weak flag (1 when the
    // points passed but lie close together for the image size; 0 whenever
    // the error is not 0).
    int32_t SetCalibration2(const CPoint2D& pixel0, const CPoint2D& pixel1, const CPoint2D& grid0,
                            const CPoint2D& grid1, int32_t width, int32_t height,
                            const CCoordinateSystem& system, int32_t& error);
    int32_t SetCalibration3(const CPoint2D& pixel0, const CPoint2D& pixel1, const CPoint2D& pixel2,
                            const CPoint2D& grid0, const CPoint2D& grid1, const CPoint2D& grid2,
                            int32_t width, int32_t height, const CCoordinateSystem& system,
                            int32_t& error);

    // Conversions (NaN unless Error() is 0).
    void GeoToPixel(CPoint2D& pixel, const CGeoPos& position) const;
    void PixelToGeo(CGeoPos& position, const CPoint2D& pixel) const;
    void PixelToLocalGeo(CGeoPos& position, const CPoint2D& pixel) const;
    // The direction of true north at the pixel, radians clockwise from
    // screen up (pixel -y): 0 when north is straight up, positive to the right.
    double GetNorthAngle(const CPoint2D& pixel) const;
    // Ground length in metres (sphere of GreatCircleDistance) of one pixel
    // step along `direction` (any non-zero length) centred on the pixel; NaN
    // for a zero direction.
    double GetPixelSizeInDirection(const CPoint2D& pixel, const CPoint2D& direction) const;
    // The largest of those lengths over the directions 150, 120, ..., 0 degrees.
    double GetMaxPixelSize(const CPoint2D& pixel) const;

    // Image corners and centre from the stored size (pixel edges at -0.5).
    void GetBottomLeftPixel(CPoint2D& out) const;
    void GetBottomRightPixel(CPoint2D& out) const;
    void GetTopRightPixel(CPoint2D& out) const;
    void GetCentrePixel(CPoint2D& out) const;
    void GetPixelRect(CRectD& out) const;

    // "" when Error() is 0; otherwise the error's text in the current
    // language, "\r\n\r\nCoordinate system: ", the type's name,
    // "\r\nProjection: " and the projection kind's name.
    CStr GetErrorDescription() const;

    // What the chart engine, the chart view and the navigation model read.
    const CPoint2D& PixelPoint(int32_t index) const { return m_pixelPoints[index]; }
    const CPoint2D& GridPoint(int32_t index) const { return m_gridPoints[index]; }
    int32_t Kind() const { return m_kind; }
    double Rotation() const { return m_rotation; }
    const CPoint2D& Scale() const { return m_scale; }
    int32_t Error() const { return m_error; }
    int32_t Height() const { return m_height; }
    int32_t Weak() const { return m_weak; }
    const CAffine2D& Forward() const { return m_forward; }   // grid -> pixels
    const CAffine2D& Inverse() const { return m_inverse; }   // pixels -> grid
    const CCoordinateSystem& CoordinateSystem() const { return m_coordinateSystem; }
    int32_t Width() const { return m_width; }

private:
    void StoreCall(int32_t kind, const CPoint2D (&pixels)[3], const CPoint2D (&grids)[3], int32_t width,
                   int32_t height, const CCoordinateSystem& system);
    void CalcParams2();
    bool CalcParams3(CPoint2D& pixelAnchor, CPoint2D& gridAnchor, CPoint2D& scale, double& sine,
                     double& cosine) const;
    void SetAffineParams(const CPoint2D& pixelAnchor, const CPoint2D& gridAnchor, const CPoint2D& scale,
                         double sine, double cosine);
    bool Converts() const;
    void ProjectToPixel(CPoint2D& pixel, const CGeoPos& localPosition) const;

    CPoint2D m_pixelPoints[3];
    int32_t m_kind = KindNone;
    CPoint2D m_gridPoints[3];
    double m_rotation = 0.0;    // radians, pixel x axis counter-clockwise from grid east
    CPoint2D m_scale;           // sx, sy: pixels per metre along the pixel x and y axes
    int32_t m_error = 0;
    int32_t m_height = 0;
    int32_t m_weak = 0;
    CAffine2D m_forward;
    CAffine2D m_inverse;
    CCoordinateSystem m_coordinateSystem;
    int32_t m_width = 0;
};

// Does nothing when `calibration` is null or valid; otherwise throws
// CException(prefix + "\n\n" + its error description).
void ThrowCalibrationError(const CStr& prefix, const CGeodeticCalibration* calibration);

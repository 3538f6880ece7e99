// QvMXJ2CoordinateRecord.h: the coordinate system and datum of a chart
// header as stored.
//
// Selector (u8) and its data:
//   0  datum record                     Mercator, central meridian 0
//   1  (none)                           RD on "RD-OLD"
//   2  f64 k0, f64 long0 (rad), datum   Transverse Mercator, latitude of origin 0
//   other: ErrProjectionUnknown
// Datum record: u8 kind and its data:
//   0  string code (layout 3: scrambled with kMXJ2KeyDatumCode): a built-in
//      datum of class <= 2 (layout 4) or <= 1 (layout 3), else ErrDatumUnknown
//   1  layout 4: f64 position latitude, longitude, offset latitude,
//      longitude (rad); layout 3: the offset only, the position being that
//      of the image's centre pixel (Layout3Image): a position-shift datum
//   2  9 f64: dX, dY, dZ (m), rX, rY, rZ (arc seconds), scale change (ppm)
//      in the published coordinate-frame form of the built-in datum table,
//      then the ellipsoid's semi-major axis (m) and inverse flattening: a
//      user datum on a user ellipsoid
//   other: ErrChartDatumType
// Layout 4 stores the selector right before its data; layout 3 stores it
// before the calibration points and the data after them.
//
// Besides the format's rules the reader refuses datum values that are not
// finite, and a semi-major axis <= 0 or inverse flattening <= 1, which define
// no ellipsoid (ErrFileFormat): they would give NaN everywhere downstream.
// Needs the geodetic database (throws CException without it).
#pragma once

#include "QvLibC/Base/QvStream.h"
#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/MXJ2/QvMXJ2ChartHeader.h"

#include <cstdint>

enum class MXJ2Layout { Layout3, Layout4 };

// What a layout-3 shift datum needs to find its position: the calibration
// points already read and the image size.
struct MXJ2Layout3Image {
    const CMXJ2ChartHeader* header = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

// Selectors.
constexpr uint8_t kMXJ2SelectorMercator = 0;
constexpr uint8_t kMXJ2SelectorRD = 1;
constexpr uint8_t kMXJ2SelectorTransverseMercator = 2;

// The data of `selector` into `system` (zeroed first). `image` is used by a
// layout-3 shift datum only. A calibration error met there ends the read
// with that error.
void ReadMXJ2CoordinateSystemData(CStream& stream, uint8_t selector, MXJ2Layout layout, const MXJ2Layout3Image& image,
                                  CCoordinateSystem& system, int32_t& error);

// The selector of a coordinate system: Mercator 0, RD 1, Transverse Mercator
// 2; false with ErrProjectionUnknown for any other kind.
bool MXJ2CoordinateSelector(const CCoordinateSystem& system, uint8_t& selector, int32_t& error);

// Writes the data of the system's selector (not the selector itself). The
// datum is written by its origin: built-in of class 1 or 2 as kind 0, a
// shift datum as kind 1, a user datum or a built-in one of class 3 as kind 2;
// anything else ErrChartDatumType. A layout-3 built-in datum of class 2 is
// written as kind 2 (layout 3 finds codes of class 1 only).
void WriteMXJ2CoordinateSystemData(CStream& stream, const CCoordinateSystem& system, MXJ2Layout layout,
                                   int32_t& error);

// QvMXJ2ChartSet.h: what the chart tools need around a written chart: the
// georeference of an image framed by a geographic rectangle, and saving a
// chart where the chart collection finds it.
//
// A chart set on the device: the folder "MXJ2 Charts\<FolderName>\<SetName>"
// below a chart root ("\" or a storage card folder), folder and set names as
// the chart's header stores them, holding the chart files (*.mxj2).
#pragma once

#include "QvLibC/Base/QvMemoryStream.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/MXJ2/QvMXJ2ChartHeader.h"

#include <cstdint>
#include <string>

// A geographic rectangle on WGS 84, degrees (east and north positive).
struct MXJ2GeographicFrame {
    double westDeg = 0.0;
    double eastDeg = 0.0;
    double southDeg = 0.0;
    double northDeg = 0.0;
};

// Whether a frame can georeference a chart: -180 <= west < east <= 180 and
// -90 < south < north < 90. A frame the wrong way round gives a mirrored or
// upside-down calibration and a NaN gives NaN grid points, which the chart
// reader refuses; at a pole Mercator has no northing, so the chart loads but
// cannot be calibrated.
bool IsUsableMXJ2Frame(const MXJ2GeographicFrame& frame);

// An image whose outer pixel edges are the frame, in Mercator on WGS 84
// with central meridian 0 (no false origin): the header gets that coordinate
// system and two calibration points, the top-left corner (-0.5, -0.5) with
// (west, north) and the bottom-right corner (width - 0.5, height - 0.5) with
// (east, south), in Mercator metres. Needs the geodetic database.
void SetMXJ2MercatorFrame(CMXJ2ChartHeader& header, const MXJ2GeographicFrame& frame, int32_t width, int32_t height);

// A chart identifier derived from the image: XorFoldChecksum (a GUID-shaped
// fold) of its pixel words, so that the same image always gets the same one
// and the reader need not compute one (warning 0x100).
void SetMXJ2ChartGuidFromImage(CMXJ2ChartHeader& header, const uint32_t* pixels, int32_t count);

// "<chartRoot>\MXJ2 Charts\<FolderName>\<SetName>\<fileName>".
CStr MXJ2ChartSetPath(const CStr& chartRoot, const CMXJ2ChartHeader& header, const CStr& fileName);

// Saves the chart's bytes at a device path, creating missing folders; the
// file is replaced atomically when the stream closes.
void SaveMXJ2ChartToDevice(const CMemoryStream& chart, const CStr& devicePath, int32_t& error);
// The same for a host path (UTF-8).
void SaveMXJ2ChartToHost(const CMemoryStream& chart, const std::string& hostPath, int32_t& error);

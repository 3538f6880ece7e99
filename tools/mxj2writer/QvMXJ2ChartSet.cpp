/*
 * Prepares a chart header from an image and its geographic frame, and stores finished chart bytes
 * on the device or the host. The frame becomes a Mercator calibration and the pixels become the
 * chart's identifier. The device path is built from the header's folder and set names, so these
 * must be filled in before MXJ2ChartSetPath is called. Both save functions report through the
 * error argument.
 */
#include "tools/mxj2writer/QvMXJ2ChartSet.h"

#include "QvLibC/Base/QvChecksums.h"
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvFileMode.h"
#include "QvLibC/Base/QvFileStream.h"
#include "QvLibC/Base/QvFiles.h"
#include "QvLibC/Base/QvPathNames.h"
#include "QvLibC/Base/QvStreamFunctions.h"
#include "QvLibC/Geodesy/QvDatumTable.h"
#include "QvLibC/Geodesy/QvMapProjections.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <limits>
#include <numbers>
#include <string_view>

namespace {

double Radians(double degrees)
{
    return degrees * (std::numbers::pi / 180.0);
}

} // namespace

// A frame across the 180 degree meridian, such as west 170 and east -170, is refused because west
// must be less than east.
bool IsUsableMXJ2Frame(const MXJ2GeographicFrame& frame)
{
    // Written so that a NaN fails every comparison.
    return -180.0 <= frame.westDeg && frame.westDeg < frame.eastDeg && frame.eastDeg <= 180.0 &&
           -90.0 < frame.southDeg && frame.southDeg < frame.northDeg && frame.northDeg < 90.0;
}

void SetMXJ2MercatorFrame(CMXJ2ChartHeader& header, const MXJ2GeographicFrame& frame, int32_t width, int32_t height)
{
    // Must come before the two projections below, which work in this coordinate system.
    MakeMercatorCoordinateSystem(header.CoordinateSystem, 0.0, WGS84Datum);
    CPoint2D topLeft;
    CPoint2D bottomRight;
    GeoToProjected(topLeft, {Radians(frame.northDeg), Radians(frame.westDeg)}, header.CoordinateSystem);
    GeoToProjected(bottomRight, {Radians(frame.southDeg), Radians(frame.eastDeg)}, header.CoordinateSystem);
    // Whole numbers are pixel centres, so an image 256 pixels wide runs from -0.5 to 255.5,
    // exactly 256 pixels. The empty points fill the places of a third calibration point, which a
    // count of 2 leaves out.
    header.SetCalibrationPoints(2, {-0.5, -0.5}, {width - 0.5, height - 0.5}, {}, topLeft, bottomRight, {});
}

void SetMXJ2ChartGuidFromImage(CMXJ2ChartHeader& header, const uint32_t* pixels, int32_t count)
{
    // Multiplied in 64 bits and then capped at what the checksum's length argument can hold:
    // 600,000,000 pixels are 2,400,000,000 bytes, of which the first 2,147,483,647 count towards
    // the identifier.
    const int64_t bytes = std::min<int64_t>(int64_t{count} * 4, std::numeric_limits<int32_t>::max());
    XorFoldChecksum(header.ChartGuid, pixels, static_cast<int32_t>(bytes));
}

CStr MXJ2ChartSetPath(const CStr& chartRoot, const CMXJ2ChartHeader& header, const CStr& fileName)
{
    return IncludeTrailingBackslash(chartRoot) + "MXJ2 Charts\\" + header.FolderName + "\\" + header.SetName + "\\" +
           fileName;
}

void SaveMXJ2ChartToDevice(const CMemoryStream& chart, const CStr& devicePath, int32_t& error)
{
    ForceDirectories(ExtractFilePath(devicePath), error);
    if (error != ErrNone) return;
    CFileStream file(devicePath, kFileModeCreate, error);
    if (error != ErrNone) return;
    StreamWriteBuffer(file, chart.Memory(), static_cast<int32_t>(chart.GetSize()), error);
    // Closing has an error of its own, so that a failed write is still the one reported; a close
    // error counts only when the write succeeded.
    int32_t closeError = ErrNone;
    file.Close(closeError);
    if (error == ErrNone) error = closeError;
}

void SaveMXJ2ChartToHost(const CMemoryStream& chart, const std::string& hostPath, int32_t& error)
{
    const std::string_view bytes(reinterpret_cast<const char*>(chart.Memory()), static_cast<size_t>(chart.GetSize()));
    const platform::SystemError result = platform::ReplaceHostFile(hostPath, bytes);
    error = result == platform::kErrorNone ? ErrNone : ErrorCodeFromWin32(result, ErrFileWrite, FileErrorKind::Write);
}

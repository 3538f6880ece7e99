/*
 * Loads one chart file into a record, and both public loaders share one path in which a null
 * stream means the named file. The steps depend on each other: the directory has to be stored
 * before the calibration check, which reads the image size from it. The loaded flag is set last,
 * so any earlier exit leaves it false.
 */
#include "QvLibC/MXJ2/QvMXJ2ChartInfo.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvFiles.h"
#include "QvLibC/Base/QvPathNames.h"
#include "QvLibC/Geodesy/QvCalibrationValidation.h"
#include "QvLibC/MXJ2/QvMXJ2FileReader.h"

#include <cstring>

void CMXJ2ChartInfo::LoadFromMXJ2File(const CStr& fileName, uint32_t& warnings, int32_t& error)
{
    Load(nullptr, fileName, warnings, error);
}

void CMXJ2ChartInfo::LoadFromMXJ2Stream(CStream& stream, const CStr& fileName, uint32_t& warnings, int32_t& error)
{
    Load(&stream, fileName, warnings, error);
}

void CMXJ2ChartInfo::GetDisplayName(CStr& name) const
{
    // For example, a file "C:\Charts\bay.x" with Number "12" and no title gives "12 - bay.x".
    name = m_header.Title.IsEmpty() ? CStr(ExtractFileNamePtr(m_fileName.Text())) : m_header.Title;
    if (!m_header.Number.IsEmpty()) name = m_header.Number + " - " + name;
}

void CMXJ2ChartInfo::Empty(const CStr& fileName)
{
    m_border.Clear();
    // The name is stored before anything is read, so a failed load can still be told by its file
    // name.
    m_fileName = fileName;
    m_fileSize = 0;
    m_fileTime = 0;
    m_directory = MXJ2Directory{};
    m_levels.Free();
    m_header.Reset();
    m_tileIndex.Free();
    m_nameRecord.Clear();
    m_loaded = false;
    std::memset(m_versionBytes, 0, sizeof m_versionBytes);
    m_versionId = 0;
}

// stream null: open the named file, and read its time at the end.
void CMXJ2ChartInfo::Load(CStream* stream, const CStr& fileName, uint32_t& warnings, int32_t& error)
{
    error = ErrNone;
    Empty(fileName);
    MXJ2FileLayout layout;
    CMXJ2TileRecordArray working;
    // The reader fills the members directly, which is why a failed load leaves partial contents.
    // Only the tile records go to a temporary array, from which the compact index is built.
    MXJ2FileTargets targets{layout, m_levels, working, m_header, m_nameRecord, m_border};
    if (stream == nullptr) ReadMXJ2File(fileName, targets, warnings, error);
    else ReadMXJ2Stream(*stream, targets, warnings, error);
    // Copied before the error test, so size, version and directory are available after a failed
    // read too.
    m_fileSize = layout.fileSize;
    std::memcpy(m_versionBytes, layout.versionBytes, sizeof m_versionBytes);
    m_versionId = layout.versionId;
    m_directory = layout.directory;
    if (error != ErrNone) return;
    if (!CompactMXJ2TileIndex(m_tileIndex, working, error)) return;
    working.Free();
    CheckCalibration(error);
    if (error != ErrNone) return;
    // A stream load skips this and keeps the time 0 from Empty. For a named file, failing to get
    // the time also fails the load.
    if (stream == nullptr) FileGetTime(fileName, &m_fileTime, error);
    if (error == ErrNone) m_loaded = true;
}

void CMXJ2ChartInfo::CheckCalibration(int32_t& error) const
{
    ValidateCoordinateSystem(m_header.CoordinateSystem, error);
    if (error != ErrNone) return;
    const CPoint2D* pixel = m_header.PixelPoints;
    const CPoint2D* grid = m_header.GridPoints;
    // Any count other than 2 or 3 raises an exception instead of setting error; Loaded() is still
    // false then, because Empty cleared it.
    if (m_header.PointCount == 2)
        ValidateCalibrationPoints2(pixel[0], pixel[1], grid[0], grid[1], Width(), Height(), error);
    else if (m_header.PointCount == 3)
        ValidateCalibrationPoints3(pixel[0], pixel[1], pixel[2], grid[0], grid[1], grid[2], Width(), Height(), error);
    else
        throw CException("CMXJ2ChartInfo::LoadFromMXJ2File");
}

// QvMXJ2ChartInfo.h: everything the program knows about one chart file
// apart from its pixels: file name, size and time, directory, levels and the
// compact tile index, header information, border polygon and name record.
//
// Created, loaded and read on the user-interface thread; the tile manager's
// thread never touches it (each tile request carries its own tile key and
// file name).
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Base/QvStream.h"
#include "QvLibC/MXJ2/QvChartBorder.h"
#include "QvLibC/MXJ2/QvMXJ2ChartHeader.h"
#include "QvLibC/MXJ2/QvMXJ2Directory.h"
#include "QvLibC/MXJ2/QvMXJ2NameRecord.h"
#include "QvLibC/MXJ2/QvMXJ2TilePyramid.h"

#include <cstdint>

class CMXJ2ChartInfo : public CObject {
public:
    CMXJ2ChartInfo() = default;
    CMXJ2ChartInfo(const CMXJ2ChartInfo&) = delete;
    CMXJ2ChartInfo& operator=(const CMXJ2ChartInfo&) = delete;

    // Empties every member, then reads the file (a device path), compacts
    // the tile index, checks the coordinate system and the calibration
    // points against the image size and reads the file's last-write time.
    // With error 0 the record is complete and Loaded() is true; after an
    // error Loaded() is false and the members hold what was read before it.
    // The caller's warnings are not cleared, only ORed into.
    void LoadFromMXJ2File(const CStr& fileName, uint32_t& warnings, int32_t& error);
    // The same from a stream holding a whole chart file, without a file time
    // (0): for tools and the fuzz target.
    void LoadFromMXJ2Stream(CStream& stream, const CStr& fileName, uint32_t& warnings, int32_t& error);

    // Title, or when it is empty the file name's last part (after the last
    // "\" or ":"); with Number set, Number + " - " + that.
    void GetDisplayName(CStr& name) const;

    CChartBorder& Border() { return m_border; }
    const CChartBorder& Border() const { return m_border; }
    const CStr& FileName() const { return m_fileName; }
    uint64_t FileSize() const { return m_fileSize; }
    uint64_t FileTime() const { return m_fileTime; }          // 100-ns intervals since 1601-01-01 UTC
    const MXJ2Directory& Directory() const { return m_directory; }
    int32_t Width() const { return m_directory.Width(); }
    int32_t Height() const { return m_directory.Height(); }
    int32_t LevelCount() const { return m_directory.LevelCount(); }
    const CMXJ2LevelArray& Levels() const { return m_levels; }
    const CMXJ2ChartHeader& Header() const { return m_header; }
    const CMXJ2TileIndex& TileIndex() const { return m_tileIndex; }
    const CMXJ2NameRecord& NameRecord() const { return m_nameRecord; }
    bool Loaded() const { return m_loaded; }
    const uint8_t* VersionBytes() const { return m_versionBytes; }
    int32_t VersionId() const { return m_versionId; }

private:
    void Empty(const CStr& fileName);
    void Load(CStream* stream, const CStr& fileName, uint32_t& warnings, int32_t& error);
    void CheckCalibration(int32_t& error) const;

    CChartBorder m_border;
    CStr m_fileName;
    uint64_t m_fileSize = 0;
    uint64_t m_fileTime = 0;
    MXJ2Directory m_directory;
    CMXJ2LevelArray m_levels;
    CMXJ2ChartHeader m_header;
    CMXJ2TileIndex m_tileIndex;
    CMXJ2NameRecord m_nameRecord;
    bool m_loaded = false;
    uint8_t m_versionBytes[4] = {};
    int32_t m_versionId = 0;
};

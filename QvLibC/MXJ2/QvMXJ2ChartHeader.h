// QvMXJ2ChartHeader.h: the header information of a chart file:
// identification, chart folder and chart set, calibration points, coordinate
// system and datum, links and further stored texts.
//
// Texts are Windows-1252 bytes. Calibration points: pixels (x right, y down,
// pixel centres at integers) and the same places in the projected grid of
// CoordinateSystem (metres, x east, y north). Dates are DateTime values.
// Members keep the names of the chart format; "not used further" members are
// read and written so that a file survives a read and a write unchanged.
#pragma once

#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvKeyValueList.h"
#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geometry/QvPoint2D.h"

#include <cstdint>

// Link types (the key of a Links record).
constexpr int32_t kMXJ2LinkTypeCount = 2;            // types 0 and 1

// Limits of the folder and set numbers (inclusive).
constexpr uint32_t kMXJ2MaxFolderNumber = 0xFFFFF;
constexpr uint32_t kMXJ2MaxSetNumber = 47;

class CMXJ2ChartHeader : public CObject {
public:
    CMXJ2ChartHeader() { Reset(); }
    CMXJ2ChartHeader(const CMXJ2ChartHeader&) = delete;
    CMXJ2ChartHeader& operator=(const CMXJ2ChartHeader&) = delete;

    // Every member to its reset value: texts empty, numbers and dates 0,
    // InfoFlag 1, FolderNumber 4096, the link list emptied with its storage
    // released, the coordinate system zeroed.
    void Reset();

    // Stores the count and the points; with a count other than 3 the third
    // pixel and grid points become (0, 0).
    void SetCalibrationPoints(int32_t count, const CPoint2D& pixel1, const CPoint2D& pixel2, const CPoint2D& pixel3,
                              const CPoint2D& grid1, const CPoint2D& grid2, const CPoint2D& grid3);
    void GetCalibrationPoints(int32_t& count, CPoint2D& pixel1, CPoint2D& pixel2, CPoint2D& pixel3, CPoint2D& grid1,
                              CPoint2D& grid2, CPoint2D& grid3) const;
    // Stores the four members; when not present both values and the date become 0.
    void SetOptionalValues(bool present, double value1, double value2, DateTime date);
    // Link `index` (0..Links.Count()-1): its type, name and target.
    void GetLink(int32_t index, int32_t& type, CStr& name, CStr& target) const;

    CPoint2D PixelPoints[3];
    int32_t PointCount = 0;                 // 0, 2 or 3
    CPoint2D GridPoints[3];
    CStr Title;                              // the display name; chart order in the viewer
    CStr Number;                             // put before the title in the display name
    CStr InfoText1;
    uint16_t InfoNumber = 0;
    DateTime InfoDate = 0.0;
    uint8_t InfoFlag = 1;
    uint8_t ChartGuid[16] = {};              // computed from the header when stored as zeros
    CStr InfoText2;
    CStr InfoText3;
    CStr InfoText4;
    CKeyValueList Links{ListOrder::Unsorted, nullptr, 1, ListOwnership::Owns, ListDuplicates::Allow};
    double OptionalValue1 = 0.0;
    bool HasOptionalValues = false;
    double OptionalValue2 = 0.0;
    DateTime OptionalDate = 0.0;
    int32_t SetNumber = 0;                   // 0..47
    CStr SetDisplayName;
    CStr SetName;                            // the subfolder below the folder name
    int32_t FolderNumber = 4096;             // 0..0xFFFFF
    CStr FolderDisplayName;
    CStr FolderName;                         // the first subfolder below "MXJ2 Charts\"
    CCoordinateSystem CoordinateSystem;      // projection, parameters and datum of the grid points
    CStr InfoText5;
    CStr InfoText6;
    CStr InfoText7;
    CStr InfoText8;
    uint8_t SourceFormat = 0;                // 0, 1 or 2
    CStr InfoText9;
    CStr InfoText10;
    CStr InfoText11;
};

/*
 * Returns a chart's header record to its start state and moves its grouped members in and out. The
 * setters normalise what they store: third calibration points and optional values that do not
 * apply become zero. The getters can therefore copy members without testing them.
 */
#include "QvLibC/MXJ2/QvMXJ2ChartHeader.h"

#include <cstring>

void CMXJ2ChartHeader::Reset()
{
    for (CPoint2D& p : PixelPoints) p = CPoint2D{};
    for (CPoint2D& p : GridPoints) p = CPoint2D{};
    PointCount = 0;
    // The same clearing loop serves all texts through their addresses. A text member added to the
    // class must be listed here too, or a header that is reused for another file keeps the old
    // file's text.
    CStr* const texts[] = {&Title,     &Number,    &InfoText1, &InfoText2,      &InfoText3,  &InfoText4,
                           &InfoText5, &InfoText6, &InfoText7, &InfoText8,      &InfoText9,  &InfoText10,
                           &InfoText11, &SetDisplayName, &SetName, &FolderDisplayName, &FolderName};
    for (CStr* text : texts) text->Clear();
    InfoNumber = 0;
    InfoDate = 0.0;
    InfoFlag = 1;
    std::memset(ChartGuid, 0, sizeof ChartGuid);
    Links.SetCapacity(0);
    SetOptionalValues(false, 0.0, 0.0, 0.0);
    SetNumber = 0;
    FolderNumber = 4096;
    CoordinateSystem = CCoordinateSystem{};
    SourceFormat = 0;
}

void CMXJ2ChartHeader::SetCalibrationPoints(int32_t count, const CPoint2D& pixel1, const CPoint2D& pixel2,
                                            const CPoint2D& pixel3, const CPoint2D& grid1, const CPoint2D& grid2,
                                            const CPoint2D& grid3)
{
    PointCount = count;
    PixelPoints[0] = pixel1;
    PixelPoints[1] = pixel2;
    // With a count of 2, whatever the caller passes as pixel3 and grid3 is dropped. The count
    // itself is stored unchecked; CMXJ2ChartInfo::CheckCalibration accepts only 2 and 3.
    PixelPoints[2] = count == 3 ? pixel3 : CPoint2D{};
    GridPoints[0] = grid1;
    GridPoints[1] = grid2;
    GridPoints[2] = count == 3 ? grid3 : CPoint2D{};
}

void CMXJ2ChartHeader::GetCalibrationPoints(int32_t& count, CPoint2D& pixel1, CPoint2D& pixel2, CPoint2D& pixel3,
                                            CPoint2D& grid1, CPoint2D& grid2, CPoint2D& grid3) const
{
    count = PointCount;
    pixel1 = PixelPoints[0];
    pixel2 = PixelPoints[1];
    pixel3 = PixelPoints[2];
    grid1 = GridPoints[0];
    grid2 = GridPoints[1];
    grid3 = GridPoints[2];
}

void CMXJ2ChartHeader::SetOptionalValues(bool present, double value1, double value2, DateTime date)
{
    HasOptionalValues = present;
    OptionalValue1 = present ? value1 : 0.0;
    OptionalValue2 = present ? value2 : 0.0;
    OptionalDate = present ? date : 0.0;
}

void CMXJ2ChartHeader::GetLink(int32_t index, int32_t& type, CStr& name, CStr& target) const
{
    // The index is not checked here. The record stays owned by Links, and the caller gets its
    // contents through the references.
    const CKeyValueRecord* link = Links[index];
    type = link->key;
    name = link->name;
    target = link->value;
}

// CMXJ2ChartInfo: every header field of both layouts, display names,
// warnings, number limits, calibration points, datum kinds, error codes of
// the header readers, and reloading. Files are built field by field
// (MXJ2HeaderBytes.h).
#include "QvLibC/MXJ2/QvMXJ2ChartInfo.h"

#include "QvLibC/Base/QvChecksums.h"
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Geodesy/QvBuiltInDatumRow.h"
#include "QvLibC/Geodesy/QvDatumTable.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Geodesy/QvMapProjections.h"
#include "QvLibC/MXJ2/QvMXJ2HeaderBlock.h"
#include "platform/AtomicFile.h"
#include "tests/MXJ2/MXJ2HeaderBytes.h"
#include "tests/support/ScopedLibrary.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct LoadResult {
    int32_t error = -1;
    uint32_t warnings = 0;
};

LoadResult Load(CMXJ2ChartInfo& info, const std::vector<uint8_t>& bytes, const char* name = "\\Charts\\test.mxj2")
{
    CMemoryStream stream;
    LoadStream(stream, bytes);
    LoadResult r;
    info.LoadFromMXJ2Stream(stream, CStr(name), r.warnings, r.error);
    return r;
}

std::vector<uint8_t> Layout4(const MXJ2Layout4HeaderBytes& header)
{
    return Layout4Chart(header.Payload(), DefaultBorderPayload(), DefaultNamePayload());
}

// The code of the first built-in datum of a class.
std::string CodeOfClass(uint8_t classLevel)
{
    for (const CBuiltInDatumRow& row : kBuiltInDatumRows)
        if (row.classLevel == classLevel) return row.code;
    return {};
}

class CMXJ2ChartInfoTest : public testing::Test {
protected:
    ScopedLibrary m_library{{{StartupSlot::CreateGeodeticDatabase, {&CreateGeodeticDatabase}}}};
};

} // namespace

TEST_F(CMXJ2ChartInfoTest, Layout4LoadsEveryField)
{
    MXJ2Layout4HeaderBytes h;
    h.infoTexts = {"t1", "t3", "t4", "t7", "t9", "t8", "t6", "t10", "t11"};
    CMXJ2ChartInfo info;
    const LoadResult r = Load(info, Layout4(h));
    ASSERT_EQ(r.error, ErrNone);
    EXPECT_EQ(r.warnings, 0u);
    EXPECT_TRUE(info.Loaded());
    EXPECT_EQ(info.VersionId(), 4);
    EXPECT_EQ(info.Width(), 1000);
    EXPECT_EQ(info.LevelCount(), 1);
    EXPECT_EQ(info.TileIndex().Count(), 12u);
    EXPECT_EQ(GetMXJ2TileKey(info.TileIndex(), 11).width, 232u);
    EXPECT_EQ(GetMXJ2TileKey(info.TileIndex(), 11).storedLength, 64u);
    const CMXJ2ChartHeader& hd = info.Header();
    EXPECT_EQ(hd.FolderNumber, 7);
    EXPECT_EQ(hd.SetNumber, 3);
    EXPECT_EQ(hd.FolderName, "Wadden");
    EXPECT_EQ(hd.FolderDisplayName, "Wadden Sea");
    EXPECT_EQ(hd.SetDisplayName, "Texel");
    EXPECT_EQ(hd.SetName, "Texel");
    EXPECT_EQ(hd.Title, "Marsdiep");
    EXPECT_EQ(hd.Number, "1801");
    EXPECT_EQ(hd.InfoNumber, 42);
    EXPECT_EQ(hd.InfoText5, "five");
    EXPECT_EQ(hd.InfoDate, EncodeDate(2007, 3, 4));
    const CStr* order[] = {&hd.InfoText1, &hd.InfoText3, &hd.InfoText4, &hd.InfoText7, &hd.InfoText9,
                           &hd.InfoText8, &hd.InfoText6, &hd.InfoText10, &hd.InfoText11};
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(*order[i], CStr(h.infoTexts[i].c_str())) << i;
    EXPECT_TRUE(hd.HasOptionalValues);
    EXPECT_EQ(hd.OptionalValue1, 1.5);
    EXPECT_EQ(hd.OptionalValue2, 2.5);
    EXPECT_EQ(hd.OptionalDate, EncodeDate(2008, 5, 6));
    EXPECT_EQ(hd.InfoText2, "two");
    ASSERT_EQ(hd.Links.Count(), 1);
    int32_t type = -1;
    CStr name, target;
    hd.GetLink(0, type, name, target);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(name, "link");
    EXPECT_EQ(target, "target");
    EXPECT_EQ(hd.PointCount, 2);
    EXPECT_EQ(hd.GridPoints[1].y, 6950000.0);
    EXPECT_EQ(hd.PixelPoints[2].x, 0.0) << "two points: the third is (0, 0)";
    EXPECT_EQ(hd.GridPoints[2].y, 0.0);
    EXPECT_EQ(hd.CoordinateSystem.kind, ProjectionKind::Mercator);
    EXPECT_EQ(hd.CoordinateSystem.datum, WGS84Datum);
    EXPECT_EQ(hd.InfoFlag, 1);
    EXPECT_EQ(hd.SourceFormat, 0);
    EXPECT_EQ(info.Border().Count(), 4);
    EXPECT_EQ(info.Border().Vertex(2).x, 999.5);
    EXPECT_EQ(info.NameRecord().Text, "name");
    EXPECT_EQ(info.NameRecord().FirstTime, EncodeDate(2009, 7, 8) + 0.5);
    EXPECT_EQ(info.NameRecord().ThirdTime, EncodeDate(2009, 7, 8) + 0.5);
    CStr display;
    info.GetDisplayName(display);
    EXPECT_EQ(display, "1801 - Marsdiep");
}

TEST_F(CMXJ2ChartInfoTest, Layout3LoadsEveryField)
{
    MXJ2Layout3SectionBytes s;
    s.infoTexts = {"t10", "t11", "t6", "t5", "", "", "", "", ""};
    CMXJ2ChartInfo info;
    const LoadResult r = Load(info, Layout3Chart(s.Section()));
    ASSERT_EQ(r.error, ErrNone);
    EXPECT_EQ(r.warnings, 0u);
    EXPECT_EQ(info.VersionId(), 3);
    EXPECT_EQ(info.LevelCount(), 5);
    EXPECT_EQ(info.TileIndex().Count(), 12u + 4u + 1u + 1u + 1u);
    const CMXJ2ChartHeader& hd = info.Header();
    EXPECT_EQ(hd.FolderName, "Wadden");
    EXPECT_EQ(hd.FolderDisplayName, "Wadden Sea");
    EXPECT_EQ(hd.SetName, "Texel");
    EXPECT_EQ(hd.Title, "Marsdiep");
    EXPECT_EQ(hd.SetDisplayName, "Texel");
    EXPECT_EQ(hd.InfoText10, "t10");
    EXPECT_EQ(hd.InfoText11, "t11");
    EXPECT_EQ(hd.InfoText6, "t6");
    EXPECT_EQ(hd.InfoText5, "t5");
    EXPECT_TRUE(hd.Number.IsEmpty()) << "layout 3 has no Number";
    EXPECT_TRUE(hd.InfoText1.IsEmpty());
    EXPECT_EQ(hd.InfoNumber, 0x42) << "low 16 bits";
    EXPECT_EQ(hd.InfoText2, "two");
    EXPECT_EQ(hd.InfoDate, EncodeDate(2007, 3, 4));
    EXPECT_TRUE(hd.HasOptionalValues);
    EXPECT_EQ(hd.OptionalDate, EncodeDate(2008, 5, 6));
    EXPECT_EQ(hd.CoordinateSystem.datum, WGS84Datum);
    EXPECT_EQ(info.Border().Count(), 4);
    EXPECT_EQ(info.NameRecord().Text, "name");
    EXPECT_EQ(info.NameRecord().ThirdTime, EncodeDate(2009, 7, 8));
    EXPECT_EQ(info.NameRecord().FirstTime, 0.0) << "layout 3 fills Text and ThirdTime only";
    ASSERT_EQ(hd.Links.Count(), 1);
    EXPECT_EQ(hd.Links[0]->name, "link");
}

TEST_F(CMXJ2ChartInfoTest, DisplayNames)
{
    struct Row {
        const char* name;
        std::string title, number;
        const char* fileName;
        const char* display;
    };
    const Row rows[] = {
        {"title", "Marsdiep", "", "A:\\Charts\\1801.mxj2", "Marsdiep"},
        {"file_name_without_title", "", "", "A:\\Charts\\1801.mxj2", "1801.mxj2"},
        {"number_and_file_name", "", "1801", "A:\\Charts\\1801.mxj2", "1801 - 1801.mxj2"},
        {"after_a_colon", "", "", "A:1801.mxj2", "1801.mxj2"},
        {"number_and_title", "Texel", "7", "x.mxj2", "7 - Texel"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MXJ2Layout4HeaderBytes h;
        h.title = row.title;
        h.number = row.number;
        CMXJ2ChartInfo info;
        ASSERT_EQ(Load(info, Layout4(h), row.fileName).error, ErrNone);
        CStr display;
        info.GetDisplayName(display);
        EXPECT_EQ(display, row.display);
    }
}

TEST_F(CMXJ2ChartInfoTest, WarningsForEmptyTextsPerLayout)
{
    MXJ2Layout4HeaderBytes h;
    h.folderName = h.folderDisplayName = h.setDisplayName = h.setName = h.title = h.number = "";
    CMXJ2ChartInfo info;
    LoadResult r = Load(info, Layout4(h));
    ASSERT_EQ(r.error, ErrNone);
    EXPECT_EQ(r.warnings, 0x02u | 0x04u | 0x08u | 0x10u | 0x20u | 0x40u);

    MXJ2Layout3SectionBytes s;
    s.folderName = s.folderDisplayName = s.setDisplayName = s.setName = s.title = "";
    r = Load(info, Layout3Chart(s.Section()));
    ASSERT_EQ(r.error, ErrNone);
    EXPECT_EQ(r.warnings, 0x02u) << "layout 3 warns of the title only";

    CMemoryStream stream;
    LoadStream(stream, Layout4(MXJ2Layout4HeaderBytes{}));
    uint32_t warnings = 0x8000;
    int32_t error = -1;
    info.LoadFromMXJ2Stream(stream, "x", warnings, error);
    EXPECT_EQ(warnings, 0x8000u) << "the caller's warnings are kept";
}

TEST_F(CMXJ2ChartInfoTest, FolderAndSetNumberLimits)
{
    struct Row {
        const char* name;
        uint32_t folder, set;
        int32_t error;
    };
    const Row rows[] = {
        {"set_47", 7, 47, ErrNone},
        {"set_48", 7, 48, ErrFileFormat},
        {"folder_0xFFFFF", 0xFFFFF, 3, ErrNone},
        {"folder_0x100000", 0x100000, 3, ErrFileFormat},
        {"folder_top_bit", 0x80000000u, 3, ErrFileFormat},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MXJ2Layout4HeaderBytes h;
        h.folderNumber = row.folder;
        h.setNumber = row.set;
        CMXJ2ChartInfo info;
        EXPECT_EQ(Load(info, Layout4(h)).error, row.error);
        MXJ2Layout3SectionBytes s;
        s.folderNumber = row.folder;
        s.setNumber = row.set;
        EXPECT_EQ(Load(info, Layout3Chart(s.Section())).error, row.error) << "layout 3";
        if (row.error == ErrNone) {
            EXPECT_EQ(info.Header().FolderNumber, static_cast<int32_t>(row.folder));
            EXPECT_EQ(info.Header().SetNumber, static_cast<int32_t>(row.set));
        }
    }
}

TEST_F(CMXJ2ChartInfoTest, CalibrationPointCounts)
{
    MXJ2Layout4HeaderBytes three;
    three.pointCount = 3;
    CMXJ2ChartInfo info;
    ASSERT_EQ(Load(info, Layout4(three)).error, ErrNone);
    EXPECT_EQ(info.Header().PointCount, 3);
    EXPECT_EQ(info.Header().PixelPoints[2].x, 500.0);
    EXPECT_EQ(info.Header().GridPoints[2].y, 7000050.0);

    // Count 4 with no point data at all: refused before a point is read.
    MXJ2Layout4HeaderBytes four;
    four.pointCount = 4;
    four.pixels.clear();
    four.grids.clear();
    EXPECT_EQ(Load(info, Layout4(four)).error, ErrCalibPointCount);
    EXPECT_FALSE(info.Loaded());

    MXJ2Layout3SectionBytes kind2;
    kind2.pointCount = 2 + 7;      // stored point kind 9
    EXPECT_EQ(Load(info, Layout3Chart(kind2.Section())).error, ErrCalibPointCount);

    MXJ2Layout4HeaderBytes samePixel;
    samePixel.pixels[1] = samePixel.pixels[0];
    EXPECT_EQ(Load(info, Layout4(samePixel)).error, ErrCalibSamePixel) << "the calibration check after the read";
    EXPECT_FALSE(info.Loaded());
}

TEST_F(CMXJ2ChartInfoTest, ZeroIdentifierIsComputedFromThePayload)
{
    MXJ2Layout4HeaderBytes h;
    h.guid.assign(16, 0);
    CMXJ2ChartInfo info;
    const LoadResult r = Load(info, Layout4(h));
    ASSERT_EQ(r.error, ErrNone);
    EXPECT_EQ(r.warnings, 0x100u);
    const std::vector<uint8_t> payload = h.Payload();
    uint8_t fold[16];
    XorFoldChecksum(fold, payload.data(), static_cast<int32_t>(payload.size()));
    EXPECT_EQ(std::vector<uint8_t>(info.Header().ChartGuid, info.Header().ChartGuid + 16),
              std::vector<uint8_t>(fold, fold + 16));
    EXPECT_EQ(info.Header().ChartGuid[6], 0x00);
    EXPECT_EQ(info.Header().ChartGuid[7], 0x30);
    EXPECT_EQ(info.Header().ChartGuid[9], 0x80);

    MXJ2Layout3SectionBytes s;
    s.guid.assign(16, 0);
    const LoadResult r3 = Load(info, Layout3Chart(s.Section()));
    ASSERT_EQ(r3.error, ErrNone);
    EXPECT_EQ(r3.warnings, 0x100u);
    const std::vector<uint8_t> section = s.Section();
    XorFoldChecksum(fold, section.data(), static_cast<int32_t>(section.size()));
    EXPECT_EQ(std::vector<uint8_t>(info.Header().ChartGuid, info.Header().ChartGuid + 16),
              std::vector<uint8_t>(fold, fold + 16))
        << "the fold of the unscrambled section";
}

TEST_F(CMXJ2ChartInfoTest, Layout3OptionalValuesFromTwoPi)
{
    struct Row {
        const char* name;
        double value1;
        bool present;
    };
    const Row rows[] = {
        {"below_two_pi", std::nextafter(2 * std::numbers::pi, 0.0), true},
        {"two_pi", 6.283185307179586, false},
        {"above", 7.0, false},
        {"not_a_number", std::nan(""), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MXJ2Layout3SectionBytes s;
        s.optionalValue1 = row.value1;
        CMXJ2ChartInfo info;
        ASSERT_EQ(Load(info, Layout3Chart(s.Section())).error, ErrNone);
        EXPECT_EQ(info.Header().HasOptionalValues, row.present);
        if (!row.present) {
            EXPECT_EQ(info.Header().OptionalValue1, 0.0);
            EXPECT_EQ(info.Header().OptionalValue2, 0.0);
            EXPECT_EQ(info.Header().OptionalDate, 0.0);
        }
    }
}

TEST_F(CMXJ2ChartInfoTest, HeaderReaderErrors)
{
    const std::string class2 = CodeOfClass(2);
    const std::string class3 = CodeOfClass(3);
    ASSERT_FALSE(class2.empty());
    ASSERT_FALSE(class3.empty());
    struct Row {
        const char* name;
        std::function<void(MXJ2HeaderFields&)> spoil;
        int32_t layout4, layout3;
    };
    const Row rows[] = {
        {"selector_3", [](MXJ2HeaderFields& f) { f.selector = 3; }, ErrProjectionUnknown, ErrProjectionUnknown},
        {"datum_kind_3", [](MXJ2HeaderFields& f) { f.datumKind = 3; }, ErrChartDatumType, ErrChartDatumType},
        {"unknown_datum_code", [](MXJ2HeaderFields& f) { f.datumCode = "XYZ"; }, ErrDatumUnknown, ErrDatumUnknown},
        {"class_2_code", [&](MXJ2HeaderFields& f) { f.datumCode = class2; }, ErrNone, ErrDatumUnknown},
        {"class_3_code", [&](MXJ2HeaderFields& f) { f.datumCode = class3; }, ErrDatumUnknown, ErrDatumUnknown},
        {"code_in_lower_case", [](MXJ2HeaderFields& f) { f.datumCode = "wge"; }, ErrNone, ErrNone},
        {"source_format_byte_2", [](MXJ2HeaderFields& f) { f.sourceFormatByte = 2; }, ErrChartSourceFormat,
         ErrChartSourceFormat},
        {"source_format_byte_3", [](MXJ2HeaderFields& f) { f.sourceFormatByte = 3; }, ErrNone, ErrNone},
        {"link_type_2", [](MXJ2HeaderFields& f) { f.linkType = 2; }, ErrChartLinkType, ErrChartLinkType},
        // A count far beyond the data: the reader runs into the next fields
        // (layout 4: the point count 2 read as a link type) or the end,
        // with nothing allocated for the count.
        {"link_count_past_the_data", [](MXJ2HeaderFields& f) { f.linkCount = 0x7FFFFFFF; f.linkRecords = 1; },
         ErrChartLinkType, ErrReadShort},
        {"user_ellipsoid_axis_0", [](MXJ2HeaderFields& f) {
             f.datumKind = 2;
             f.datumValues = {1, 2, 3, 0, 0, 0, 0, 0.0, 298.257223563};
         }, ErrFileFormat, ErrFileFormat},
        {"user_datum_not_finite", [](MXJ2HeaderFields& f) {
             f.datumKind = 2;
             f.datumValues = {1, 2, std::nan(""), 0, 0, 0, 0, 6378137.0, 298.257223563};
         }, ErrFileFormat, ErrFileFormat},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CMXJ2ChartInfo info;
        MXJ2Layout4HeaderBytes h;
        row.spoil(h);
        EXPECT_EQ(Load(info, Layout4(h)).error, row.layout4);
        MXJ2Layout3SectionBytes s;
        row.spoil(s);
        EXPECT_EQ(Load(info, Layout3Chart(s.Section())).error, row.layout3) << "layout 3";
    }
}

TEST_F(CMXJ2ChartInfoTest, StringsAndDatesOutsideTheRules)
{
    MXJ2Layout4HeaderBytes longTitle;
    longTitle.title = "Marsdiep";
    std::vector<uint8_t> payload = longTitle.Payload();
    // The title's length field: after guid (16), numbers (8) and four texts.
    const size_t titleLength = 16 + 8 + (4 + 6) + (4 + 10) + (4 + 5) + (4 + 5);
    ASSERT_EQ(payload[titleLength], 8);
    payload[titleLength + 3] = 0x80;              // negative length
    CMXJ2ChartInfo info;
    EXPECT_EQ(Load(info, Layout4Chart(payload, DefaultBorderPayload(), DefaultNamePayload())).error, ErrFileFormat);
    payload[titleLength + 3] = 0x00;
    payload[titleLength + 2] = 0x01;              // 65,544 bytes: beyond the payload
    EXPECT_EQ(Load(info, Layout4Chart(payload, DefaultBorderPayload(), DefaultNamePayload())).error, ErrFileFormat);

    std::vector<uint8_t> name = DefaultNamePayload();
    name[4 + 4 + 2] = 13;                         // FirstTime month 13
    EXPECT_EQ(Load(info, Layout4Chart(MXJ2Layout4HeaderBytes{}.Payload(), DefaultBorderPayload(), name)).error,
              ErrFileFormat);
}

TEST_F(CMXJ2ChartInfoTest, DatumKindsAndProjections)
{
    CMXJ2ChartInfo info;
    // Layout 4 shift datum: position and offset as stored.
    MXJ2Layout4HeaderBytes shift;
    shift.datumKind = 1;
    shift.datumValues = {0.92, 0.08, 1e-5, -2e-5};
    ASSERT_EQ(Load(info, Layout4(shift)).error, ErrNone);
    const CDatum* datum = info.Header().CoordinateSystem.datum;
    ASSERT_NE(datum, nullptr);
    EXPECT_EQ(datum->origin, DatumOrigin::PositionShift);
    EXPECT_EQ(datum->shiftPosition.latitude, 0.92);
    EXPECT_EQ(datum->shiftOffset.longitude, -2e-5);

    // User datum on a user ellipsoid, published form.
    MXJ2Layout4HeaderBytes user;
    user.datumKind = 2;
    user.datumValues = {-87, -98, -121, 0, 0, 0, 0, 6378388.0, 297.0};
    ASSERT_EQ(Load(info, Layout4(user)).error, ErrNone);
    datum = info.Header().CoordinateSystem.datum;
    EXPECT_EQ(datum->origin, DatumOrigin::User);
    EXPECT_EQ(datum->ellipsoid->a, 6378388.0);
    EXPECT_EQ(datum->ellipsoid->inverseFlattening, 297.0);
    EXPECT_EQ(datum->parameters.dX, -87.0);
    EXPECT_EQ(datum->parameters.dY, 98.0) << "program frame: Y towards 90 W";

    // Transverse Mercator: k0 and the central meridian before the datum.
    MXJ2Layout4HeaderBytes tm;
    tm.selector = 2;
    PutF64(tm.projectionData, 0.9996);
    PutF64(tm.projectionData, 0.0523598775598);
    ASSERT_EQ(Load(info, Layout4(tm)).error, ErrNone);
    const CCoordinateSystem& cs = info.Header().CoordinateSystem;
    EXPECT_EQ(cs.kind, ProjectionKind::TransverseMercator);
    EXPECT_EQ(cs.k0, 0.9996);
    EXPECT_EQ(cs.long0, 0.0523598775598);
    EXPECT_EQ(cs.lat0, 0.0);

    // RD: no datum record, "RD-OLD".
    MXJ2Layout4HeaderBytes rd;
    rd.selector = 1;
    ASSERT_EQ(Load(info, Layout4(rd)).error, ErrNone);
    EXPECT_EQ(info.Header().CoordinateSystem.kind, ProjectionKind::RD);
    EXPECT_EQ(info.Header().CoordinateSystem.datum, RDOldDatum);
}

TEST_F(CMXJ2ChartInfoTest, Layout3ShiftDatumTakesTheCentrePixelsPosition)
{
    MXJ2Layout3SectionBytes s;
    s.datumKind = 1;
    s.datumValues = {1e-5, -2e-5};
    CMXJ2ChartInfo info;
    ASSERT_EQ(Load(info, Layout3Chart(s.Section())).error, ErrNone);
    const CDatum* datum = info.Header().CoordinateSystem.datum;
    ASSERT_EQ(datum->origin, DatumOrigin::PositionShift);
    // The centre pixel (499.5, 299.5) is the grid midpoint of the two
    // calibration points; its position in Mercator on WGS 84.
    CCoordinateSystem mercator;
    MakeMercatorCoordinateSystem(mercator, 0.0, WGS84Datum);
    CGeoPos centre;
    ProjectedToGeo(centre, {550000.0, 6975000.0}, mercator);
    EXPECT_NEAR(datum->shiftPosition.latitude, centre.latitude, 1e-12);
    EXPECT_NEAR(datum->shiftPosition.longitude, centre.longitude, 1e-12);
    EXPECT_EQ(datum->shiftOffset.latitude, 1e-5);

    MXJ2Layout3SectionBytes badPoints = s;
    badPoints.grids[1] = badPoints.grids[0];
    EXPECT_EQ(Load(info, Layout3Chart(badPoints.Section())).error, ErrCalibSameProjected)
        << "the temporary calibration's error ends the read";
}

TEST_F(CMXJ2ChartInfoTest, ReloadKeepsNothingOfTheFirstFile)
{
    MXJ2Layout4HeaderBytes first;
    first.linkCount = 3;
    first.infoTexts.assign(9, "first");
    CMXJ2ChartInfo info;
    ASSERT_EQ(Load(info, Layout4(first)).error, ErrNone);
    ASSERT_EQ(info.Header().Links.Count(), 3);

    MXJ2Layout3SectionBytes second;
    second.title = "";
    second.linkCount = 0;
    second.border.clear();
    second.infoTexts.assign(9, "");
    second.nameText = "";
    const LoadResult r = Load(info, Layout3Chart(second.Section(), 300, 200), "B:\\second.mxj2");
    ASSERT_EQ(r.error, ErrNone) << std::hex << r.error;
    const CMXJ2ChartHeader& h = info.Header();
    EXPECT_EQ(h.Links.Count(), 0);
    EXPECT_EQ(info.Border().Count(), 0);
    EXPECT_TRUE(h.Title.IsEmpty());
    EXPECT_TRUE(h.Number.IsEmpty());
    EXPECT_TRUE(h.InfoText1.IsEmpty());
    EXPECT_TRUE(h.InfoText9.IsEmpty());
    EXPECT_TRUE(info.NameRecord().Text.IsEmpty());
    EXPECT_EQ(info.NameRecord().FirstTime, 0.0);
    EXPECT_EQ(info.Width(), 300);
    EXPECT_EQ(info.TileIndex().Count(), 2u + 1u + 1u + 1u + 1u);
    EXPECT_EQ(info.FileName(), "B:\\second.mxj2");
    CStr display;
    info.GetDisplayName(display);
    EXPECT_EQ(display, "second.mxj2");

    // A failed load leaves Loaded() false.
    std::vector<uint8_t> spoilt = Layout4(first);
    spoilt[8] = 0x01;                                   // version 0x02000001
    EXPECT_EQ(Load(info, spoilt).error, ErrFileVersionNewer);
    EXPECT_FALSE(info.Loaded());
    EXPECT_EQ(info.Header().Links.Count(), 0);
}

TEST_F(CMXJ2ChartInfoTest, FlippedHeaderBlockByteIsAChecksumError)
{
    std::vector<uint8_t> bytes = Layout4(MXJ2Layout4HeaderBytes{});
    CMemoryStream stream;
    LoadStream(stream, bytes);
    MXJ2FileLayout layout;
    int32_t error = 0;
    ReadMXJ2FileStart(stream, layout, error);
    CMXJ2LevelArray levels;
    CMXJ2TileRecordArray tiles;
    ReadMXJ2Tables(stream, layout, levels, tiles, error);
    ASSERT_EQ(error, ErrNone);
    const MXJ2BlockRef header = layout.directory.Block(MXJ2Directory::kHeaderBlock);
    bytes[header.offset + 20] ^= 0x01;
    CMXJ2ChartInfo info;
    EXPECT_EQ(Load(info, bytes).error, ErrFileChecksum);
}

TEST_F(CMXJ2ChartInfoTest, LoadsFromADeviceFileWithItsTime)
{
    const std::vector<uint8_t> bytes = Layout4(MXJ2Layout4HeaderBytes{});
    m_library.Device().MakeFile("MXJ2 Charts/Wadden/Texel/a.mxj2", std::string(bytes.begin(), bytes.end()));
    CMXJ2ChartInfo info;
    uint32_t warnings = 0;
    int32_t error = -1;
    info.LoadFromMXJ2File("\\mxj2 charts\\WADDEN\\Texel\\a.mxj2", warnings, error);
    ASSERT_EQ(error, ErrNone);
    EXPECT_TRUE(info.Loaded());
    EXPECT_EQ(info.FileSize(), bytes.size());
    EXPECT_GT(info.FileTime(), 116444736000000000ull) << "after 1970 in 100-ns steps from 1601";

    info.LoadFromMXJ2File("\\MXJ2 Charts\\missing.mxj2", warnings, error);
    EXPECT_EQ(error, ErrFileNotFound);
    EXPECT_FALSE(info.Loaded());
}

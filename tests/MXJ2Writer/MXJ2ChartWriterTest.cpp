// The chart writer: images written in every tile form and block mode, in
// both layouts, read back through CMXJ2ChartInfo and the tile decoder to the
// same pixels; header fields round trip; updates; refusals; and the two demo
// charts written into a chart set and read back from the device.
#include "tools/mxj2writer/QvMXJ2ChartWriter.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvMemoryStream.h"
#include "QvLibC/Base/QvStreamFunctions.h"
#include "QvLibC/Geodesy/QvDatumTable.h"
#include "QvLibC/Geodesy/QvGeodeticCalibration.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/MXJ2/QvMXJ2ChartInfo.h"
#include "QvLibC/MXJ2/QvMXJ2TileDecoder.h"
#include "platform/Png.h"
#include "tests/support/ScopedLibrary.h"
#include "tools/mxj2writer/QvMXJ2ChartSet.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A picture with smooth, flat, striped and noisy parts and a transparent
// corner, so that every block mode has blocks to take.
CMXJ2SourceImage TestImage(int32_t width, int32_t height)
{
    // The picture is split at half its width and half its height into four quarters, so a 300 x
    // 280 image changes pattern at x = 150 and y = 140, inside its first 256 x 256 tile.
    CMXJ2SourceImage image{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
    uint32_t noise = 12345;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Unsigned arithmetic wraps by definition, so the sequence is the same on every
            // platform. It steps once per pixel, also where the noise is not used, so a pixel's
            // grey depends on its place in the whole image.
            noise = noise * 1103515245u + 12345u;
            uint32_t rgb = 0;
            if (x < width / 2 && y < height / 2) rgb = static_cast<uint32_t>(x & 0xFF) << 16 | static_cast<uint32_t>(y & 0xFF) << 8 | 0x40;
            else if (y < height / 2) rgb = 0x00D5EBF2;                       // water
            else if (x < width / 2) rgb = (x / 4 % 3) * 0x00505050u;          // stripes
            else rgb = (noise >> 16) % 200 * 0x00010101u;                    // noise of 200 greys
            // The corner is a triangle: at y = 0 it covers x = 0 to 39, at y = 39 only x = 0. Its
            // alpha is 0x20 rather than 0, so the expected levels have to go through StoredPixel
            // before they can be compared with decoded pixels.
            const uint32_t alpha = x + y < 40 ? 0x20u : 0xFFu;
            image.pixels[static_cast<size_t>(y) * width + x] = alpha << 24 | rgb;
        }
    return image;
}

// A header for a w x h image framed by a small rectangle near Texel.
void FillHeader(CMXJ2ChartHeader& header, int32_t width, int32_t height)
{
    // Tests call this again on a header they have changed, so it starts from Reset before it sets
    // the fields they share.
    header.Reset();
    header.Title = "Test chart";
    header.Number = "9";
    header.FolderName = "Wadden";
    header.FolderDisplayName = "Wadden Sea";
    header.SetName = "Texel";
    header.SetDisplayName = "Texel";
    header.FolderNumber = 12;
    header.SetNumber = 5;
    header.ChartGuid[0] = 1;
    // The frame is given as west, east, south, north in degrees. The size must be that of the
    // image written with this header, because the calibration ties the image's pixels to the
    // frame.
    SetMXJ2MercatorFrame(header, {4.6, 4.9, 52.9, 53.1}, width, height);
}

// The pixels of every level as the decoder gives them back.
std::vector<CMXJ2SourceImage> StoredLevels(const CMXJ2SourceImage& image, uint32_t count)
{
    // Level 0 is the image itself and each further level is halved from the one before. A count of
    // 0 or 1 gives level 0 alone.
    std::vector<CMXJ2SourceImage> levels{image};
    while (levels.size() < count) levels.push_back(HalveMXJ2Image(levels.back()));
    // Converted only after all halving is done, so each level is made from unconverted source
    // pixels. Converting first would feed changed pixels into the next halving and could give
    // other expected values.
    for (CMXJ2SourceImage& level : levels)
        for (uint32_t& p : level.pixels) p = StoredPixel(p);
    return levels;
}

// Reads and decodes every tile of a loaded chart and compares it with the
// expected levels.
void ExpectTilesDecodeTo(const CMXJ2ChartInfo& info, CStream& file, const std::vector<CMXJ2SourceImage>& levels)
{
    const CMXJ2LevelArray& pyramid = info.Levels();
    // The loop indexes levels by the chart's level number, so the counts must agree before it
    // starts. A failed assertion leaves only this function, and the calling test carries on after
    // it.
    ASSERT_EQ(pyramid.Count(), levels.size());
    for (uint32_t l = 0; l < pyramid.Count(); ++l) {
        const MXJ2Level& level = pyramid[l];
        for (uint32_t r = 0; r < level.rows; ++r)
            for (uint32_t c = 0; c < level.columns; ++c) {
                // Tiles are numbered row by row within a level, from its firstTile. With two
                // columns, the tile in row 1, column 0 is firstTile + 2.
                const MXJ2TileKey key = GetMXJ2TileKey(info.TileIndex(), level.firstTile + r * level.columns + c);
                std::vector<uint8_t> stored(key.storedLength);
                int32_t error = -1;
                file.Seek(static_cast<int64_t>(key.offset), kSeekFromStart, error);
                ASSERT_TRUE(StreamReadBuffer(file, stored.data(), static_cast<int32_t>(stored.size()), error));
                // Sized from the key, because tiles at the right and bottom edge are cut to the
                // image: at 300 pixels wide, column 1 is 44 pixels wide.
                std::vector<uint32_t> pixels(static_cast<size_t>(key.width) * key.height);
                const MXJ2TileDecodeResult decoded =
                    DecodeMXJ2Tile(pixels.data(), key.width, key.height, stored.data(), key.storedLength);
                ASSERT_EQ(decoded.error, ErrNone) << "tile " << key.tileNumber;
                // One assertion for the first differing pixel: millions of
                // gtest assertions would dominate the sanitizer build's time.
                for (uint32_t y = 0; y < key.height; ++y)
                    for (uint32_t x = 0; x < key.width; ++x) {
                        // Tile origins lie 256 pixels apart whatever the width of this tile, while
                        // the decoded buffer below has rows of key.width pixels. Mixing the two up
                        // would go unnoticed on full tiles and fail on cut ones.
                        const uint32_t expected =
                            levels[l].At(static_cast<int32_t>(c * 256 + x), static_cast<int32_t>(r * 256 + y));
                        if (pixels[y * key.width + x] != expected)
                            FAIL() << "level " << l << " tile " << key.tileNumber << " x " << x << " y " << y
                                   << ": " << std::hex << pixels[y * key.width + x] << " instead of " << expected;
                    }
            }
    }
}

// Gives each test a fresh header, border and name record, which the test fills before it calls
// Write. The chart then goes to a memory stream, from which CMXJ2ChartInfo loads it again.
class MXJ2ChartWriterTest : public testing::Test {
protected:
    // Runs once, before the first test of the suite, as the table does not belong to the library
    // instance that each test creates.
    static void SetUpTestSuite() { InitBitCountTable(); }

    void Write(int32_t layout, const CMXJ2SourceImage& image, const MXJ2WriteOptions& options, CMemoryStream& out,
               int32_t& error)
    {
        const MXJ2ChartContent content{m_header, m_border, m_name};
        // Any layout other than 4 is written as layout 3, so callers pass just 3 or 4.
        if (layout == 4) WriteMXJ2Layout4(out, image, content, options, error);
        else WriteMXJ2Layout3(out, image, content, options, error);
    }

    // Declared first, so that it is constructed before the header and destroyed after it. The
    // header holds a pointer to a datum, and the datums come from the geodetic database created
    // here.
    ScopedLibrary m_library{{{StartupSlot::CreateGeodeticDatabase, {&CreateGeodeticDatabase}}}};
    CMXJ2ChartHeader m_header;
    CChartBorder m_border;
    CMXJ2NameRecord m_name;
};

} // namespace

// Needs no fixture, since the level count follows from the two sizes alone.
TEST(MXJ2ChartWriter, DefaultLevelCount)
{
    struct Row {
        int32_t width, height, levels;
    };
    // The larger side decides, and halving rounds up until it fits in 256. So 513 goes to 257 and
    // 129, which makes three levels; rounding down would stop at 256 with two. Likewise 3150 goes
    // to 1575, 788, 394 and 197, which makes five.
    const Row rows[] = {{1, 1, 1}, {256, 256, 1}, {257, 1, 2}, {1, 513, 3}, {3150, 2354, 5}, {1890, 1253, 4}};
    for (const Row& row : rows)
        EXPECT_EQ(DefaultMXJ2LevelCount(row.width, row.height), row.levels) << row.width << " x " << row.height;
}

TEST_F(MXJ2ChartWriterTest, EveryTileModeRoundTripsInBothLayouts)
{
    // Just over one tile each way, so level 0 has a full tile, a 44-pixel-wide one, a
    // 24-pixel-high one and a corner of 44 x 24, and a second level of 150 x 140 follows.
    const CMXJ2SourceImage image = TestImage(300, 280);
    FillHeader(m_header, image.width, image.height);
    // Auto, then both colour forms with each of the four block modes. A mode is forced on the
    // whole picture, also on parts it does not suit, such as Uniform on the noise, and the pixels
    // must still come back exactly.
    const MXJ2TileEncodeOptions modes[] = {
        {MXJ2TileColours::Auto, MXJ2BlockMode::Auto},         {MXJ2TileColours::Palette, MXJ2BlockMode::Uniform},
        {MXJ2TileColours::Palette, MXJ2BlockMode::Raw},       {MXJ2TileColours::Palette, MXJ2BlockMode::Runs},
        {MXJ2TileColours::Palette, MXJ2BlockMode::SubPalette}, {MXJ2TileColours::Direct, MXJ2BlockMode::Uniform},
        {MXJ2TileColours::Direct, MXJ2BlockMode::Raw},        {MXJ2TileColours::Direct, MXJ2BlockMode::Runs},
        {MXJ2TileColours::Direct, MXJ2BlockMode::SubPalette},
    };
    for (int32_t layout : {3, 4}) {
        for (const MXJ2TileEncodeOptions& mode : modes) {
            SCOPED_TRACE(testing::Message() << "layout " << layout << " colours " << static_cast<int>(mode.colours)
                                            << " mode " << static_cast<int>(mode.blockMode));
            MXJ2WriteOptions options;
            options.tiles = mode;
            CMemoryStream file;
            // Starts at -1, so that a writer which never set the error could not pass for a
            // success.
            int32_t error = -1;
            Write(layout, image, options, file, error);
            ASSERT_EQ(error, ErrNone);
            CMXJ2ChartInfo info;
            uint32_t warnings = 0;
            info.LoadFromMXJ2Stream(file, "t.mxj2", warnings, error);
            ASSERT_EQ(error, ErrNone);
            // Holds for layout 3 too, although that layout stores no Number. A layout-4 chart
            // without a Number does load with a warning, as the demo charts show.
            EXPECT_EQ(warnings, 0u);
            EXPECT_EQ(info.VersionId(), layout);
            // The number of expected levels is taken from the loaded chart, so this checks the
            // pixels of the levels it has. How many there should be is checked in
            // DefaultLevelCount.
            ExpectTilesDecodeTo(info, file, StoredLevels(image, info.Levels().Count()));
        }
    }
}

TEST_F(MXJ2ChartWriterTest, HeaderFieldsRoundTrip)
{
    const CMXJ2SourceImage image = TestImage(200, 150);
    FillHeader(m_header, image.width, image.height);
    m_header.InfoText1 = "one";
    m_header.InfoText2 = "two";
    m_header.InfoText11 = "eleven";
    m_header.InfoNumber = 77;
    m_header.InfoDate = EncodeDate(2007, 3, 4);
    m_header.InfoFlag = 0;
    m_header.SourceFormat = 2;
    m_header.SetOptionalValues(true, 1.25, -3.5, EncodeDate(2001, 2, 3));
    m_header.Links.Add(0, "Chart", "a.mxj2");
    m_header.Links.Add(1, "Web", "b");
    // Gives 1, 8, 15 and so on up to 106, all different, so the check of the last byte would catch
    // a shifted or shortened GUID.
    for (uint8_t i = 0; i < 16; ++i) m_header.ChartGuid[i] = static_cast<uint8_t>(i * 7 + 1);
    // Border points are in pixels with whole numbers at pixel centres, so the outer edges of this
    // 200 x 150 image lie at -0.5, 199.5 and 149.5. Halves are exact in binary, which allows the
    // plain equality check further down.
    for (CPoint2D p : {CPoint2D{-0.5, -0.5}, CPoint2D{199.5, -0.5}, CPoint2D{100, 149.5}}) m_border.AddPoint(p);
    m_name.Text = "name";
    // The fraction makes this a time within a day, so a reader or writer that kept whole dates
    // only would fail the layout-4 check.
    m_name.FirstTime = EncodeDate(2020, 1, 2) + 0.75;
    m_name.ThirdTime = EncodeDate(2021, 1, 2);
    // The same filled header and name record go into both layouts. What layout 3 has no room for
    // must come back as an empty text or zero, without an error or a shift in the fields after it.
    for (int32_t layout : {3, 4}) {
        SCOPED_TRACE(layout);
        CMemoryStream file;
        int32_t error = -1;
        Write(layout, image, {}, file, error);
        ASSERT_EQ(error, ErrNone);
        CMXJ2ChartInfo info;
        uint32_t warnings = 0;
        info.LoadFromMXJ2Stream(file, "t.mxj2", warnings, error);
        ASSERT_EQ(error, ErrNone);
        const CMXJ2ChartHeader& h = info.Header();
        EXPECT_EQ(h.Title, "Test chart");
        EXPECT_EQ(h.Number, layout == 4 ? "9" : "") << "layout 3 stores no Number";
        EXPECT_EQ(h.InfoText1, layout == 4 ? "one" : "");
        EXPECT_EQ(h.InfoText2, "two");
        EXPECT_EQ(h.InfoText11, "eleven");
        EXPECT_EQ(h.InfoNumber, 77);
        EXPECT_EQ(h.InfoDate, EncodeDate(2007, 3, 4));
        EXPECT_EQ(h.InfoFlag, 0);
        EXPECT_EQ(h.SourceFormat, 2);
        EXPECT_TRUE(h.HasOptionalValues);
        EXPECT_EQ(h.OptionalValue2, -3.5);
        EXPECT_EQ(h.OptionalDate, EncodeDate(2001, 2, 3));
        ASSERT_EQ(h.Links.Count(), 2);
        EXPECT_EQ(h.Links[1]->key, 1);
        EXPECT_EQ(h.Links[1]->name, "Web");
        EXPECT_EQ(h.ChartGuid[15], 15 * 7 + 1);
        EXPECT_EQ(h.FolderNumber, 12);
        EXPECT_EQ(h.SetNumber, 5);
        // Compared exactly, not within a tolerance: the grid coordinate has to survive storage bit
        // for bit.
        EXPECT_EQ(h.GridPoints[1].x, m_header.GridPoints[1].x);
        EXPECT_EQ(h.CoordinateSystem.datum, WGS84Datum);
        ASSERT_EQ(info.Border().Count(), 3);
        EXPECT_EQ(info.Border().Vertex(2).y, 149.5);
        EXPECT_EQ(info.NameRecord().Text, "name");
        EXPECT_EQ(info.NameRecord().ThirdTime, EncodeDate(2021, 1, 2));
        // Layout 3 drops the first time but keeps the third, so the two are checked apart.
        EXPECT_EQ(info.NameRecord().FirstTime, layout == 4 ? m_name.FirstTime : 0.0);
    }
}

TEST_F(MXJ2ChartWriterTest, DatumsOfEveryKindRoundTrip)
{
    const CMXJ2SourceImage image = TestImage(64, 64);
    FillHeader(m_header, image.width, image.height);
    CDatumTable& table = *GeodeticDatabase->DatumTable();
    int32_t error = -1;
    // The table belongs to the database that m_library created, and the loader looks up or adds
    // datums in that same database. That is why pointers can be compared below.
    const CDatum* ed50 = table.FindByCode("EUR-A", 3, error);
    ASSERT_NE(ed50, nullptr);
    const CEllipsoid* ellipsoid = table.Ellipsoids().FindOrAddUserEllipsoid(6378388.0, 297.0);
    const CDatum* user = table.FindOrAddUserDatum(ellipsoid, CDatumParameters::FromPublished(-87, -98, -121, 0.5, -0.25, 1, 2));
    const CDatum* shift = table.FindOrAddShiftDatum({0.92, 0.08}, {1e-5, -2e-5});
    struct Row {
        const char* name;
        const CDatum* datum;
        DatumOrigin origin;
    };
    // One datum of each origin. Each is put into the same header in turn, so the datum is the one
    // thing that differs between the charts.
    const Row rows[] = {{"built_in", ed50, DatumOrigin::BuiltIn},
                        {"user", user, DatumOrigin::User},
                        {"shift", shift, DatumOrigin::PositionShift}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_header.CoordinateSystem.datum = row.datum;
        CMemoryStream file;
        Write(4, image, {}, file, error);
        ASSERT_EQ(error, ErrNone);
        CMXJ2ChartInfo info;
        uint32_t warnings = 0;
        info.LoadFromMXJ2Stream(file, "t.mxj2", warnings, error);
        ASSERT_EQ(error, ErrNone);
        const CDatum* back = info.Header().CoordinateSystem.datum;
        // The origin is checked as well as the values, since a datum that came back with equal
        // parameters but as another kind would still pass the equivalence check.
        EXPECT_EQ(back->origin, row.origin);
        EXPECT_TRUE(DatumsEquivalent(*back, *row.datum));
        // Only the shift datum must come back as the very same object: loading must find the
        // existing entry instead of adding a second one with equal values. For the other two,
        // equivalence is enough.
        if (row.origin == DatumOrigin::PositionShift) {
            EXPECT_EQ(back, shift) << "the same shift datum is found again";
        }
    }
}

TEST_F(MXJ2ChartWriterTest, UpdatesFollowEachLayoutsRule)
{
    const CMXJ2SourceImage image = TestImage(600, 200);       // 3 level-0 tiles
    FillHeader(m_header, image.width, image.height);
    MXJ2WriteOptions options;
    // Both updates replace tile 1 with a single colour, and the colours differ, so one decoded
    // pixel tells which update won.
    options.updates.push_back({1, std::vector<uint32_t>(256 * 256, 0xFF0000AAu)});
    options.updates.push_back({1, std::vector<uint32_t>(256 * 256, 0xFF00BB00u)});
    struct Row {
        int32_t layout;
        uint32_t expected;
    };
    // With two updates of one tile, layout 4 keeps the first and layout 3 the last. Swapping the
    // order of the updates would swap the expected colours.
    for (const Row& row : {Row{4, 0xFF0000AAu}, Row{3, 0xFF00BB00u}}) {
        SCOPED_TRACE(row.layout);
        CMemoryStream file;
        int32_t error = -1;
        Write(row.layout, image, options, file, error);
        ASSERT_EQ(error, ErrNone);
        CMXJ2ChartInfo info;
        uint32_t warnings = 0;
        info.LoadFromMXJ2Stream(file, "t.mxj2", warnings, error);
        ASSERT_EQ(error, ErrNone);
        // Tile 1 is the middle one of level 0 and covers x = 256 to 511. Its first pixel in the
        // source image is 0xFF000040, which is neither update colour, so an ignored update would
        // show.
        const MXJ2TileKey key = GetMXJ2TileKey(info.TileIndex(), 1);
        std::vector<uint8_t> stored(key.storedLength);
        file.Seek(static_cast<int64_t>(key.offset), kSeekFromStart, error);
        ASSERT_TRUE(StreamReadBuffer(file, stored.data(), static_cast<int32_t>(stored.size()), error));
        // The update supplies 256 x 256 pixels, but the image is 200 high, so the stored tile is
        // cut to 256 x 200.
        std::vector<uint32_t> pixels(256 * 200);
        const MXJ2TileDecodeResult decoded = DecodeMXJ2Tile(pixels.data(), 256, 200, stored.data(), key.storedLength);
        ASSERT_EQ(decoded.error, ErrNone);
        EXPECT_EQ(pixels[0], row.expected);
        EXPECT_EQ(decoded.allOpaque, 1);
    }
}

TEST_F(MXJ2ChartWriterTest, RefusesWhatTheReaderWouldRefuse)
{
    const CMXJ2SourceImage image = TestImage(64, 64);
    struct Row {
        const char* name;
        void (*spoil)(CMXJ2ChartHeader&);
        int32_t error;
    };
    // Each row spoils one field of a header that is otherwise good, so the error can be traced to
    // that field. The lambdas capture nothing, which lets them convert to plain function pointers.
    const Row rows[] = {
        {"point_count_4", [](CMXJ2ChartHeader& h) { h.PointCount = 4; }, ErrCalibPointCount},
        {"source_format_3", [](CMXJ2ChartHeader& h) { h.SourceFormat = 3; }, ErrChartSourceFormat},
        {"link_type_5", [](CMXJ2ChartHeader& h) { h.Links.Add(5, "x", "y"); }, ErrChartLinkType},
        {"lambert_projection", [](CMXJ2ChartHeader& h) { h.CoordinateSystem.kind = ProjectionKind::LambertConformalConic; },
         ErrProjectionUnknown},
        {"no_datum", [](CMXJ2ChartHeader& h) { h.CoordinateSystem.datum = nullptr; }, ErrChartDatumType},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (int32_t layout : {3, 4}) {
            // Filled again for each layout and row, because the spoiling changes m_header itself.
            // Otherwise the damage of one row, such as the extra link, would carry over and could
            // hide the error of the next.
            FillHeader(m_header, image.width, image.height);
            row.spoil(m_header);
            CMemoryStream file;
            int32_t error = -1;
            Write(layout, image, {}, file, error);
            EXPECT_EQ(error, row.error) << "layout " << layout;
        }
    }
    // Puts back a good header after the last row, so that the update is the only thing left to
    // refuse.
    FillHeader(m_header, image.width, image.height);
    MXJ2WriteOptions badUpdate;
    badUpdate.updates.push_back({1, std::vector<uint32_t>(256 * 256, 0)});     // a 64 x 64 image has tile 0 only
    CMemoryStream file;
    int32_t error = -1;
    Write(4, image, badUpdate, file, error);
    EXPECT_EQ(error, ErrFileFormat);
}

// The two demo charts of a real coastline, written into one chart set on the
// device and read back from there.
TEST_F(MXJ2ChartWriterTest, DemoChartsMakeAChartSet)
{
    struct Chart {
        const char* png;
        const char* file;
        const char* title;
        MXJ2GeographicFrame frame;
    };
    const Chart charts[] = {{"wadden.png", "Wadden.mxj2", "Waddenzee west", {4.55, 5.55, 52.85, 53.30}},
                            {"marsdiep.png", "Marsdiep.mxj2", "Marsdiep", {4.62, 4.92, 52.92, 53.04}}};
    for (const Chart& chart : charts) {
        SCOPED_TRACE(chart.png);
        platform::PngImage png;
        std::string problem;
        ASSERT_EQ(platform::ReadPng(std::string(QV_SOURCE_DIR) + "/tests/fixtures/demo-charts/" + chart.png, png, problem),
                  platform::kErrorNone)
            << problem;
        const CMXJ2SourceImage image{png.width, png.height, png.pixels};
        // Reset directly and not through FillHeader, which would set a Number. Without one, the
        // chart must load with just the warning 0x04 expected below.
        m_header.Reset();
        m_header.Title = chart.title;
        m_header.FolderName = "Demo";
        m_header.FolderDisplayName = "Demo charts";
        m_header.SetName = "Wadden";
        m_header.SetDisplayName = "Waddenzee";
        SetMXJ2MercatorFrame(m_header, chart.frame, image.width, image.height);
        SetMXJ2ChartGuidFromImage(m_header, image.pixels.data(), static_cast<int32_t>(image.pixels.size()));
        m_border.Clear();
        CMemoryStream bytes;
        int32_t error = -1;
        Write(4, image, {}, bytes, error);
        ASSERT_EQ(error, ErrNone);
        // The path is built from FolderName and SetName, not from the display names: the set
        // directory is Wadden, not Waddenzee.
        const CStr path = MXJ2ChartSetPath("\\Storage Card", m_header, chart.file);
        EXPECT_EQ(path, CStr("\\Storage Card\\MXJ2 Charts\\Demo\\Wadden\\") + chart.file);
        SaveMXJ2ChartToDevice(bytes, path, error);
        ASSERT_EQ(error, ErrNone);

        CMXJ2ChartInfo info;
        uint32_t warnings = 0;
        // Loads by path this time, so the save to the device and the file route of the loader are
        // tested too, not only the stream.
        info.LoadFromMXJ2File(path, warnings, error);
        ASSERT_EQ(error, ErrNone);
        EXPECT_TRUE(info.Loaded());
        EXPECT_EQ(warnings, static_cast<uint32_t>(0x04));     // no Number
        EXPECT_EQ(info.Width(), png.width);

        // The calibration puts the frame corners on the geographic corners.
        const CMXJ2ChartHeader& h = info.Header();
        CGeodeticCalibration calibration;
        // Two pairs of points fix the calibration: each pixel point belongs to the grid point with
        // the same index, in the header's coordinate system.
        calibration.SetCalibration2(h.PixelPoints[0], h.PixelPoints[1], h.GridPoints[0], h.GridPoints[1],
                                    info.Width(), info.Height(), h.CoordinateSystem, error);
        ASSERT_EQ(error, ErrNone);
        CGeoPos corner;
        // The outer top right corner of the image: the last pixel centre is at Width - 1 and its
        // edge half a pixel further, while the top edge is at -0.5. It must land on the frame's
        // north and east.
        calibration.PixelToGeo(corner, {info.Width() - 0.5, -0.5});
        constexpr double kDegree = std::numbers::pi / 180.0;
        // The position is in radians and the frame in degrees, hence the division. A tolerance of
        // 1e-9 degree of latitude is about a tenth of a millimetre on the ground.
        EXPECT_NEAR(corner.latitude / kDegree, chart.frame.northDeg, 1e-9);
        EXPECT_NEAR(corner.longitude / kDegree, chart.frame.eastDeg, 1e-9);

        // The tile keys come from the chart loaded from the device, but the tile bytes are read
        // from the memory stream that was saved there. This works because both hold the same
        // chart, with the tiles at the same offsets.
        ExpectTilesDecodeTo(info, bytes, StoredLevels(image, info.Levels().Count()));
    }
}

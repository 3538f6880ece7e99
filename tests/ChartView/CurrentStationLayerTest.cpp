/*
 * Draws tide gauges and current stations into a small test picture and reads its pixels back. The
 * helpers build event and series files byte by byte, and the fixture places series at chosen
 * pixels, so the expected rows and columns can be worked out by hand. A table test covers the step
 * from view options to painter flags; the other tests pass flags straight to the painters. The
 * picture keeps what was drawn, so a test fills it with the background before an unrelated second
 * scene. The last test compares a whole scene with a stored picture.
 */
#include "QvLibC/ChartView/QvCurrentStationLayer.h"

#include "QvLibC/ChartView/QvVectorScale.h"
#include "QvLibC/Nav/QvCurrentStationSet.h"
#include "QvLibC/Nav/QvTimeSeriesSet.h"
#include "QvLibC/Nav/QvWaypointGuids.h"
#include "QvLibC/UI/QvFont.h"
#include "tests/ChartView/LayerTestView.h"
#include "tests/Nav/NavFileTestSupport.h"
#include "tests/support/GoldenPicture.h"

#include <array>
#include <memory>
#include <vector>

namespace {

// Times count in days: hours are divided by 24 and seconds by 86400 before they are added to this
// start.
constexpr DateTime kSeriesStart = 46000.0;
constexpr int32_t kSeriesInterval = 3600;   // s
constexpr int32_t kSeriesSamples = 100;
constexpr int32_t kTideCycle = 44700;       // s between events of one kind
const char* const kStationFile = "\\stations.dat";

// The bytes count up from the tag and wrap at 256, so different tags give different GUIDs.
GUID StationTestGuid(uint8_t tag)
{
    uint8_t bytes[16];
    for (uint8_t i = 0; i < 16; ++i) bytes[i] = static_cast<uint8_t>(tag + i);
    return GuidFromBytes(bytes);
}

// The event block of one port from byte 16: kinds 0 and 1 every half
// cycle from kSeriesStart on.
Bytes StationEventFile(const GUID& port, int32_t events)
{
    Bytes out(16, 0xCC);
    // A record takes 25 bytes without padding: 16 for the port's GUID, 8 for the time as a double
    // and 1 for the kind.
    for (int32_t k = 0; k < events; ++k) {
        uint8_t bytes[16];
        GuidToBytes(port, bytes);
        out.insert(out.end(), std::begin(bytes), std::end(bytes));
        PutF64(out, kSeriesStart + k * (kTideCycle / 2.0) / 86400.0);
        out.push_back(static_cast<uint8_t>(k % 2));
    }
    return out;
}

// Series file: the version at byte 16 of an 80-byte header, the name, then
// the samples as floats.
Bytes StationTestSeriesFile(const std::string& name, const std::vector<float>& samples)
{
    Bytes out(16, 0xEE);
    PutU32(out, 0x01000000);
    // Keeps the 20 bytes written so far and pads up to byte 80, where the name has to begin.
    out.resize(80, 0xEE);
    PutText(out, name);
    for (const float sample : samples) PutF32(out, sample);
    return out;
}

class CurrentStationLayerTest : public LayerTestView {
protected:
    // GoogleTest builds a new fixture for every test, so the layer is initialised before each test
    // body runs.
    CurrentStationLayerTest() { InitCurrentStationLayer(); }

    // A series at the pixel whose samples (one an hour from kSeriesStart)
    // are given by the function of the sample's index.
    CTimeSeries& AddSeries(const CPoint2D& pixel, const std::string& name, float (*sample)(int32_t))
    {
        const std::string path = "\\" + name + ".ts";
        std::vector<float> samples;
        for (int32_t k = 0; k < kSeriesSamples; ++k) samples.push_back(sample(k));
        // The series is given only the path, so the samples must be on the device before anything
        // is drawn from it.
        WriteDeviceFile(path.c_str(), StationTestSeriesFile(name, samples));
        CTimeSeriesFields fields;
        // The count before the addition gives tags 0, 16, 32 and so on; the tag would wrap back to
        // 0 at the 17th series in one set.
        fields.guid = StationTestGuid(static_cast<uint8_t>(m_series.Count() * 16));
        fields.name = CStr(name.c_str());
        fields.dataFile = CStr(path.c_str());
        fields.position = At(pixel.x, pixel.y);
        fields.seriesStart = kSeriesStart;
        // 100 samples an hour apart span 99 hours, so the end is the time of the last sample and
        // not one interval beyond it.
        fields.seriesEnd = kSeriesStart + (kSeriesSamples - 1) / 24.0;
        fields.interval = kSeriesInterval;
        // 5 days are 120 hours, longer than the 99 hours the samples span.
        fields.windowLength = 5 * 86400;
        // The set takes ownership, so the returned reference must not be used once m_series has
        // been replaced.
        return m_series.Add(std::make_unique<CTimeSeries>(fields));
    }
    static DateTime AtHour(double hour) { return kSeriesStart + hour / 24.0; }
    void DrawSeries(DateTime time, uint8_t flags)
    {
        DrawTimeSeriesStations(m_target, m_calibration, m_scale, time, m_series, &m_font8, &m_font7BoldItalic,
                               &m_font6BoldItalic, kUnitMetre, flags);
    }

    CTimeSeriesSet m_series;
    CVectorScale m_scale;
    CFont m_font8{CStr("Tahoma"), 8, 0};
    CFont m_font7BoldItalic{CStr("Tahoma"), 7, kFontBold | kFontItalic};
    CFont m_font6BoldItalic{CStr("Tahoma"), 6, kFontBold | kFontItalic};
};

} // namespace

// The two booleans tell whether a station set and a series set exist; without its set, a group's
// options yield no flags.
TEST(StationPainterFlags, FromTheViewsStationOptions)
{
    struct Row {
        const char* name;
        uint32_t options;
        bool stations;
        bool series;
        uint8_t flags;
    };
    constexpr uint32_t kCurrents = kStationOptionDraw | kStationOptionCurrents | kStationOptionCurrentLabels;
    constexpr uint32_t kSeriesBits = kStationOptionSeries | kStationOptionSeriesNames | kStationOptionGauge;
    // The draw option gates everything: the first row sets the other options without it and
    // expects 0. The gauge option alone yields two flags, gauge and value.
    const Row rows[] = {
        {"layer_off", kStationOptionCurrents | kStationOptionCurrentLabels | kSeriesBits, true, true, 0},
        {"currents_and_labels", kCurrents, true, true, kStationFlagCurrents | kStationFlagCurrentLabels},
        {"currents_need_a_station_set", kCurrents, false, true, 0},
        {"series_points", kStationOptionDraw | kStationOptionSeries, true, true, kStationFlagSeries},
        {"series_need_a_series_set", kStationOptionDraw | kSeriesBits, true, false, 0},
        {"gauge_and_value", kStationOptionDraw | kStationOptionGauge, true, true, kStationFlagGauge | kStationFlagValue},
        {"names", kStationOptionDraw | kStationOptionSeriesNames, true, true, kStationFlagNames},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StationPainterFlags(row.options, row.stations, row.series), row.flags);
    }
}

// The level line sits value x 25 pixels above the point, with the trend
// mark pointing the way the level goes.
TEST_F(CurrentStationLayerTest, GaugeLevelAndTrend)
{
    struct Row {
        const char* name;
        float (*sample)(int32_t);
        double hour;
        int32_t levelRowAbove;   // pixels above the point
        int32_t trendRow;        // relative to the level row; 0: no mark
    };
    // At hour 50 the first two series both reach 1.0 (0.5 + 0.50 and 1.5 - 0.50), so they share a
    // level row and differ only in the side on which the trend mark lies.
    const Row rows[] = {
        {"rising_to_1.0", [](int32_t k) { return 0.5f + 0.01f * static_cast<float>(k); }, 50.0, 25, 3},
        {"falling_to_1.0", [](int32_t k) { return 1.5f - 0.01f * static_cast<float>(k); }, 50.0, 25, -3},
        {"steady_0_on_the_centre_line", [](int32_t) { return 0.0f; }, 50.0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_target.Fill(kLayerBackground);
        // Drops the gauge of the previous row, which stands at the same point and would be drawn
        // again.
        m_series = CTimeSeriesSet();
        AddSeries({120, 200}, "Gauge", row.sample);
        DrawSeries(AtHour(row.hour), kStationFlagSeries | kStationFlagGauge);
        // Rows count downwards, so a level of 1.0 above the point at row 200 lies at row 175.
        const int32_t t = 200 - row.levelRowAbove;
        EXPECT_TRUE(Near(122, 202, 0xFFFFFF)) << "marker fill";
        EXPECT_TRUE(Near(117, 200, 0xFF0000, 60)) << "marker frame";
        EXPECT_TRUE(Near(123, t, 0xFF0000, 40)) << "level line";
        if (row.trendRow != 0) {
            EXPECT_GT(TouchedIn(116, t + row.trendRow - 1, 119, t + row.trendRow + 1), 0) << "trend mark";
        } else {
            EXPECT_FALSE(Touched(126, 200)) << "no trend mark beside the marker";
        }
    }
}

// The value's whole part and decimal digit beside the level line; a
// negative value gets a line under the whole part instead of a sign.
TEST_F(CurrentStationLayerTest, NegativeValueUnderlined)
{
    struct Row {
        const char* name;
        float level;
        bool underline;
    };
    const Row rows[] = {{"minus_1.25", -1.25f, true}, {"plus_1.25", 1.25f, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_target.Fill(kLayerBackground);
        m_series = CTimeSeriesSet();
        // AddSeries takes a plain function pointer, which a lambda with captures cannot become;
        // the level therefore reaches the lambda through a static variable.
        static float level = 0.0f;
        level = row.level;
        AddSeries({100, 160}, "Level", [](int32_t) { return level; });
        DrawSeries(AtHour(50.0), kStationFlagSeries | kStationFlagGauge | kStationFlagValue);
        // Rounds to the nearest row: -1.25 gives floor(191.25 + 0.5) = 191, below the point, and
        // 1.25 gives floor(128.75 + 0.5) = 129, above it.
        const int32_t t = static_cast<int32_t>(std::floor(160.0 - row.level * 25.0 + 0.5));
        EXPECT_GT(TouchedIn(108, t - 8, 124, t + 2), 0) << "the whole part";
        int32_t underline = 0;
        for (int32_t x = 108; x < 114; ++x) underline += Near(x, t + 4, 0xFF0000, 40);
        // Six pixels are probed and five are enough, so one blended end pixel does not fail the
        // test.
        EXPECT_EQ(underline >= 5, row.underline);
    }
}

TEST_F(CurrentStationLayerTest, NamesUnderTheMarker)
{
    AddSeries({120, 100}, "Harlingen", [](int32_t) { return 0.0f; });
    // Drawn first without names to show that the area below the marker is empty. The second
    // drawing goes over this one, so whatever appears there comes from the name flag.
    DrawSeries(AtHour(50.0), kStationFlagSeries);
    EXPECT_EQ(TouchedIn(90, 106, 150, 120), 0);
    DrawSeries(AtHour(50.0), kStationFlagSeries | kStationFlagNames);
    EXPECT_GT(TouchedIn(90, 106, 150, 120), 0);
}

// A station is drawn as an arrow of its current; outside the station set's
// time range the current is zero, so neither arrow nor label is drawn.
TEST_F(CurrentStationLayerTest, StationArrowsAndLabels)
{
    WriteDeviceFile(kStationFile, StationEventFile(StationTestGuid(0x10), 12));
    std::array<CCurrentTableEntry, CCurrentStation::kTableEntries> table{};
    table.fill({0.0f, 0.5f, 0.0f, 0.5f});   // 0.5 m/s north at spring and neap tides
    // The range of two days lies within the 2.85 days of events; the first drawing at day 1 is
    // inside it, the second at day 3 outside.
    CCurrentStationSet set(CStr(kStationFile), 12, kSeriesStart, kSeriesStart + 2.0, false, {0.0, 0.0, 0.0});
    set.AddPort({12, StationTestGuid(0x10), 0});
    set.AddStation(std::make_unique<CCurrentStation>(table, At(120, 160), StationTestGuid(0x10)));
    // Lies 20 pixels left of the view, so the painter also has to cope with a station off the
    // picture.
    set.AddStation(std::make_unique<CCurrentStation>(table, At(-20, 160), StationTestGuid(0x10)));
    CFont font{CStr("Tahoma"), 8, 0};

    DrawCurrentStations(m_target, m_calibration, m_scale, kSeriesStart + 1.0, set, &font,
                        kStationFlagCurrents | kStationFlagCurrentLabels);
    // 0.5 m/s at 50 pixels per m/s: 25 pixels, centred on the station.
    EXPECT_TRUE(Near(120, 150, 0x00AF00, 60));
    // The arrow runs from about row 147.5 to 172.5, so rows 150 and 170 lie just inside its two
    // ends.
    EXPECT_TRUE(Near(120, 170, 0x00AF00, 60));
    EXPECT_GT(TouchedIn(100, 130, 140, 150), 0) << "the speed label above the station";

    // The check below covers the whole view, so the first arrow and its label have to go.
    m_target.Fill(kLayerBackground);
    DrawCurrentStations(m_target, m_calibration, m_scale, kSeriesStart + 3.0, set, &font,
                        kStationFlagCurrents | kStationFlagCurrentLabels);
    EXPECT_EQ(TouchedIn(0, 0, kLayerViewWidth, kLayerViewHeight), 0);
}

// Three level gauges (rising, falling, steady below zero) with names and
// values, and two stations with their currents and speeds.
TEST_F(CurrentStationLayerTest, StationOverlayGolden)
{
    AddSeries({50, 120}, "Harlingen", [](int32_t k) { return 0.5f + 0.02f * static_cast<float>(k); });
    AddSeries({120, 200}, "Terschelling", [](int32_t k) { return 2.5f - 0.02f * static_cast<float>(k); });
    AddSeries({190, 120}, "Vlieland", [](int32_t) { return -0.8f; });
    DrawSeries(AtHour(50.0), kStationFlagSeries | kStationFlagGauge | kStationFlagValue | kStationFlagNames);

    WriteDeviceFile(kStationFile, StationEventFile(StationTestGuid(0x10), 12));
    std::array<CCurrentTableEntry, CCurrentStation::kTableEntries> table{};
    // 0.4 east and 0.3 north make a speed of 0.5 m/s, the same at spring and neap tides.
    table.fill({0.4f, 0.3f, 0.4f, 0.3f});
    // Hour 50 is day 2.08, so a range of two days as in the test above would leave the stations
    // without a current here.
    CCurrentStationSet set(CStr(kStationFile), 12, kSeriesStart, kSeriesStart + 4.0, false, {0.0, 0.0, 0.0});
    set.AddPort({12, StationTestGuid(0x10), 0});
    set.AddStation(std::make_unique<CCurrentStation>(table, At(60, 270), StationTestGuid(0x10)));
    set.AddStation(std::make_unique<CCurrentStation>(table, At(180, 270), StationTestGuid(0x10)));
    DrawCurrentStations(m_target, m_calibration, m_scale, AtHour(50.0), set, &m_font8,
                        kStationFlagCurrents | kStationFlagCurrentLabels);
    EXPECT_TRUE(MatchesGoldenPicture(m_target, GoldenPath("stations.png"), {}, "stations.actual.png"));
}

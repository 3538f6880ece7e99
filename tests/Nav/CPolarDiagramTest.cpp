#include "QvLibC/Nav/QvPolarDiagram.h"
#include "QvLibC/Nav/QvPolarDiagramSet.h"
#include "QvLibC/Nav/QvWaypointGuids.h"
#include "tests/Nav/NavFileTestSupport.h"
#include "tests/support/TempDeviceRoot.h"
#include "tests/support/ScopedFileFaults.h"

#include <cmath>
#include <memory>

namespace {

struct CurveSpec {
    float wind, beatAngle, beatVmg, runVmg, runAngle;
    std::vector<std::pair<float, float>> points;   // angle, speed
};

// Two curves, 4 and 8 m/s; points at 0.9, 1.5 and 2.5 rad.
const std::vector<CurveSpec> kCurves = {
    {4.0f, 0.75f, 2.0f, 2.2f, 2.8f, {{0.9f, 3.0f}, {1.5f, 3.6f}, {2.5f, 3.1f}}},
    {8.0f, 0.70f, 3.0f, 3.4f, 2.7f, {{0.9f, 4.6f}, {1.5f, 5.4f}, {2.5f, 5.0f}}},
};

// A polar diagram file of the given version, field by field.
Bytes PolarFile(uint32_t version, const std::vector<CurveSpec>& curves, uint32_t curveCountOverride = 0)
{
    Bytes out;
    PutText(out, "Vaerlo4_PolarDiagram");               // tag, 20 bytes
    PutU32(out, version);
    PutU32(out, 6);                                     // name length
    PutText(out, "Dinghy");
    if (version != CPolarDiagram::kVersion1000) PutF32(out, 14.0f);   // maximum speed, m/s
    PutF32(out, 6.5f);                                  // length, m
    if (version == CPolarDiagram::kVersionCurrent)
        for (uint8_t i = 0; i < 16; ++i) out.push_back(static_cast<uint8_t>(0xA0 + i));   // key
    PutU32(out, curveCountOverride != 0 ? curveCountOverride : static_cast<uint32_t>(curves.size()));
    for (const CurveSpec& curve : curves) {
        for (float value : {curve.wind, curve.beatAngle, curve.beatVmg, curve.runVmg, curve.runAngle})
            PutF32(out, value);
        PutU32(out, static_cast<uint32_t>(curve.points.size()));
        for (const auto& [angle, speed] : curve.points) {
            PutF32(out, angle);
            PutF32(out, speed);
        }
    }
    return out;
}

std::unique_ptr<CPolarDiagram> Loaded(const Bytes& file, int32_t& error)
{
    WriteDeviceFile("\\polar.pol", file);
    auto diagram = std::make_unique<CPolarDiagram>();
    diagram->LoadFile("\\polar.pol", error);
    return diagram;
}

} // namespace

TEST(CPolarDiagram, NewDiagramDefaults)
{
    CPolarDiagram diagram;
    EXPECT_EQ(diagram.Length(), 10.0f);
    EXPECT_NEAR(diagram.MaximumSpeed(), 12.8611f, 1e-4f);   // 25 kn
    EXPECT_EQ(diagram.GetBoatSpeed(5.0f, 1.0f), 0.0f) << "no curves";
    CPolarDiagram other;
    EXPECT_NE(CompareGuids(diagram.Key(), other.Key()), 0);
}

TEST(CPolarDiagram, CurrentFileRoundTripsByteForByte)
{
    const TempDeviceRoot device;   // a root of its own: another test's may be gone
    const Bytes file = PolarFile(CPolarDiagram::kVersionCurrent, kCurves);
    WriteDeviceFile("\\in.pol", file);
    CPolarDiagram diagram;
    int32_t error = -1;
    diagram.LoadFile("\\in.pol", error);
    ASSERT_EQ(error, 0);
    EXPECT_FALSE(diagram.Modified());
    EXPECT_EQ(diagram.Name(), "Dinghy");
    EXPECT_EQ(diagram.CurveCount(), 2);
    EXPECT_EQ(ReadDeviceFile("\\in.pol"), file) << "a current file is not rewritten";
    diagram.SaveFile("\\out.pol", error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(ReadDeviceFile("\\out.pol"), file);
}

TEST(CPolarDiagram, OlderVersionsAreRewrittenWithTheDiagramsKey)
{
    const TempDeviceRoot device;   // a root of its own: another test's may be gone
    for (const uint32_t version : {CPolarDiagram::kVersion1000, CPolarDiagram::kVersion1001}) {
        SCOPED_TRACE(version);
        WriteDeviceFile("\\old.pol", PolarFile(version, kCurves));
        CPolarDiagram diagram;
        int32_t error = -1;
        diagram.LoadFile("\\old.pol", error);
        ASSERT_EQ(error, 0);
        EXPECT_FALSE(diagram.Modified());
        const Bytes rewritten = ReadDeviceFile("\\old.pol");
        Bytes expected = PolarFile(CPolarDiagram::kVersionCurrent, kCurves);
        // The key is the one made at construction; 1.0.0.0 had no maximum
        // speed, so the new diagram's 25 kn stand there.
        uint8_t key[16];
        GuidToBytes(diagram.Key(), key);
        std::copy(std::begin(key), std::end(key), expected.begin() + 20 + 4 + 4 + 6 + 4 + 4);
        if (version == CPolarDiagram::kVersion1000) {
            Bytes speed;
            PutF32(speed, diagram.MaximumSpeed());
            std::copy(speed.begin(), speed.end(), expected.begin() + 20 + 4 + 4 + 6);
        }
        EXPECT_EQ(rewritten, expected);
    }
}

TEST(CPolarDiagram, FailedRewriteKeepsTheOriginalWhole)
{
    const TempDeviceRoot device;   // a root of its own: another test's may be gone
    const Bytes original = PolarFile(CPolarDiagram::kVersion1001, kCurves);
    WriteDeviceFile("\\old.pol", original);
    CPolarDiagram diagram;
    int32_t error = -1;
    {
        ScopedFileFaults faults([](platform::FileOperation operation, uint32_t, int, platform::FileFault& fault) {
            if (operation != platform::FileOperation::Write) return false;
            fault.error = 112;   // disk full
            return true;
        });
        diagram.LoadFile("\\old.pol", error);
    }
    EXPECT_NE(error, 0);
    EXPECT_EQ(ReadDeviceFile("\\old.pol"), original);
    EXPECT_EQ(diagram.CurveCount(), 2) << "the diagram itself was read";
}

TEST(CPolarDiagram, BoatSpeedBetweenAndBeyondTheCurves)
{
    const TempDeviceRoot device;   // a root of its own: another test's may be gone
    int32_t error = -1;
    auto loaded = Loaded(PolarFile(CPolarDiagram::kVersionCurrent, kCurves), error);
    CPolarDiagram& diagram = *loaded;
    ASSERT_EQ(error, 0);
    struct Row {
        const char* name;
        float wind, angle, expected;
    };
    const Row rows[] = {
        {"tabulated_low", 4.0f, 1.5f, 3.6f},
        {"tabulated_high", 8.0f, 2.5f, 5.0f},
        {"mean_between", 6.0f, 1.5f, (3.6f + 5.4f) / 2.0f},
        {"quarter_between", 5.0f, 0.9f, 0.75f * 3.0f + 0.25f * 4.6f},
        {"below_lowest_scales", 2.0f, 1.5f, 0.5f * 3.6f},
        {"no_wind", 0.0f, 1.5f, 0.0f},
        {"above_highest", 12.0f, 1.5f, 5.4f},
        {"closer_than_the_beat", 6.0f, 0.5f, 0.0f},
        {"beat_key", 4.0f, 0.75f, 2.0f / std::cos(0.75f)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(diagram.GetBoatSpeed(row.wind, row.angle), row.expected, 1e-5f);
    }
}

// Curves of one wind speed and points of one angle keep the order of the
// file: the first of them answers, after the first read and after any
// number of saves and loads, and every save writes the file read.
TEST(CPolarDiagram, EqualWindSpeedsAndAnglesKeepTheirOrderThroughSaves)
{
    const TempDeviceRoot device;   // a root of its own: another test's may be gone
    struct Row {
        const char* name;
        std::vector<CurveSpec> curves;
        float wind, angle, expected;   // the tabulated value of the first equal key
    };
    const CurveSpec low = kCurves[0];
    const CurveSpec high = kCurves[1];
    CurveSpec lowAgain = low;
    lowAgain.points = {{0.9f, 9.0f}, {1.5f, 9.6f}, {2.5f, 9.1f}};
    CurveSpec twoAtOneAngle = low;
    twoAtOneAngle.points = {{0.9f, 3.0f}, {1.5f, 3.6f}, {1.5f, 7.0f}, {2.5f, 3.1f}};
    const Row rows[] = {
        {"equal_wind_speeds", {low, lowAgain, high}, 4.0f, 1.5f, 3.6f},
        {"equal_wind_speeds_reversed", {lowAgain, low, high}, 4.0f, 0.9f, 9.0f},
        {"equal_wind_speeds_only", {low, lowAgain}, 4.0f, 2.5f, 3.1f},
        {"equal_angles", {twoAtOneAngle, high}, 4.0f, 1.5f, 3.6f},
        {"equal_angles_and_wind_speeds", {twoAtOneAngle, lowAgain, high}, 4.0f, 1.5f, 3.6f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes file = PolarFile(CPolarDiagram::kVersionCurrent, row.curves);
        WriteDeviceFile("\\equal.pol", file);
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            CPolarDiagram diagram;
            int32_t error = -1;
            diagram.LoadFile("\\equal.pol", error);
            ASSERT_EQ(error, 0);
            EXPECT_EQ(diagram.GetBoatSpeed(row.wind, row.angle), row.expected);
            for (const float angle : {0.8f, 0.9f, 0.95f, 1.2f, 1.5f, 2.0f, 2.5f, 3.0f})
                EXPECT_GE(diagram.GetBoatSpeed(row.wind, angle), 0.0f) << angle;
            diagram.SaveFile("\\equal.pol", error);
            ASSERT_EQ(error, 0);
            EXPECT_EQ(ReadDeviceFile("\\equal.pol"), file);
        }
    }
}

TEST(CPolarDiagram, MaximumSpeedCoversEveryBoatSpeed)
{
    const TempDeviceRoot device;   // a root of its own: another test's may be gone
    int32_t error = -1;
    auto loaded = Loaded(PolarFile(CPolarDiagram::kVersionCurrent, kCurves), error);
    CPolarDiagram& diagram = *loaded;
    diagram.SetMaximumSpeed(1.0f);
    // Largest: run VMG 3.4 / |cos 2.7| = 3.7665; the points reach 5.4.
    EXPECT_FLOAT_EQ(diagram.MaximumSpeed(), 5.4f);
    EXPECT_TRUE(diagram.Modified());
}

TEST(CPolarDiagram, MalformedFilesGiveTheirErrors)
{
    const TempDeviceRoot device;   // a root of its own: another test's may be gone
    const Bytes good = PolarFile(CPolarDiagram::kVersionCurrent, kCurves);
    auto withVersion = [&](uint32_t version) {
        Bytes b = good;
        for (int i = 0; i < 4; ++i) b[20 + i] = static_cast<uint8_t>(version >> (8 * i));
        return b;
    };
    Bytes badTag = good;
    badTag[0] = 'W';
    Bytes longName = good;
    longName[24] = 0xFF;                        // name length beyond the file
    Bytes nanLength = good;
    const Bytes nan = [] { Bytes b; PutF32(b, std::nanf("")); return b; }();
    std::copy(nan.begin(), nan.end(), nanLength.begin() + 38);
    struct Row {
        const char* name;
        Bytes file;
        int32_t error;
    };
    const Row rows[] = {
        {"bad_tag", badTag, ErrFileHeader},
        {"newer", withVersion(0x02000002), ErrFileVersionNewer},
        {"unknown", withVersion(0x01000002), ErrFileVersionUnknown},
        {"name_beyond_the_end", longName, ErrFileFormat},
        {"points_cut_short", Bytes(good.begin(), good.end() - 3), ErrFileFormat},
        {"version_cut_short", Bytes(good.begin(), good.begin() + 22), ErrReadShort},
        {"curve_count_beyond_the_file", PolarFile(CPolarDiagram::kVersionCurrent, kCurves, 0x40000000), ErrFileFormat},
        {"length_not_finite", nanLength, ErrFileFormat},
        {"empty", Bytes{}, ErrReadShort},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int32_t error = -1;
        auto diagram = Loaded(row.file, error);
        EXPECT_EQ(error, row.error);
        diagram->GetBoatSpeed(6.0f, 1.5f);   // whatever was read stays usable
    }
}

TEST(CPolarDiagramSet, LoadsOnFirstUse)
{
    const TempDeviceRoot device;   // a root of its own: another test's may be gone
    WriteDeviceFile("\\a.pol", PolarFile(CPolarDiagram::kVersionCurrent, kCurves));
    uint8_t keyBytes[16];
    for (uint8_t i = 0; i < 16; ++i) keyBytes[i] = static_cast<uint8_t>(0xA0 + i);
    const GUID key = GuidFromBytes(keyBytes);
    CPolarDiagramSet set;
    set.AddEntry("\\missing.pol", CreateObjectGuid());
    set.AddEntry("\\a.pol", key);
    CPolarDiagram* diagram = set.GetPolar(key);
    ASSERT_NE(diagram, nullptr);
    EXPECT_EQ(diagram->CurveCount(), 2);
    EXPECT_EQ(set.GetPolar(key), diagram);
    EXPECT_EQ(set.GetPolar(GUID{}), nullptr);
}

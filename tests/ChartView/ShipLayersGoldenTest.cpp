// Golden pictures of the own-ship and AIS layers (tests/fixtures/overlays,
// rewritten by tools/update-golden.sh overlay): the full own-ship
// presentation and the simple marker on a turned chart, every AIS target
// kind and state, and the AIS targets of real messages.
#include "QvLibC/ChartView/QvAisTargetLayer.h"
#include "QvLibC/ChartView/QvOwnShipLayer.h"
#include "QvLibC/ChartView/QvScreenItemArray.h"
#include "QvLibC/ChartView/QvVectorScale.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/Nav/QvAisAtoN.h"
#include "QvLibC/Nav/QvAisBaseStation.h"
#include "QvLibC/Nav/QvAisSarAircraft.h"
#include "QvLibC/Nav/QvAisShip.h"
#include "QvLibC/Nav/QvAisTargetList.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/Nav/QvNavVectors.h"
#include "QvLibC/NavMsg/QvAisBitBuffer.h"
#include "QvLibC/UI/QvFont.h"
#include "tests/ChartView/ShipLayersTestSupport.h"
#include "tests/support/GoldenPicture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kGoldenChartPaper = 0xFFF4EED8;
constexpr float kGoldenPi = 3.14159265f;

std::string ShipLayersGolden(const char* name)
{
    return std::string(QV_SOURCE_DIR) + "/tests/fixtures/overlays/" + name;
}

// The turn centre of a motion turning at `rate` (rad/s, clockwise) while
// making `speed` m/s on `course`: to starboard, speed / rate metres away.
void SetGoldenTurn(CNavMsgMotion& motion, float course, float speed, float rate)
{
    motion.course = course;
    motion.speed = speed;
    motion.turnRate = rate;
    const double radius = speed / rate;
    motion.centreNorth = -radius * std::sin(course);
    motion.centreEast = radius * std::cos(course);
}

} // namespace

// A running boat before its vector set's start-up, every vector shown, on
// a chart turned 0.3 rad at 2 m per pixel: rings 30 px apart, a CPA circle
// of 125 px, the hull (60 x 16 m), the look-ahead symbol 150 m ahead and a
// predicted path turning to starboard.
TEST(OwnShipOverlayGolden, FullPresentation)
{
    ShipLayersLibrary library;
    ShipLayersBoatSymbol symbol;
    const CGeoPos centre{53.0 * kShipLayersDeg, 4.8 * kShipLayersDeg};
    const CGeodeticCalibration view = ShipLayersView(240, 320, centre, 2.0, 0.3);
    CVectorScale scale;
    scale.ViewScale = 2.0f;

    CNavVectors vectors;
    vectors.SetLeftTack({130.0f, kGoldenPi / 4});
    vectors.SetRightTack({80.0f, kGoldenPi / 4});
    vectors.SetHeadingValue(0.4f);
    vectors.SetRunValue(2.0f);
    vectors.SetWaterTrack(CPolarVector(2.1f, 0.35f));
    vectors.SetGroundTrack(CPolarVector(2.6f, 0.6f));
    vectors.SetCurrentVector(CPolarVector(0.7f, 1.4f));
    vectors.SetWindAbsVector(CPolarVector(3.0f, 2.6f));
    vectors.SetWindRelVector(CPolarVector(4.0f, 2.0f));
    vectors.SetWindOverWater(CPolarVector(3.2f, 2.5f));
    vectors.SetVectorMask(CNavBoat::kRunningVectorMask);

    const CPoint2D outline[] = {{-4, -45}, {4, -45}, {8, -25}, {8, 15}, {-8, 15}, {-8, -25}};

    CCoordinateSystem frame;
    MakeHorizontalCoordinateSystem(frame, CGeoPos3{centre.latitude, centre.longitude, 0.0});
    COwnShipScene scene;
    scene.pixel = {120.0, 200.0};
    view.PixelToGeo(scene.position, scene.pixel);
    MakeHorizontalCoordinateSystem(frame, CGeoPos3{scene.position.latitude, scene.position.longitude, 0.0});
    scene.frame = &frame;
    scene.positionValid = true;
    scene.vectors = &vectors;
    SetGoldenTurn(scene.motion, 0.6f, 2.6f, 0.004f);
    scene.options = 0x7FF;
    scene.ringCount = 3;
    scene.ringSpacing = 60.0f;
    scene.cpaLimit = 250.0f;
    scene.hullOutline = outline;
    scene.hullLength = 60.0f;
    scene.hullBeam = 16.0f;
    scene.reference = {ShipLayersOffset(scene.position, 150.0 * std::cos(0.6), 150.0 * std::sin(0.6)), 0.5f, true};

    std::array<CScreenHandle, kOwnShipHandleCount> records{};
    COwnShipHandles handles{};
    for (int32_t i = 0; i < kOwnShipHandleCount; ++i) handles[static_cast<std::size_t>(i)] = &records[static_cast<std::size_t>(i)];
    CBmp32 screen(240, 320);
    screen.Fill(kGoldenChartPaper);
    DrawOwnShip(screen, view, scale, scene, handles);
    EXPECT_TRUE(MatchesGoldenPicture(screen, ShipLayersGolden("ownship_full.png"), {}, "ownship_full.actual.png"));
}

// Two simple markers on the same turned chart: heading 0.4 rad with a
// valid position, heading -1.2 rad without.
TEST(OwnShipOverlayGolden, SimpleMarkers)
{
    ShipLayersLibrary library;
    ShipLayersBoatSymbol symbol;
    const CGeoPos centre{53.0 * kShipLayersDeg, 4.8 * kShipLayersDeg};
    const CGeodeticCalibration view = ShipLayersView(240, 320, centre, 10.0, 0.3);
    CNavVectors vectors;
    CBmp32 screen(240, 320);
    screen.Fill(kGoldenChartPaper);
    vectors.SetHeadingValue(0.4f);
    DrawOwnShipMarkerWith(screen, view, {80.0, 220.0}, vectors, true);
    vectors.SetHeadingValue(-1.2f);
    DrawOwnShipMarkerWith(screen, view, {170.0, 110.0}, vectors, false);
    EXPECT_TRUE(MatchesGoldenPicture(screen, ShipLayersGolden("ownship_marker.png"), {}, "ownship_marker.actual.png"));
}

namespace {

// A 241 x 321 view at 2 m per pixel turned 0.2 rad; targets are placed by
// their offset in metres from its centre.
class AisGoldenScene {
public:
    AisGoldenScene() : view(ShipLayersView(241, 321, kCentre, 2.0, 0.2)) { scale.ViewScale = 2.0f; }

    template <typename Target>
    Target& Add(Target* target, double north, double east, float heading, float speed)
    {
        EXPECT_NE(target, nullptr);
        target->reportedPosition = ShipLayersOffset(kCentre, north, east);
        target->predictedPosition = target->reportedPosition;
        target->positionValid = 1;
        target->stale = 0;
        target->heading = heading;
        target->speed = speed;
        MakeHorizontalCoordinateSystem(target->reportFrame, CGeoPos3{target->reportedPosition.latitude,
                                                                     target->reportedPosition.longitude, 0.0});
        target->reportCourse = heading;
        target->reportSpeed = speed;
        return *target;
    }

    static constexpr CGeoPos kCentre{42.6 * kShipLayersDeg, -70.6 * kShipLayersDeg};
    CAisTargetList list{1000};
    CGeodeticCalibration view;
    CVectorScale scale;
};

} // namespace

// Every kind and state on one turned chart: a vessel under way with its
// predicted path and name, a dangerous selected vessel with both labels and
// its hull, a stale vessel, a vessel at anchor (three quarters size), a
// base station, an aid to navigation with its extent circle and a search
// and rescue aircraft.
TEST(AisOverlayGolden, KindsAndStates)
{
    ShipLayersLibrary library;
    CFont font("Tahoma", 7, kFontBold);
    AisGoldenScene scene;
    CAisShip& underWay = scene.Add(scene.list.CreateShip(244000001), 230.0, -150.0, 0.8f, 1.5f);
    underWay.name = "NORDIC STAR";
    CAisShip& dangerous = scene.Add(scene.list.CreateShip(244000002), 60.0, 40.0, 0.0f, 0.5f);
    dangerous.name = "RUTH THERESA";
    dangerous.dangerous = 1;
    dangerous.cpa = 85.4f;
    dangerous.tcpa = 412.6f;
    CAisDimensions d;
    d.toBow = 30;
    d.toStern = 8;
    d.toPort = 5;
    d.toStarboard = 5;
    d.sizeKnown = d.referenceKnown = 1;
    dangerous.SetOutline(d);
    CAisShip& stale = scene.Add(scene.list.CreateShip(244000003), 240.0, 150.0, 0.3f, 0.0f);
    stale.stale = 1;
    scene.Add(scene.list.CreateShip(244000004), -120.0, -160.0, 1.2f, 0.1f);
    scene.Add(scene.list.CreateBaseStation(2440005), -250.0, 140.0, 0.0f, 0.0f);
    CAisAtoN& aid = scene.Add(scene.list.CreateAtoN(992440006), -220.0, -40.0, 0.0f, 0.0f);
    CAisDimensions a;
    a.toBow = a.toStern = 20;
    a.toPort = 10;
    a.toStarboard = 30;
    a.sizeKnown = a.referenceKnown = 1;
    aid.SetDimensions(a);
    scene.Add(scene.list.CreateSarAircraft(111244007), -40.0, -170.0, -0.5f, 60.0f);

    CAisLayerSettings settings;
    settings.options = AisOptionDraw | AisOptionNameLabels | AisOptionCpaLabels | AisOptionOutlines;
    settings.labelFont = font.Handle();
    settings.selectedMmsi = 244000002;
    CScreenItemArray items;
    CBmp32 screen(241, 321);
    screen.Fill(kGoldenChartPaper);
    DrawAISTargets(screen, scene.view, scene.scale, scene.list, settings, items);
    EXPECT_EQ(items.Count(), 7);

    // The label boxes of the two named vessels (text drawn by FreeType).
    std::vector<GoldenTextArea> text;
    for (const CAisShip* ship : {&underWay, &dangerous}) {
        CPoint2D p;
        scene.view.GeoToPixel(p, ship->reportedPosition);
        const int32_t x = static_cast<int32_t>(p.x), y = static_cast<int32_t>(p.y);
        text.push_back({CRectI{x - 60, y + 14, x + 61, y + 28}});
        if (ship == &dangerous) text.push_back({CRectI{x - 70, y + 28, x + 71, y + 44}});
    }
    EXPECT_TRUE(MatchesGoldenPicture(screen, ShipLayersGolden("ais_kinds.png"), text, "ais_kinds.actual.png"));
}

namespace {

// The payloads of tests/fixtures/ais/typeexamples.nmea (published messages
// with published decodes), de-armoured, in file order.
std::vector<CAisBitBuffer> AisFixtureMessages()
{
    std::ifstream file(std::string(QV_SOURCE_DIR) + "/tests/fixtures/ais/typeexamples.nmea");
    std::vector<CAisBitBuffer> messages;
    std::string line;
    while (std::getline(file, line)) {
        // !AIVDM,1,1,,A,<payload>,<fill>*hh,...
        std::vector<std::string> fields;
        std::stringstream stream(line);
        for (std::string field; std::getline(stream, field, ',');) fields.push_back(field);
        if (fields.size() < 7) continue;
        CAisBitBuffer buffer;
        int32_t error = -1;
        AisDearmourPayload(buffer, CStr(fields[5].c_str()), std::stoi(fields[6].substr(0, fields[6].find('*'))), error);
        EXPECT_EQ(error, 0) << line;
        messages.push_back(buffer);
    }
    return messages;
}

} // namespace

// The targets of the published messages off Cape Ann at 260 m per pixel,
// north up: the class A vessel under way (42.7985 N, 70.3469 W, 8.6 kn on
// 35.9 degrees, no heading), the one at anchor (42.4100 N, 70.7873 W,
// heading 311 degrees) and the class B vessel (43.0722 N, 70.7111 W) with
// the name of its type 24 report; the base station's report holds no
// position and the other positions lie far away.
TEST(AisOverlayGolden, PublishedMessages)
{
    ShipLayersLibrary library;
    CFont font("Tahoma", 7, kFontBold);
    CAisTargetList list(1000);
    for (const CAisBitBuffer& message : AisFixtureMessages()) {
        CAisMessageSource source;
        source.time = 1000;
        source.portName = "COM1:";
        source.talker = "AI";
        int32_t error = -1;
        list.HandleMessage(source, message, error);
    }
    const CGeoPos centre{42.74 * kShipLayersDeg, -70.57 * kShipLayersDeg};
    const CGeodeticCalibration view = ShipLayersView(240, 320, centre, 260.0);
    CVectorScale scale;
    scale.ViewScale = 260.0f;
    CAisLayerSettings settings;
    settings.options = AisOptionDraw | AisOptionNameLabels;
    settings.labelFont = font.Handle();
    CScreenItemArray items;
    CBmp32 screen(240, 320);
    screen.Fill(kGoldenChartPaper);
    DrawAISTargets(screen, view, scale, list, settings, items);

    std::vector<uint32_t> drawn;
    for (int32_t i = 0; i < items.Count(); ++i) drawn.push_back(items[i].identifier);
    EXPECT_EQ(drawn, (std::vector<uint32_t>{366764000, 367033650, 636091044}));
    // The name label of the class B vessel, 15 units below it.
    CPoint2D p;
    CAisTarget* named = nullptr;
    ASSERT_GE(list.FindByMmsi(366764000, named), 0);
    EXPECT_STREQ(named->name.Text(), "R/V GULF CHALLENGER");
    view.GeoToPixel(p, named->reportedPosition);
    const int32_t x = static_cast<int32_t>(p.x), y = static_cast<int32_t>(p.y);
    const GoldenTextArea text[] = {{CRectI{std::max(0, x - 80), y + 14, std::min(240, x + 81), y + 30}}};
    EXPECT_TRUE(MatchesGoldenPicture(screen, ShipLayersGolden("ais_messages.png"), text, "ais_messages.actual.png"));
}

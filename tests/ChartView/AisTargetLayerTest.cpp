// The AIS target layer: which targets are drawn and recorded for the hit
// test, the CPA label's text.
#include "QvLibC/ChartView/QvAisTargetLayer.h"

#include "QvLibC/ChartView/QvScreenItemArray.h"
#include "QvLibC/ChartView/QvVectorScale.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/Nav/QvAisAtoN.h"
#include "QvLibC/Nav/QvAisBaseStation.h"
#include "QvLibC/Nav/QvAisSarAircraft.h"
#include "QvLibC/Nav/QvAisShip.h"
#include "QvLibC/Nav/QvAisTargetList.h"
#include "QvLibC/UI/QvFont.h"
#include "tests/ChartView/ShipLayersTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const CGeoPos kAisViewCentre{42.6 * kShipLayersDeg, -70.6 * kShipLayersDeg};

// The user's decimal separator in place of each '.'.
std::string AisWithUserSeparator(std::string text)
{
    for (char& c : text)
        if (c == '.') c = GetLocaleSettings(kLocaleKindUser)->DecimalSeparator;
    return text;
}

struct AisLabelRow {
    const char* name;
    float cpaM;
    float tcpaS;
    UnitId unit;
    const char* text;   // with '.' for the user's decimal separator
};

const AisLabelRow kAisLabelRows[] = {
    // Rounded to whole seconds before the duration text: 59.6 s is a minute.
    {"a_minute_after_rounding", 120.5f, 59.6f, 0x6800B, "CPA 120.50 m (01m 00s)"},
    {"half_a_second_rounds_up", 80.0f, 0.5f, 0x6800B, "CPA 80.00 m (1s)"},
    {"kilometres", 1234.0f, 600.4f, 0x6800E, "CPA 1.23 km (10m 00s)"},
    {"past_closest_approach", 35.25f, -30.4f, 0x6800B, "CPA 35.25 m (-30s)"},
    // More than 4 whole digits switch to the exponent form.
    {"five_whole_digits", 12345.0f, 3725.0f, 0x6800B, "CPA 1.23450E+4 m (1h 2m 05s)"},
};

} // namespace

TEST(AisTargetLayer, CpaLabelText)
{
    ShipLayersLibrary library;
    CAisTargetList list(1000);
    CAisShip* ship = list.CreateShip(244123456);
    ASSERT_NE(ship, nullptr);
    for (const AisLabelRow& row : kAisLabelRows) {
        SCOPED_TRACE(row.name);
        ship->cpa = row.cpaM;
        ship->tcpa = row.tcpaS;
        EXPECT_EQ(std::string(AisCpaLabelText(*ship, row.unit).Text()), AisWithUserSeparator(row.text));
    }
}

namespace {

// A list of targets around the view centre, each `north`, `east` metres
// from it; a 240 x 320 view of 10 m per pixel is 2.4 x 3.2 km.
class AisLayerScene {
public:
    AisLayerScene() : m_view(ShipLayersView(240, 320, kAisViewCentre, 10.0)) {}

    template <typename Target>
    Target& Add(Target* target, double north, double east)
    {
        EXPECT_NE(target, nullptr);
        target->reportedPosition = ShipLayersOffset(kAisViewCentre, north, east);
        target->predictedPosition = target->reportedPosition;
        target->positionValid = 1;
        target->stale = 0;
        return *target;
    }

    std::vector<CScreenItem> Draw(const CAisLayerSettings& settings) { return Draw(settings, list); }
    std::vector<CScreenItem> Draw(const CAisLayerSettings& settings, const CAisTargetList& targets)
    {
        CBmp32 screen(240, 320);
        DrawAISTargets(screen, m_view, m_scale, targets, settings, m_items);
        std::vector<CScreenItem> items;
        for (int32_t i = 0; i < m_items.Count(); ++i) items.push_back(m_items[i]);
        return items;
    }

    CAisTargetList list{1000};
    CVectorScale m_scale;

private:
    CGeodeticCalibration m_view;
    CScreenItemArray m_items;
};

std::vector<uint32_t> AisMmsis(const std::vector<CScreenItem>& items)
{
    std::vector<uint32_t> mmsis;
    for (const CScreenItem& item : items) mmsis.push_back(item.identifier);
    return mmsis;
}

} // namespace

TEST(AisTargetLayer, ScreenItemsHoldTheDrawnTargetsInListOrder)
{
    ShipLayersLibrary library;
    AisLayerScene scene;
    scene.Add(scene.list.CreateShip(211000001), 500.0, 300.0);           // 30 px right, 50 px up
    scene.Add(scene.list.CreateBaseStation(2110002), 0.0, 0.0);
    scene.Add(scene.list.CreateAtoN(992110003), -1000.0, -1000.0);
    scene.Add(scene.list.CreateSarAircraft(111211004), 1200.0, 0.0);
    const std::vector<CScreenItem> items = scene.Draw({});
    // The list keeps its targets sorted by MMSI.
    ASSERT_EQ(AisMmsis(items), (std::vector<uint32_t>{2110002, 111211004, 211000001, 992110003}));
    // The view centre is pixel (119.5, 159.5): rounded half up.
    EXPECT_EQ(items[0].x, 120);
    EXPECT_EQ(items[0].y, 160);
    EXPECT_NEAR(items[2].x, 120 + 30, 1);
    EXPECT_NEAR(items[2].y, 160 - 50, 1);
    EXPECT_NEAR(items[3].x, 120 - 100, 1);
    EXPECT_NEAR(items[3].y, 160 + 100, 1);
}

TEST(AisTargetLayer, FiltersLeaveTargetsUndrawnAndUnlisted)
{
    ShipLayersLibrary library;
    AisLayerScene scene;
    CAisShip& own = scene.Add(scene.list.CreateShip(244000001), 100.0, 0.0);
    CAisShip& near = scene.Add(scene.list.CreateShip(244000002), 200.0, 0.0);
    CAisShip& far = scene.Add(scene.list.CreateShip(244000003), 300.0, 0.0);
    CAisShip& unknownDistance = scene.Add(scene.list.CreateShip(244000004), 400.0, 0.0);
    CAisShip& noPosition = scene.Add(scene.list.CreateShip(244000005), 500.0, 0.0);
    own.distance = 0.0f;
    own.distanceValid = 1;
    near.distance = 1000.0f;   // exactly at the limit: drawn
    near.distanceValid = 1;
    far.distance = 1000.5f;
    far.distanceValid = 1;
    unknownDistance.distanceValid = 0;
    noPosition.positionValid = 0;

    struct Row {
        const char* name;
        uint32_t options;
        std::vector<uint32_t> listed;
    };
    const Row rows[] = {
        {"no_filters", 0, {244000001, 244000002, 244000003, 244000004}},
        {"own_echo_skipped", AisOptionSkipOwnMmsi, {244000002, 244000003, 244000004}},
        {"distance_limit", AisOptionDistanceLimit, {244000001, 244000002}},
        {"both", AisOptionSkipOwnMmsi | AisOptionDistanceLimit, {244000002}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CAisLayerSettings settings;
        settings.options = row.options;
        settings.ownMmsi = 244000001;
        settings.distanceLimit = 1000.0f;
        EXPECT_EQ(AisMmsis(scene.Draw(settings)), row.listed);
    }
}

TEST(AisTargetLayer, TargetsBeyondTheMarginAreNotListed)
{
    ShipLayersLibrary library;
    AisLayerScene scene;
    // 25 px left of the view: inside the 30 px heading-line margin of a
    // vessel, outside the 0 px margin of a base station.
    scene.Add(scene.list.CreateShip(244000001), 0.0, -1445.0);
    scene.Add(scene.list.CreateBaseStation(2440002), 0.0, -1445.0);
    // 100 px above the view: the predicted path of a vessel making 2.5 m/s
    // reaches 125 px (0.02 m/s per pixel), that of one making 1 m/s 50 px.
    CAisShip& fast = scene.Add(scene.list.CreateShip(244000003), 2600.0, 0.0);
    fast.speed = 2.5f;
    CAisShip& slow = scene.Add(scene.list.CreateShip(244000004), 2600.0, 0.0);
    slow.speed = 1.0f;
    EXPECT_EQ(AisMmsis(scene.Draw({})), (std::vector<uint32_t>{244000001, 244000003}));
}

TEST(AisTargetLayer, AnEmptyListEmptiesTheScreenItems)
{
    ShipLayersLibrary library;
    AisLayerScene scene;
    scene.Add(scene.list.CreateShip(244000001), 0.0, 0.0);
    ASSERT_EQ(scene.Draw({}).size(), 1U);
    const CAisTargetList empty(1000);
    EXPECT_TRUE(scene.Draw({}, empty).empty());
}

namespace {

constexpr uint32_t kAisBackground = 0xFFE0E0E0;

uint32_t AisRgb(const CBmp32& screen, int32_t x, int32_t y)
{
    return screen.Row(y)[x] & 0x00FFFFFFu;
}

// Targets at the centre pixel (120, 160) of a 241 x 321 view, drawn on a
// grey screen; symbol corners fall on pixel centres.
class AisTargetPixels {
public:
    AisTargetPixels() : m_view(ShipLayersView(241, 321, kAisViewCentre, 10.0)) { screen.Fill(kAisBackground); }

    template <typename Target>
    Target& Place(Target* target)
    {
        EXPECT_NE(target, nullptr);
        target->reportedPosition = kAisViewCentre;
        target->predictedPosition = kAisViewCentre;
        target->positionValid = 1;
        target->stale = 0;
        return *target;
    }

    void Draw(const CAisLayerSettings& settings)
    {
        DrawAISTargets(screen, m_view, scale, list, settings, m_items);
    }

    CAisTargetList list{1000};
    CVectorScale scale;
    CBmp32 screen{241, 321};

private:
    CGeodeticCalibration m_view;
    CScreenItemArray m_items;
};

// The pixel (dx, dy) from the view centre.
uint32_t AisAt(const AisTargetPixels& p, int32_t dx, int32_t dy)
{
    return AisRgb(p.screen, 120 + dx, 160 + dy);
}

// Filled shapes blend their inside at the rasteriser's top coverage level,
// a little short of the colour itself: within 3 per channel.
bool AisFilledWith(uint32_t rgb, uint32_t expected)
{
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const int32_t a = static_cast<int32_t>((rgb >> shift) & 0xFF);
        const int32_t b = static_cast<int32_t>((expected >> shift) & 0xFF);
        if (std::abs(a - b) > 3) return false;
    }
    return true;
}

} // namespace

TEST(AisTargetLayer, SymbolPerKindFilledByState)
{
    ShipLayersLibrary library;
    struct Row {
        const char* name;
        int32_t kind;
        uint8_t stale, dangerous;
        float speedMps;
        int32_t insideDx, insideDy;   // a pixel inside the symbol's fill
        uint32_t fill;                // its colour
        bool headingLine;
    };
    const Row rows[] = {
        {"vessel", AisKindShip, 0, 0, 5.0f, 0, 2, 0xFFFF9F, true},
        {"dangerous_vessel", AisKindShip, 0, 1, 5.0f, 0, 2, 0xFF0000, true},
        {"stale_vessel_white", AisKindShip, 1, 1, 5.0f, 0, 2, 0xFFFFFF, true},
        {"base_station", AisKindBaseStation, 0, 0, 0.0f, 3, 3, 0xFFFF9F, false},
        {"aid_to_navigation", AisKindAtoN, 0, 0, 0.0f, 0, 3, 0xFFFF9F, false},
        {"sar_aircraft_tail", AisKindSarAircraft, 0, 0, 50.0f, 0, 8, 0xFFFF9F, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AisTargetPixels p;
        CAisTarget* target = nullptr;
        switch (row.kind) {
        case AisKindShip: target = &p.Place(p.list.CreateShip(244000001)); break;
        case AisKindBaseStation: target = &p.Place(p.list.CreateBaseStation(2440001)); break;
        case AisKindAtoN: target = &p.Place(p.list.CreateAtoN(992440001)); break;
        default: target = &p.Place(p.list.CreateSarAircraft(111244001)); break;
        }
        target->stale = row.stale;
        target->dangerous = row.dangerous;
        target->speed = row.speedMps;
        p.Draw({});
        EXPECT_TRUE(AisFilledWith(AisAt(p, row.insideDx, row.insideDy), row.fill))
            << std::hex << AisAt(p, row.insideDx, row.insideDy);
        // The heading line runs 30 px straight up (north up, heading 0).
        EXPECT_EQ(AisAt(p, 0, -20) != (kAisBackground & 0xFFFFFF), row.headingLine);
        // The stale cross: diagonals 8 units each way, clear of every symbol at (-6, -6).
        EXPECT_EQ(AisAt(p, -6, -6) != (kAisBackground & 0xFFFFFF), row.stale != 0);
    }
}

TEST(AisTargetLayer, ThreeQuarterSizeAtThreeTenthsOfAKnotOrLess)
{
    ShipLayersLibrary library;
    struct Row {
        const char* name;
        float speedMps;
        bool full;
    };
    // Full size the base lies 5 units below the position, at three quarters 3.
    const Row rows[] = {{"exactly_0.3_knots", 0.15433333f, false}, {"just_faster", 0.16f, true}, {"still", 0.0f, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AisTargetPixels p;
        p.Place(p.list.CreateShip(244000001)).speed = row.speedMps;
        p.Draw({});
        EXPECT_EQ(AisFilledWith(AisAt(p, 0, 4), 0xFFFF9F), row.full) << std::hex << AisAt(p, 0, 4);
    }
}

TEST(AisTargetLayer, SelectionFrameAroundTheSelectedTargetOnly)
{
    ShipLayersLibrary library;
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected);
        AisTargetPixels p;
        p.Place(p.list.CreateBaseStation(2440001));
        CAisLayerSettings settings;
        settings.selectedMmsi = selected ? 2440001 : 2440002;
        p.Draw(settings);
        EXPECT_EQ(AisAt(p, 8, -8) != (kAisBackground & 0xFFFFFF), selected);
    }
}

TEST(AisTargetLayer, OutlinesOfLargeVesselsAndAidsWithTheOption)
{
    ShipLayersLibrary library;
    struct Row {
        const char* name;
        uint32_t options;
        float viewScale;
        bool drawn;
    };
    // The hull is 20 m wide: 10 px at 2 m per pixel, 2 px at 10 m per pixel.
    const Row rows[] = {
        {"large_with_option", AisOptionOutlines, 2.0f, true},
        {"without_option", 0, 2.0f, false},
        {"too_small", AisOptionOutlines, 10.0f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AisTargetPixels p;
        p.scale.ViewScale = row.viewScale;
        CAisShip& ship = p.Place(p.list.CreateShip(244000001));
        CAisDimensions d;
        d.toBow = 100;
        d.toStern = 20;
        d.toPort = 10;
        d.toStarboard = 10;
        d.sizeKnown = 1;
        d.referenceKnown = 1;
        ship.SetOutline(d);
        // An aid with a 40 m extent, 20 m to the east of its position: 20 px
        // at 2 m per pixel, 4 px (too small) at 10 m per pixel.
        CAisAtoN& aid = p.Place(p.list.CreateAtoN(992440001));
        aid.reportedPosition = aid.predictedPosition = ShipLayersOffset(kAisViewCentre, -600.0, 0.0);
        CAisDimensions a;
        a.toBow = a.toStern = 40;
        a.toPort = 20;
        a.toStarboard = 60;
        a.sizeKnown = a.referenceKnown = 1;
        aid.SetDimensions(a);
        p.Draw({.options = row.options});
        // 40 px ahead at 2 m per pixel: inside the hull, beyond the heading line.
        EXPECT_EQ(AisAt(p, 0, -40) != (kAisBackground & 0xFFFFFF), row.drawn) << "hull";
        // The northernmost point of the circle at 2 m per pixel: 10 px east
        // and 20 px north of the aid, which lies 60 px below the view centre.
        EXPECT_EQ(AisAt(p, 10, 60 - 20) != (kAisBackground & 0xFFFFFF), row.drawn) << "extent circle";
    }
}

TEST(AisTargetLayer, DangerousTargetLabelsInTheDangerColours)
{
    ShipLayersLibrary library;
    CFont font("Tahoma", 7, kFontBold);
    struct Row {
        const char* name;
        uint32_t options;
        uint8_t dangerous;
        bool cpaLabel;
        uint32_t nameBox;   // colour inside the name label's box, 0: no box
    };
    // Boxes: the CPA label's top 29 px below the target, the name label's 15.
    const Row rows[] = {
        {"both_labels_in_red", AisOptionCpaLabels | AisOptionNameLabels, 1, true, 0xFF0000},
        {"name_label_alone", AisOptionNameLabels, 1, false, 0xF7F7F7},
        {"safe_target_no_cpa_label", AisOptionCpaLabels | AisOptionNameLabels, 0, false, 0xF7F7F7},
        {"no_labels", AisOptionCpaLabels, 0, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AisTargetPixels p;
        CAisShip& ship = p.Place(p.list.CreateShip(249190000));
        ship.name = "RUTH THERESA";
        ship.dangerous = row.dangerous;
        ship.cpa = 120.0f;
        ship.tcpa = 300.0f;
        CAisLayerSettings settings;
        settings.options = row.options;
        settings.labelFont = font.Handle();
        p.Draw(settings);
        EXPECT_EQ(AisFilledWith(AisAt(p, 2, 30), 0xFF0000), row.cpaLabel) << std::hex << AisAt(p, 2, 30);
        if (row.nameBox != 0) {
            EXPECT_TRUE(AisFilledWith(AisAt(p, 2, 16), row.nameBox)) << std::hex << AisAt(p, 2, 16);
        } else {
            EXPECT_EQ(AisAt(p, 2, 16), kAisBackground & 0xFFFFFF);
        }
    }
}

TEST(AisTargetLayer, HullsAreTrueSizeOnEveryScreen)
{
    ShipLayersLibrary library;
    // The hull reaches 100 m ahead: 50 px at 2 m per pixel on any screen,
    // while the symbol grows with the screen's reference units.
    for (const int32_t width : {240, 480}) {
        SCOPED_TRACE(width);
        ShipLayersScreen screen(width, width * 4 / 3);
        AisTargetPixels p;
        p.scale.ViewScale = 2.0f;
        CAisShip& ship = p.Place(p.list.CreateShip(244000001));
        CAisDimensions d;
        d.toBow = 100;
        d.toStern = 20;
        d.toPort = 10;
        d.toStarboard = 10;
        d.sizeKnown = d.referenceKnown = 1;
        ship.SetOutline(d);
        p.Draw({.options = AisOptionOutlines});
        EXPECT_NE(AisAt(p, 0, -45), kAisBackground & 0xFFFFFF);
        EXPECT_EQ(AisAt(p, 0, -60), kAisBackground & 0xFFFFFF);
    }
}

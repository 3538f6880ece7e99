/*
 * Feeds AIS messages, real ones and ones built bit by bit, into a target list and checks the
 * targets, danger flags and alarm entries that come out. Handle delivers one message at a given
 * second, which may create or change a target; UpdateAt then moves the list to a chosen second,
 * and the tests read distance, CPA, staleness, prediction and alarm sound from the result. The own
 * ship stays at one position, and target places are given in metres north and east of it. The
 * order of updates matters, since removal and the sound countdown carry over from one to the next.
 */
#include "AisTestSupport.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Geodesy/QvHorizontalFrame.h"
#include "QvLibC/Nav/QvAisAtoN.h"
#include "QvLibC/Nav/QvAisBaseStation.h"
#include "QvLibC/Nav/QvAisShip.h"
#include "QvLibC/Nav/QvAisTargetList.h"
#include "QvLibC/Nav/QvNavAlarmList.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <set>

namespace {

constexpr int64_t kAisTicksPerSecond = 1000;
constexpr double kAisDegPerRad = 180.0 / kPi;
// One tenth of a knot in m/s, the unit of the speed field: a raw 86 is about 4.42 m/s.
constexpr double kAisKnotTenthMps = 0.0514444;

struct AisLocal {
    double north = 0.0, east = 0.0;   // metres from the own ship
};

// A type 1 report (168 bits); speed in 1/10 knot, course in 1/10 degree.
CAisBitBuffer AisPositionReportA(uint32_t mmsi, const CGeoPos& at, int32_t speed, int32_t course, int32_t heading = 511,
                              int32_t rot = -128)
{
    // The position fields count 1/600000 degree, so 54 degrees becomes 32400000. Southern and
    // western values are negative; Put keeps their low bits, which is the two's complement form
    // the fields need.
    const auto raw = [](double radians) { return static_cast<int64_t>(std::llround(radians * kAisDegPerRad * 600000.0)); };
    // Put returns the temporary writer and Buffer a reference into it. Returning by value copies
    // the buffer before the temporary is destroyed.
    return CAisBitWriter(168)
        .Put(0, 6, 1)
        .Put(8, 30, mmsi)
        .Put(42, 8, rot)
        .Put(50, 10, speed)
        .Put(61, 28, raw(at.longitude))
        .Put(89, 27, raw(at.latitude))
        .Put(116, 12, course)
        .Put(128, 9, heading)
        .Buffer();
}

class CAisTargetListTest : public ::testing::Test {
protected:
    // The geodetic database has to be registered before the frame is made. m_library is the first
    // member, so it is set up before the other members and destroyed after them.
    CAisTargetListTest() : m_library({{StartupSlot::CreateGeodeticDatabase, StartupEntry{&CreateGeodeticDatabase}}})
    {
        MakeHorizontalCoordinateSystem(m_ownFrame, CGeoPos3{m_own.latitude, m_own.longitude, 0.0});
        // The list holds a plain pointer; m_alarms is declared before m_list and therefore
        // outlives it.
        m_list.alarmList = &m_alarms;
    }

    // The inverse of GeodeticToHorizontal in the own ship's frame, where x is north and y is east.
    // The height is dropped, as reports carry none.
    CGeoPos At(const AisLocal& local) const
    {
        CGeoPos3 position;
        HorizontalToGeodetic(position, CPoint3D{local.north, local.east, 0.0}, m_ownFrame);
        return {position.latitude, position.longitude};
    }

    // Returns the list's own error code. It starts at -1, so a path that leaves the code untouched
    // does not pass for ErrNone.
    int32_t Handle(const CAisBitBuffer& buffer, int64_t seconds = 1)
    {
        int32_t error = -1;
        CAisMessageSource source;
        source.time = seconds * kAisTicksPerSecond;
        source.portName = "COM1:";
        source.talker = "AI";
        m_list.HandleMessage(source, buffer, error);
        return error;
    }

    // The tick is absolute and the elapsed time is passed separately. A test may jump hundreds of
    // seconds while elapsedS stays at 1, so ages follow the tick and the sound countdown follows
    // elapsedS.
    void UpdateAt(int64_t seconds, const CPoint2F& ownVelocity = {}, float elapsedS = 1.0f)
    {
        CNavSchedulerChannel channel;
        channel.tick = seconds * kAisTicksPerSecond;
        channel.elapsed[0] = elapsedS;
        m_list.Update(channel, 0.0f, m_own, true, m_ownFrame, ownVelocity);
    }

    // Yields nullptr for an unknown MMSI, because the search leaves the preset pointer alone when
    // it finds nothing.
    CAisTarget* Find(uint32_t mmsi) const
    {
        CAisTarget* target = nullptr;
        m_list.FindByMmsi(mmsi, target);
        return target;
    }

    ScopedLibrary m_library;
    CGeoPos m_own{54.0 / kAisDegPerRad, 10.0 / kAisDegPerRad};
    CCoordinateSystem m_ownFrame{};
    CNavAlarmList m_alarms;
    CAisTargetList m_list{kAisTicksPerSecond};
};

TEST_F(CAisTargetListTest, RealMessagesMakeTargetsOfTheirKinds)
{
    // The error codes are not checked here: the test looks at the targets and alarm entries left
    // after all 26 messages, whose order in the fixture file matters.
    for (int32_t line = 1; line <= 26; ++line) Handle(AisFixtureBuffer(line));
    CAisTarget* station = Find(3669713);
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(station->kind, AisKindBaseStation);
    EXPECT_EQ(station->positionValid, 0);               // lat 91, lon 181: no position

    // The cast gives nullptr both for a missing target and for one of another class, so the
    // assertion below covers the two cases.
    auto* ship = dynamic_cast<CAisShip*>(Find(367033650));
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->positionValid, 1);
    // 2e-5 degree of latitude is about 2 m, wide enough for the rounding of the position field.
    EXPECT_NEAR(ship->reportedPosition.latitude * kAisDegPerRad, 42.79854965209961, 2e-5);
    EXPECT_NEAR(ship->reportedPosition.longitude * kAisDegPerRad, -70.34690856933594, 2e-5);
    EXPECT_NEAR(ship->speed, 86 * kAisKnotTenthMps, 1e-4);
    EXPECT_NEAR(ship->course * kAisDegPerRad, 35.9, 1e-4);
    EXPECT_EQ(ship->reportedHeadingValid, 0);
    EXPECT_FLOAT_EQ(ship->heading, ship->course);       // moving faster than a knot
    EXPECT_EQ(ship->shipClass, 1);

    auto* tanker = dynamic_cast<CAisShip*>(Find(249190000));
    ASSERT_NE(tanker, nullptr);
    EXPECT_EQ(tanker->name, "RUTH THERESA");
    EXPECT_EQ(tanker->callSign, "9HMQ9");
    EXPECT_EQ(tanker->destination, "BOSTON,USA");
    EXPECT_EQ(tanker->category, 15);
    EXPECT_EQ(tanker->imoNumber, 9383663U);
    EXPECT_FLOAT_EQ(tanker->draught, 7.8f);
    EXPECT_EQ(tanker->positionValid, 0);                // a type 5 gives no position

    auto* classB = dynamic_cast<CAisShip*>(Find(366764000));
    ASSERT_NE(classB, nullptr);
    EXPECT_EQ(classB->name, "R/V GULF CHALLENGER");      // the type 24 part A
    EXPECT_EQ(classB->shipClass, 3);

    auto* aid = dynamic_cast<CAisAtoN*>(Find(852992994));
    ASSERT_NE(aid, nullptr);
    EXPECT_EQ(aid->kind, AisKindAtoN);
    EXPECT_EQ(aid->aidType, 5);
    EXPECT_EQ(aid->offPosition, 2);                      // a fixed aid

    // The type 2 with latitude -101.5 is out of range: a ship, without a position.
    CAisTarget* outOfRange = Find(277315048);
    ASSERT_NE(outOfRange, nullptr);
    EXPECT_EQ(outOfRange->positionValid, 0);

    // Strictly less proves two things at once: the list is sorted by MMSI and holds no MMSI twice.
    for (int32_t i = 1; i < m_list.Count(); ++i) EXPECT_LT(m_list.Target(i - 1).mmsi, m_list.Target(i).mmsi);
    // The type 6 text telegram and the type 12 safety text reached the alarm list.
    EXPECT_EQ(m_alarms.Count(), 2);
}

// What an aid to navigation is called: its name, and after a name of twenty
// characters the extension as it stands. After a name padded with "@" the
// remaining bits are the station's slot filling, not text.
TEST_F(CAisTargetListTest, AidNamesWithAndWithoutExtension)
{
    struct Row {
        const char* name;
        CAisBitBuffer message;
        uint32_t mmsi;
        const char* shown;
    };
    const auto aid = [](uint32_t mmsi, const char* name, const char* extension) {
        const auto characters = static_cast<int32_t>(std::strlen(extension));
        // Each extension character adds 6 bits, so " 6" makes the message 12 bits longer than the
        // minimum. The list can tell the extension's size from the bit count alone.
        CAisBitWriter writer(kAisAtoNMinBits + 6 * characters);
        // The name field holds twenty characters of 6 bits from bit 43. '@' is written as six zero
        // bits, the same as an unwritten character.
        writer.Put(0, 6, 21).Put(8, 30, mmsi).PutText(43, name);
        if (characters > 0) writer.PutText(kAisAtoNMinBits, extension);
        return writer.Buffer();
    };
    // Uses the payload as it came over the air, to cover the padding real stations send: one name
    // ends in '@', the other in blanks.
    const auto received = [](const char* payload, int32_t fillBits) {
        CAisBitBuffer buffer;
        int32_t error = -1;
        AisDearmourPayload(buffer, CStr(payload), fillBits, error);
        return buffer;
    };
    const Row rows[] = {
        {"extension_keeps_its_blank", aid(993672085, "FORT PIERCE INLET LB", " 6"), 993672085,
         "FORT PIERCE INLET LB 6"},
        {"fill_after_padded_name", aid(993692028, "AHAAHA ROCKS NORTH@@", ">S+>N"), 993692028, "AHAAHA ROCKS NORTH"},
        {"twenty_characters_no_extension", aid(993672086, "FORT PIERCE INLET LB", ""), 993672086,
         "FORT PIERCE INLET LB"},
        // Received off the Dutch coast (../nmea/instruments/gofree-merrimac.log), 272 bits each.
        {"received_padded", received("E>jN6<0W6@1WPab3bPa2@LtP0000:uoH?9Ur@00000000?", 4), 992446000,
         "NL COASTGUARD 99"},
        {"received_blank_filled", received("E02E381`60b37a6h6Lh@@@@@@@@0;FdI?EdeP00000000?", 4), 2442016,
         "PLATFORM L9"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(Handle(row.message), ErrNone);
        auto* target = dynamic_cast<CAisAtoN*>(Find(row.mmsi));
        ASSERT_NE(target, nullptr);
        // For the padded names this also shows that the filler is stripped: "AHAAHA ROCKS NORTH@@"
        // loses its two '@' and the five characters after them.
        EXPECT_EQ(target->name, row.shown);
    }
}

TEST_F(CAisTargetListTest, LengthGuards)
{
    struct Row {
        const char* name;
        uint32_t type;
        int32_t bits;
        int32_t error;
        bool creates;
    };
    // The rows sit on both sides of the length limits: 167 and 168 bits for type 1, 423 and 424
    // for type 5. Types the list does not handle return ErrNone but create nothing, so ignoring a
    // message is not an error.
    const Row rows[] = {
        {"header_only_37", 1, 37, ErrConversion, false},
        {"type1_167", 1, 167, ErrConversion, false},
        {"type1_168", 1, 168, ErrNone, true},
        {"type1_1009", 1, 1009, ErrConversion, false},
        {"type5_423", 5, 423, ErrConversion, false},
        {"type5_424", 5, 424, ErrNone, true},
        {"type19_311", 19, 311, ErrConversion, false},
        {"type24A_160", 24, 160, ErrNone, true},
        {"type21_271", 21, 271, ErrConversion, false},
        {"type_63_ignored", 63, 168, ErrNone, false},
        {"type_7_ignored", 7, 168, ErrNone, false},
    };
    uint32_t mmsi = 200000000;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new MMSI for each row, so that Find cannot return a target made by an earlier row.
        ++mmsi;
        CAisBitWriter writer(row.bits);
        // Bits from 38 on stay zero, which makes the type 24 row a part A; that part is accepted
        // with 160 bits.
        writer.Put(0, 6, row.type).Put(8, 30, mmsi);
        CAisBitBuffer buffer = writer.Buffer();
        buffer.bitCount = row.bits;           // beyond 1008 only a hand-made buffer can claim
        EXPECT_EQ(Handle(buffer), row.error);
        EXPECT_EQ(Find(mmsi) != nullptr, row.creates);
    }
}

TEST_F(CAisTargetListTest, StaticDataPartsAndClasses)
{
    const uint32_t mmsi = 244000001;
    // Part B of 160 bits is dropped, parts 2 and 3 are refused.
    EXPECT_EQ(Handle(CAisBitWriter(160).Put(0, 6, 24).Put(8, 30, mmsi).Put(38, 2, 1).Buffer()), ErrConversion);
    // This one has the full 168 bits, so the refusal comes from the part number and not from the
    // length.
    EXPECT_EQ(Handle(CAisBitWriter(168).Put(0, 6, 24).Put(8, 30, mmsi).Put(38, 2, 2).Buffer()), ErrConversion);
    EXPECT_EQ(Find(mmsi), nullptr);
    // A type 18 makes a class B ship; a part B then makes it class B "CS".
    EXPECT_EQ(Handle(CAisBitWriter(168).Put(0, 6, 18).Put(8, 30, mmsi).Put(46, 10, 1023).Buffer()), ErrNone);
    auto* ship = dynamic_cast<CAisShip*>(Find(mmsi));
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->shipClass, 2);
    EXPECT_EQ(Handle(CAisBitWriter(168)
                         .Put(0, 6, 24).Put(8, 30, mmsi).Put(38, 2, 1).Put(40, 8, 37)
                         .PutText(90, "DK1234").Put(132, 9, 0).Put(141, 9, 30).Put(150, 6, 0).Put(156, 6, 8)
                         .Buffer()),
              ErrNone);
    // The pointer was fetched before part B arrived. Reading through it shows that the existing
    // ship was changed in place rather than replaced.
    EXPECT_EQ(ship->shipClass, 3);
    EXPECT_EQ(ship->callSign, "DK1234");
    EXPECT_EQ(ship->category, 3);                        // pleasure craft
    EXPECT_EQ(ship->dimensions.sizeKnown, 1);
    // The dimension fields are 0, 30, 0 and 8. The size follows from the sums, 30 by 8, but the
    // zeros leave the antenna's place open, so a default is taken: 30 / 4 = 7.5.
    EXPECT_EQ(ship->dimensions.referenceKnown, 0);
    EXPECT_DOUBLE_EQ(ship->outline[2].y, 7.5);           // antenna a quarter of the length from the stern
}

TEST_F(CAisTargetListTest, MessagesNeverReachATargetOfAnotherKind)
{
    const uint32_t mmsi = 2300001;
    ASSERT_EQ(Handle(AisPositionReportA(mmsi, At({100, 100}), 50, 900)), ErrNone);
    // A copy, not a reference, so the comparison below still sees the position from before the
    // foreign messages.
    const CGeoPos before = Find(mmsi)->reportedPosition;
    // A base station report and an aid report from the same MMSI.
    Handle(CAisBitWriter(168).Put(0, 6, 4).Put(8, 30, mmsi).Put(79, 28, 0).Put(107, 27, 0).Buffer());
    Handle(CAisBitWriter(272).Put(0, 6, 21).Put(8, 30, mmsi).Put(38, 5, 25).Buffer());
    CAisTarget* target = Find(mmsi);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->kind, AisKindShip);
    // The foreign messages must neither change the ship nor add a second entry under its MMSI.
    EXPECT_EQ(m_list.Count(), 1);
    EXPECT_DOUBLE_EQ(target->reportedPosition.latitude, before.latitude);
    EXPECT_EQ(dynamic_cast<CAisShip*>(target)->shipClass, 1);
}

TEST_F(CAisTargetListTest, MaximumTargets)
{
    m_list.maximumTargets = 2;
    // 300 and 100 take the two places. 200 is turned away although it would sort between them, so
    // arrival decides and not the MMSI.
    for (uint32_t mmsi : {300U, 100U, 200U}) Handle(AisPositionReportA(mmsi, At({0, 500}), 0, 0));
    EXPECT_EQ(m_list.Count(), 2);
    EXPECT_NE(Find(300), nullptr);
    EXPECT_NE(Find(100), nullptr);
    EXPECT_EQ(Find(200), nullptr);
}

TEST_F(CAisTargetListTest, BinaryMessagesToTheAlarmList)
{
    // Builds an addressed message: destination at bit 40, DAC at 72, FI at 82 and data from bit
    // 88, where the first 13 bits hold the number of persons, 17.
    const auto binary = [](uint32_t dac, uint32_t fi, int32_t dataBits) {
        return CAisBitWriter(88 + dataBits).Put(0, 6, 6).Put(8, 30, 2300002).Put(40, 30, 123456789)
            .Put(72, 10, dac).Put(82, 6, fi).Put(88, 13, 17).Buffer();
    };
    EXPECT_EQ(Handle(binary(1, 40, 20)), ErrNone);
    EXPECT_EQ(Handle(binary(235, 40, 20)), ErrNone);                  // another DAC: nothing
    // 15 data bits would hold the 13-bit count, yet the message is refused: the length check
    // covers more than the field that is read.
    EXPECT_EQ(Handle(binary(1, 40, 15)), ErrConversion);
    ASSERT_EQ(m_alarms.Count(), 1);
    // A cast to a reference throws if the entry is of another class, which fails the test.
    const auto& persons = dynamic_cast<const CNavAisPersonsAlarm&>(m_alarms.Entry(0));
    EXPECT_EQ(persons.persons, 17);
    EXPECT_EQ(persons.destinationMmsi, 123456789U);
    EXPECT_EQ(persons.talker, "AI");

    // A broadcast text telegram: ack 0, sequence 5, "HI".
    EXPECT_EQ(Handle(CAisBitWriter(56 + 24).Put(0, 6, 8).Put(8, 30, 2300003).Put(40, 10, 1).Put(50, 6, 0)
                         .Put(57, 11, 5).PutText(68, "HI").Buffer()),
              ErrNone);
    // The text began at bit 68 and the message has 80 bits, which leaves room for exactly two
    // characters.
    ASSERT_EQ(m_alarms.Count(), 2);
    const auto& text = dynamic_cast<const CNavAisTextAlarm&>(m_alarms.Entry(1));
    EXPECT_EQ(text.text, "HI");
    EXPECT_EQ(text.sequenceNumber, 5);
    // A broadcast has no addressee, which is reported as 0.
    EXPECT_EQ(text.destinationMmsi, 0U);
    EXPECT_EQ(text.messageType, 8);
    EXPECT_EQ(m_list.Count(), 0);                                     // binary messages make no targets
}

// CPA and TCPA by the textbook relative-motion formulas in the own ship's
// flat local frame: the target at p moves relative to the own ship with
// v = Vt - Vo; TCPA = -p.v / |v|^2, CPA = |p + v TCPA|.
struct AisApproach {
    double cpa, tcpa;
};

// Needs a relative velocity other than zero, or it divides by zero. For "head_on" the target comes
// south at 5.14 m/s against 5 m/s north, so v is about (-10.14, 0), TCPA 4000 / 10.14 = 394 s and
// CPA 50 m. A negative TCPA means the closest point already lies behind.
AisApproach ExpectedAisApproach(const CPoint3D& p, double targetSpeed, double targetCourse, const CPoint2F& own)
{
    const double vx = targetSpeed * std::cos(targetCourse) - own.x;
    const double vy = targetSpeed * std::sin(targetCourse) - own.y;
    const double tcpa = -(p.x * vx + p.y * vy) / (vx * vx + vy * vy);
    return {std::hypot(p.x + vx * tcpa, p.y + vy * tcpa), tcpa};
}

TEST_F(CAisTargetListTest, CpaAndTcpaGeometries)
{
    struct Row {
        const char* name;
        AisLocal at;
        int32_t speedTenths, courseTenths;
        CPoint2F own;              // north, east m/s
        bool dangerous;
    };
    // "crossing_from_starboard" passes at about 171 m after 339 s and is dangerous;
    // "stationary_own_300m_off" passes at 300 m, outside the limit of 250. Both receding rows have
    // a CPA under 250 m but a negative TCPA, so a small CPA alone must not raise the danger flag.
    const Row rows[] = {
        {"head_on", {4000, 50}, 100, 1800, {5, 0}, true},
        {"crossing_from_starboard", {1500, 2000}, 120, 2700, {4, 0}, true},
        {"crossing_clear_ahead", {3000, 1000}, 100, 2700, {2, 0}, false},
        {"overtaking", {-1000, 100}, 120, 0, {2, 0}, true},
        {"receding", {-1000, 100}, 100, 1800, {5, 0}, false},
        {"receding_from_ahead", {800, -60}, 150, 0, {1, 0}, false},
        {"stationary_own_300m_off", {5000, 300}, 194, 1800, {0, 0}, false},
    };
    m_list.cpaLimit = 250.0f;
    uint32_t mmsi = 211000000;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ++mmsi;
        const CGeoPos position = At(row.at);
        ASSERT_EQ(Handle(AisPositionReportA(mmsi, position, row.speedTenths, row.courseTenths), 10), ErrNone);
        // One second after the report. The expected values start from the reported position, and
        // the tolerances of 3 m and 1 s allow for that gap.
        UpdateAt(11, row.own);
        const CAisTarget* target = Find(mmsi);
        ASSERT_NE(target, nullptr);
        CPoint3D p;
        GeodeticToHorizontal(p, position, m_ownFrame);
        const AisApproach expected =
            ExpectedAisApproach(p, row.speedTenths * kAisKnotTenthMps, row.courseTenths * 0.1 / kAisDegPerRad, row.own);
        // The distance is great-circle on a sphere: within 0.3 % of the ellipsoid's.
        EXPECT_NEAR(target->distance, std::hypot(p.x, p.y), 0.003 * std::hypot(p.x, p.y));
        EXPECT_NEAR(target->bearing, std::atan2(p.y, p.x), 1e-4);
        // The exact figures are compared for close passes only; a row such as
        // "crossing_clear_ahead", with a CPA of about 2.4 km, is judged by its danger flag alone.
        if (expected.cpa < 250.0) {
            EXPECT_NEAR(target->cpa, expected.cpa, 3.0);
            EXPECT_NEAR(target->tcpa, expected.tcpa, 1.0);
        }
        EXPECT_EQ(target->dangerous != 0, row.dangerous);
    }
    // The last row's target is not dangerous. The flag is still set because the earlier targets
    // remain in the list and are judged again at each update.
    EXPECT_EQ(m_list.anyDangerous, 1);
}

TEST_F(CAisTargetListTest, StaleAndRemoval)
{
    Handle(AisPositionReportA(2110001, At({1000, 0}), 0, 0), 100);
    struct Row {
        int64_t age;
        bool present, stale;
    };
    // The limits belong to the later state: at 360 s the target is already stale, at 1800 s it is
    // already gone. Ages must rise from row to row, as a removed target does not come back.
    const Row rows[] = {{0, true, false}, {359, true, false}, {360, true, true}, {1799, true, true}, {1800, false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.age);
        UpdateAt(100 + row.age);
        const CAisTarget* target = Find(2110001);
        ASSERT_EQ(target != nullptr, row.present);
        // Absence was expected here and has been asserted; without this the lines below would use
        // a null pointer.
        if (target == nullptr) continue;
        EXPECT_EQ(target->stale != 0, row.stale);
        // A stale target stays listed but loses its distance.
        EXPECT_EQ(target->distanceValid != 0, !row.stale);
    }
}

TEST_F(CAisTargetListTest, RemovalOfManyTargetsKeepsTheOthers)
{
    // Odd i reports at 100 s and even i at 1000 s, so old and recent targets alternate in the
    // sorted list. At 1900 s the odd ones are 1800 s old and go, while the even ones are 900 s old
    // and stay.
    for (uint32_t i = 0; i < 50; ++i) Handle(AisPositionReportA(1000 + i, At({500.0 + i, 0}), 0, 0), i % 2 ? 100 : 1000);
    UpdateAt(1900);      // 1800 s after the first half's messages
    ASSERT_EQ(m_list.Count(), 25);
    for (int32_t i = 0; i < m_list.Count(); ++i) EXPECT_EQ(m_list.Target(i).mmsi % 2, 0U);
}

TEST_F(CAisTargetListTest, AlarmSoundCadence)
{
    CAisAlarmSound sound;
    sound.wave = {'R', 'I', 'F', 'F'};
    int plays = 0;
    // Counts calls instead of making a sound, so the test can tell in which second the list asked
    // for one.
    sound.play = [&](const std::vector<uint8_t>&) { ++plays; };
    m_list.alarmSound = &sound;
    m_list.flags = AisAlarmSoundOn;
    const CPoint2F own{5, 0};
    // Closes at about 10.1 m/s with a CPA of 20 m. The test sets no CPA limit and relies on the
    // list's initial one.
    Handle(AisPositionReportA(2120001, At({4000, 20}), 100, 1800), 1);

    struct Step {
        const char* name;
        int64_t second;
        int expectedPlays;
    };
    UpdateAt(2, own);
    EXPECT_EQ(plays, 1) << "first update after the target became dangerous";
    // Each update takes its elapsed second off the countdown of 3, which reaches zero at second 5.
    UpdateAt(3, own);
    UpdateAt(4, own);
    EXPECT_EQ(plays, 1);
    UpdateAt(5, own);
    EXPECT_EQ(plays, 2) << "again after 3 s";

    m_list.acknowledged = 1;
    for (int64_t s = 6; s < 12; ++s) UpdateAt(s, own);
    EXPECT_EQ(plays, 2) << "silent while acknowledged";
    // The countdown was set back to 3 by the sound at second 5 and stands still while the alarm is
    // acknowledged.
    EXPECT_FLOAT_EQ(m_list.soundCountdown, 3.0f);

    // A second dangerous target ends the acknowledgement; the countdown goes on from 3.
    Handle(AisPositionReportA(2120002, At({3000, -30}), 100, 1800), 12);
    UpdateAt(12, own);
    EXPECT_EQ(m_list.acknowledged, 0);
    EXPECT_EQ(plays, 2);
    // Seconds 12, 13 and 14 use up the 3 s, so the sound comes with the last of them.
    UpdateAt(13, own);
    UpdateAt(14, own);
    EXPECT_EQ(plays, 3);

    // The danger ends: acknowledgement and countdown cleared, the next danger sounds at once.
    m_list.dangerSwitchOff = 1;
    UpdateAt(15, own);
    EXPECT_EQ(m_list.anyDangerous, 0);
    EXPECT_FLOAT_EQ(m_list.soundCountdown, 0.0f);
    m_list.dangerSwitchOff = 0;
    UpdateAt(16, own);
    EXPECT_EQ(plays, 4);
}

TEST_F(CAisTargetListTest, PositionReportMotionRules)
{
    // Two reports without speed, 100 m apart and 10 s apart: 10 m/s along the displacement.
    const uint32_t mmsi = 2130001;
    // With no earlier report to measure from, the speed stays 0 for now.
    Handle(AisPositionReportA(mmsi, At({0, 1000}), 1023, 3600), 10);
    CAisTarget* target = Find(mmsi);
    ASSERT_NE(target, nullptr);
    EXPECT_FLOAT_EQ(target->speed, 0.0f);
    EXPECT_FLOAT_EQ(target->course, 0.0f);
    EXPECT_FLOAT_EQ(target->heading, 0.0f);
    // The target has moved 100 m east in 10 s, hence 10 m/s and a course of pi/2.
    Handle(AisPositionReportA(mmsi, At({0, 1100}), 1023, 3600), 20);
    EXPECT_NEAR(target->speed, 10.0f, 0.05f);
    EXPECT_NEAR(target->course, kPi / 2, 2e-3);

    // Rate of turn +20 then -20: the reversal is taken as 0.
    const uint32_t turning = 2130002;
    Handle(AisPositionReportA(turning, At({0, -1000}), 100, 900, 90, 20), 10);
    CAisTarget* turner = Find(turning);
    EXPECT_GT(turner->rateOfTurn, 0.0f);
    Handle(AisPositionReportA(turning, At({0, -990}), 100, 900, 90, -20), 20);
    // The second report carries a turn to the left, yet the stored rate is 0 and not negative,
    // because the sign changed between two reports.
    EXPECT_FLOAT_EQ(turner->rateOfTurn, 0.0f);
}

TEST_F(CAisTargetListTest, BurstOfTwoThousandTargetsStaysSorted)
{
    std::mt19937 random(29);
    // The set removes duplicates and also gives the sorted order the list must end up with. Values
    // start at 1, so the search for 0 below has to fail.
    std::set<uint32_t> mmsis;
    while (mmsis.size() < 2000) mmsis.insert(1 + random() % 999999999);
    std::vector<uint32_t> order(mmsis.begin(), mmsis.end());
    std::shuffle(order.begin(), order.end(), random);
    for (uint32_t mmsi : order) ASSERT_EQ(Handle(AisPositionReportA(mmsi, At({2000, 0}), 100, 0)), ErrNone);
    ASSERT_EQ(m_list.Count(), 2000);
    int32_t index = 0;
    for (uint32_t mmsi : mmsis) {
        CAisTarget* target = nullptr;
        // The returned index must equal the MMSI's rank in the set, which checks the search and
        // the order together.
        ASSERT_EQ(m_list.FindByMmsi(mmsi, target), index++);
        ASSERT_EQ(target->mmsi, mmsi);
    }
    CAisTarget* none = nullptr;
    EXPECT_EQ(m_list.FindByMmsi(0, none), -1);
    EXPECT_EQ(none, nullptr);
}

} // namespace

namespace {

TEST_F(CAisTargetListTest, PredictionAlongTheTurningCircle)
{
    m_list.flags = AisPredictPositions;
    const uint32_t mmsi = 2140001;
    // 9.7 knots, course and heading north, rate of turn code 28 (right).
    Handle(AisPositionReportA(mmsi, At({0, 2000}), 97, 0, 0, 28), 10);
    CAisTarget* target = Find(mmsi);
    ASSERT_NE(target, nullptr);
    const double v = 97 * kAisKnotTenthMps;
    // The code is 4.733 times the square root of the rate in degrees per minute. So 28 gives about
    // 35 degrees per minute, and the last factor turns that into 0.01018 rad/s.
    const double w = std::pow(28 / 4.733, 2) * 0.00029088821;
    ASSERT_NEAR(target->reportRateOfTurn, w, 1e-6);
    struct Row {
        int64_t afterS;
        bool predicted;
    };
    // Prediction still runs at 75 s after the report and has stopped at 80 s, where the position
    // falls back to the reported one.
    for (const Row& row : {Row{30, true}, Row{75, true}, Row{80, false}}) {
        SCOPED_TRACE(row.afterS);
        UpdateAt(10 + row.afterS);
        CPoint3D moved;
        // The report frame has its origin at the reported position, so moved is the displacement
        // since the report.
        GeodeticToHorizontal(moved, target->predictedPosition, target->reportFrame);
        if (!row.predicted) {
            EXPECT_NEAR(std::hypot(moved.x, moved.y), 0.0, 1e-3);
            continue;
        }
        // On a circle of radius v / w to starboard: the chord of the turn, and
        // the course turned by w t.
        const double turn = w * static_cast<double>(row.afterS);
        // The radius is 4.99 / 0.01018, about 490 m. After 30 s the turn is 0.305 rad and the
        // chord about 149 m.
        EXPECT_NEAR(std::hypot(moved.x, moved.y), 2.0 * v / w * std::sin(turn / 2.0), 0.05);
        // The ship started north, so the chord points along half the angle turned.
        EXPECT_NEAR(std::atan2(moved.y, moved.x), turn / 2.0, 1e-3);
        EXPECT_NEAR(target->course, turn, 1e-4);
    }
}

} // namespace

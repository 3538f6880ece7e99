// The route sentences of route following, sent through a route output and
// a data output on NMEA hosts over fake ports, read back with the sentence
// layer's own receiver and field readers, and checked against a geodesic
// oracle (GeographicLib) and a great-circle cross-track distance computed
// here, and against the field layout of the same sentences in public logs.
#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/Nav/QvNavSchedulerChannel.h"
#include "QvLibC/Nav/QvRoutePoint.h"
#include "QvLibC/Nav/QvWaypoint.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAProtocol.h"
#include "QvLibC/NavMsg/QvNavMsgDataOutput.h"
#include "QvLibC/NavMsg/QvNavMsgHost.h"
#include "QvLibC/NavMsg/QvNavMsgRouteOutput.h"
#include "tests/Nav/RoutePlanTestSupport.h"
#include "tests/NavMsg/NMEATestSupport.h"
#include "tests/NavMsg/support/FakeNavMsgLink.h"
#include "tests/support/ScopedLocaleSettings.h"

#include <GeographicLib/Geodesic.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <string>

using namespace route_plan_support;

namespace route_sentence_tests {

constexpr double kNauticalMileM = 1852.0;
constexpr double kMeanEarthRadiusM = 6371008.8;   // IUGG mean radius
// DateTime counts days, so the fraction .5 is noon; the BWC check relies on it, 0.5 * 86400 =
// 43200 s.
constexpr DateTime kTickTime = 46159.5;

// The three letters sit in one integer, first letter in the lowest byte: "RMB" is 0x424D52, read
// out as 0x52, 0x4D, 0x42. The talker is not part of the result.
std::string FormatterOf(const CNMEAPacket& packet)
{
    const uint32_t id = packet.Formatter;
    return {static_cast<char>(id & 0xFF), static_cast<char>(id >> 8 & 0xFF), static_cast<char>(id >> 16 & 0xFF)};
}

// A new receiver for each call, so no half-read sentence carries over from an earlier text; the
// whole of written is parsed from its start.
std::vector<CNMEAPacket> Sentences(const std::string& written)
{
    CollectingReceiver receiver;
    return receiver.Feed(written);
}

// Empty fields stay in the list as empty strings, so an index here is the zero-based field number
// of the packet.
std::vector<std::string> FieldTexts(const CNMEAPacket& packet)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < packet.Fields.Count(); ++i) texts.emplace_back(packet.Fields.View(i));
    return texts;
}

// Great-circle cross-track distance of p from the great circle through
// a and b on a sphere (metres; positive right of a -> b), from the unit
// vectors: asin((a x b) / |a x b| . p) R, negated to the right.
double SphereCrossTrack(const CGeoPos& a, const CGeoPos& b, const CGeoPos& p)
{
    // Latitude and longitude are in radians, as they go straight into cos and sin.
    auto unit = [](const CGeoPos& g) {
        return std::array<double, 3>{std::cos(g.latitude) * std::cos(g.longitude),
                                     std::cos(g.latitude) * std::sin(g.longitude), std::sin(g.latitude)};
    };
    const auto u = unit(a);
    const auto v = unit(b);
    const auto w = unit(p);
    const std::array<double, 3> n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    // The product is not of unit length for a short leg, hence the division below. a and b must
    // differ and not be antipodal, or the length is 0 and no circle is defined.
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // n points left of the direction of travel (north of an eastbound circle).
    return -std::asin((n[0] * w[0] + n[1] * w[1] + n[2] * w[2]) / length) * kMeanEarthRadiusM;
}

struct Geodesic {
    double distanceM;
    double azimuthDeg;   // clockwise from north, [0, 360)
};

Geodesic Inverse(const CGeoPos& from, const CGeoPos& to)
{
    // Positions hold radians while GeographicLib takes and returns degrees.
    constexpr double kDeg = 180.0 / std::numbers::pi;
    double distance = 0.0;
    double azimuth = 0.0;
    double azimuthAtEnd = 0.0;
    GeographicLib::Geodesic::WGS84().Inverse(from.latitude * kDeg, from.longitude * kDeg, to.latitude * kDeg,
                                            to.longitude * kDeg, distance, azimuth, azimuthAtEnd);
    // The library gives azimuths from -180 to 180, so one of -90 becomes 270, the form the
    // sentences use.
    return {distance, azimuth < 0.0 ? azimuth + 360.0 : azimuth};
}

// The difference is wrapped before its size is taken: 359.9 and 0.1 differ by 359.8, which wraps
// to -0.2 and gives 0.2. A plain comparison would fail for bearings on either side of north.
double DegreesApart(double a, double b)
{
    return std::fabs(std::remainder(a - b, 360.0));
}

// Of each sentence type in a public log, the sentence with the most fields
// filled in, as its field texts.
std::map<std::string, std::vector<std::string>> PublicSentences(const std::string& path)
{
    std::map<std::string, std::vector<std::string>> found;
    // A log that can't be opened yields no lines and so an empty map; the caller notices by the
    // missing sentence types.
    std::ifstream in(path);
    std::string line;
    auto filled = [](const std::vector<std::string>& fields) {
        return std::count_if(fields.begin(), fields.end(), [](const std::string& f) { return !f.empty(); });
    };
    while (std::getline(in, line)) {
        if (line.empty() || line[0] != '$') continue;
        // getline removes the line end, which is put back to complete the sentence for the
        // receiver.
        const std::vector<CNMEAPacket> packets = Sentences(line + "\r\n");
        if (packets.size() != 1 || packets[0].HasChecksumError()) continue;
        const std::string type = FormatterOf(packets[0]);
        const std::vector<std::string> fields = FieldTexts(packets[0]);
        // The comparison is strict, so of equally filled sentences the first in the log stays.
        // Sentences of different talkers with the same formatter compete for one entry.
        if (found.count(type) == 0 || filled(fields) > filled(found[type])) found[type] = fields;
    }
    return found;
}

// Looks at the characters only, enough to tell a value such as "0.37" from a letter or a name; an
// empty text is no number.
bool IsNumber(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789.-") == std::string::npos;
}

} // namespace route_sentence_tests

using namespace route_sentence_tests;

// The constructor leaves a followed route, two open outputs and values already computed, so a test
// only has to call Send and read what the two ports collected.
class RouteSentencesTest : public RoutePlanTest {
protected:
    RouteSentencesTest()
    {
        m_savedFrequency = CHighResolutionClock::Frequency;
        CHighResolutionClock::Frequency = 10'000'000;
        // The clock frequency, protocol maker and transfer maker are shared by the whole process.
        // Each earlier value is kept here for the destructor to put back, so that other tests
        // aren't affected.
        m_savedProtocol = SetNavMsgProtocolMaker(kNavMsgProtocolNMEA0183, nullptr);
        RegisterNMEAProtocol();
        m_savedTransfer = CNMEAProtocol::SetTransferMaker(NMEATransferKind::Generic0183, &MakeConnect);
        m_route = std::make_unique<CNavMsgRouteOutput>(nullptr);
        m_route->SetHost(new CNavMsgHost(nullptr, &m_routePort, kNavMsgProtocolNMEA0183));   // deleted with the device
        m_data.reset(CNavMsgDataOutput::Create(nullptr));
        m_data->SetHost(new CNavMsgHost(nullptr, &m_dataPort, kNavMsgProtocolNMEA0183));
        m_route->Open({}, {});
        m_data->Open({}, {});
        // The ship gets plain pointers; the fixture keeps ownership of both outputs.
        m_ship.routeOutput = m_route.get();
        m_ship.dataOutput = m_data.get();

        // Three legs of about 18 km off the coast; the own ship heads for
        // the second point, 700 m east of the first leg.
        int32_t error = -1;
        CRoute* route = m_database->CreateRoute(error);
        m_waypoint = m_database->CreateWaypoint({At(18000, 3000).latitude, At(18000, 3000).longitude, 0.0}, error);
        m_waypoint->SetName(CStr("BUOY7"), error);
        route->InsertPointAtLatLon(0, At(0, 0), 200.0f, error);
        // This point is linked to the waypoint and gets no name of its own; the sentences are
        // expected to show BUOY7.
        route->InsertPoint(1, m_waypoint, {}, 200.0f, error);
        route->InsertPointAtLatLon(2, At(20000, 15000), 200.0f, error);
        route->Point(0).SetName(CStr("HARBOUR"), error);
        m_plan = std::make_unique<CNavRoutePlan>(*route, CRoutePlanSettings{});
        Follow(&m_ship);
        m_router->SetActivePoint(&m_plan->Point(1));
        m_ship.Move(0.2f, 3.0f);
        // At 9000 m north the leg is 1500 m east, so the ship is 700 m off measured eastward and
        // about 690 m off at right angles to the leg.
        m_ship.Place(At(9000, 2200));
        // Has to come after the active point, motion and position are set, as Send does no
        // computing of its own.
        m_router->Recompute(kTickTime);
    }
    ~RouteSentencesTest() override
    {
        // The router goes first because it follows m_ship, which points to the outputs. As a
        // member of the base class it would otherwise outlive both. The makers are restored only
        // once the devices are gone.
        m_router.reset();
        m_route.reset();
        m_data.reset();
        SetNavMsgProtocolMaker(kNavMsgProtocolNMEA0183, m_savedProtocol);
        CNMEAProtocol::SetTransferMaker(NMEATransferKind::Generic0183, m_savedTransfer);
        CHighResolutionClock::Frequency = m_savedFrequency;
    }

    void Send()
    {
        CNavSchedulerChannel tick;
        tick.time = kTickTime;
        m_router->SendNMEA(tick);
    }
    // A later sentence replaces an earlier one of the same type, so this suits the result of a
    // single Send.
    std::map<std::string, CNMEAPacket> RouteSentencesByType()
    {
        std::map<std::string, CNMEAPacket> byType;
        for (const CNMEAPacket& packet : Sentences(m_routePort.written)) byType[FormatterOf(packet)] = packet;
        return byType;
    }

    ScopedLocaleSettings m_locale{platform::kLocaleGerman};   // a decimal comma must not reach a sentence
    // Both ports are declared before the outputs whose hosts hold their addresses, and are
    // therefore destroyed after them.
    FakeNavMsgPort m_routePort{nullptr, "FAKE1:"};
    FakeNavMsgPort m_dataPort{nullptr, "FAKE2:"};
    std::unique_ptr<CNavMsgRouteOutput> m_route;
    std::unique_ptr<CNavMsgDataOutput> m_data;
    FakeOwnShip m_ship;
    CWaypoint* m_waypoint = nullptr;

private:
    static std::unique_ptr<CNavMsgTransfer> MakeConnect(CNavMsgDevice* owner, CNMEAProtocol*)
    {
        return std::make_unique<FakeConnectTransfer>(owner, true);
    }
    int64_t m_savedFrequency = 0;
    NavMsgProtocolMaker m_savedProtocol = nullptr;
    CNMEAProtocol::TransferMaker m_savedTransfer = nullptr;
};

TEST_F(RouteSentencesTest, SentencesInTheirOrderThroughBothOutputs)
{
    ASSERT_EQ(m_route->OpenState(), kNavMsgDeviceOpen);
    ASSERT_EQ(m_data->OpenState(), kNavMsgDeviceOpen);
    Send();
    // One joined string checks order, number and absence of further sentences in a single
    // comparison.
    std::string order;
    for (const CNMEAPacket& packet : Sentences(m_routePort.written)) {
        EXPECT_FALSE(packet.HasChecksumError());
        order += FormatterOf(packet) + " ";
    }
    EXPECT_EQ(order, "APB BOD BWC RMB WPL XTE ");
    const std::vector<CNMEAPacket> data = Sentences(m_dataPort.written);
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(FormatterOf(data[0]), "RMB") << "the data output repeats RMB only";

    // Emptied so that the second batch is read alone.
    m_routePort.written.clear();
    m_dataPort.written.clear();
    m_route->EnableBOD = m_route->EnableWPL = false;
    // Each output has its own switches: RMB disappears from the data output while the route output
    // still sends it.
    m_data->EnableRMB = false;
    Send();
    order.clear();
    for (const CNMEAPacket& packet : Sentences(m_routePort.written)) order += FormatterOf(packet) + " ";
    EXPECT_EQ(order, "APB BWC RMB XTE ");
    EXPECT_TRUE(m_dataPort.written.empty());
}

TEST_F(RouteSentencesTest, NothingIsSentWithoutAnOpenOutput)
{
    // The fixture has opened both outputs, so they are closed before the first Send.
    m_route->Close(0);
    m_data->Close(0);
    Send();
    EXPECT_TRUE(m_routePort.written.empty());
    EXPECT_TRUE(m_dataPort.written.empty());
    m_data->Open({}, {});   // the data output alone sends its RMB
    Send();
    EXPECT_TRUE(m_routePort.written.empty());
    EXPECT_EQ(Sentences(m_dataPort.written).size(), 1u);
}

TEST_F(RouteSentencesTest, ValuesAgreeWithAGreatCircleComputation)
{
    Send();
    std::map<std::string, CNMEAPacket> byType = RouteSentencesByType();
    // Must hold before the lookups below, since operator[] would quietly add an empty packet for a
    // missing type.
    ASSERT_EQ(byType.size(), 6u);
    const CGeoPos own = m_ship.Position();
    const CGeoPos origin = At(0, 0);
    const CGeoPos target = At(18000, 3000);
    const Geodesic toTarget = Inverse(own, target);
    const Geodesic leg = Inverse(origin, target);
    const double crossTrack = SphereCrossTrack(origin, target, own);
    ASSERT_GT(crossTrack, 600.0) << "the own ship lies right of the leg";

    // RMB: XTE (nm, L/R), origin, destination, position, range (nm),
    // bearing (deg true), closing velocity (kn), arrival status.
    const CNMEAFields& rmb = byType["RMB"].Fields;
    float value = 0.0f;
    char side = 0;
    ASSERT_TRUE(rmb.GetFloat(1, value));
    ASSERT_TRUE(rmb.GetChar(2, side));
    EXPECT_EQ(side, 'L') << "right of the leg: steer left";
    // About 690 m is 0.373 nm; the 4 m allow some 0.002 nm for rounding and for the spherical
    // oracle.
    EXPECT_NEAR(value * kNauticalMileM, crossTrack, 4.0);
    // Seven letters were set, HARBOUR, and six are expected in the sentence.
    EXPECT_EQ(rmb.View(3), "HARBOU");
    EXPECT_EQ(rmb.View(4), "BUOY7") << "the linked waypoint's name";
    double latitude = 0.0;
    double longitude = 0.0;
    ASSERT_TRUE(rmb.GetLatitude(5, latitude));
    ASSERT_TRUE(rmb.GetLongitude(7, longitude));
    // Measuring the distance between the two positions checks latitude and longitude together, in
    // metres.
    EXPECT_NEAR(Inverse({latitude, longitude}, target).distanceM, 0.0, 2.0);
    ASSERT_TRUE(rmb.GetFloat(9, value));
    EXPECT_NEAR(value * kNauticalMileM, toTarget.distanceM, 2.0);
    ASSERT_TRUE(rmb.GetFloat(10, value));
    // Slightly more than the 0.05 degrees lost by rounding to one decimal.
    EXPECT_NEAR(DegreesApart(value, toTarget.azimuthDeg), 0.0, 0.06);
    EXPECT_EQ(rmb.View(12), "V");

    // APB: XTE, leg bearing origin -> destination, bearing and heading to steer.
    const CNMEAFields& apb = byType["APB"].Fields;
    ASSERT_TRUE(apb.GetFloat(2, value));
    EXPECT_NEAR(value * kNauticalMileM, crossTrack, 4.0);
    EXPECT_EQ(apb.View(3), "L");
    ASSERT_TRUE(apb.GetFloat(7, value));
    // The two bearings of this sentence can't be mistaken for each other: the leg runs at about
    // 9.5 degrees, the target bears about 5.1. The tolerance is wider here because the oracle
    // takes the azimuth at the origin, and a leg's bearing shifts a little along its way.
    EXPECT_NEAR(DegreesApart(value, leg.azimuthDeg), 0.0, 0.1) << "seen from the own ship, not from the origin";
    ASSERT_TRUE(apb.GetFloat(10, value));
    EXPECT_NEAR(DegreesApart(value, toTarget.azimuthDeg), 0.0, 0.06);

    // BWC: time, position, bearing, distance, name.
    const CNMEAFields& bwc = byType["BWC"].Fields;
    DateTime time = 0.0;
    ASSERT_TRUE(bwc.GetTime(0, time));
    EXPECT_NEAR(time * 86400.0, 12 * 3600.0, 0.5);
    ASSERT_TRUE(bwc.GetFloat(5, value));
    EXPECT_NEAR(DegreesApart(value, toTarget.azimuthDeg), 0.0, 0.06);
    ASSERT_TRUE(bwc.GetFloat(9, value));
    // Room for a distance rounded to 0.1 nm: half a step is 0.05 nm or 92.6 m, plus 1 m, on a
    // range of about 9 km.
    EXPECT_NEAR(value * kNauticalMileM, toTarget.distanceM, 0.05 * kNauticalMileM + 1.0);
    EXPECT_EQ(bwc.View(11), "BUOY7");

    const CNMEAFields& xte = byType["XTE"].Fields;
    ASSERT_TRUE(xte.GetFloat(2, value));
    EXPECT_NEAR(value * kNauticalMileM, crossTrack, 4.0);
    EXPECT_EQ(xte.View(3), "L");

    const CNMEAFields& wpl = byType["WPL"].Fields;
    ASSERT_TRUE(wpl.GetLatitude(0, latitude));
    ASSERT_TRUE(wpl.GetLongitude(2, longitude));
    EXPECT_NEAR(Inverse({latitude, longitude}, target).distanceM, 0.0, 2.0);
    EXPECT_EQ(wpl.View(4), "BUOY7");
}

TEST_F(RouteSentencesTest, FieldLayoutMatchesPublicLogs)
{
    Send();
    std::map<std::string, CNMEAPacket> ours = RouteSentencesByType();
    std::map<std::string, std::vector<std::string>> logged =
        PublicSentences(QV_SOURCE_DIR "/tests/fixtures/nmea/instruments/gofree-merrimac.log");
    const auto receiver = PublicSentences(QV_SOURCE_DIR "/tests/fixtures/nmea/receivers/GPSmap-76S.log");
    // insert leaves existing keys alone, so a type found in both logs keeps its sample from the
    // first.
    logged.insert(receiver.begin(), receiver.end());
    // Fields that hold names: their texts differ by nature.
    const std::map<std::string, std::vector<std::size_t>> kNameFields = {
        {"APB", {9}}, {"BOD", {4, 5}}, {"BWC", {11}}, {"RMB", {3, 4}}, {"XTE", {}}};
    // The table also selects the types to compare; XTE has no name field but still needs its
    // entry.
    for (const auto& [type, names] : kNameFields) {
        SCOPED_TRACE(type);
        ASSERT_EQ(logged.count(type), 1u) << "no sample in the logs";
        const std::vector<std::string>& theirs = logged[type];
        const std::vector<std::string> mine = FieldTexts(ours[type]);
        // Also protects the indexing of theirs in the loop.
        ASSERT_EQ(mine.size(), theirs.size());
        for (std::size_t i = 0; i < mine.size(); ++i) {
            SCOPED_TRACE(i);
            if (std::find(names.begin(), names.end(), i) != names.end()) continue;
            // A field left empty on either side says nothing about its meaning.
            if (mine[i].empty() || theirs[i].empty()) continue;
            // Decimals differ between talkers; what a field holds does not.
            EXPECT_EQ(IsNumber(mine[i]), IsNumber(theirs[i])) << mine[i] << " / " << theirs[i];
            // Other letters, such as L or R, depend on the situation and only need to be
            // non-numeric on both sides. N may be a unit or a hemisphere; both agree because this
            // route lies in the north.
            if (theirs[i] == "T" || theirs[i] == "M" || theirs[i] == "N" || theirs[i] == "K") {
                EXPECT_EQ(mine[i], theirs[i]) << "unit or reference letter";
            }
        }
    }
    // WPL is in no public log here: latitude, N/S, longitude, E/W, name.
    const std::vector<std::string> wpl = FieldTexts(ours["WPL"]);
    // Stops the test before the fixed indices below could run past the end.
    ASSERT_EQ(wpl.size(), 5u);
    EXPECT_EQ(wpl[1], "N");
    EXPECT_EQ(wpl[3], "E");
}

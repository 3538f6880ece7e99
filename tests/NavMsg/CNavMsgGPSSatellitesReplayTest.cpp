// CNavMsgGPSSatellitesReplayTest.cpp: public logs of receivers that track
// several constellations (tests/fixtures/nmea/receivers) handled sentence by
// sentence by the GPS device. After every complete GSV group the satellite
// table is checked against what the log's own GSV sentences say, decoded
// here from their text: per talker the satellites of its current cycle (its
// groups since the one that began the cycle, one group per signal id), each
// with the elevation and azimuth some listing gave and the first signal to
// noise ratio reported, and nothing else (no satellite numbered after a
// signal id, no entry zeroed by a listing without values). After every run
// of GSA sentences (one per constellation, with or without a system id) the
// satellites any of them lists are in use and those none lists are not.
#include "NMEATestSupport.h"
#include "QvLibC/NavMsg/QvNavMsgGPS.h"
#include "tests/NavMsg/support/SentenceFields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace gps_satellites_replay_test {

constexpr int64_t kTicksPerSecond = 1000;
constexpr double kDegree = std::numbers::pi / 180.0;
constexpr int kGroupBuffer = 9;                    // sentences the device buffers for one group

std::optional<int> Integer(const std::string& text, int low, int high)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

bool ChecksumValid(const std::string& line)
{
    const std::size_t star = line.find('*');
    if (line.size() < 4 || line[0] != '$' || star == std::string::npos || star + 3 > line.size()) return false;
    uint8_t sum = 0;
    for (std::size_t i = 1; i < star; ++i) sum ^= static_cast<uint8_t>(line[i]);
    unsigned given = 0;
    const auto [end, error] = std::from_chars(line.data() + star + 1, line.data() + star + 3, given, 16);
    return error == std::errc() && end == line.data() + star + 3 && given == sum;
}

// The sentences of a receiver log that have a valid checksum, in order,
// without their line ends and the doubled start one receiver writes.
std::vector<std::string> ReceiverLogSentences(const char* name)
{
    std::ifstream log(std::string(QV_SOURCE_DIR) + "/tests/fixtures/nmea/receivers/" + name);
    std::vector<std::string> sentences;
    std::string line;
    while (std::getline(log, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("$$")) line.erase(0, 1);
        if (ChecksumValid(line)) sentences.push_back(line);
    }
    return sentences;
}

// The sentence to the device, stamped 1 ms after the one before (`stamp`):
// nothing ages.
void Feed(CNavMsgGPS& gps, const std::string& sentence, int64_t& stamp)
{
    CNMEAPacket packet = MakePacket(sentence);
    packet.TimeStamp = ++stamp;
    gps.HandlePacket(packet);
}

// A test name of a log's file name.
std::string LogTestName(const testing::TestParamInfo<const char*>& info)
{
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

struct Satellite {
    std::optional<int> elevation, azimuth;       // degrees
    int snr = 0;
};

// One talker's cycle as its sentences say it.
struct Cycle {
    std::set<std::string> signals;
    std::map<int, Satellite> satellites;        // by number
};

// What the GSV sentences of a log announce, group by group.
class GSVOracle {
public:
    // Returns true when the sentence completes a group.
    bool Take(const std::vector<std::string>& f)
    {
        const std::string talker = f[0].substr(0, 2);
        const std::optional<int> total = Integer(f.size() > 1 ? f[1] : "", 1, kGroupBuffer);
        const std::optional<int> number = Integer(f.size() > 2 ? f[2] : "", 0, 255);
        const bool inOrder = total && number && *number == static_cast<int>(m_pending.size()) + 1 &&
                             (m_pending.empty() || talker == m_pendingTalker);
        if (!inOrder) {
            m_pending.clear();
            return false;
        }
        m_pendingTalker = talker;
        m_pending.push_back(f);
        if (static_cast<int>(m_pending.size()) < *total) return false;
        Apply();
        m_pending.clear();
        return true;
    }

    const std::map<std::string, Cycle>& Cycles() const { return m_cycles; }

private:
    void Apply()
    {
        // Satellite blocks of four fields after field 3 of the line; one
        // field more is the signal id.
        const std::vector<std::string>& last = m_pending.back();
        const std::size_t dataFields = last.size() > 4 ? last.size() - 4 : 0;
        const std::optional<std::string> signal =
            dataFields % 4 == 1 ? std::optional<std::string>(last.back()) : std::nullopt;
        Cycle& cycle = m_cycles[m_pendingTalker];
        if (!signal || cycle.signals.empty() || cycle.signals.count(*signal) != 0) cycle = {};
        if (signal) cycle.signals.insert(*signal);
        for (const std::vector<std::string>& f : m_pending) {
            const std::size_t fields = f.size() > 4 ? f.size() - 4 : 0;
            const std::size_t blockFields = fields % 4 == 1 ? fields - 1 : fields;
            for (std::size_t at = 4; at < 4 + blockFields; at += 4) {
                const auto field = [&](std::size_t i) { return i < f.size() ? f[i] : std::string(); };
                const std::optional<int> prn = Integer(field(at), 0, 255);
                if (!prn) continue;
                Satellite& s = cycle.satellites[*prn];
                if (const auto elevation = Integer(field(at + 1), 0, 90)) s.elevation = elevation;
                if (const auto azimuth = Integer(field(at + 2), 0, 359)) s.azimuth = azimuth;
                const std::optional<int> snr = Integer(field(at + 3), 0, 255);
                if (s.snr == 0 && snr) s.snr = *snr;
            }
        }
    }

    std::vector<std::vector<std::string>> m_pending;
    std::string m_pendingTalker;
    std::map<std::string, Cycle> m_cycles;
};

uint32_t TalkerId(const std::string& talker)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(talker[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(talker[1])) << 8;
}

void ExpectTableMatches(const CNavMsgGPS& gps, const GSVOracle& oracle)
{
    std::size_t expectedCount = 0;
    for (const auto& [talker, cycle] : oracle.Cycles()) {
        SCOPED_TRACE(talker);
        expectedCount += cycle.satellites.size();
        std::size_t count = 0;
        for (const CNavMsgSatellite& entry : gps.Satellites()) {
            if (entry.talker != TalkerId(talker)) continue;
            ++count;
            SCOPED_TRACE(static_cast<int>(entry.prn));
            const auto found = cycle.satellites.find(entry.prn);
            ASSERT_NE(found, cycle.satellites.end()) << "a satellite the cycle does not list";
            const Satellite& s = found->second;
            EXPECT_NEAR(entry.elevation, s.elevation.value_or(0) * kDegree, 1e-5);
            const int azimuth = s.azimuth.value_or(0);
            EXPECT_NEAR(entry.azimuth, (azimuth >= 180 ? azimuth - 360 : azimuth) * kDegree, 1e-5);
            EXPECT_EQ(entry.signalToNoise, s.snr);
        }
        EXPECT_EQ(count, cycle.satellites.size());
    }
    EXPECT_EQ(gps.Satellites().size(), expectedCount);
}

class CNavMsgGPSSatellitesReplayTest : public testing::TestWithParam<const char*> {};

TEST_P(CNavMsgGPSSatellitesReplayTest, TheTableFollowsEveryTalkersGroups)
{
    const std::vector<std::string> sentences = ReceiverLogSentences(GetParam());
    ASSERT_FALSE(sentences.empty());
    CNavMsgGPS gps(nullptr, kTicksPerSecond);
    GSVOracle oracle;
    int64_t stamp = 1000;
    int groups = 0;
    for (const std::string& line : sentences) {
        Feed(gps, line, stamp);
        const std::vector<std::string> f = SplitSentenceFields(line);
        if (line[1] == 'P' || f[0].size() != 5 || !f[0].ends_with("GSV") || !oracle.Take(f)) continue;
        ++groups;
        SCOPED_TRACE(line);
        ExpectTableMatches(gps, oracle);
        if (HasFailure()) break;
    }
    EXPECT_GT(groups, 0);
    EXPECT_GE(oracle.Cycles().size(), 2u);                           // the logs mix constellations
}

INSTANTIATE_TEST_SUITE_P(Receivers, CNavMsgGPSSatellitesReplayTest,
                         testing::Values("quectelLC79D.log", "ublox-zed-f9p-nmea.log", "ublox-f9p-hpnmea.log",
                                         "unicore-um621.log", "telit-pls83-w.log", "st-teseo-liv4f.log",
                                         "furuno_gl_ga.log", "sirfstarv-nmea.log", "beidou-gb.log",
                                         "skytraq-dgps.log", "nl2008u.log", "quectel-eg25-g.log", "gr8013-w.log",
                                         "ch-4711.log", "ericsson-gru04-02-70sec.log"),
                         LogTestName);

// What a cycle's run of GSA sentences lists: per satellite number the
// systems named (0: none, the sentence has no system id and a talker such
// as "GN" names none).
class GSAOracle {
public:
    void Take(const std::vector<std::string>& f)
    {
        // Fields: address, selection, fix type, 12 numbers, PDOP, HDOP, VDOP, system id.
        const std::optional<int> id = f.size() > 18 ? Integer(f[18], 1, 15) : std::nullopt;
        const int system = id ? *id : SystemOfTalker(f[0].substr(0, 2));
        for (std::size_t at = 3; at < 15 && at < f.size(); ++at)
            if (const std::optional<int> number = Integer(f[at], 0, 255)) m_listed[*number].insert(system);
    }
    void Clear() { m_listed.clear(); }
    bool Empty() const { return m_listed.empty(); }

    // Whether the entry must be in use (true), must not be (false), or the
    // run leaves it open: a number listed for another system, or without a
    // system while another entry has the same number.
    std::optional<bool> InUse(const CNavMsgSatellite& entry, const std::vector<CNavMsgSatellite>& table) const
    {
        const auto listed = m_listed.find(entry.prn);
        if (listed == m_listed.end()) return false;
        const int system = SystemOfTalker(std::string{static_cast<char>(entry.talker & 0xFF),
                                                      static_cast<char>(entry.talker >> 8)});
        if (system != 0 && listed->second.count(system) != 0) return true;
        const bool alone = std::count_if(table.begin(), table.end(),
                                         [&](const CNavMsgSatellite& e) { return e.prn == entry.prn; }) == 1;
        if (listed->second.count(0) != 0 && alone) return true;
        return std::nullopt;
    }

private:
    static int SystemOfTalker(const std::string& talker)
    {
        static const std::map<std::string, int> kSystems = {{"GP", 1}, {"GL", 2}, {"GA", 3}, {"GB", 4},
                                                            {"BD", 4}, {"GQ", 5}, {"QZ", 5}, {"GI", 6}};
        const auto found = kSystems.find(talker);
        return found != kSystems.end() ? found->second : 0;
    }

    std::map<int, std::set<int>> m_listed;
};

class CNavMsgGPSSatellitesInUseReplayTest : public testing::TestWithParam<const char*> {};

TEST_P(CNavMsgGPSSatellitesInUseReplayTest, EverySatelliteOfTheCyclesGSAsIsInUse)
{
    const std::vector<std::string> sentences = ReceiverLogSentences(GetParam());
    ASSERT_FALSE(sentences.empty());
    CNavMsgGPS gps(nullptr, kTicksPerSecond);
    GSAOracle oracle;
    int64_t stamp = 1000;
    int runsOfSeveral = 0;
    int gsasInRun = 0;
    int markedInUse = 0;
    for (const std::string& line : sentences) {
        Feed(gps, line, stamp);
        const std::vector<std::string> f = SplitSentenceFields(line);
        if (line[1] != 'P' && f[0].size() == 5 && f[0].ends_with("GSA")) {
            if (gsasInRun++ == 0) oracle.Clear();
            oracle.Take(f);
            continue;
        }
        if (gsasInRun == 0) continue;
        // The sentence after the run: the cycle is complete.
        runsOfSeveral += gsasInRun > 1 ? 1 : 0;
        gsasInRun = 0;
        SCOPED_TRACE(line);
        for (const CNavMsgSatellite& entry : gps.Satellites()) {
            if (entry.groupStamp == stamp) continue;           // listed in view by this very sentence
            const std::optional<bool> inUse = oracle.InUse(entry, gps.Satellites());
            if (!inUse) continue;
            SCOPED_TRACE(static_cast<int>(entry.prn));
            EXPECT_EQ(entry.inUse, *inUse);
            markedInUse += *inUse ? 1 : 0;
        }
        if (HasFailure()) break;
    }
    EXPECT_GT(runsOfSeveral, 0) << "the log sends several GSA sentences a cycle";
    EXPECT_GT(markedInUse, 0);
}

// The start of a log up to the sentence that completes its `runs`-th run of
// GSA sentences, without GGA (whose own count of satellites in use would
// otherwise compete with the GSAs').
std::vector<std::string> LogUpToGSARun(const char* name, int runs)
{
    std::vector<std::string> sentences;
    bool inRun = false;
    for (const std::string& line : ReceiverLogSentences(name)) {
        if (runs == 0) break;
        if (line.substr(3, 3) == "GGA") continue;
        sentences.push_back(line);
        const bool gsa = line.substr(3, 3) == "GSA";
        if (inRun && !gsa) --runs;
        inRun = gsa;
    }
    return sentences;
}

// Satellites in use after a cycle of several GSA sentences: every one they
// list, of its own constellation, and as many as they list together.
TEST(CNavMsgGPSSatellitesInUse, AllSatellitesOfTheCyclesGSAsStayInUse)
{
    struct InUse {
        const char* talker;
        int prn;
    };
    struct Row {
        const char* log;
        int runs;
        std::vector<InUse> inUse;
    };
    const Row rows[] = {
        // "$GNGSA" without a system id, GPS then GLONASS.
        {"gr8013-w.log", 2,
         {{"GP", 21}, {"GP", 13}, {"GP", 27}, {"GP", 18}, {"GP", 20}, {"GP", 26}, {"GP", 7}, {"GP", 16}, {"GP", 22},
          {"GP", 15}, {"GP", 19}, {"GL", 71}, {"GL", 85}, {"GL", 69}, {"GL", 86}, {"GL", 77}, {"GL", 87},
          {"GL", 70}, {"GL", 76}}},
        // System ids 1 to 4; GPS 13 and 21 and BeiDou 13 and 21 are four satellites.
        {"ublox-zed-f9p-nmea.log", 2,
         {{"GP", 13}, {"GP", 16}, {"GP", 21}, {"GP", 15}, {"GP", 10}, {"GP", 29}, {"GP", 27}, {"GP", 20},
          {"GL", 82}, {"GL", 66}, {"GL", 81}, {"GA", 7}, {"GA", 12}, {"GA", 33}, {"GB", 13}, {"GB", 12},
          {"GB", 22}, {"GB", 19}, {"GB", 8}, {"GB", 21}}},
        // GPS under "GP" and again under "GN", then GLONASS (72 no longer);
        // QZSS 2 is not GPS 2.
        {"quectelLC79D.log", 2,
         {{"GP", 2}, {"GP", 4}, {"GP", 6}, {"GP", 7}, {"GP", 9}, {"GP", 30}, {"GL", 70}, {"GL", 73}, {"GL", 74},
          {"GL", 88}}},
        // A later cycle: GPS 8 joins, GLONASS 75 leaves.
        {"nl2008u.log", 3,
         {{"GP", 18}, {"GP", 21}, {"GP", 26}, {"GP", 27}, {"GP", 16}, {"GP", 20}, {"GP", 22}, {"GP", 29}, {"GP", 8},
          {"GL", 76}, {"GL", 87}, {"GL", 86}, {"GL", 77}, {"GL", 70}, {"GL", 85}, {"GL", 71}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.log);
        CNavMsgGPS gps(nullptr, kTicksPerSecond);
        int64_t stamp = 1000;
        for (const std::string& sentence : LogUpToGSARun(row.log, row.runs)) Feed(gps, sentence, stamp);
        std::set<std::pair<uint32_t, int>> expected;
        for (const InUse& satellite : row.inUse) expected.insert({TalkerId(satellite.talker), satellite.prn});
        std::set<std::pair<uint32_t, int>> marked;
        for (const CNavMsgSatellite& entry : gps.Satellites())
            if (entry.inUse) marked.insert({entry.talker, entry.prn});
        EXPECT_EQ(marked, expected);
        EXPECT_EQ(gps.SatellitesInUse().value, static_cast<int32_t>(row.inUse.size()));
    }
}

// Receivers with one GSA per constellation: NMEA 4.10 ones with a system id
// (ZED-F9P, UM621, PLS83-W, Furuno, NL-8002U) and older ones without, as
// "GNGSA" (GR-8013W, CH-4711, SiRFstarV), as "GPGSA" and "BDGSA" (SkyTraq)
// or repeating the GPS satellites under "GP" and "GN" (LC79D).
INSTANTIATE_TEST_SUITE_P(Receivers, CNavMsgGPSSatellitesInUseReplayTest,
                         testing::Values("ublox-zed-f9p-nmea.log", "ublox-f9p-hpnmea.log", "unicore-um621.log",
                                         "telit-pls83-w.log", "furuno_gl_ga.log", "nl2008u.log", "gr8013-w.log",
                                         "ch-4711.log", "sirfstarv-nmea.log", "skytraq-dgps.log",
                                         "quectelLC79D.log"),
                         LogTestName);

} // namespace gps_satellites_replay_test

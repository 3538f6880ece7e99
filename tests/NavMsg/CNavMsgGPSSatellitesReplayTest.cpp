// CNavMsgGPSSatellitesReplayTest.cpp: public logs of receivers that track
// several constellations (tests/fixtures/nmea/receivers) handled sentence by
// sentence by the GPS device. After every complete GSV group the satellite
// table is checked against what the log's own GSV sentences say, decoded
// here from their text: per talker the satellites of its current cycle (its
// groups since the one that began the cycle, one group per signal id), each
// with the elevation and azimuth some listing gave and the first signal to
// noise ratio reported, and nothing else (no satellite numbered after a
// signal id, no entry zeroed by a listing without values).
#include "NMEATestSupport.h"
#include "QvLibC/NavMsg/QvNavMsgGPS.h"
#include "tests/NavMsg/support/SentenceFields.h"

#include <gtest/gtest.h>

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
    std::ifstream log(std::string(QV_SOURCE_DIR) + "/tests/fixtures/nmea/receivers/" + GetParam());
    ASSERT_TRUE(log);
    CNavMsgGPS gps(nullptr, kTicksPerSecond);
    GSVOracle oracle;
    std::string line;
    int64_t stamp = 1000;
    int groups = 0;
    while (std::getline(log, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("$$")) line.erase(0, 1);               // one receiver doubles the start
        if (!ChecksumValid(line)) continue;
        CNMEAPacket packet = MakePacket(line);
        packet.TimeStamp = ++stamp;                                  // 1 ms a sentence: nothing ages
        gps.HandlePacket(packet);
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
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

} // namespace gps_satellites_replay_test

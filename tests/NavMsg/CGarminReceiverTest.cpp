// CGarminReceiver: serial framing with DLE doubling and its errors, USB-style
// blocks, and lines of noise (random bytes, a real NMEA log, DLE storms).
#include "QvLibC/NavMsg/Garmin/QvGarminReceiver.h"
#include "tests/NavMsg/support/GarminLink.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Feeds bytes to the receiver and records each packet it hands out, to check how a stream is cut
// into frames and how it recovers after errors. Delivered keeps a copy of a packet, with its Ready
// flag as valid. The fixture has one serial and one USB-style receiver that share the same list,
// so a test clears the list before a new case while the receiver keeps its state. The last part
// runs a recorded binary capture through the receiver and the position decoder and compares the
// fixes with a text report of the same session.
struct Delivered {
    uint32_t type;
    uint8_t id;
    Bytes data;
    uint8_t checksum;
    uint8_t valid;
    int64_t stamp;
};

class CGarminReceiverTest : public ::testing::Test {
protected:
    // Copies only the first Size bytes, so what a longer packet may have left further back in the
    // buffer does not show up in a comparison.
    void OnPacket(CGarminReceiver&, const CGarminPacket& packet)
    {
        got.push_back({packet.PacketType, packet.Id, Bytes(packet.Data.begin(), packet.Data.begin() + packet.Size),
                       packet.Checksum, packet.Ready, packet.TimeStamp});
    }
    // Passes the length explicitly, since frames contain zero bytes.
    void Serial(const std::string& bytes, int64_t stamp = 7)
    {
        serial.Receive(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), stamp);
    }

    std::vector<Delivered> got;
    // The first argument picks the format, 0 for serial and 1 for USB-style, the same values
    // GarminWriteFrame takes.
    CGarminReceiver serial{0, CGarminReceiver::DeliveryCallback::Bind<&CGarminReceiverTest::OnPacket>(*this)};
    CGarminReceiver usb{1, CGarminReceiver::DeliveryCallback::Bind<&CGarminReceiverTest::OnPacket>(*this)};
};

TEST_F(CGarminReceiverTest, DoubledDleBytesAreStoredOnce)
{
    // Size 0x10 and a data byte 0x10 come doubled; the checksum is computed
    // by hand: 0x33 + 0x10 + 16 data bytes (0x10 + 15 x 0x01) = 0x62 -> 0x9E.
    Bytes data(16, 0x01);
    data[3] = 0x10;
    const std::string frame = GarminFrame(0x33, data);
    // The checksum is the third byte from the end, before the closing DLE and ETX.
    EXPECT_EQ(static_cast<uint8_t>(frame[frame.size() - 3]), 0x9E);
    Serial(frame, 42);
    ASSERT_EQ(got.size(), 1U);
    EXPECT_EQ(got[0].type, 20U);
    EXPECT_EQ(got[0].id, 0x33);
    EXPECT_EQ(got[0].data, data);
    EXPECT_EQ(got[0].valid, 1);
    EXPECT_EQ(got[0].stamp, 42);
    // State 0 is the idle state, waiting for the DLE that opens a frame.
    EXPECT_EQ(serial.State(), 0);
}

TEST_F(CGarminReceiverTest, FramesSplitAnywhereAreTheSame)
{
    // The first frame has both hard cases in its data: DLE bytes that are doubled, so a cut can
    // fall inside a pair, and a 0x03 right after them that must not be taken for ETX.
    const std::string frames = GarminFrame(0x10 + 1, {0x10, 0x10, 0x03}) + GarminFrame(12, U16(7));
    for (std::size_t cut = 0; cut <= frames.size(); ++cut) {
        got.clear();
        Serial(frames.substr(0, cut));
        Serial(frames.substr(cut));
        ASSERT_EQ(got.size(), 2U) << cut;
        EXPECT_EQ(got[0].data, (Bytes{0x10, 0x10, 0x03}));
        EXPECT_EQ(got[1].data, U16(7));
    }
}

TEST_F(CGarminReceiverTest, ASizeZeroFrameGoesFromSizeToChecksum)
{
    // The length of 6 is needed because the zero size byte would end a plain literal. The checksum
    // fits: 0xFE + 0x00 + 0x02 = 0x100.
    Serial(std::string("\x10\xFE\x00\x02\x10\x03", 6));                     // the product request
    ASSERT_EQ(got.size(), 1U);
    EXPECT_EQ(got[0].id, 254);
    EXPECT_TRUE(got[0].data.empty());
    EXPECT_EQ(got[0].checksum, 2);
    EXPECT_EQ(got[0].valid, 1);
}

TEST_F(CGarminReceiverTest, AWrongChecksumIsDeliveredOnceAsInvalid)
{
    Serial(GarminFrame(51, Bytes(64, 0x20), 1));
    ASSERT_EQ(got.size(), 1U);
    // The receiver does not drop such a packet but marks it, so whoever takes the packet must look
    // at Ready before using its data.
    EXPECT_EQ(got[0].valid, 0);
    EXPECT_EQ(got[0].data.size(), 64U);
}

TEST_F(CGarminReceiverTest, FramingErrorsDropThePacketAndTheNextFrameArrives)
{
    const std::string good = GarminFrame(12, U16(7));
    using namespace std::string_literals;
    // The checksum 0xEB is right in the last two entries (0x0C + 2 + 7 = 0x15), so they fail on
    // their ending alone. The s suffix keeps the zero bytes inside the literals.
    const std::string broken[] = {
        "\x10\x10"s,                       // DLE as id
        "\x10\x03"s,                       // ETX as id
        "\x10\x0C\x02\x10\x07"s,           // a lone DLE inside the frame
        "\x10\x0C\x02\x07\x00\xEB\x03"s,   // no DLE before ETX
        "\x10\x0C\x02\x07\x00\xEB\x10\x04"s,  // not ETX after the closing DLE
    };
    for (const std::string& bytes : broken) {
        got.clear();
        // The good frame follows with no gap. In the first case this puts three DLE bytes in a
        // row, and the last of them must still open the frame.
        Serial(bytes + good);
        ASSERT_EQ(got.size(), 1U) << testing::PrintToString(bytes);
        EXPECT_EQ(got[0].data, U16(7));
    }
}

TEST_F(CGarminReceiverTest, NoiseGivesNoPacket)
{
    // A DLE storm, a frame whose ETX never comes, and a real NMEA log.
    Serial(std::string(10000, '\x10'));
    // The frame is complete up to its closing DLE; the first x in place of ETX must drop it rather
    // than leave the receiver waiting.
    Serial(std::string("\x10\x0C\x02\x07\x00\xEB\x10", 7) + std::string(600, 'x'));
    std::ifstream log(QV_SOURCE_DIR "/tests/fixtures/nmea/receivers/GPSmap-76S.log", std::ios::binary);
    const std::string nmea((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    Serial(nmea);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(serial.State(), 0);

    // Random bytes: whatever comes out has been framed correctly.
    std::mt19937 random(26);
    std::string noise(1 << 16, '\0');
    for (char& c : noise) c = static_cast<char>(random() & 0xFF);
    Serial(noise);
    for (const Delivered& packet : got) EXPECT_LE(packet.data.size(), 255U);
}

TEST_F(CGarminReceiverTest, UsbBlocksCarryOnePacketEach)
{
    // Only the low bytes of id and size count: 0x12 after the id is ignored, and size 0x103 gives
    // three data bytes, so 0xDD is left out.
    Bytes block = {20, 0, 0, 0, 51, 0x12, 0, 0, 3, 1, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD};   // size 0x103: low byte 3
    usb.Receive(block.data(), static_cast<int32_t>(block.size()), 9);
    ASSERT_EQ(got.size(), 1U);
    EXPECT_EQ(got[0].type, 20U);
    EXPECT_EQ(got[0].id, 51);
    EXPECT_EQ(got[0].data, (Bytes{0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(got[0].valid, 1);

    // Shorter than the header, or than header + size: ignored.
    got.clear();
    // Eleven bytes are one short of the header. With the size set to 5 next, 12 + 5 = 17 bytes
    // would be needed and only 16 are there.
    usb.Receive(block.data(), 11, 9);
    block[8] = 5;
    usb.Receive(block.data(), static_cast<int32_t>(block.size()), 9);
    EXPECT_TRUE(got.empty());
}

} // namespace

namespace {

// Binary mode keeps line ends and control bytes as they are in the file. A file that cannot be
// opened gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The capture without its "#" comment lines.
std::string CaptureBytes()
{
    // Only comment lines at the very start are removed, because the frames after them are binary
    // and may contain '#' as data.
    std::string bytes = ReadFile(QV_SOURCE_DIR "/tests/fixtures/garmin/garmin18x-bin.log");
    while (!bytes.empty() && bytes[0] == '#') bytes.erase(0, bytes.find('\n') + 1);
    return bytes;
}

// Days from 1970-01-01 of a Gregorian date (H. Hinnant's days_from_civil).
long DaysFromCivil(int year, int month, int day)
{
    // The year is counted from March, so January and February belong to the year before and the
    // leap day comes last.
    const int y = year - (month <= 2 ? 1 : 0);
    // Division truncates toward zero, so 399 is subtracted first to round negative years down.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 2019-12-15 the era is 5, yoe 19, doy 289 and doe 7228, so 5 * 146097 + 7228 - 719468 =
    // 18245.
    return static_cast<long>(era) * 146097 + doe - 719468;
}

struct ExpectedFix {
    double days;          // DateTime (days since 1899-12-30), UTC
    double latitude;      // degrees
    double longitude;
    int mode;
};

// Locale-independent, as the report was written.
double ParseNumber(const std::string& text)
{
    double value = 0.0;
    // Parsing stops at the first character that is not part of the number, such as the comma after
    // a value; text without a number leaves 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

double NumberAfter(const std::string& line, const std::string& key)
{
    // The 3 covers the two quotes and the colon around the key. The key must occur in the line.
    return ParseNumber(line.substr(line.find("\"" + key + "\":") + key.size() + 3));
}

// The TPV records of the daemon's report: "time":"2019-12-15T20:46:57.000Z".
std::vector<ExpectedFix> ExpectedFixes()
{
    std::vector<ExpectedFix> fixes;
    std::istringstream report(ReadFile(QV_SOURCE_DIR "/tests/fixtures/garmin/garmin18x-bin.log.chk"));
    for (std::string line; std::getline(report, line);) {
        if (line.find("\"class\":\"TPV\"") == std::string::npos) continue;
        // Skips the 8 characters of the key with its quotes and takes 23, which ends before the Z.
        const std::string time = line.substr(line.find("\"time\":\"") + 8, 23);
        int y, mo, d, h, mi;
        std::sscanf(time.c_str(), "%d-%d-%dT%d:%d:", &y, &mo, &d, &h, &mi);
        // Seconds have a fraction, so they are parsed separately and not by sscanf, whose decimal
        // point depends on the locale.
        const double s = ParseNumber(time.substr(17, 6));
        const double unixDays = static_cast<double>(DaysFromCivil(y, mo, d));
        // 25569 is the number of days from 1899-12-30 to 1970-01-01, so 2019-12-15 becomes 18245 +
        // 25569 = 43814 plus the part of the day.
        fixes.push_back({unixDays + 25569.0 + (h * 3600 + mi * 60 + s) / 86400.0, NumberAfter(line, "lat"),
                         NumberAfter(line, "lon"), static_cast<int>(NumberAfter(line, "mode"))});
    }
    return fixes;
}

TEST(GarminCapture, EveryFrameChecksAndThePositionRecordsGiveTheReportedFixes)
{
    std::vector<CGarminPvtData> records;
    int packets = 0;
    auto sink = [&](CGarminReceiver&, const CGarminPacket& packet) {
        ++packets;
        EXPECT_EQ(packet.Ready, 1) << "packet id " << int{packet.Id};
        CGarminPvtData pvt;
        if (packet.Id == 51 && packet.GetPvt(pvt)) records.push_back(pvt);
    };
    CGarminReceiver receiver(0, CGarminReceiver::DeliveryCallback::To(sink));
    const std::string bytes = CaptureBytes();
    receiver.Receive(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), 1);

    const std::vector<ExpectedFix> expected = ExpectedFixes();
    // The fixed count also catches a report that could not be read, and the next check makes it
    // valid to index both lists together.
    ASSERT_EQ(expected.size(), 29U);
    ASSERT_EQ(records.size(), expected.size());
    EXPECT_GT(packets, 29);
    constexpr double kDegrees = 180.0 / 3.14159265358979323846;
    // GPS week numbers of ten bits repeat after 1024 weeks, which is 7168 days.
    constexpr double kRollOverDays = 1024 * 7;
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE("fix " + std::to_string(i));
        EXPECT_NEAR(records[i].latitude * kDegrees, expected[i].latitude, 1e-8);
        EXPECT_NEAR(records[i].longitude * kDegrees, expected[i].longitude, 1e-8);
        const double shortBy = expected[i].days - records[i].time;
        // The decoded time must be early by exactly one such period, within half a second, so the
        // decoder passes on the unit's date without correcting it.
        EXPECT_NEAR(shortBy, kRollOverDays, 0.5 / 86400.0);        // the unit's week roll-over
        // Fix values 3 and 5 count as mode 3 in the report, and the others as mode 2.
        EXPECT_EQ(records[i].fix == 3 || records[i].fix == 5 ? 3 : 2, expected[i].mode);
    }
}

} // namespace

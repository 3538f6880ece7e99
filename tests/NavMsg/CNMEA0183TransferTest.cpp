// CNMEA0183Transfer: the connect that opens a generic NMEA 0183 device fills
// the capabilities of its brand and model at once and sends nothing;
// CNMEATransfer::SendSentence counts only outside a connect.
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/NavMsg/NMEA/QvNMEA0183Transfer.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAProtocol.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "QvLibC/NavMsg/QvNavMsgHost.h"
#include "tests/NavMsg/support/FakeNavMsgLink.h"
#include "tests/NavMsg/support/ScopedNavMsgProtocols.h"
#include "tests/NavMsg/support/TestDevice.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps what the connect handed over, as the GPS device does.
class NMEACapabilityDevice : public TestDevice {
public:
    using TestDevice::TestDevice;
    // The rules and limits are copied by value because the transfer is deleted once the connect
    // has finished.
    void OnConnected(CNavMsgTransfer& transfer) override
    {
        mask = transfer.CapabilityMask;
        routeName = transfer.TextRule1;
        limits = transfer.CountLimits;
        waypointName = transfer.TextRule2;
        waypointComment = transfer.TextRule3;
    }
    // The starting value matches no expected mask, so a connect that never reached OnConnected
    // cannot pass by chance.
    uint32_t mask = 0xDEAD;
    CNavMsgTextRule routeName, waypointName, waypointComment;
    std::array<uint32_t, 3> limits{};
};

// All bits set stands for "no limit", both in the text rules' lengths and in the count limits.
constexpr uint32_t kNoLength = 0xFFFFFFFF;

class CNMEA0183TransferTest : public ::testing::Test {
protected:
    CNMEA0183TransferTest()
    {
        int32_t error = -1;
        device.SetPort(&port, error);
        EXPECT_EQ(error, ErrNone);
    }
    ~CNMEA0183TransferTest() override
    {
        device.Close(ErrNone);
    }
    // Brand and model have to be set before opening, because the connect looks up the capabilities
    // during the open itself. A device that is already open must be closed before the next call.
    void OpenAs(int32_t brand, int32_t model)
    {
        device.SetBrand(brand);
        device.SetModel(model);
        device.OpenRecorded();
    }

    ScopedLibrary m_library;
    ScopedNMEAProtocol m_nmea;
    CNavMsgDeviceManager manager;
    FakeNavMsgPort port{&manager, "COM1:"};
    NMEACapabilityDevice device{&manager};
};

TEST_F(CNMEA0183TransferTest, ABrandOneConnectSendsNothingAndOpensAtOnce)
{
    // No answer is fed and no clock is moved: the device is already open when this call returns.
    OpenAs(1, 0);
    EXPECT_EQ(device.OpenState(), kNavMsgDeviceOpen);
    EXPECT_EQ(device.events, (std::vector<std::string>{"opened"}));
    EXPECT_TRUE(port.written.empty());
    EXPECT_EQ(device.Host()->Protocol()->Transfers().Count(), 0);   // finished and deleted
    EXPECT_EQ(device.mask, 0x155U);
    EXPECT_EQ(device.routeName.MaxLength, 6U);
    EXPECT_EQ(device.limits, (std::array<uint32_t, 3>{kNoLength, kNoLength, 99}));
    EXPECT_EQ(device.waypointName.MaxLength, 6U);
    EXPECT_EQ(device.waypointComment.MaxLength, kNoLength);
    // A text without a length limit comes with a map of zeros, here for the waypoint comment.
    EXPECT_EQ(device.waypointComment.Map, (std::array<uint8_t, 128>{}));
    // Map A: printable characters but ! $ * , \ ^ ~, letters keep their case.
    for (const char c : std::string("aZ 09#-.")) EXPECT_EQ(device.waypointName.Map[static_cast<uint8_t>(c)], c) << c;
    // A zero entry means the character is refused. The tab and 0x7F stand for the control
    // characters at the two ends of the printable range.
    for (const char c : std::string("!$*,\\^~\t\x7f")) EXPECT_EQ(device.waypointName.Map[static_cast<uint8_t>(c)], 0) << c;
    EXPECT_EQ(device.routeName.Map, device.waypointName.Map);
}

TEST_F(CNMEA0183TransferTest, EachBrandAndModelGetsItsCapabilities)
{
    struct Row {
        int32_t brand, model;
        uint32_t mask;
        uint32_t routeName;
        std::array<uint32_t, 3> limits;
        uint32_t waypointName, comment;
    };
    // The brand 6 rows share one mask and one set of limits; the model changes only the text
    // lengths. Model 7 has no lengths of its own and still opens, with unlimited texts, instead of
    // failing.
    const Row rows[] = {
        {1, 0, 0x155, 6, {kNoLength, kNoLength, 99}, 6, kNoLength},
        {3, 0, 0x100, kNoLength, {kNoLength, kNoLength, 0}, kNoLength, kNoLength},
        {5, 0, 0x155, kNoLength, {1, 99, 99}, 6, 22},
        {6, 1, 0x144, kNoLength, {kNoLength, kNoLength, 99}, 6, 22},
        {6, 2, 0x144, kNoLength, {kNoLength, kNoLength, 99}, 3, 22},
        {6, 3, 0x144, kNoLength, {kNoLength, kNoLength, 99}, 3, 20},
        {6, 4, 0x144, kNoLength, {kNoLength, kNoLength, 99}, 3, 20},
        {6, 7, 0x144, kNoLength, {kNoLength, kNoLength, 99}, kNoLength, kNoLength},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("brand " + std::to_string(row.brand) + " model " + std::to_string(row.model));
        OpenAs(row.brand, row.model);
        ASSERT_EQ(device.OpenState(), kNavMsgDeviceOpen);
        EXPECT_EQ(device.mask, row.mask);
        EXPECT_EQ(device.routeName.MaxLength, row.routeName);
        EXPECT_EQ(device.limits, row.limits);
        EXPECT_EQ(device.waypointName.MaxLength, row.waypointName);
        EXPECT_EQ(device.waypointComment.MaxLength, row.comment);
        // Maps are compared here only for unlimited names; the tests around this one check the
        // maps that filter.
        if (row.waypointName == kNoLength) {
            EXPECT_EQ(device.waypointName.Map, (std::array<uint8_t, 128>{}));
        }
        // The device is closed so that the next row runs a new connect with its own brand and
        // model.
        device.Close(ErrNone);
    }
}

TEST_F(CNMEA0183TransferTest, TheCharacterMapsFilterAndTranslate)
{
    struct Row {
        NMEACharacterMap map;
        const char* in;
        const char* out;          // '_' where the character is refused
    };
    // The same kind of input shows the difference: the small a is kept by Printable, raised to A
    // by the two Upper maps and refused by Digits, while the dash passes the first two maps only.
    const Row rows[] = {
        {NMEACharacterMap::Printable, "aB9 -!~", "aB9 -__"},
        {NMEACharacterMap::UpperSpaceDash, "aB9 -!.", "AB9 -__"},
        {NMEACharacterMap::UpperAlphanumeric, "aB9 -!.", "AB9____"},
        {NMEACharacterMap::Digits, "aB9 -!.", "__9____"},
    };
    for (const Row& row : rows) {
        // The length of 6 plays no part here. The loop looks up one character at a time, and the
        // seven characters of the input all get an answer.
        const CNavMsgTextRule rule = MakeNMEATextRule(6, row.map);
        std::string got;
        for (const char* c = row.in; *c != 0; ++c) {
            // The map gives the character to send in place of the one looked up, or 0 to refuse
            // it. The cast keeps the index from going negative where char is signed.
            const uint8_t mapped = rule.Map[static_cast<uint8_t>(*c)];
            got += mapped == 0 ? '_' : static_cast<char>(mapped);
        }
        EXPECT_EQ(got, row.out) << static_cast<int>(row.map);
        // The terminating zero maps to zero, the same value as a refused character.
        EXPECT_EQ(rule.Map[0], 0);
    }
}

TEST_F(CNMEA0183TransferTest, BrandSixModelTwoHasDigitNamesAndCapitalComments)
{
    OpenAs(6, 2);
    // Only the maps are compared; the lengths 3 and 22 are covered by the row for brand 6, model 2
    // in the table above.
    EXPECT_EQ(device.waypointName.Map, MakeNMEATextRule(3, NMEACharacterMap::Digits).Map);
    EXPECT_EQ(device.waypointComment.Map, MakeNMEATextRule(22, NMEACharacterMap::UpperAlphanumeric).Map);
}

TEST_F(CNMEA0183TransferTest, ABrandTheGenericTransferDoesNotKnowThrows)
{
    // The transfer is made on the stack and called directly, without opening the device, so the
    // exception reaches the test instead of passing through the open.
    CNMEA0183Transfer transfer(&device);
    device.SetBrand(2);
    bool done = false;
    EXPECT_EQ(ExceptionMessageOf([&] { transfer.ConnectToDevice(done); }),
              "CNMEA0183Transfer::ConnectToDevice: unhandled device brand in case.");
    // The flag must stay false, or a caller could take the failed connect for a finished one.
    EXPECT_FALSE(done);
}

TEST_F(CNMEA0183TransferTest, SendSentenceCountsAndReportsOnlyOutsideAConnect)
{
    device.SetBrand(1);
    // The port is opened directly for the host, so sentences can be written without a connect
    // running first.
    ASSERT_TRUE(port.OpenForHost({}, device.Host()));
    std::vector<float> reported;
    struct Sink {
        static void On(void* context, ScaledValueEvent* event) { static_cast<std::vector<float>*>(context)->push_back(event->Value); }
    };
    CNMEAPacket packet;
    packet.Talker = NMEATalkerId("GP");
    packet.Formatter = NMEAFormatterId("WPL");
    // Both kinds send the same sentence and share one list of reported values. The connect runs
    // first and must add nothing to it; the upload then adds one entry.
    for (const int32_t kind : {kNavMsgTransferConnect, kNavMsgTransferUpload}) {
        CNMEA0183Transfer transfer(&device);
        transfer.Kind = kind;
        transfer.ProgressListener = {&Sink::On, &reported};
        transfer.Progress.StepsDone = 0;
        transfer.Progress.StepsTotal = 4;
        transfer.Progress.ItemsDone = 0;
        // Starting at true makes the check below prove that SendSentence sets the flag. The
        // checksum starts at 0 for the same reason, which works because the XOR over GPWPL is 0x5C
        // and not 0.
        bool cancelled = true;
        uint8_t checksum = 0;
        transfer.SendSentence(packet, 0, NMEAChecksumMode::Normal, &checksum, cancelled);
        EXPECT_FALSE(cancelled);
        EXPECT_EQ(transfer.Progress.StepsDone, kind == kNavMsgTransferConnect ? 0 : 1);
        EXPECT_EQ(transfer.Progress.ItemsDone, kind == kNavMsgTransferConnect ? 0 : 1);
        EXPECT_NE(checksum, 0);
    }
    // One step of four done is reported as 1 / 4 = 0.25, and the connect has left no second value.
    EXPECT_EQ(reported, (std::vector<float>{0.25F}));
    // Both sentences went out, each with its checksum.
    const std::string sentence = port.written.substr(0, port.written.size() / 2);
    // The two sentences have to be identical, so the first half written twice must give the whole
    // output.
    EXPECT_EQ(port.written, sentence + sentence);
    // The packet has no fields, so the asterisk follows the formatter directly.
    EXPECT_EQ(sentence.rfind("$GPWPL*", 0), 0U) << sentence;
}

} // namespace

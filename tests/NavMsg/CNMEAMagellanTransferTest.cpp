// CNMEAMagellanTransfer over a fake port and a fake clock: the connect and
// its version answer, the checksum handshake of uploads and downloads (a
// unit played by the test acknowledges what it should), and the 5 s waits.
#include "QvLibC/NavMsg/NMEA/QvNMEAMagellanTransfer.h"
#include "tests/NavMsg/support/NMEATransferRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Plays a Magellan unit against the transfer, where a written sentence counts as received only
// when a "$PMGNCSM" sentence repeats its checksum. Connect() must come first: it answers the
// version request and empties the port, so that a test sees only what the transfer itself writes.
// After that a test either calls AcknowledgeEverything() to let an upload run through, or builds
// single answers with Csm() and ChecksumOf() to decide when, and whether rightly, the unit
// replies.
class MagellanTransferTest : public NMEATransferRig {
public:
    // The checksum of a sentence the port wrote ("...*hh").
    static std::string ChecksumOf(const std::string& sentence) { return sentence.substr(sentence.size() - 2); }
    // The acknowledgement carries two checksums: the one being confirmed, as its field, and its
    // own after the star.
    static std::string Csm(const std::string& checksum) { return WithChecksum("$PMGNCSM," + checksum); }

    // Plays the unit: acknowledges every sentence the transfer writes (but
    // its own acknowledgements), until nothing new comes.
    void AcknowledgeEverything()
    {
        // The bound keeps a transfer that never stops writing from hanging the test. The lines are
        // read again in each round because Feed() makes the transfer write the next sentence.
        for (int rounds = 0; rounds < 1000; ++rounds) {
            const std::vector<std::string> lines = Sentences();
            if (m_seen >= lines.size()) return;
            const std::string line = lines[m_seen++];
            // The transfer's own acknowledgements are passed over, since they are answers and
            // expect none.
            if (line.rfind("$PMGNCSM", 0) != 0) Feed(Csm(ChecksumOf(line)));
        }
    }
    // Opens the device with a version answer.
    void Connect(const std::string& version)
    {
        Use(4, 0);
        Feed(WithChecksum("$PMGNVER," + version));
        port.written.clear();
    }

private:
    // Index of the next line in Sentences() not yet looked at. It counts from the start of
    // port.written, so emptying the port after AcknowledgeEverything() has run would make a later
    // call skip lines.
    std::size_t m_seen = 0;
};

TEST_F(MagellanTransferTest, TheConnectAsksForTheVersionAndTakesTheProductsCapabilities)
{
    struct Row {
        std::string answer;
        uint32_t productId;
        uint32_t version;
        uint32_t mask;
        uint32_t waypointName, comment;
    };
    constexpr uint32_t kNone = 0xFFFFFFFF;
    // The version holds the major number in the top byte and the minor in the next: "1.23" and
    // "VER 1 23" both give 0x01170000. Text without numbers gives 0 for product and version, and
    // such a unit still gets a full mask and limits of 8 and 30.
    const Row rows[] = {
        {"118,1.23,PRODUCT,,", 118, 1 << 24 | 23 << 16, 0x100, kNone, kNone},
        {"19,VER 1 23,MERIDIAN", 19, 1 << 24 | 23 << 16, 0x155, 6, kNone},
        {"x,junk,DESC", 0, 0, 0x155, 8, 30},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        device.SetBrand(4);
        device.OpenRecorded();
        EXPECT_EQ(port.written, WithChecksum("$PMGNCMD,HANDOFF") + WithChecksum("$PMGNCMD,VERSION"));
        // Both commands go out at once, but the device stays in the opening state until the
        // version answer arrives.
        EXPECT_EQ(device.OpenState(), kNavMsgDeviceOpening);
        port.written.clear();
        Feed(WithChecksum("$PMGNVER," + row.answer));
        // The answer switches the unit's NMEA output on and opens the device in the same call.
        EXPECT_EQ(port.written, WithChecksum("$PMGNCMD,NMEAON"));
        ASSERT_EQ(device.OpenState(), kNavMsgDeviceOpen);
        EXPECT_EQ(device.ProductId(), row.productId);
        EXPECT_EQ(device.SoftwareVersion(), row.version);
        EXPECT_EQ(device.mask, row.mask);
        EXPECT_EQ(device.waypointName, row.waypointName);
        EXPECT_EQ(device.comment, row.comment);
        device.Close(ErrNone);
        // The next row compares the whole of port.written, so the NMEAON of this one must not be
        // left in it.
        port.written.clear();
    }
}

TEST_F(MagellanTransferTest, AConnectWithoutAnAnswerTimesOutAfterFiveSeconds)
{
    device.SetBrand(4);
    device.OpenRecorded();
    Feed(WithChecksum("$PMGNVER"));                             // no product description: not an answer
    Elapse(4999);
    EXPECT_EQ(device.OpenState(), kNavMsgDeviceOpening);
    // 4999 + 1 ms complete the 5 s since the opening; the device then closes by itself.
    Elapse(1);
    EXPECT_EQ(device.OpenState(), kNavMsgDeviceClosed);
    EXPECT_EQ(device.events, (std::vector<std::string>{"closed 1 3"}));
}

TEST_F(MagellanTransferTest, AnUploadWaitsForEachAcknowledgementAndEndsWithHandOff)
{
    Connect("25,2.10,MAP410");
    const std::vector<FakeWaypoint*> waypoints = MakeWaypoints(5);
    waypoints[0]->SubName = "NORTH";
    AddRoute("R", waypoints);
    auto* transfer = Start<CNMEAMagellanTransfer>(kNavMsgTransferUpload);
    transfer->RouteNumbers = {4};
    SendWaypoints(*transfer, {waypoints[0]});
    bool ready = false;
    transfer->PrepareDevice(ready);
    EXPECT_TRUE(ready);
    transfer->InitUploadProgress();
    // The chosen waypoint is 1 and five points at two to a sentence make 3 (2 + 2 + 1); the
    // remaining 4 are for the commands around them.
    EXPECT_EQ(transfer->Progress.StepsTotal, 4 + 1 + 3);
    transfer->Step();
    AcknowledgeEverything();
    EXPECT_EQ(Result(), ErrNone);
    // The order matters to the unit: its NMEA output is off before the hand-on and comes back only
    // after the hand-off. W02 to W05 appear in the route although only W01 was sent as a waypoint.
    const std::vector<std::string> expected = {
        WithChecksum("$PMGNCMD,NMEAOFF"),
        WithChecksum("$PMGNCMD,HANDON"),
        WithChecksum("$PMGNWPL," + PositionFields(1, 3) + ",,,W01,NORTH,a"),
        WithChecksum("$PMGNRTE,3,1,c,4,W01,a,W02,a"),
        WithChecksum("$PMGNRTE,3,2,c,4,W03,a,W04,a"),
        WithChecksum("$PMGNRTE,3,3,c,4,W05,a"),
        WithChecksum("$PMGNCMD,END"),
        WithChecksum("$PMGNCMD,HANDOFF"),
        WithChecksum("$PMGNCMD,NMEAON"),
    };
    // Leaves out the transfer's acknowledgements and puts back the CR and LF that Sentences()
    // removes, since WithChecksum() includes them.
    std::vector<std::string> sent;
    for (const std::string& line : Sentences())
        if (line.rfind("$PMGNCSM", 0) != 0) sent.push_back(line + "\r\n");
    EXPECT_EQ(sent, expected);
}

TEST_F(MagellanTransferTest, AWrongChecksumIsNoAcknowledgementAndTheUploadTimesOut)
{
    Connect("25,2.10,MAP410");
    const std::vector<FakeWaypoint*> waypoints = MakeWaypoints(2);
    auto* transfer = Start<CNMEAMagellanTransfer>(kNavMsgTransferUpload);
    SendWaypoints(*transfer, waypoints);
    transfer->InitUploadProgress();
    transfer->Step();
    // Only the first sentence is out: the second waits for an acknowledgement.
    ASSERT_EQ(Sentences().size(), 1U);
    // "00" is wrong unless it happens to be the true checksum, in which case "01" is; either way
    // the answer cannot match.
    const std::string wrong = ChecksumOf(Sentences()[0]) == "00" ? "01" : "00";
    Elapse(3000);
    Feed(Csm(wrong));
    Feed(WithChecksum("$PMGNCSM,GARBAGE"));
    Elapse(1999);
    EXPECT_EQ(Result(), -1);
    EXPECT_EQ(Sentences().size(), 1U);                          // nothing sent again
    // 3000 + 1999 + 1 ms are 5 s from the sentence itself. The two bad answers at 3 s did not
    // start the wait again.
    Elapse(1);
    EXPECT_EQ(Result(), ErrTimeout);
}

TEST_F(MagellanTransferTest, ADownloadAcknowledgesWaypointsAndRoutesAndKeepsThemAtHandOff)
{
    Connect("25,2.10,MAP410");
    auto* transfer = Start<CNMEAMagellanTransfer>(kNavMsgTransferDownload);
    // 8 asks for waypoints and 2 for routes; with both set the waypoints come first.
    transfer->WantedCategories = 2 | 8;
    transfer->StartDownload();
    EXPECT_EQ(port.written, WithChecksum("$PMGNCMD,NMEAOFF") + WithChecksum("$PMGNCMD,HANDON") +
                                WithChecksum("$PMGNCMD,WAYPOINT"));
    // Confirms the last of the three commands, the request for waypoints; the first two were
    // followed by it without a wait.
    Feed(Csm(ChecksumOf(Sentences().back())));
    EXPECT_EQ(transfer->SubState, 11);
    const std::vector<std::string> unit = {
        WithChecksum("$PMGNWPL," + PositionFields(1, 3) + ",,M,W01,FIRST,a"),
        WithChecksum("$PMGNWPL," + PositionFields(2, 3) + ",,M,W02,,a"),
        WithChecksum("$PMGNWPL," + PositionFields(3, 3) + ",,M,W03,,a"),
    };
    for (const std::string& sentence : unit) {
        // Emptied before each waypoint, so that the comparison sees exactly one acknowledgement.
        port.written.clear();
        Feed(sentence);
        // These sentences still end in CR and LF, so the checksum starts 4 characters from the
        // end, where ChecksumOf() would take the line end instead.
        EXPECT_EQ(port.written, Csm(sentence.substr(sentence.size() - 4, 2)));
    }
    port.written.clear();
    const std::string end = WithChecksum("$PMGNCMD,end");       // small letters end the waypoints too
    Feed(end);
    EXPECT_EQ(port.written, Csm(end.substr(end.size() - 4, 2)) + WithChecksum("$PMGNCMD,ROUTE"));
    Feed(Csm(ChecksumOf(Sentences().back())));
    EXPECT_EQ(transfer->SubState, 13);
    Feed(WithChecksum("$PMGNRTE,2,1,c,5,W01,a,W02,a"));
    Feed(WithChecksum("$PMGNRTE,2,2,c,5,W03,a"));
    port.written.clear();
    Feed(WithChecksum("$PMGNCMD,END"));
    EXPECT_EQ(port.written, WithChecksum("$PMGNCMD,HANDOFF"));  // the END of the routes is not acknowledged
    // The data is complete, but the download is still running until the unit confirms the
    // hand-off.
    EXPECT_EQ(Result(), -1);
    Feed(Csm(ChecksumOf(Sentences().back())));
    EXPECT_EQ(Result(), ErrNone);
    ASSERT_EQ(database.Waypoints.size(), 3U);
    EXPECT_EQ(database.Waypoints[0]->SubName, "FIRST");
    ASSERT_EQ(database.Routes.size(), 1U);
    // The route sentences carry a number and no name, so the name is made from the 5.
    EXPECT_EQ(database.Routes[0]->Name, "Magellan - Route 5");
    EXPECT_EQ(database.Routes[0]->Points.size(), 3U);
    EXPECT_TRUE(device.formatters.empty());
}

TEST_F(MagellanTransferTest, WithoutRoutesWantedTheWaypointsEndWithHandOff)
{
    Connect("25,2.10,MAP410");
    auto* transfer = Start<CNMEAMagellanTransfer>(kNavMsgTransferDownload);
    transfer->WantedCategories = 8;
    transfer->StartDownload();
    Feed(Csm(ChecksumOf(Sentences().back())));
    port.written.clear();
    const std::string end = WithChecksum("$PMGNCMD,END");
    Feed(end);
    // With 2 not set, the same END that led to the route request above leads straight to the
    // hand-off.
    EXPECT_EQ(port.written, Csm(end.substr(end.size() - 4, 2)) + WithChecksum("$PMGNCMD,HANDOFF"));
}

TEST_F(MagellanTransferTest, AUnitThatStopsHalfWayLeavesNothingBehind)
{
    Connect("25,2.10,MAP410");
    auto* transfer = Start<CNMEAMagellanTransfer>(kNavMsgTransferDownload);
    transfer->WantedCategories = 2 | 8;
    transfer->StartDownload();
    Feed(Csm(ChecksumOf(Sentences().back())));
    // This waypoint is valid and accepted, so the empty database at the end shows it being taken
    // back, not refused.
    Feed(WithChecksum("$PMGNWPL," + PositionFields(1, 3) + ",,M,W01,,a"));
    port.written.clear();
    Feed(WithChecksum("$PMGNWPL,garbage"));                     // not a waypoint: not acknowledged, not taken
    EXPECT_TRUE(port.written.empty());
    EXPECT_EQ(device.formatters.size(), 1U);                    // it passed on to the devices
    // The 5 s wait also covers the pause between two waypoints, not just the answers to commands.
    Elapse(5000);
    EXPECT_EQ(Result(), ErrTimeout);
    EXPECT_TRUE(database.Waypoints.empty());
}

} // namespace

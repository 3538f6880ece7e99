// CNMEAFurunoTransfer over a fake port and a fake clock: the capabilities
// of the models, the upload streams byte for byte, and the download's
// acceptance table with what a failed download leaves (nothing).
#include "QvLibC/NavMsg/NMEA/QvNMEA0183Transfer.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAFurunoTransfer.h"
#include "tests/NavMsg/support/NMEATransferRig.h"
#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using FurunoTransferTest = NMEATransferRig;

// Builds the point fields of a route sentence as a unit expects them: a comma, a space, then the
// name filled up to six characters. FurunoNames(9, 2) gives ", W09   , W10   ". The leading comma
// joins the fields to the route number, so callers put no comma after it.
std::string FurunoNames(int first, int count)
{
    std::string out;
    for (int i = first; i < first + count; ++i) out += ", " + NMEATransferRig::WaypointName(i) + "   ";
    return out;
}

// Valid standard sentence that serves both sides of one rule: a download lets it pass before the
// first waypoint and fails with ErrNavInvalidData once a waypoint has come.
const std::string kGga = WithChecksum("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");

TEST_F(FurunoTransferTest, TheConnectFillsTheModelsCapabilities)
{
    struct Row {
        int32_t model;
        uint32_t mask;
        uint32_t routeName, highestRoute, pointLimit, waypointName, comment;
    };
    // All bits set stands for a limit the connect leaves unset. The point limit is the exception:
    // for a model without routes it is 0.
    constexpr uint32_t kNone = 0xFFFFFFFF;
    // Models 1 and 2 share a mask and differ only in their limits. Models 0 and 7 both lack
    // limits, but 0 keeps the bit 0x100 while 7 ends with an empty mask.
    const Row rows[] = {
        {0, 0x100, kNone, kNone, 0, kNone, kNone},
        {1, 0x155, 16, 50, 30, 6, 16},
        {2, 0x155, 16, 200, 32, 6, 13},
        {7, 0, kNone, kNone, 0, kNone, kNone},
    };
    for (const Row& row : rows) {
        device.SetBrand(2);
        device.SetModel(row.model);
        CNMEAFurunoTransfer transfer(&device);
        bool done = false;
        // The connect finishes inside the call: done is true although no byte was fed, so no
        // answer from the unit is awaited.
        transfer.ConnectToDevice(done);
        EXPECT_TRUE(done);
        EXPECT_EQ(transfer.CapabilityMask, row.mask) << row.model;
        EXPECT_EQ(transfer.TextRule1.MaxLength, row.routeName) << row.model;
        EXPECT_EQ(transfer.CountLimits[1], row.highestRoute) << row.model;
        EXPECT_EQ(transfer.CountLimits[2], row.pointLimit) << row.model;
        EXPECT_EQ(transfer.TextRule2.MaxLength, row.waypointName) << row.model;
        EXPECT_EQ(transfer.TextRule3.MaxLength, row.comment) << row.model;
        // HighestRoute() turns the unset limit into 0, so its callers never meet the all-ones
        // value that CountLimits[1] holds.
        EXPECT_EQ(transfer.HighestRoute(), row.highestRoute == kNone ? 0U : row.highestRoute);
    }
    // F: "-", digits, capitals; F2 has "#" and "'" but no "(".
    const CNavMsgTextRule name = MakeNMEATextRule(6, NMEACharacterMap::FurunoName);
    // A map gives the character to send: small letters become capitals here, and 0 marks a
    // character the text cannot carry.
    EXPECT_EQ(name.Map['a'], 'A');
    EXPECT_EQ(name.Map['-'], '-');
    EXPECT_EQ(name.Map[' '], 0);
    const CNavMsgTextRule text2 = MakeNMEATextRule(13, NMEACharacterMap::FurunoText2);
    EXPECT_EQ(text2.Map['#'], '#');
    EXPECT_EQ(text2.Map['('], 0);
    EXPECT_EQ(MakeNMEATextRule(16, NMEACharacterMap::FurunoText1).Map['('], '(');
}

TEST_F(FurunoTransferTest, ARouteGoesOutAsRteSentencesOfEightNamesAndARouteCommand)
{
    // Both models send the same stream but for the width of the route number: route 7 is "07" for
    // model 1 and "007" for model 2.
    for (const int32_t model : {1, 2}) {
        SCOPED_TRACE(model);
        Use(2, model);
        // The two passes share one database; without the clearing, the second would find the first
        // one's route and waypoints still there.
        database.Routes.clear();
        database.Waypoints.clear();
        AddRoute("  Bay tour ", MakeWaypoints(10));
        auto* transfer = Start<CNMEAFurunoTransfer>(kNavMsgTransferUpload);
        transfer->RouteNumbers = {7};
        transfer->InitUploadProgress();
        // Ten points at eight to a sentence make 2 route sentences (8 + 2); the route command and
        // the end message add one each, 4 in all.
        EXPECT_EQ(transfer->Progress.StepsTotal, 2 + 1 + 1);
        transfer->Step();
        RunUpload();
        EXPECT_EQ(Result(), ErrNone);
        const std::string id = model == 1 ? "07" : "007";
        // The spaces around "  Bay tour " are gone in the route command, but its small letters
        // stay. The route goes out before the command that names it, the same order a download
        // insists on.
        EXPECT_EQ(port.written, "$GPRTE,2,1,C," + id + FurunoNames(1, 8) + "\r\n" +
                                    "$GPRTE,2,2,C," + id + FurunoNames(9, 2) + "\r\n" +
                                    "$PFEC,GPrtc," + id + ",Bay tour\r\n" +
                                    "$PFEC,GPxfr,CTL,E\r\n");
        device.Close(ErrNone);
    }
}

TEST_F(FurunoTransferTest, AWaypointMessageCarriesSixLettersAndTheCommentAfterAtQ)
{
    Use(2, 1);
    // 50 degrees 1 minute north and 4 degrees 1 minute east, the position PositionFields(1, 3)
    // writes. The name is longer than six letters to force the cut to "HARBOU".
    FakeWaypoint& waypoint = AddWaypoint("HARBOUR ENTRANCE", 50.0 + 1 / 60.0, 4.0 + 1 / 60.0, "NORTH");
    // The opposite case: a name too short, which is filled with spaces to six characters, and no
    // comment, which leaves the field empty instead of sending a lone "@q".
    FakeWaypoint& bare = AddWaypoint("B", 50.0 + 2 / 60.0, 4.0 + 2 / 60.0);
    auto* transfer = Start<CNMEAFurunoTransfer>(kNavMsgTransferUpload);
    SendWaypoints(*transfer, {&waypoint, &bare});
    transfer->InitUploadProgress();
    transfer->Step();
    // Step() sends the first sentence itself and 250 ms must pass before each further one, so two
    // waits bring out the other two.
    Elapse(250);
    Elapse(250);
    EXPECT_EQ(port.written, "$PFEC,GPwpl," + PositionFields(1, 3) + ",HARBOU,,@qNORTH,A,,,,\r\n" +
                                "$PFEC,GPwpl," + PositionFields(2, 3) + ",B     ,,,A,,,,\r\n" + "$PFEC,GPxfr,CTL,E\r\n");
    // Having written the end message is not yet the end: the result stays -1 through the 9th
    // millisecond and changes at the 10th.
    Elapse(9);
    EXPECT_EQ(Result(), -1);
    Elapse(1);                                                 // the end message's 10 ms
    EXPECT_EQ(Result(), ErrNone);
}

TEST_F(FurunoTransferTest, TheProgressCountsEverySentence)
{
    Use(2, 2);
    // Nine points are one more than a route sentence holds, so the route needs a second sentence
    // for the last name.
    const std::vector<FakeWaypoint*> waypoints = MakeWaypoints(9);
    AddRoute("R", waypoints);
    auto* transfer = Start<CNMEAFurunoTransfer>(kNavMsgTransferUpload);
    SendWaypoints(*transfer, {waypoints[0], waypoints[1], waypoints[2]});
    transfer->InitUploadProgress();
    // 3 waypoints, 2 route sentences with their route command, and the end message: 7. Route
    // points outside the chosen three add no waypoint sentence.
    EXPECT_EQ(transfer->Progress.StepsTotal, 3 + (2 + 1) + 1);
    transfer->Step();
    RunUpload();
    EXPECT_EQ(Sentences().size(), 7U);
    EXPECT_EQ(lastProgress.StepsDone, 7);
}

TEST_F(FurunoTransferTest, ALongCommentOrRouteNameIsCutToFitTheSentence)
{
    Use(2, 1);
    // 70 characters of comment, like the 71 of the route name below, would push the sentence past
    // the NMEA limit once the other fields are added.
    FakeWaypoint& waypoint = AddWaypoint("W", 50, 4, std::string(70, 'C').c_str());
    AddRoute(std::string(71, 'R').c_str(), {&waypoint});
    auto* transfer = Start<CNMEAFurunoTransfer>(kNavMsgTransferUpload);
    SendWaypoints(*transfer, {&waypoint});
    transfer->InitUploadProgress();
    transfer->Step();
    RunUpload();
    EXPECT_EQ(Result(), ErrNone);
    // Sentences() returns the lines without their CR and LF, so 2 is added back before comparing
    // with the 82 characters NMEA 0183 allows.
    for (const std::string& sentence : Sentences()) EXPECT_LE(sentence.size() + 2, 82U) << sentence;
    EXPECT_EQ(Sentences().size(), 4U);
    // One for the comment and one for the route name; a text counts once however much of it was
    // cut.
    EXPECT_EQ(lastProgress.TextsShortened, 2);
}

TEST_F(FurunoTransferTest, RoutesToAnUnknownModelAreRefusedBeforeAnythingIsSent)
{
    Use(2, 0);
    AddRoute("R", MakeWaypoints(2));
    auto* transfer = Start<CNMEAFurunoTransfer>(kNavMsgTransferUpload);
    // The refusal comes while the steps are counted, before Step() could write, so the unit never
    // receives the start of an upload that cannot be completed.
    EXPECT_EQ(ExceptionMessageOf([&] { transfer->InitUploadProgress(); }),
              "CNMEAFurunoTransfer::SendRTE: Model must be mndbFuruno1 or nmdmFuruno2");
    EXPECT_TRUE(port.written.empty());
}

// ---- download ---------------------------------------------------------------------------------

std::string Wpl(int i, const std::string& comment = "")
{
    // The line has no checksum, and the download takes it all the same. The comment goes in
    // unchanged, so a caller adds the "@q" mark itself when it wants one.
    return "$PFEC,GPwpl," + NMEATransferRig::PositionFields(i, 3) + "," + NMEATransferRig::WaypointName(i) + ",," +
           comment + ",A,,,,\r\n";
}

TEST_F(FurunoTransferTest, AWholeDownloadArrivesAndEndsAtTheEndMessage)
{
    Use(2, 2);
    auto* transfer = Start<CNMEAFurunoTransfer>(kNavMsgTransferDownload);
    transfer->StartDownload();
    Feed(kGga);                                                 // before the first waypoint: taken, ignored
    // Three forms of comment: with the two-character mark, which is removed, with a lone "@", and
    // empty.
    Feed(Wpl(1, "@qNORTH") + Wpl(2, "@") + Wpl(3));
    Feed("$GPRTE,1,1,C,150, W01   , W02   , W03   \r\n");        // model 2 numbers its routes up to 200
    // Sentence 1 of 1 completes the list of points, and the state moves on to wait for the route
    // command that brings the name.
    EXPECT_EQ(transfer->SubState, 4);
    Feed("$PFEC,GPrtc,150,BAY TOUR\r\n");
    EXPECT_EQ(transfer->SubState, 5);
    Feed("$PFEC,GPxfr,CTL,E\r\n");
    EXPECT_EQ(Result(), ErrNone);
    // Nothing was handed on to the device's other users: the transfer kept the GGA as well as its
    // own messages.
    EXPECT_TRUE(device.formatters.empty());
    ASSERT_EQ(database.Waypoints.size(), 3U);
    EXPECT_EQ(database.Waypoints[0]->SubName, "NORTH");
    EXPECT_EQ(database.Waypoints[1]->SubName, "@");             // one character stays as it came
    // Positions are stored in radians; 3 minutes are 3 / 60 = 0.05 degrees, so the third waypoint
    // lies at 50.05.
    EXPECT_NEAR(database.Waypoints[2]->Latitude() / kRadPerDeg, 50.05, 1e-9);
    ASSERT_EQ(database.Routes.size(), 1U);
    EXPECT_EQ(database.Routes[0]->Name, "BAY TOUR");
    EXPECT_EQ(database.Routes[0]->Points.size(), 3U);
}

TEST_F(FurunoTransferTest, TheAcceptanceTable)
{
    struct Row {
        const char* name;
        int32_t model;
        std::string after;        // sent after the first waypoint
        int32_t result;           // -1: still running
    };
    // Limits are tried on both sides where it matters: 200 passes for model 2 and 201 fails. The
    // foreign "$PXYZ" row ends with ErrNone because the end message is known by its fields, not by
    // its manufacturer code.
    const Row rows[] = {
        {"a GGA after the first waypoint", 1, kGga, ErrNavInvalidData},
        {"route 51 is above model 1's 50", 1, "$GPRTE,1,1,C,51, W01   \r\n", ErrNavInvalidData},
        {"route 52 for model 1", 1, "$GPRTE,1,1,C,52, W01   \r\n", ErrNavInvalidData},
        {"route 200 for model 2", 2, "$GPRTE,1,1,C,200, W01   \r\n", -1},
        {"route 201 for model 2", 2, "$GPRTE,1,1,C,201, W01   \r\n", ErrNavInvalidData},
        {"route sentence 2 first", 1, "$GPRTE,2,2,C,07, W01   \r\n", ErrNavInvalidData},
        {"an unknown waypoint", 1, "$GPRTE,1,1,C,07, NOSUCH\r\n", ErrNavInvalidData},
        {"a route command without its route", 1, "$PFEC,GPrtc,07,A\r\n", ErrNavInvalidData},
        {"another manufacturer's end", 1, "$PXYZ,GPxfr,CTL,E\r\n", ErrNone},
        {"an unknown message", 1, "$PFEC,GPabc,1\r\n", ErrNavInvalidData},
        {"a waypoint without a name", 1, "$PFEC,GPwpl,5001.000,N,00401.000,E,,,,A,,,,\r\n", ErrNavInvalidData},
        {"the route command before the last sentence", 1,
         "$GPRTE,2,1,C,07, W01   \r\n$PFEC,GPrtc,07,A\r\n", ErrNavInvalidData},
        {"a route command of another route", 1, "$GPRTE,1,1,C,07, W01   \r\n$PFEC,GPrtc,08,A\r\n", ErrNavInvalidData},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Use(2, row.model);
        database.Waypoints.clear();
        database.Routes.clear();
        auto* transfer = Start<CNMEAFurunoTransfer>(kNavMsgTransferDownload);
        transfer->StartDownload();
        // W01 must exist before the row's text arrives: the route rows name it, and foreign
        // sentences are refused only after a first waypoint.
        Feed(Wpl(1));
        Feed(row.after);
        EXPECT_EQ(Result(), row.result);
        if (row.result == -1) {
            // A route enters the database with its last sentence, while the download is still
            // running and before any name has come.
            EXPECT_EQ(database.Routes.size(), 1U);
            // This row's download has not ended by itself, so it is removed before the device
            // closes for the next row.
            protocol->Transfers().Clear();
        } else if (row.result != ErrNone) {
            EXPECT_TRUE(database.Waypoints.empty());           // nothing half-applied
            EXPECT_TRUE(database.Routes.empty());
        }
        // Holds for the failing rows too: a sentence that ends the download is consumed, not
        // passed on.
        EXPECT_TRUE(device.formatters.empty());
        device.Close(ErrNone);
    }
}

TEST_F(FurunoTransferTest, AUnitThatFallsSilentEndsTheDownloadWithATimeOutAndLeavesNothing)
{
    Use(2, 1);
    auto* transfer = Start<CNMEAFurunoTransfer>(kNavMsgTransferDownload);
    transfer->StartDownload();
    // No time limit runs before the first waypoint; a whole minute of silence leaves the download
    // waiting.
    Elapse(60000);                                              // waiting for the user to start the unit
    EXPECT_EQ(Result(), -1);
    // Ends with sentence 1 of 2, so the silence falls in the middle of a route.
    Feed(Wpl(1) + Wpl(2) + "$GPRTE,2,1,C,07, W01   \r\n");
    Elapse(4999);
    EXPECT_EQ(Result(), -1);
    // 4999 + 1 ms make 5 s since the last sentence. The two waypoints, though complete, are taken
    // back along with the unfinished route.
    Elapse(1);
    EXPECT_EQ(Result(), ErrTimeout);
    EXPECT_TRUE(database.Waypoints.empty());
    EXPECT_TRUE(database.Routes.empty());
}

TEST_F(FurunoTransferTest, ReceivedTextsLongerThanTheirPlaceAreCut)
{
    Use(2, 1);
    auto* transfer = Start<CNMEAFurunoTransfer>(kNavMsgTransferDownload);
    transfer->StartDownload();
    Feed("$PFEC,GPwpl,5001.000,N,00401.000,E,ABCDEFGHIJKLMNOPQRSTUVWXYZ,,@q" + std::string(50, 'c') + ",A,,,,\r\n");
    ASSERT_EQ(database.Waypoints.size(), 1U);
    // 26 letters are cut to 15, not to the six an upload may send; the 50-character comment
    // likewise passes model 1's upload limit of 16 whole.
    EXPECT_EQ(database.Waypoints[0]->Name(), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(database.Waypoints[0]->SubName, std::string(50, 'c').c_str());
    // A route point's name is its 2nd to 7th characters; a received route
    // name reaches the route up to 71 characters.
    Feed(Wpl(1) + "$GPRTE,1,1,C,07, W01   " + std::string(20, 'X') + "\r\n$PFEC,GPrtc,07," + std::string(90, 'n') + "\r\n");
    // The route exists only because the 20 X after the name field were ignored: characters 2 to 7
    // are "W01   ", which still finds W01.
    ASSERT_EQ(database.Routes.size(), 1U);
    EXPECT_EQ(database.Routes[0]->Name, std::string(71, 'n').c_str());
}

TEST_F(FurunoTransferTest, ACancelTakesBackWhatArrived)
{
    Use(2, 1);
    auto* transfer = Start<CNMEAFurunoTransfer>(kNavMsgTransferDownload);
    transfer->StartDownload();
    // Set before Feed, because the transfer works through the sentences and reports its progress
    // during that call.
    cancelAtReport = 2;
    Feed(Wpl(1) + Wpl(2) + Wpl(3));
    EXPECT_EQ(Result(), ErrCancelled);
    EXPECT_TRUE(database.Waypoints.empty());
}

} // namespace

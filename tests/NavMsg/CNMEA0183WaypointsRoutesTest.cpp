// CNMEA0183Transfer's upload and download of waypoints and routes (WPL and
// RTE of the generic brands 1, 5 and 6) over a fake port and a fake clock:
// the streams byte for byte, the name layouts, texts cut to fit a sentence,
// the download's acceptance rules and what an unfinished route leaves.
#include "QvLibC/NavMsg/NMEA/QvNMEA0183Transfer.h"
#include "tests/NavMsg/support/NMEATransferRig.h"
#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using GenericTransferTest = NMEATransferRig;

// "W01", ... "Wn" from `first`, joined by commas, each cut or padded.
std::string NameList(int first, int count, int width = 0)
{
    std::string out;
    for (int i = first; i < first + count; ++i) {
        std::string name = NMEATransferRig::WaypointName(i);
        // A width of 0 leaves the name as it is. Otherwise resize pads or cuts to the width, so
        // NameList(6, 2, 6) gives "W06   ,W07   ".
        if (width > 0) name.resize(static_cast<std::size_t>(width), ' ');
        out += (out.empty() ? "" : ",") + name;
    }
    return out;
}

TEST_F(GenericTransferTest, BrandOneSendsWaypointsThenSevenNamesARouteSentence)
{
    Use(1, 0);
    const std::vector<FakeWaypoint*> waypoints = MakeWaypoints(15);
    AddRoute("HOME", waypoints);
    auto* transfer = Start<CNMEA0183Transfer>(kNavMsgTransferUpload);
    // The 15 waypoints belong to the route, but only the two listed here are sent as WPL
    // sentences; a route does not pull its points into the waypoint upload.
    SendWaypoints(*transfer, {waypoints[0], waypoints[1]});
    transfer->InitUploadProgress();
    // Two WPL sentences plus 15 names at seven a sentence, which is 7 + 7 + 1 and so three RTE
    // sentences.
    EXPECT_EQ(transfer->Progress.StepsTotal, 2 + 3);
    transfer->Step();
    RunUpload();
    EXPECT_EQ(Result(), ErrNone);
    // The fields after RTE are the total, the sentence's own number, the route kind and the route
    // id; the id is repeated in all three sentences so that the receiver can match them.
    const std::vector<std::string> expected = {
        WithChecksum("$GPWPL," + PositionFields(1, 4) + ",W01"),
        WithChecksum("$GPWPL," + PositionFields(2, 4) + ",W02"),
        WithChecksum("$GPRTE,3,1,c,HOME," + NameList(1, 7)),
        WithChecksum("$GPRTE,3,2,c,HOME," + NameList(8, 7)),
        WithChecksum("$GPRTE,3,3,c,HOME," + NameList(15, 1)),
    };
    std::string all;
    for (const std::string& sentence : expected) all += sentence;
    EXPECT_EQ(port.written, all);
    // The figures come from the rig's last progress, since the upload has already ended. Steps
    // count sentences, while RoutePoints counts the names inside them.
    EXPECT_EQ(lastProgress.StepsDone, 5);
    EXPECT_EQ(lastProgress.RoutePoints, 15);
    EXPECT_EQ(lastProgress.TextsShortened, 0);
}

TEST_F(GenericTransferTest, BrandFiveSendsFourSentencesARouteWithItsNumber)
{
    Use(5, 0);
    const std::vector<FakeWaypoint*> waypoints = MakeWaypoints(7);
    AddRoute("ignored", waypoints);
    auto* transfer = Start<CNMEA0183Transfer>(kNavMsgTransferUpload);
    // For this brand the route is identified by this number, written with two digits as 03, and
    // the name "ignored" must not appear in the output.
    transfer->RouteNumbers = {3};
    transfer->InitUploadProgress();
    // The format has a fixed 4 sentences of 5 names, 20 places. Seven names fill the first
    // sentence and two places of the second; the other 13 places are filled with dashes, so the
    // last two sentences hold no name.
    EXPECT_EQ(transfer->Progress.StepsTotal, 4);
    transfer->Step();
    RunUpload();
    EXPECT_EQ(Result(), ErrNone);
    const std::string dashes = "------,------,------";
    EXPECT_EQ(port.written, WithChecksum("$GPRTE,4,1,C,03," + NameList(1, 5, 6)) +
                                WithChecksum("$GPRTE,4,2,C,03," + NameList(6, 2, 6) + "," + dashes) +
                                WithChecksum("$GPRTE,4,3,C,03,------," + dashes + ",------") +
                                WithChecksum("$GPRTE,4,4,C,03,------," + dashes + ",------"));
}

TEST_F(GenericTransferTest, TheNameFieldFollowsTheBrandAndModel)
{
    struct Row {
        int32_t brand, model;
        const char* name;
        const char* subName;
        std::string field;            // as sent in the WPL sentence
        int decimals;
    };
    // Brand 5 writes the name in 6 places, a 1, then the second text in 22. Brand 6 differs by
    // model: model 1 has 6 + 22 without the 1, model 2 has 4 + 22, model 3 has 4, a 1 and 20, and
    // model 4 has 4 + 20. Numeric names get leading zeros, so 7 becomes 0007 and 123 becomes 0123.
    // Model 9 has no layout and sends an empty field.
    const Row rows[] = {
        {1, 0, "Harbour entrance", "NORTH", "Harbour entrance", 4},
        {5, 0, "BUOY12", "NORTH ENTRANCE", "BUOY121NORTH ENTRANCE        ", 3},
        {6, 1, "BUOY12", "NORTH", "BUOY12NORTH                 ", 3},
        {6, 2, "7", "NORTH", "0007NORTH                 ", 3},
        {6, 3, "7", "NORTH", "00071NORTH               ", 3},
        {6, 4, "123", "NORTH", "0123NORTH               ", 3},
        {6, 9, "7", "NORTH", "", 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.brand) + "/" + std::to_string(row.model));
        Use(row.brand, row.model);
        database.Waypoints.clear();
        // One sixtieth of a degree is one minute, which is the position PositionFields(1, ...)
        // writes, so only the number of decimals and the name field vary between rows.
        FakeWaypoint& waypoint = AddWaypoint(row.name, 50.0 + 1 / 60.0, 4.0 + 1 / 60.0, row.subName);
        auto* transfer = Start<CNMEA0183Transfer>(kNavMsgTransferUpload);
        SendWaypoints(*transfer, {&waypoint});
        transfer->InitUploadProgress();
        transfer->Step();
        RunUpload();
        EXPECT_EQ(port.written, WithChecksum("$GPWPL," + PositionFields(1, row.decimals) + "," + row.field));
        device.Close(ErrNone);
    }
}

TEST_F(GenericTransferTest, TextsTooLongForASentenceAreCutAndCountedInsteadOfThrowing)
{
    Use(1, 0);
    // An NMEA sentence may have 82 characters with its line end. The WPL sentence needs 37 for
    // everything but the name, which leaves 45 for these 60 letters.
    const std::string longName(60, 'N');
    FakeWaypoint& waypoint = AddWaypoint(longName.c_str(), 50.0, 4.0);
    std::vector<FakeWaypoint*> points;
    for (int i = 0; i < 7; ++i) points.push_back(&AddWaypoint(("WAYPOINT-" + std::to_string(10 + i)).c_str(), 51, 5));
    AddRoute("A ROUTE NAME OF THIRTY LETTERS", points);
    auto* transfer = Start<CNMEA0183Transfer>(kNavMsgTransferUpload);
    // The route sentence needs 25 characters besides its texts, leaving 57 for a 30-letter id and
    // seven names of 11 letters, 107 in total. Cutting applies to texts only; the position in the
    // WPL sentence is checked to be complete.
    SendWaypoints(*transfer, {&waypoint});
    transfer->InitUploadProgress();
    transfer->Step();
    RunUpload();
    EXPECT_EQ(Result(), ErrNone);
    const std::vector<std::string> sentences = Sentences();
    ASSERT_EQ(sentences.size(), 2U);
    // The 2 stands for the carriage return and line feed, which the split sentences no longer
    // contain.
    for (const std::string& sentence : sentences) EXPECT_LE(sentence.size() + 2, 82U) << sentence;
    EXPECT_EQ(sentences[0].find("$GPWPL,5000.0000,N,00400.0000,E,NNNN"), 0U);
    // The route id and the seven 11-letter names share the cut evenly.
    EXPECT_EQ(lastProgress.TextsShortened, 1 + 8);
}

TEST_F(GenericTransferTest, UnsupportedCategoriesThrowBeforeAnythingIsSent)
{
    const struct {
        int32_t brand;
        bool routes;
        const char* message;
    } rows[] = {
        {3, false, "CNMEA0183Transfer::SendWPL: unhandled device brand in case."},
        {6, true, "CNMEA0183Transfer::InitUploadProgress: The device does not support uploading of routes"},
    };
    for (const auto& row : rows) {
        Use(row.brand, 1);
        database.Routes.clear();
        const std::vector<FakeWaypoint*> waypoints = MakeWaypoints(2);
        if (row.routes) AddRoute("R", waypoints);
        auto* transfer = Start<CNMEA0183Transfer>(kNavMsgTransferUpload);
        SendWaypoints(*transfer, waypoints);
        EXPECT_EQ(ExceptionMessageOf([&] { transfer->InitUploadProgress(); }), row.message);
        EXPECT_TRUE(port.written.empty());
        // These uploads never run to their end, so the test removes the transfer itself before the
        // next row.
        protocol->Transfers().Clear();
        device.Close(ErrNone);
    }
}

// ---- download ----------------------------------------------------------------------

TEST_F(GenericTransferTest, ReceivedNameFieldsSplitByTheLayout)
{
    struct Row {
        int32_t brand, model;
        std::string text;
        const char* name;
        const char* comment;
    };
    // Brand 5 is cut at 6, 1 and 22 characters. Dashes at the very end of the comment are filler
    // and dropped, and those between words become blanks. Text beyond the 22 characters is lost,
    // and a field too short to reach the comment is name only. Brand 6 takes four characters as
    // the name and keeps its zeros; brand 1 takes the whole trimmed field.
    const Row rows[] = {
        {5, 0, "HARBR 1MARINA" + std::string(16, '-'), "HARBR", "MARINA"},
        {5, 0, "NORTH 1NORTH------ENTRY------", "NORTH", "NORTH      ENTRY"},
        {5, 0, "ABC   1AB--  ", "ABC", "AB--"},                       // blanks before the end keep the dashes
        {5, 0, "ABC   1" + std::string(22, 'C') + "OVERFLOW", "ABC", "CCCCCCCCCCCCCCCCCCCCCC"},
        {5, 0, "SHORT", "SHORT", ""},
        {6, 2, "0007NORTH", "0007", "NORTH"},
        {6, 3, "00071NORTH", "0007", "NORTH"},
        {1, 0, "  Harbour entrance ", "Harbour entrance", ""},
    };
    for (const Row& row : rows) {
        device.SetBrand(row.brand);
        device.SetModel(row.model);
        // The transfer needs no connection here, because the split depends on the device's brand
        // and model alone.
        CNMEA0183Transfer transfer(&device);
        CStr name, comment;
        transfer.SplitWaypointAndComment(CStr(row.text), name, comment);
        EXPECT_EQ(name, row.name) << row.text;
        EXPECT_EQ(comment, row.comment) << row.text;
    }
}

TEST_F(GenericTransferTest, ADownloadTakesWaypointsThenRoutesBuiltFromThem)
{
    Use(1, 0);
    auto* transfer = Start<CNMEA0183Transfer>(kNavMsgTransferDownload);
    transfer->WantedCategories = 2 | 8;
    transfer->StartDownload();
    // The waypoints have to come before the routes: a route sentence carries names only, and they
    // are looked up among the waypoints already received.
    for (int i = 1; i <= 9; ++i)
        Feed(WithChecksum("$GPWPL," + PositionFields(i, 4) + "," + NMEATransferRig::WaypointName(i)));
    // Nine names arrive as seven and two, and the second sentence has to extend the same route
    // instead of starting another.
    Feed(WithChecksum("$GPRTE,2,1,c,HOME," + NameList(1, 7)));
    Feed(WithChecksum("$GPRTE,2,2,c,HOME," + NameList(8, 2)));
    // A sentence of no use to the download, fed to show that it is kept from the device as well.
    Feed(WithChecksum("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
    EXPECT_TRUE(device.formatters.empty());                      // every sentence was the download's
    ASSERT_EQ(database.Waypoints.size(), 9U);
    EXPECT_EQ(database.Waypoints[4]->Name(), "W05");
    EXPECT_NEAR(database.Waypoints[4]->Latitude() / kRadPerDeg, 50.0 + 5 / 60.0, 1e-9);
    EXPECT_NEAR(database.Waypoints[4]->Longitude() / kRadPerDeg, 4.0 + 5 / 60.0, 1e-9);
    ASSERT_EQ(database.Routes.size(), 1U);
    EXPECT_EQ(database.Routes[0]->Name, "NMEA - Route 1 - HOME");
    ASSERT_EQ(database.Routes[0]->Points.size(), 9U);
    EXPECT_EQ(database.Routes[0]->Points[8]->Name(), "W09");
    EXPECT_EQ(database.Routes[0]->Values[0], 50.0);
    // The value is 4 after the first waypoint, 5 while further sentences of a route are expected,
    // and 4 again once the last one has come.
    EXPECT_EQ(transfer->SubState, 4);
    // Ending the download discards an unfinished route, so a complete one must still be there
    // afterwards.
    transfer->Finish(ErrNone);
    EXPECT_EQ(database.Routes.size(), 1U);
}

TEST_F(GenericTransferTest, RouteSentencesThatBreakTheRulesAreRefused)
{
    Use(5, 0);
    auto* transfer = Start<CNMEA0183Transfer>(kNavMsgTransferDownload);
    // Only routes are asked for, yet the waypoints fed next must be taken too, since the route
    // names are resolved through them.
    transfer->WantedCategories = 2;
    transfer->StartDownload();
    for (int i = 1; i <= 3; ++i)
        Feed(WithChecksum("$GPWPL," + PositionFields(i, 3) + "," + NameList(i, 1, 6) + "1"));
    // The sentences carry valid checksums, so they are refused for their content and not as
    // damaged input.
    const char* refused[] = {
        "$GPRTE,2,2,c,07,W01   ",                 // number 2 before number 1
        "$GPRTE,1,1,w,07,W01   ",                 // a working route
        "$GPRTE,1,1,c,  ,W01   ",                 // no route id
        "$GPRTE,1,1,c,07",                        // no names
        "$GPRTE,1,1,c,07,NOSUCH",                 // a name without a waypoint
        "$GPRTE,0,1,c,07,W01   ",                 // number above the total
    };
    for (const char* sentence : refused) Feed(WithChecksum(sentence));
    // The refused route with an unknown name was created empty and is still open.
    EXPECT_EQ(transfer->SubState, 4);
    // A valid first sentence starts a new route in spite of the refusals before it. The capital C
    // is accepted here, as the small c is for brand 1.
    Feed(WithChecksum("$GPRTE,4,1,C,07,W01   ,W02   ,W03   ,------,------"));
    EXPECT_EQ(transfer->SubState, 5);
    Feed(WithChecksum("$GPRTE,4,2,C,07,------,------,------,------,------"));
    Feed(WithChecksum("$GPRTE,4,3,C,07,------,------,------,------,------"));
    Feed(WithChecksum("$GPRTE,4,4,C,07,------,------,------,------,------"));
    EXPECT_EQ(transfer->SubState, 4);
    transfer->Finish(ErrNone);
    // One route is left, so the empty one created by the unknown name is gone. The id 07 appears
    // as the number 7 in the name.
    ASSERT_EQ(database.Routes.size(), 1U);
    EXPECT_EQ(database.Routes[0]->Name, "MLR - Route 7");
    // Of the 20 places, 17 hold dashes. They are skipped as filler, not looked up as names, which
    // would have refused the sentence.
    EXPECT_EQ(database.Routes[0]->Points.size(), 3U);
    // The waypoints were sent as a padded name and a 1 with nothing after it, so the second text
    // must be empty and must not contain the 1.
    EXPECT_EQ(database.Waypoints[0]->SubName, "");
}

TEST_F(GenericTransferTest, AnOpenRouteIsNotLeftHalfReceived)
{
    Use(1, 0);
    auto* transfer = Start<CNMEA0183Transfer>(kNavMsgTransferDownload);
    transfer->WantedCategories = 2;
    transfer->StartDownload();
    for (int i = 1; i <= 4; ++i)
        Feed(WithChecksum("$GPWPL," + PositionFields(i, 4) + "," + NMEATransferRig::WaypointName(i)));
    // Sentence 2 of route A is lost: route B's first sentence replaces it.
    Feed(WithChecksum("$GPRTE,2,1,c,A,W01,W02"));
    Feed(WithChecksum("$GPRTE,1,1,c,B,W03,W04"));
    // A route counts as whole only with its last sentence. Route A had 1 of 2 when B began, so A
    // is removed and its two points do not end up in B.
    ASSERT_EQ(database.Routes.size(), 1U);
    EXPECT_EQ(database.Routes[0]->Name, "NMEA - Route 1 - B");
    // A route still open when the caller ends the download goes too.
    Feed(WithChecksum("$GPRTE,2,1,c,C,W01"));
    // The open route is already in the database while it is being received, next to the finished
    // B. Code that reads the database during a download can therefore see a partial route.
    EXPECT_EQ(database.Routes.size(), 2U);
    transfer->Finish(ErrNone);
    ASSERT_EQ(database.Routes.size(), 1U);
    // Two points identify the survivor as B, since C had received just one.
    EXPECT_EQ(database.Routes[0]->Points.size(), 2U);
    EXPECT_EQ(database.Waypoints.size(), 4U);                    // the generic download keeps what was whole
}

TEST_F(GenericTransferTest, BeforeTheFirstWaypointOtherSentencesAreTakenAndIgnored)
{
    Use(1, 0);
    auto* transfer = Start<CNMEA0183Transfer>(kNavMsgTransferDownload);
    transfer->WantedCategories = 2;
    transfer->StartDownload();
    Feed(WithChecksum("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
    Feed(WithChecksum("$GPRTE,1,1,c,A,W01"));                   // routes only after a waypoint
    EXPECT_TRUE(device.formatters.empty());
    // The value 3 means that no waypoint has been taken yet. The route sentence was swallowed like
    // the GGA sentence and did not move the download on.
    EXPECT_EQ(transfer->SubState, 3);
    EXPECT_TRUE(database.Routes.empty());
    transfer->Finish(ErrNone);
    // The same sentence as at the start now reaches the device, which shows that it was the
    // running download that held it back.
    Feed(WithChecksum("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
    EXPECT_EQ(device.formatters.size(), 1U);                     // without a download the device sees it
}

// The route sentences of public logs (tests/fixtures/nmea, see its
// SOURCE.md): a Garmin GPSmap 76S and a Foretrex 201 send "$GPRTE,1,1,c,*37"
// while navigating (a route sentence without route id or names), and none
// of the logs sends a WPL sentence; BOD, RMB and BWC name no waypoint
// either. So the download, with a waypoint of its own already taken, looks at
// every one of those RTE sentences and refuses it, and keeps every sentence
// from the devices while it runs.
TEST_F(GenericTransferTest, ThePublicLogsRouteSentencesNameNoWaypointsAndMakeNoRoutes)
{
    const std::filesystem::path captures = std::filesystem::path(QV_SOURCE_DIR) / "tests/fixtures/nmea";
    for (const char* log : {"receivers/GPSmap-76S.log", "receivers/foretrex-201.log", "instruments/gofree-merrimac.log"}) {
        SCOPED_TRACE(log);
        Use(1, 0);
        // The logs share one database and one device, so what the previous log left is cleared
        // before the counts below are made.
        database.Waypoints.clear();
        device.formatters.clear();
        auto* transfer = Start<CNMEA0183Transfer>(kNavMsgTransferDownload);
        transfer->WantedCategories = 2 | 8;
        transfer->StartDownload();
        // Without this waypoint the download would still be at 3 and ignore route sentences
        // unread, and the test would pass without trying the rules it is about.
        Feed(WithChecksum("$GPWPL," + PositionFields(1, 4) + ",W01"));
        ASSERT_EQ(transfer->SubState, 4);
        std::ifstream in(captures / log, std::ios::binary);
        // A log that cannot be opened must fail here; otherwise the loop would read nothing.
        ASSERT_TRUE(in.good());
        std::string line;
        int routeSentences = 0;
        while (std::getline(in, line)) {
            // Lines starting with # are notes in the log files, not sentences.
            if (line.empty() || line[0] == '#') continue;
            // The search leaves out the talker, so RTE is counted whichever device sent it. The
            // count does not affect what is fed; it proves below that the log contained sentences
            // of these types at all.
            for (const char* type : {"RTE,", "BOD,", "RMB,", "WPL,"})
                routeSentences += line.find(type) != std::string::npos ? 1 : 0;
            // getline removes the line feed, so it is put back. The file is opened in binary mode,
            // which leaves a carriage return in place if the log has one.
            Feed(line + "\n");
        }
        EXPECT_GT(routeSentences, 0);
        EXPECT_EQ(transfer->SubState, 4);                        // no route sentence was accepted
        EXPECT_TRUE(database.Routes.empty());
        // The one waypoint is the test's own, so nothing in the log was taken for another.
        EXPECT_EQ(database.Waypoints.size(), 1U);
        EXPECT_TRUE(device.formatters.empty());
        transfer->Finish(ErrNone);
        device.Close(ErrNone);
    }
}

} // namespace

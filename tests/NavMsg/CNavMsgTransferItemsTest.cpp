// CNavMsgTransfer over the model interfaces: an upload's walk through its
// categories, and received waypoints, routes and tracks.
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/NavMsg/QvNavMsgTransfer.h"
#include "tests/NavMsg/support/FakeTransferData.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An upload that sends one item per step and records what it did.
class RecordingUpload : public CNavMsgTransfer {
public:
    RecordingUpload() : CNavMsgTransfer(nullptr) { Kind = kNavMsgTransferUpload; }
    void SendNextWaypoint() override
    {
        log.push_back("waypoint");
        // The count includes the waypoint just logged, so with a single waypoint the first call
        // already moves on to phase 2.
        if (++m_sent >= static_cast<int32_t>(WaypointsToSend.size())) SetPhase(2);
    }
    void SendNextRouteItem() override
    {
        // Logged before NextRoute advances, so the entry names the route just sent. With two
        // routes the first call logs "route 0" and keeps the phase, the second logs "route 1" and
        // sets phase 6.
        log.push_back("route " + std::to_string(RouteIndex));
        if (!NextRoute()) SetPhase(6);
    }
    void SendNextTrackItem() override
    {
        log.push_back("tracks");
        SetPhase(8);
    }
    void EndUpload() override { log.push_back("end"); }

    std::vector<std::string> log;

private:
    int32_t m_sent = 0;
};

// Members are destroyed in reverse order, so the library outlives the database and the track list.
class CNavMsgTransferItemsTest : public ::testing::Test {
protected:
    ScopedLibrary m_library;
    FakeWaypointDatabase m_database;
    FakeTrackList m_tracks;
};

TEST_F(CNavMsgTransferItemsTest, AnUploadOfRoutesOnlyGoesStraightToTheRoutes)
{
    m_database.CreateRoute();
    m_database.CreateRoute();
    RecordingUpload upload;
    upload.Database = &m_database;
    upload.RouteTotal = 2;
    upload.Step();
    // One step passed over the empty waypoint category and also sent route 0. Phase 5 stays
    // because route 1 is still to come.
    EXPECT_EQ(upload.Phase(), 5);
    EXPECT_EQ(upload.Progress.ProgressClass, 3);
    EXPECT_EQ(upload.Progress.ItemsTotal, 2);
    upload.Step();
    EXPECT_EQ(upload.Phase(), 6);
    // No track list is set, so this step goes from phase 6 to EndUpload without logging "tracks".
    upload.Step();
    EXPECT_EQ(upload.log, (std::vector<std::string>{"route 0", "route 1", "end"}));
}

TEST_F(CNavMsgTransferItemsTest, AnUploadWalksItsCategoriesInOrder)
{
    FakeWaypoint waypoint(m_database, 0.9, 0.1);
    RecordingUpload upload;
    upload.WaypointsToSend = {&waypoint};
    upload.TrackList = &m_tracks;
    upload.Database = &m_database;                         // without routes: skipped
    upload.Step();
    upload.Step();
    upload.Step();
    EXPECT_EQ(upload.log, (std::vector<std::string>{"waypoint", "tracks", "end"}));

    RecordingUpload nothing;
    // With nothing to send, a step neither calls EndUpload nor leaves phase 0.
    nothing.Step();
    EXPECT_TRUE(nothing.log.empty());
    EXPECT_EQ(nothing.Phase(), 0);
}

TEST_F(CNavMsgTransferItemsTest, AReceivedWaypointEqualToAnExistingOneIsThatOne)
{
    CNavMsgTransfer transfer(nullptr);
    transfer.Database = &m_database;
    INavMsgWaypoint* home = transfer.CreateWaypoint("HOME", "jetty", 0.91, 0.08, 25.0F);
    EXPECT_EQ(transfer.Progress.Waypoints, 0);                 // -1 (not counted) + 1
    // The name matches without regard to case, and neither the empty comment nor the -1 in place
    // of 25 prevents the match. The existing waypoint is returned and not counted again.
    EXPECT_EQ(transfer.CreateWaypoint("home", "", 0.91, 0.08, -1.0F), home);
    EXPECT_EQ(m_database.WaypointCount(), 1);
    EXPECT_EQ(transfer.Progress.Waypoints, 0);
    // The same name is not enough: a difference of 1e-7 in one coordinate makes a second waypoint.
    EXPECT_NE(transfer.CreateWaypoint("HOME", "", 0.91, 0.0800001, -1.0F), home);
    EXPECT_EQ(m_database.WaypointCount(), 2);

    const std::string tooLong(300, 'W');
    // Only a part of the message is compared; the rest of the text around it is left open.
    const std::string message = ExceptionMessageOf([&] { transfer.CreateWaypoint(tooLong.c_str(), "", 0.0, 0.0, -1.0F); });
    EXPECT_NE(message.find("(CNavMsgTransfer::CreateWaypoint: Cannot set waypoint name to 'WWW"), std::string::npos)
        << message;
}

TEST_F(CNavMsgTransferItemsTest, ReceivedRoutesAreNamedAndAnEmptyOneIsDeleted)
{
    CNavMsgTransfer transfer(nullptr);
    transfer.Database = &m_database;
    INavMsgWaypoint* point = m_database.CreateWaypointAt(0.9, 0.1);
    // The number 3 and the name HARBOUR each come with a true flag and both enter the route's
    // name. The second route passes false for both, so its name falls back to the count, which is
    // 2 by then.
    auto* first = static_cast<FakeRoute*>(transfer.CreateRoute(3, true, "HARBOUR", true, "GPSMAP 60"));
    EXPECT_EQ(first->Name, "GPSMAP 60 - Route 3 - HARBOUR");
    transfer.AddRoutePoint(*point, 50.0);
    EXPECT_EQ(first->PointCount(), 1);
    auto* second = static_cast<FakeRoute*>(transfer.CreateRoute(0, false, "", false, "GPSMAP 60"));
    EXPECT_EQ(second->Name, "GPSMAP 60 - Route 2");           // the count of routes
    transfer.EndRoute();                                       // no points: deleted
    // The first route has a point and survives the creation of the second; only the empty second
    // one is gone.
    EXPECT_EQ(m_database.RouteCount(), 1);
    EXPECT_EQ(transfer.CurrentRoute, nullptr);
}

TEST_F(CNavMsgTransferItemsTest, AReceivedTrackWithOnePointIsDiscarded)
{
    CNavMsgTransfer transfer(nullptr);
    transfer.TrackList = &m_tracks;
    transfer.CreateTrack(1, true, "", false, "eTrex");
    transfer.AddTrackPoint({45000.5, 0.9, 0.1});
    // Creating a track ends the one before it, so the discard happens here without a call of
    // EndTrack.
    transfer.CreateTrack(2, true, "", false, "eTrex");         // the first had one point
    EXPECT_EQ(m_tracks.Count(), 1);
    EXPECT_EQ(m_tracks.Tracks[0]->Name, "eTrex - Track 2");
    transfer.AddTrackPoint({0.0, 0.9, 0.1});
    transfer.AddTrackPoint({0.0, 0.9, 0.2});
    EXPECT_FALSE(m_tracks.Tracks[0]->Timed);                   // the first point had no time
    transfer.EndTrack();
    EXPECT_EQ(m_tracks.Count(), 1);                            // two points: kept
    transfer.CreateTrack(3, true, "", false, "eTrex");
    transfer.AddTrackPoint({1.0, 0.9, 0.3});
    transfer.EndTrack();
    // The third track had one point and went at EndTrack, which leaves the two-point track alone
    // in the list.
    EXPECT_EQ(m_tracks.Count(), 1);

    transfer.CreateTrack(4, true, "", false, "eTrex");
    // A track that no longer records refuses the point: AddTrackPoint throws, and the track stays
    // empty.
    m_tracks.Tracks.back()->Recording = false;
    const std::string message = ExceptionMessageOf([&] { transfer.AddTrackPoint({1.0, 0.9, 0.3}); });
    EXPECT_EQ(message.rfind("QvNavMsgTransfer(", 0), 0U) << message;
    EXPECT_EQ(m_tracks.Tracks.back()->PointCount(), 0);
}

} // namespace

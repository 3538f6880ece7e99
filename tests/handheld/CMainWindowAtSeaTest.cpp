// The whole main window at sea, on the headless display, with its GPS on a
// pseudo-terminal ("COM1:") fed with a real receiver's log: a receiver
// whose date is years before the clock after a simulator session records
// its whole track; a GPS that falls silent is shown as not current (panel,
// boat, communication icon) until data comes back; a port that is absent
// or cannot be opened is reported and ends the communication; a cable
// pulled while another instrument sends is told from the view channel while
// the other instrument's data keeps coming, with nothing on top of the
// warning, and its answer ends the communication; the port in use looks
// present in the GPS settings and is the GPS autodetect finds;
// the simulator panel stays above the chart after a menu; a tap on the info
// panel's values switches it; a receiver that corrects its date loses no
// point, also while the card refuses the track.
#include "handheld/wnd/GPSAutodetectForm.h"
#include "handheld/wnd/GPSSettingsForm.h"
#include "handheld/wnd/MainMenu.h"
#include "handheld/wnd/MainWindow.h"
#include "handheld/wnd/NavInfoPanel.h"
#include "handheld/wnd/SimulatorPanel.h"

#include "QvLibC/Base/QvFileMode.h"
#include "QvLibC/Base/QvFileStream.h"
#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/ChartView/QvNavChartView.h"
#include "QvLibC/ChartView/QvNavChartViewerControl.h"
#include "QvLibC/ChartView/QvOwnShipLayer.h"
#include "QvLibC/ChartView/QvWaypointLayer.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/Nav/QvAisTargetList.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/Nav/QvNavScheduler.h"
#include "QvLibC/Nav/QvNavSchedulerChannel.h"
#include "QvLibC/Nav/QvNavTrack.h"
#include "QvLibC/Nav/QvTrackPoint.h"
#include "QvLibC/NavMsg/QvGPSClock.h"
#include "QvLibC/NavMsg/QvNMEASimulatorPort.h"
#include "QvLibC/NavMsg/QvNavMsgAISReceiver.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "QvLibC/NavMsg/QvNavMsgGPS.h"
#include "QvLibC/NavMsg/QvNavMsgPort.h"
#include "QvLibC/NavMsg/QvSerialPort.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvImage.h"
#include "QvLibC/UI/QvLabel.h"
#include "QvLibC/UI/QvMessageDialog.h"
#include "tests/MXJ2/ChartViewFixture.h"
#include "tests/MXJ2/MXJ2TestCharts.h"
#include "tests/Nav/support/SimulatorVoyage.h"
#include "tests/UI/DialogBench.h"
#include "tests/handheld/AtSeaFixture.h"
#include "tests/handheld/LeftOpenBox.h"
#include "tests/handheld/ProgramWindow.h"
#include "tests/handheld/SerialFormsFixture.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/CapturedMessageBoxes.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/GoldenPicture.h"
#include "tests/support/NMEASentencePositions.h"
#include "tests/support/ScopedFileFaults.h"
#include "tests/support/ScopedRegistrySaveFaults.h"
#include "tests/support/ScreenColours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <numbers>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace {

// Track points are whole units of 1/63,781,370 rad.
constexpr double kAtSeaTrackUnit = 1.0 / 63781370.0;

// An RMC sentence ("...\r\n") with its date moved by `days`, as a receiver
// with the week-rollover fault (1024 weeks back) would send it; other
// sentences as they are.
std::string WithRMCDateMoved(const std::string& sentence, int days)
{
    if (sentence.compare(3, 3, "RMC") != 0) return sentence;
    std::vector<std::string> fields;
    const std::string body = sentence.substr(1, sentence.find('*') - 1);
    for (std::size_t start = 0;;) {
        const std::size_t comma = body.find(',', start);
        fields.push_back(body.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    std::string& date = fields.at(9);   // ddmmyy
    const std::chrono::year_month_day day{std::chrono::sys_days{std::chrono::year_month_day{
                                              std::chrono::year{2000 + std::stoi(date.substr(4, 2))},
                                              std::chrono::month{static_cast<unsigned>(std::stoi(date.substr(2, 2)))},
                                              std::chrono::day{static_cast<unsigned>(std::stoi(date.substr(0, 2)))}}} +
                                          std::chrono::days{days}};
    char text[32];
    std::snprintf(text, sizeof text, "%02u%02u%02d", static_cast<unsigned>(day.day()),
                  static_cast<unsigned>(day.month()), static_cast<int>(day.year()) % 100);
    date = text;
    std::string moved = fields[0];
    for (std::size_t i = 1; i < fields.size(); ++i) moved += "," + fields[i];
    return AtSeaSentence(moved);
}

// Pixels from the boat's position that its symbol may cover: the farthest
// point of the boat symbol (reference pixels, drawn at scale 1 by the
// simple marker the program uses) and the smoothed outline's width.
double BoatSymbolReach()
{
    double reach = 0.0;
    if (BoatSymbol != nullptr)
        for (int32_t i = 0; i < BoatSymbol->Count(); ++i)
            reach = std::max(reach, std::hypot((*BoatSymbol)[i].x, (*BoatSymbol)[i].y));
    return reach + 3.0;
}

// Whether the screen (ScreenColours) shows a track's red (a new track's
// colour, drawn smoothed: nearly pure red at the line's middle) within 2
// pixels of `pixel`.
bool TrackRedNear(const std::vector<uint32_t>& screen, const CPoint2D& pixel)
{
    const platform::Surface& surface = platform::ScreenSurface();
    const auto cx = static_cast<int32_t>(std::lround(pixel.x));
    const auto cy = static_cast<int32_t>(std::lround(pixel.y));
    for (int32_t y = std::max(cy - 2, 0); y <= std::min(cy + 2, surface.Height() - 1); ++y)
        for (int32_t x = std::max(cx - 2, 0); x <= std::min(cx + 2, surface.Width() - 1); ++x)
        {
            const uint32_t colour = screen[static_cast<std::size_t>(y * surface.Width() + x)];
            const uint32_t red = colour >> 16 & 0xFF, green = colour >> 8 & 0xFF, blue = colour & 0xFF;
            if (red >= 0xD0 && green <= 0x40 && blue <= 0x40) return true;
        }
    return false;
}

bool AtSeaSamePosition(const CGeoPos& a, const CGeoPos& b)
{
    return std::fabs(a.latitude - b.latitude) <= kAtSeaTrackUnit &&
           std::fabs(a.longitude - b.longitude) <= kAtSeaTrackUnit;
}

class CMainWindowAtSeaTest : public AtSeaFixture {
protected:
    // The GPS's data time-out as its device channel sees it, on a
    // handheld's counter (3,686,400 ticks a second; the test process never
    // started the high-resolution clock): the tick 11 s after the last data.
    void LetTheGPSFallSilent()
    {
        CNavMsgGPS& gps = *m_window->Boat().GPS();
        const double saved = std::exchange(CHighResolutionClock::SecondsPerTick, 1.0 / 3686400.0);
        gps.CheckDataTimeout(gps.LastReceiveTime() + static_cast<int64_t>((gps.DataTimeout + 1.0) * 3686400.0));
        CHighResolutionClock::SecondsPerTick = saved;
        ASSERT_NE(gps.NoDataState(), kNavMsgDataFlowing);
        PumpQueuedMessages();
    }
    CMessageDialog* NoPositionQuestion() const { return m_window->NoPositionWarning(); }
};

// A skipper ends a simulator session and connects the boat's receiver,
// whose log is from August 2018 (a B&G chart plotter underway at 5.6 kn):
// every fix is dated by the receiver, and the recording holds the whole
// run, in memory and in "Track.trk", every point one of the log's own.
TEST_F(CMainWindowAtSeaTest, AReceiverDatedYearsBeforeTheClockAfterTheSimulatorRecordsItsWholeTrack)
{
    CMainWindow& window = Show(1, false, true);
    ASSERT_EQ(window.Boat().GetState(), CNavBoat::Running) << "the simulator runs";
    ASSERT_TRUE(PumpUntil([] { return GPSClock->DateMode() == GPSDateMode::FromGPS; }, 10000))
        << "the simulator's RMC dated the clock by today";
    window.StopCommunication(true);
    StartGPS();
    const ReceiverLog log = ReadReceiverLog("receivers/bundg_zeus_9.log");
    ASSERT_GT(log.sentences.size(), 100U);
    for (const std::string& sentence : log.sentences) Send(sentence);

    const CNavTrack* track = window.Boat().RecordingTrack;
    ASSERT_NE(track, nullptr);
    // The recording rule keeps the turns and speed changes of the run (one
    // point only, before: every later fix was dropped as dated by the old
    // clock).
    ASSERT_GE(track->Count(), 5);
    constexpr double k2018August20 = 43332.0;
    EXPECT_GE(track->Point(0).time, k2018August20) << "dated by the receiver, not by the computer";
    EXPECT_LT(track->Point(0).time, k2018August20 + 1.0);
    for (int32_t i = 0; i < track->Count(); ++i) {
        SCOPED_TRACE(i);
        bool inLog = false;
        for (const CGeoPos& p : log.positions) inLog = inLog || AtSeaSamePosition(TrackPointPosition(track->Point(i)), p);
        EXPECT_TRUE(inLog);
    }
    const CGeoPos last = window.Boat().GPS()->Position().value;
    EXPECT_TRUE(AtSeaSamePosition(TrackPointPosition(track->Point(track->Count() - 1)), last));
    const CStr path = track->Path();
    const int32_t recorded = track->Count();
    window.StopCommunication(true);
    CNavTrack loaded(CNavTrack::WriteFile::No);
    int32_t error = -1;
    loaded.LoadFile(path, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(loaded.Count(), recorded) << "the file holds every point";
}

// The GPS falls silent and the skipper answers Yes, keep waiting: after
// the data time-out the panel's texts turn red with no course and speed,
// the boat is drawn without a position and the communication icon greys;
// the next sentence brings it all back.
TEST_F(CMainWindowAtSeaTest, AGPSThatFallsSilentIsShownAsNotCurrentUntilDataComesBack)
{
    WriteDemoChartSet();
    CMainWindow& window = Show(1, false);
    StartGPS();
    // Two fixes on the demo charts, 5 kn north-east, the second sent once
    // the boat has taken the first, as from a receiver that reports once a
    // second (whether the boat takes both fixes in one navigation tick or in
    // two changes the vectors it draws, so the picture would otherwise
    // depend on how fast this machine passes the sentences on).
    // Each wait ends once the boat holds the fix just sent (its position
    // the sentence's, decoded here), not merely some valid position.
    auto sendAndWaitForTheBoat = [&](const std::string& sentence) {
        const std::optional<CGeoPos> fix = NMEASentencePosition(sentence);
        ASSERT_TRUE(fix.has_value()) << sentence;
        Send(sentence);
        ASSERT_TRUE(PumpUntil([&] {
            return window.Boat().PositionValid() && AtSeaSamePosition(window.Boat().Position(), *fix) &&
                   OwnShipPositionValid(window.Boat());
        }, 5000)) << sentence;
    };
    sendAndWaitForTheBoat(AtSeaSentence("GPRMC,120000,A,5257.600,N,00446.800,E,5.0,45.0,170524,,,A"));
    sendAndWaitForTheBoat(AtSeaSentence("GPRMC,120001,A,5257.601,N,00446.801,E,5.0,45.0,170524,,,A"));
    if (HasFatalFailure()) return;
    const CNavInfoPanel& panel = window.InfoPanel();
    window.InfoPanel().UpdateFixColour(window.Boat());
    window.InfoPanel().UpdateValues(window.Boat(), window.Settings());
    ASSERT_EQ(panel.Latitude()->TextColour, kInfoPanelFixColour);
    ASSERT_NE(panel.CourseValue()->Text, CStr("---"));
    ASSERT_TRUE(window.CommunicationIcon()->Enabled);

    LetTheGPSFallSilent();
    ASSERT_NE(NoPositionQuestion(), nullptr);
    QueueTap(*NoPositionQuestion()->Buttons()[0]);   // Yes: keep the communication open
    PumpQueuedMessages();
    ASSERT_EQ(window.Boat().GetState(), CNavBoat::Running);
    for (const CLabel* label : {panel.Latitude(), panel.Longitude(), panel.CourseValue(), panel.SpeedValue()})
        EXPECT_EQ(label->TextColour, kInfoPanelNoFixColour) << label->Text.Text();
    EXPECT_EQ(panel.CourseValue()->Text, CStr("---")) << "no course from a silent GPS";
    EXPECT_EQ(panel.SpeedValue()->Text, CStr("---"));
    EXPECT_TRUE(window.Boat().GPSDataStale());
    EXPECT_FALSE(OwnShipPositionValid(window.Boat())) << "the boat in the no-position style";
    EXPECT_FALSE(window.CommunicationIcon()->Enabled) << "the icon says no data";

    // The picture a skipper sees (chart, boat in the no-position colours, red
    // panel, grey icon), the view centred on the last position, every tile in.
    window.View().GotoPosition(window.Boat().Position(), window.View().ViewCentrePixel());
    window.ChartControl().Invalidate();
    ASSERT_TRUE(PumpUntilTilesLoaded(window.TileManager()));
    const platform::Surface& screen = platform::ScreenSurface();
    CBmp32 picture(screen.Width(), screen.Height());
    for (int32_t y = 0; y < screen.Height(); ++y)
        std::memcpy(picture.Row(y), screen.Row(y), static_cast<size_t>(screen.Width()) * 4);
    auto areaOf = [](const CControl& control) {
        const platform::PixelPoint o = control.GetOrigin();
        return GoldenTextArea{CRectI{o.x, o.y, o.x + control.Width(), o.y + control.Height()}};
    };
    const GoldenTextArea text[] = {areaOf(*panel.CourseCaption()), areaOf(*panel.CourseValue()),
                                   areaOf(*panel.SpeedValue()), areaOf(*panel.SpeedUnit()),
                                   areaOf(*panel.PositionCaption()), areaOf(*panel.Latitude()),
                                   areaOf(*panel.Longitude())};
    EXPECT_TRUE(MatchesGoldenPicture(picture, std::string(QV_SOURCE_DIR) + "/tests/fixtures/handheld/stale-gps.png",
                                     text, "stale-gps.actual.png"));

    Send(AtSeaSentence("GPRMC,120030,A,5257.650,N,00446.850,E,5.0,45.0,170524,,,A"));
    PumpQueuedMessages();
    EXPECT_FALSE(window.Boat().GPSDataStale());
    EXPECT_EQ(panel.Latitude()->TextColour, kInfoPanelFixColour);
    EXPECT_TRUE(window.CommunicationIcon()->Enabled);
    EXPECT_TRUE(OwnShipPositionValid(window.Boat()));
    window.StopCommunication(false);
}

// A stored COM "Open" on a port that is not there, and "Start
// communication" on one: communication off at once (and stored so), the
// device-error message naming the port that could not be opened from the
// view channel, no question about missing data, nothing left open.
TEST_F(CMainWindowAtSeaTest, APortThatCannotBeOpenedIsReportedAndEndsTheCommunication)
{
    SetSerialPorts({1, 2});   // COM2 is listed but its device does not exist
    SetAvailableLanguages(7);
    struct Row {
        const char* name;
        int32_t port;
        bool atStart;
        int32_t language;
        const char* message;
    };
    const Row rows[] = {
        {"not_in_the_device_at_start", 9, true, LanguageEnglish,
         "The communication with the GPS has stopped.\n\nCannot open the device (COM9:)"},
        {"unopenable_at_start", 2, true, LanguageEnglish,
         "The communication with the GPS has stopped.\n\nCannot open the device (COM2:)"},
        {"not_in_the_device_on_start_communication", 9, false, LanguageEnglish,
         "The communication with the GPS has stopped.\n\nCannot open the device (COM9:)"},
        {"unopenable_on_start_communication_in_dutch", 2, false, LanguageDutch,
         "De communicatie met de GPS is uitgevallen.\n\nKan het apparaat niet openen (COM2:)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetLanguage(row.language);
        CapturedMessageBoxes captured;
        CMainWindow& window = Show(row.port, row.atStart);
        if (!row.atStart) window.StartCommunication();
        PumpQueuedMessages();
        EXPECT_EQ(window.Boat().GetState(), CNavBoat::Stopped) << "the start ends at once";
        CNavSchedulerChannel tick = OneSecondTick();
        window.OnTickView(&tick);
        std::vector<CapturedMessageBox> boxes = captured.Take();
        const std::string stopped = GetLanguageString(kMainWindowCommunicationStopped).Text();
        std::erase_if(boxes, [&](const CapturedMessageBox& box) { return !box.text.starts_with(stopped); });
        ASSERT_EQ(boxes.size(), 1U) << "the device-error message";
        EXPECT_EQ(boxes[0].text, row.message);
        EXPECT_EQ(window.Boat().GetState(), CNavBoat::Stopped);
        EXPECT_FALSE(CSettings(*m_registry).Open) << "\"Start communication\" is offered again";
        EXPECT_FALSE(window.CommunicationIcon()->Enabled);
        EXPECT_EQ(NoPositionQuestion(), nullptr);
        EXPECT_EQ(window.Boat().GPS()->OpenState(), kNavMsgDeviceClosed);
        uint32_t rate = 0;
        EXPECT_FALSE(FindOpenSerialPort(row.port, rate)) << "nothing left open";
        m_window.reset();
    }
    SetLanguage(LanguageEnglish);
}

// AIS messages of the public examples with their published decode: the
// sentence as the receiver relayed it, and the vessel's MMSI.
struct AisExample {
    std::string sentence;
    uint32_t mmsi;
};

// The examples of the position reports (types 1, 3 and 18), each ended by
// CR LF without the receiver's tag fields after the checksum.
std::vector<AisExample> ReadAisPositionReports()
{
    const std::string folder = std::string(QV_SOURCE_DIR) + "/tests/fixtures/ais/";
    std::ifstream sentences(folder + "typeexamples.nmea");
    std::ifstream decodes(folder + "typeexamples.json");
    std::vector<AisExample> examples;
    std::string sentence;
    std::string decode;
    while (std::getline(sentences, sentence) && std::getline(decodes, decode)) {
        auto number = [&](const std::string& key) {
            const std::size_t at = decode.find("\"" + key + "\": ");
            return at == std::string::npos ? 0U : static_cast<uint32_t>(std::stoul(decode.substr(at + key.size() + 4)));
        };
        const uint32_t type = number("type");
        if (type != 1 && type != 3 && type != 18) continue;
        examples.push_back({sentence.substr(0, sentence.find('*') + 3) + "\r\n", number("mmsi")});
    }
    return examples;
}

// The cable of one instrument is pulled while the other keeps sending: the
// GPS on COM1 and an AIS receiver on COM2, each on its own port. The port's
// failure reaches the main window inside the delivery of the ports' events,
// where the "communication has stopped" box stopped the delivery of every
// port's data for as long as it was open, while the scheduler went on and
// opened the no-position question or a storage box on top of it. Now the
// failed instrument is shown at once (the GPS's: grey icon, no-position
// boat), the warning comes from the view channel (it closes a no-position
// question that was open: the failure answers it), the other instrument's
// data keeps coming while it is open, nothing opens on top of it (a GPS
// falling silent, a setting that cannot be saved: told after, if still
// due), and its answer ends the communication.
TEST_F(CMainWindowAtSeaTest, ACablePulledWhileTheOtherInstrumentSendsIsToldWithoutStoppingItsData)
{
    const std::vector<AisExample> ais = ReadAisPositionReports();
    ASSERT_EQ(ais.size(), 3U);
    struct Row {
        const char* name;
        bool gpsPulled;          // else the AIS receiver's cable
        bool questionOpen;       // the GPS has been silent: the no-position question is open at the pull
    };
    const Row rows[] = {{"gps_cable_pulled_while_ais_sends", true, false},
                        {"ais_cable_pulled_while_gps_sends", false, false},
                        {"ais_cable_pulled_while_the_question_is_open", false, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PseudoTerminal gpsPort;
        PseudoTerminal aisPort;
        gpsPort.Register("COM1:");
        aisPort.Register("COM2:");
        CMainWindow& window = Show(1, false);
        // The channels run when the test says, as once a second.
        window.Scheduler().Timer().Enabled = false;
        window.Scheduler().Timer().UpdateTimer();
        auto tick = [&] {
            CNavSchedulerChannel channel = OneSecondTick();
            window.OnTickDevices(&channel);
            window.OnTickView(&channel);
        };
        CNavMsgAISReceiver& receiver = *window.Boat().AISReceivers().Real;
        int32_t error = -1;
        receiver.SetPort(window.DeviceManager().GetPort(CStr("COM2:")), error);
        ASSERT_EQ(error, 0);
        receiver.SetEnabled(true);
        StartGPS();
        if (HasFatalFailure()) return;
        int fixes = 0;
        auto sendFix = [&] {
            char body[128];
            std::snprintf(body, sizeof body, "GPRMC,1200%02d,A,5257.6%02d,N,00446.8%02d,E,5.0,45.0,170524,,,A", fixes,
                          fixes, fixes);
            ++fixes;
            const int before = m_handled;
            gpsPort.Send(AtSeaSentence(body));
            return PumpUntil([&] { return m_handled > before; }, 5000);
        };
        size_t aisSent = 0;
        auto sendAis = [&] {
            const AisExample& example = ais.at(aisSent++);
            aisPort.Send(example.sentence);
            CAisTarget* target = nullptr;
            return PumpUntil([&] { return window.Boat().AisTargets().FindByMmsi(example.mmsi, target) >= 0; }, 5000);
        };
        ASSERT_TRUE(sendFix());
        tick();
        ASSERT_TRUE(window.CommunicationIcon()->Enabled);

        struct Seen {
            bool dataCame;
            bool running;
            bool question;
            int dialogs;
        };
        std::vector<Seen> seen;
        std::optional<ScopedRegistrySaveFaults> fullCard;
        CGeoPos boatBefore = window.Boat().Position();
        const std::string stopped = GetLanguageString(kMainWindowCommunicationStopped).Text();
        constexpr int kStepsOpen = 3;
        bool stalled = false;     // data that does not come waits five seconds: once is enough
        LeftOpenBox box([this](const CControl& control) { QueueTap(control); }, stopped, kStepsOpen, [&] {
            if (stalled) return;
            // What the screen shows with the box since it opened or since the
            // last step (the box's OK is tapped only when it is alone).
            Seen now{false, false, window.NoPositionWarning() != nullptr, VisibleMessageDialogs()};
            if (seen.empty()) {
                // The card is full: a setting the skipper changes is not saved.
                fullCard.emplace(platform::kErrorDiskFull);
                window.Settings().SetNavigationType(window.Settings().NavigationType == 0 ? 1 : 0);
            }
            bool dataCame = row.gpsPulled ? sendAis() : sendFix();
            tick();
            if (!row.gpsPulled) {
                dataCame = dataCame && !PositionsEqual(window.Boat().Position(), boatBefore);
                boatBefore = window.Boat().Position();
            }
            stalled = !dataCame;
            if (seen.size() + 1 == kStepsOpen) {
                // The GPS in use falls silent; the card has room again.
                if (!row.gpsPulled) window.Boat().GPS()->SetDataTimeoutState(kNavMsgDataStopped);
                fullCard.reset();
            }
            now.dataCame = dataCame;
            now.running = window.Boat().GetState() == CNavBoat::Running;
            seen.push_back(now);
        });
        if (row.questionOpen) window.Boat().GPS()->SetDataTimeoutState(kNavMsgDataStopped);
        std::optional<CapturedMessageBoxes> captured(std::in_place);
        (row.gpsPulled ? gpsPort : aisPort).CloseBoth();
        CNavMsgDevice& pulled = row.gpsPulled ? static_cast<CNavMsgDevice&>(*window.Boat().GPS()) : receiver;
        ASSERT_TRUE(PumpUntil([&] { return pulled.OpenState() == kNavMsgDeviceClosed; }, 5000));
        EXPECT_EQ(box.Shown(), 0) << "not from inside the port's report";
        const bool gpsCurrent = !row.gpsPulled && !row.questionOpen;
        EXPECT_EQ(window.CommunicationIcon()->Enabled, gpsCurrent) << "the pulled GPS is shown at once";
        EXPECT_EQ(OwnShipPositionValid(window.Boat()), gpsCurrent);
        EXPECT_EQ(NoPositionQuestion() != nullptr, row.questionOpen);
        tick();
        ASSERT_EQ(box.Shown(), 1) << "told from the view channel";
        EXPECT_EQ(box.Caption(), "Warning");
        EXPECT_EQ(seen.size(), size_t{kStepsOpen}) << "stalled at the step that saw no data";
        for (size_t step = 0; step < seen.size(); ++step) {
            SCOPED_TRACE(step);
            EXPECT_TRUE(seen[step].dataCame) << "the other instrument's data keeps coming";
            EXPECT_TRUE(seen[step].running);
            EXPECT_FALSE(seen[step].question) << "no question on top of the warning";
            EXPECT_EQ(seen[step].dialogs, 1);
        }
        EXPECT_TRUE(box.OnTop().empty()) << box.OnTop().front();

        // The answer ends the communication, stored; then the setting that
        // was not saved is told, once; the silent GPS is no question any more.
        EXPECT_EQ(window.Boat().GetState(), CNavBoat::Stopped);
        EXPECT_FALSE(CSettings(*m_registry).Open);
        EXPECT_EQ(NoPositionQuestion(), nullptr);
        if (row.gpsPulled) {
            // Course and speed ended with the GPS: neither is left standing.
            EXPECT_EQ(window.InfoPanel().CourseValue()->Text, CStr("---"));
            EXPECT_EQ(window.InfoPanel().SpeedValue()->Text, CStr("---"));
        }
        for (int second = 0; second < 3; ++second) tick();
        std::vector<CapturedMessageBox> boxes = captured->Take();
        captured.reset();
        ASSERT_EQ(boxes.size(), 1U);
        EXPECT_EQ(boxes[0].text, GetLanguageString(kMainWindowSettingsNotSaved).Text());
        EXPECT_EQ(box.Shown(), 1);
        EXPECT_FALSE(window.CommunicationIcon()->Enabled);
        uint32_t rate = 0;
        EXPECT_FALSE(FindOpenSerialPort(1, rate)) << "nothing left open";
        EXPECT_FALSE(FindOpenSerialPort(2, rate));
        m_window.reset();
    }
}

// While the GPS runs on COM1 the settings show its port and rate as
// present (not red, the rate picker filled), and the autodetect reports
// it as the GPS in use instead of failing to open it a second time.
TEST_F(CMainWindowAtSeaTest, ThePortInUseIsPresentInTheSettingsAndFoundByTheAutodetect)
{
    CMainWindow& window = Show(1, false);
    StartGPS();
    Send(AtSeaSentence("GPRMC,120000,A,5257.600,N,00446.800,E,5.0,45.0,170524,,,A"));
    ASSERT_TRUE(window.Boat().GPS()->Position().valid);

    {
        CGPSSettingsForm form(GetLanguageString(kGPSSettingsCaption), &window, window.Settings(),
                              CGPSSettingsForm::NoModalLoop{});
        EXPECT_TRUE(form.Choice().PortPresent());
        EXPECT_FALSE(form.Choice().baudRates.empty()) << "the rate picker offers the rates";
        EXPECT_TRUE(form.Choice().BaudRateSettable()) << "4800 bps, the rate it runs at";
        form.SetVisible(true);
        PumpQueuedMessages();
        const TextInk ink = InkOf(*form.PortButton());
        EXPECT_EQ(ink.red, 0) << "nothing in red";
        EXPECT_GT(ink.dark, 0);
    }

    CGPSAutodetectForm detect(GetLanguageString(kGPSAutodetectCaption), &window, &window.Boat());
    detect.SetListenTime(0.05F);
    DialogScript script;
    std::string status;
    bool applicable = false;
    script.Then([&] {
        status = detect.StatusLabel()->Text.Text();
        applicable = detect.ApplyButton()->Enabled;
        QueueTap(*detect.ApplyButton());
    });
    script.Start();
    EXPECT_EQ(detect.ShowModal(), kModalOK);
    EXPECT_EQ(status, "GPS found at COM1, 4800 baud.");
    EXPECT_TRUE(applicable);
    EXPECT_EQ(detect.Result().PortNumber, 1);
    EXPECT_EQ(detect.Result().BaudRate, 4800U);
    EXPECT_EQ(window.Boat().GetState(), CNavBoat::Running) << "the GPS kept its port";
    window.StopCommunication(false);
}

// Any menu opened and closed while the simulator runs: its panel (the only
// way to steer and stop it) is still above the chart, and a tap on it
// reaches it.
TEST_F(CMainWindowAtSeaTest, TheSimulatorPanelStaysAboveTheChartAfterAMenu)
{
    CMainWindow& window = Show(1, false, true);
    ASSERT_NE(window.SimulatorPanel(), nullptr);
    DialogScript script;
    script.Then([&] { QueueTap(*window.MenuButton()); });
    script.Then([&] {
        auto* menu = dynamic_cast<CMainMenu*>(ActiveWindow);
        ASSERT_NE(menu, nullptr);
        QueueTap(*menu->CloseButton());
    });
    script.Start();
    PumpQueuedMessages();
    ASSERT_EQ(dynamic_cast<CMainMenu*>(ActiveWindow), nullptr) << "the menu closed";
    CSimulatorPanel& panel = *window.SimulatorPanel();
    const std::vector<platform::WindowHandle> z = platform::VisibleWindowsInZOrder();
    const auto mainAt = std::find(z.begin(), z.end(), window.GetWindowHandle());
    const auto panelAt = std::find(z.begin(), z.end(), panel.GetWindowHandle());
    ASSERT_NE(panelAt, z.end()) << "the panel is still shown";
    EXPECT_GT(panelAt - mainAt, 0) << "above the main window";
    const CStr rudderBefore = panel.RudderValue()->Text;
    QueueTap(*panel.StepButton(CSimulatorPanel::RudderRight5));
    PumpQueuedMessages();
    EXPECT_NE(panel.RudderValue()->Text, rudderBefore) << "the tap reached the panel";
    window.StopCommunication(false);
}

// A tap on a value (the COG figure, the latitude), not only on the blank
// parts, switches between course and speed and the position.
TEST_F(CMainWindowAtSeaTest, ATapOnAValueOfTheInfoPanelSwitchesItsLabelSet)
{
    CMainWindow& window = Show(1, false);
    const CNavInfoPanel& panel = window.InfoPanel();
    struct Row {
        const char* name;
        const CLabel* tapped;
        int32_t typeAfter;
    };
    const Row rows[] = {
        {"course_value", panel.CourseValue(), 1},
        {"latitude", panel.Latitude(), 0},
        {"speed_value", panel.SpeedValue(), 1},
        {"longitude", panel.Longitude(), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.tapped->Visible());
        QueueTap(*row.tapped);
        PumpQueuedMessages();
        EXPECT_EQ(window.Settings().NavigationType, row.typeAfter);
        EXPECT_EQ(CSettings(*m_registry).NavigationType, row.typeAfter);
    }
}

// A log replayed in a loop (a boat's instrument network, 2014, 2 min 21 s
// of fixes, sent again and again as a replay tool at full speed does): its
// time goes back at every loop, and each loop goes on from there, a new
// time base. The recording starts again at the second loop (the first kept
// under its dated name) and, within ten minutes of the handheld's clock,
// not again: two files, not one a loop, and each said once.
TEST_F(CMainWindowAtSeaTest, ALogLoopingBackwardsMakesAFileMoreOnlyOnceInTenMinutes)
{
    CMainWindow& window = Show(1, false);
    StartGPS();
    const ReceiverLog log = ReadReceiverLog("instruments/gofree-merrimac.log");
    ASSERT_GT(log.sentences.size(), 500U);
    CapturedLog lines;
    constexpr int kLoops = 6;
    for (int loop = 0; loop < kLoops; ++loop)
        for (const std::string& sentence : log.sentences) Send(sentence);

    const CNavTrack* track = window.Boat().RecordingTrack;
    ASSERT_NE(track, nullptr);
    ASSERT_GE(track->Count(), 2);
    constexpr double k2014April16 = 41745.0;
    EXPECT_GE(track->Point(0).time, k2014April16 + (19 * 3600 + 57 * 60 + 19) / 86400.0 - 1e-6);
    EXPECT_LE(track->Point(track->Count() - 1).time, k2014April16 + (19 * 3600 + 59 * 60 + 40) / 86400.0 + 1e-6)
        << "one loop";
    std::vector<std::string> files;
    const std::string folder = std::string(kFixtureProgramFolder) + "Tracks";
    for (const auto& entry : std::filesystem::directory_iterator(m_toolkit.Device().Host(folder)))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"2014-04-16 19.57.20.trk", "Track.trk"}))
        << "the first loop and the recording, not one a loop";
    EXPECT_EQ(lines.LinesWith("the GPS time went back").size(), 2U) << "the restart, then the loops left out";
    EXPECT_EQ(lines.LinesWith("recording starts again").size(), 1U);
    EXPECT_TRUE(lines.LinesWith("jumped").empty());
    window.StopCommunication(false);
}

// A receiver with the week-rollover fault dates its fixes 1024 weeks back
// (1999 for a run in August 2018), then corrects itself underway: the
// recording starts again at the right date, and the part before, kept in
// its dated file, is still drawn on the chart with the new part.
TEST_F(CMainWindowAtSeaTest, AfterADateJumpTheEarlierPartIsStillDrawn)
{
    WriteDemoChartSet();
    CMainWindow& window = Show(1, false);
    StartGPS();
    const ReceiverLog log = ReadReceiverLog("receivers/bundg_zeus_9.log");
    ASSERT_GT(log.sentences.size(), 100U);
    const std::size_t half = log.sentences.size() / 2;
    constexpr int kWeekRollover = -7168;   // days
    for (std::size_t i = 0; i < half; ++i) Send(WithRMCDateMoved(log.sentences[i], kWeekRollover));
    const CNavTrack* recording = window.Boat().RecordingTrack;
    ASSERT_NE(recording, nullptr);
    const int32_t before = recording->Count();
    ASSERT_GE(before, 2);
    for (std::size_t i = half; i < log.sentences.size(); ++i) Send(log.sentences[i]);

    constexpr double k1999January4 = 36164.0;
    constexpr double k2018August20 = 43332.0;
    ASSERT_EQ(window.Tracks().Count(), 1) << "the part before the jump is shown";
    const CNavTrack& earlier = *window.Tracks().Track(0);
    EXPECT_EQ(earlier.Count(), before);
    EXPECT_GE(earlier.Point(0).time, k1999January4);
    EXPECT_LT(earlier.Point(0).time, k1999January4 + 1.0);
    recording = window.Boat().RecordingTrack;
    ASSERT_GE(recording->Count(), 2);
    EXPECT_GE(recording->Point(0).time, k2018August20) << "the new part is dated by the corrected receiver";
    EXPECT_LT(recording->Point(0).time, k2018August20 + 1.0);
    for (const CNavTrack* track : {&earlier, recording})
        for (int32_t i = 0; i < track->Count(); ++i) {
            bool inLog = false;
            for (const CGeoPos& p : log.positions)
                inLog = inLog || AtSeaSamePosition(TrackPointPosition(track->Point(i)), p);
            EXPECT_TRUE(inLog) << i;
        }
    // On storage: the earlier part in its dated file, the new one in "Track.trk".
    int32_t error = -1;
    CNavTrack stored(CNavTrack::WriteFile::No);
    stored.LoadFile(earlier.Path(), error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(stored.Count(), before);
    EXPECT_EQ(std::string(earlier.Name().Text()).substr(0, 4), "1999") << "named after its first fix";
    EXPECT_NE(earlier.Path(), recording->Path());

    // What the chart shows: both parts drawn, once the boat has taken the
    // last fix on a navigation step (the sentences are handled as they come,
    // the boat takes the newest on its next step; a boat still back on the
    // earlier part would cover it, and its vectors the newest legs).
    ASSERT_TRUE(PumpUntil([&] {
        return AtSeaSamePosition(window.Boat().Position(), window.Boat().GPS()->Position().value);
    }, 5000));
    const CGeoPos start = TrackPointPosition(earlier.Point(0));
    const CGeoPos end = TrackPointPosition(recording->Point(recording->Count() - 1));
    window.View().GotoPosition(CGeoPos{(start.latitude + end.latitude) / 2, (start.longitude + end.longitude) / 2},
                               window.View().ViewCentrePixel());
    window.View().Zoom(8.0, window.View().ViewCentrePixel());
    window.ChartControl().Invalidate();
    ASSERT_TRUE(PumpUntilTilesLoaded(window.TileManager()));
    EXPECT_GT(window.Tracks().Entry(0).Count(), 0) << "the earlier part is drawn";
    EXPECT_GT(window.View().BoatTrackRecord.Count(), 0) << "the new part is drawn";
    // The track's red on the screen halfway along each leg of both parts
    // (but where the boat symbol covers the newest legs).
    const std::vector<uint32_t> screen = ScreenColours();
    const CGeodeticCalibration& view = *window.View().ViewCalibration();
    CPoint2D boat;
    view.GeoToPixel(boat, window.Boat().Position());
    const double symbolReach = BoatSymbolReach();
    ASSERT_GT(symbolReach, 3.0) << "the boat symbol is loaded";
    for (const CNavTrack* track : {&earlier, recording}) {
        const char* part = track == &earlier ? "earlier" : "new";
        bool seen = false;
        for (int32_t i = 1; i < track->Count(); ++i) {
            const CGeoPos a = TrackPointPosition(track->Point(i - 1));
            const CGeoPos b = TrackPointPosition(track->Point(i));
            CPoint2D pixel;
            view.GeoToPixel(pixel, CGeoPos{(a.latitude + b.latitude) / 2, (a.longitude + b.longitude) / 2});
            if (std::hypot(pixel.x - boat.x, pixel.y - boat.y) < symbolReach) continue;
            EXPECT_TRUE(TrackRedNear(screen, pixel)) << part << " leg " << i;
            seen = true;
        }
        EXPECT_TRUE(seen) << part << ": a leg away from the boat";
    }
    window.StopCommunication(false);
}

// The same receiver corrects its date while the card refuses the track's
// writes (full; or read-only, where the file cannot even be moved aside):
// the part before the jump is drawn and waits in memory, and once the card
// takes files again it is written whole to the dated file of its start, by
// the retry every few seconds or at the program's end, beside the new
// part's "Track.trk". (Its unwritten points used to be only drawn: they
// were gone at the end.)
TEST_F(CMainWindowAtSeaTest, APartSetAsideWhileTheCardRefusesItIsWrittenWhenThereIsRoom)
{
    struct Row {
        const char* name;
        bool readOnly;
        bool roomWhileSailing;      // else only at the program's end
    };
    const Row rows[] = {
        {"full_card_room_while_sailing", false, true},
        {"read_only_card_room_at_the_end", true, false},
    };
    const ReceiverLog log = ReadReceiverLog("receivers/bundg_zeus_9.log");
    ASSERT_GT(log.sentences.size(), 100U);
    const std::size_t quarter = log.sentences.size() / 4;
    constexpr int kWeekRollover = -7168;   // days
    const std::string folder = std::string(kFixtureProgramFolder) + "Tracks";
    const CStr trackPath("\\Program Files\\Vaerlo 4R Mobile\\Tracks\\Track.trk");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(m_toolkit.Device().Host(folder));
        const CapturedMessageBoxes boxes;
        // The handheld's own clock, on which the part's file is retried,
        // taken over from the host's when the test needs it to move on.
        std::optional<FakeTimeSource> handheldClock;
        CMainWindow& window = Show(1, false);
        StartGPS();
        for (std::size_t i = 0; i < quarter; ++i) Send(WithRMCDateMoved(log.sentences[i], kWeekRollover));
        ASSERT_NE(window.Boat().RecordingTrack, nullptr);
        ASSERT_GE(window.Boat().RecordingTrack->Count(), 2);
        ASSERT_TRUE(m_toolkit.Device().Exists(folder + "/Track.trk")) << "the file was made";
        const std::size_t written = static_cast<std::size_t>(window.Boat().RecordingTrack->Count());
        std::vector<CTrackPoint> part;
        {
            const platform::SystemError refusal = row.readOnly ? platform::kErrorWriteProtect : platform::kErrorDiskFull;
            const ScopedFileFaults refused(ScopedFileFaults::RefusedWrites(refusal));
            std::optional<CFileStream> unmovable;    // held open: a move of it fails
            int32_t error = -1;
            if (row.readOnly) unmovable.emplace(trackPath, kFileModeReadShareRead, error);
            for (std::size_t i = quarter; i < 2 * quarter; ++i) Send(WithRMCDateMoved(log.sentences[i], kWeekRollover));
            const CNavTrack& recording = *window.Boat().RecordingTrack;
            part.assign(recording.Points().begin(), recording.Points().end());
            ASSERT_GT(part.size(), written) << "points the card refused";
            for (std::size_t i = 2 * quarter; i < 3 * quarter; ++i) Send(log.sentences[i]);
            ASSERT_EQ(window.Tracks().Count(), 1) << "the part before the jump is drawn";
            EXPECT_EQ(window.Tracks().Track(0)->Count(), static_cast<int32_t>(part.size()));
        }
        const std::string partName = std::string(window.Tracks().Track(0)->Name().Text());
        EXPECT_EQ(partName.substr(0, 4), "1999") << "named after its first fix";
        const int32_t newPart = window.Boat().RecordingTrack->Count();
        if (row.roomWhileSailing) {
            // Once the part's next try is due, two ticks of the view channel
            // six seconds apart: the retry every five seconds comes at one
            // of them.
            const int64_t due = platform::MonotonicMilliseconds() + kTrackWriteRetryMs;
            handheldClock.emplace();
            handheldClock->SetCounter(due / 1000 * FakeTimeSource::kFrequency +
                                      due % 1000 * FakeTimeSource::kFrequency / 1000);
            CNavSchedulerChannel tick;
            tick.time = 43332.5;    // any time: the interval counts from it
            tick.elapsed[0] = 1.0F;
            tick.rate = 1.0F;
            window.OnTickView(&tick);
            tick.time += 6.0 / 86400.0;
            window.OnTickView(&tick);
        } else {
            m_window.reset();
        }

        // Every file whole; the part, all of it, in its dated file; the new
        // part in "Track.trk" (once written: at the end).
        bool partFound = false;
        bool newPartFound = false;
        for (const auto& entry : std::filesystem::directory_iterator(m_toolkit.Device().Host(folder))) {
            const std::string name = entry.path().filename().string();
            SCOPED_TRACE(name);
            CNavTrack file(CNavTrack::WriteFile::No);
            int32_t error = -1;
            file.LoadFile(CStr(("\\Program Files\\Vaerlo 4R Mobile\\Tracks\\" + name).c_str()), error);
            EXPECT_EQ(error, 0);
            if (name == "Track.trk" && !row.roomWhileSailing) {
                EXPECT_EQ(file.Count(), newPart);
                newPartFound = true;
            }
            if (name != partName + ".trk") continue;
            partFound = true;
            ASSERT_EQ(file.Count(), static_cast<int32_t>(part.size())) << "the whole part";
            for (int32_t i = 0; i < file.Count(); ++i) {
                EXPECT_EQ(file.Point(i).latitude, part[i].latitude) << i;
                EXPECT_EQ(file.Point(i).longitude, part[i].longitude) << i;
            }
        }
        EXPECT_TRUE(partFound) << partName;
        EXPECT_EQ(newPartFound, !row.roomWhileSailing) << "the new part's Track.trk, written at the end";
        if (m_window != nullptr) window.StopCommunication(false);
        m_window.reset();
    }
}

}  // namespace

// The whole main window on the headless display, on a fake clock: values
// that are no longer being updated never look current, and a receiver
// standing still shows no course.
//
// - The simulator stopped with its cross: its last course and speed stay on
//   the panel, in red, the same moment the boat is drawn without a position,
//   and stay so.
// - A u-blox ZED-F9P standing still (course fields empty, 0.01 to 0.05 m/s),
//   its public log fed through a pseudo-terminal at its own 35 lines a
//   second: no course is shown and the boat does not turn.
// - The GPS cable pulled: while the "communication has stopped" message is
//   open the communication icon is grey and the panel red, not only once
//   the message is answered.
#include "handheld/wnd/MainWindow.h"
#include "handheld/wnd/NavInfoPanel.h"
#include "handheld/wnd/SimulatorPanel.h"

#include "QvLibC/ChartView/QvOwnShipLayer.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/Nav/QvNavSchedulerChannel.h"
#include "QvLibC/Nav/QvNavVectors.h"
#include "QvLibC/NavMsg/QvNavMsgGPS.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvImage.h"
#include "QvLibC/UI/QvLabel.h"
#include "platform/MessageBox.h"
#include "tests/Nav/support/SimulatorVoyage.h"
#include "tests/Nav/support/SteppedWorkerClock.h"
#include "tests/handheld/ProgramWindow.h"
#include "tests/handheld/SerialFormsFixture.h"
#include "tests/support/FakeTimeSource.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace main_window_current_values_test {

constexpr int kWorkerSleepsPerSecond = 10;           // the simulator's 100 ms steps
constexpr int kReceiverLinesPerSecond = 35;          // the ZED-F9P log's lines per fix

// "$<body>*<checksum>".
std::string WithChecksum(const std::string& body)
{
    uint8_t sum = 0;
    for (const char c : body) sum ^= static_cast<uint8_t>(c);
    static constexpr char kHex[] = "0123456789ABCDEF";
    return "$" + body + "*" + kHex[sum >> 4] + kHex[sum & 0xF];
}

class CMainWindowCurrentValuesTest : public SerialFormsFixture {
protected:
    CMainWindowCurrentValuesTest() { SetSerialPorts({1}); }
    ~CMainWindowCurrentValuesTest() override
    {
        if (m_window != nullptr && m_window->Boat().GPS() != nullptr) m_window->Boat().GPS()->OnPacket = {};
        if (m_clock != nullptr) m_clock->RunFree();
        m_window.reset();
        m_clock.reset();
    }

    CMainWindow& Show(bool simulator)
    {
        {
            CSettings stored(*m_registry);
            stored.SetPort(1);
            stored.SetBaudrate(4800);
            stored.SetSimulatorOn(simulator);
            // Half throttle, straight on.
            stored.SetSimulator(false, 0.0F, 0.5F);
        }
        m_window = ProgramWindow(CStr(kProgramName));
        m_window->SetVisible(true);
        PumpQueuedMessages();
        return *m_window;
    }
    // The scheduler's device and view channels, as once a second.
    void Tick()
    {
        CNavSchedulerChannel tick = OneSecondTick();
        m_window->OnTickDevices(&tick);
        m_window->OnTickView(&tick);
    }
    // One second of the simulator's voyage, then the channels.
    void SailSecond()
    {
        ASSERT_TRUE(m_clock->Run(kWorkerSleepsPerSecond));
        while (PumpQueuedMessages() > 0) {
        }
        Tick();
    }
    void StartGPS()
    {
        m_window->StartCommunication();
        ASSERT_TRUE(PumpUntil([&] { return m_window->Boat().GetState() == CNavBoat::Running; }, 5000));
        m_window->Boat().GPS()->OnPacket =
            CNavMsgDevice::PacketCallback::Bind<&CMainWindowCurrentValuesTest::CountHandled>(*this);
    }
    void CountHandled(CNavMsgDevice*, const CNMEAPacket*) { ++m_handled; }
    // One sentence, handled before the next goes (each with its own stamp).
    void Send(const std::string& sentence)
    {
        const int before = m_handled;
        m_pty.Send(sentence + "\r\n");
        ASSERT_TRUE(PumpUntil([&] { return m_handled > before; }, 5000)) << sentence;
    }

    std::vector<CLabel*> PanelLabels() const
    {
        const CNavInfoPanel& panel = m_window->InfoPanel();
        return {panel.CourseCaption(), panel.CourseValue(), panel.SpeedValue(), panel.SpeedUnit(),
                panel.PositionCaption(), panel.Latitude(), panel.Longitude()};
    }
    void ExpectPanelColour(platform::ColourRef colour) const
    {
        for (const CLabel* label : PanelLabels()) EXPECT_EQ(label->TextColour, colour) << label->Text.Text();
    }

    FakeTimeSource m_time{FakeTimeSource::UtcMs(2026, 6, 12, 9, 0, 0, 0)};
    // The simulator's worker in lockstep (its test only).
    std::unique_ptr<SteppedWorkerClock> m_clock;
    ProgramWindow m_window;
    int m_handled = 0;
};

TEST_F(CMainWindowCurrentValuesTest, TheSimulatorsLastCourseAndSpeedAreNotShownAsCurrentOnceItStops)
{
    m_clock = std::make_unique<SteppedWorkerClock>(m_time);
    CMainWindow& window = Show(true);
    ASSERT_EQ(window.Boat().GetState(), CNavBoat::Running) << "the simulator runs";
    ASSERT_TRUE(m_clock->WaitForWorker());
    for (int second = 0; second < 10; ++second) SailSecond();
    const CNavInfoPanel& panel = window.InfoPanel();
    ASSERT_TRUE(OwnShipPositionValid(window.Boat()));
    ExpectPanelColour(kInfoPanelFixColour);
    const CStr course = panel.CourseValue()->Text;
    const CStr speed = panel.SpeedValue()->Text;
    ASSERT_NE(course, CStr("---"));
    ASSERT_NE(speed, CStr("---"));

    // The simulator's cross (its worker let go first: the stop ends it).
    ASSERT_NE(window.SimulatorPanel(), nullptr);
    m_clock->RunFree();
    QueueTap(*window.SimulatorPanel()->CloseButton());
    PumpQueuedMessages();
    ASSERT_EQ(window.Boat().GetState(), CNavBoat::Stopped);
    EXPECT_FALSE(OwnShipPositionValid(window.Boat())) << "the boat in the no-position style";
    ExpectPanelColour(kInfoPanelNoFixColour);
    EXPECT_EQ(panel.CourseValue()->Text, course) << "the last course stays, as not current";
    EXPECT_EQ(panel.SpeedValue()->Text, speed);
    // And for as long as one watches.
    for (int second = 0; second < 60; ++second) Tick();
    ExpectPanelColour(kInfoPanelNoFixColour);
}

TEST_F(CMainWindowCurrentValuesTest, AReceiverStandingStillWithoutCourseShowsNoCourse)
{
    CMainWindow& window = Show(false);
    StartGPS();
    std::ifstream log(std::string(QV_SOURCE_DIR) + "/tests/fixtures/nmea/receivers/ublox-zed-f9p-nmea.log");
    ASSERT_TRUE(log);
    const CNavInfoPanel& panel = window.InfoPanel();
    const float heading = window.Boat().Vectors().Heading();
    std::string line;
    int lines = 0;
    int fixes = 0;
    while (std::getline(log, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.starts_with("$")) continue;
        // The receiver's pace: its fixes a second apart.
        m_time.Advance(1000 * (lines + 1) / kReceiverLinesPerSecond - 1000 * lines / kReceiverLinesPerSecond);
        ++lines;
        const std::string formatter = line.substr(3, 3);
        if (formatter != "RMC" && formatter != "VTG" && formatter != "GGA" && formatter != "GLL" &&
            formatter != "GSA" && formatter != "GSV")
            continue;                                  // sentences the GPS does not take
        Send(line);
        if (formatter != "GLL") continue;
        // The end of a fix's sentences: the once-a-second channels.
        Tick();
        ++fixes;
        SCOPED_TRACE(line);
        ASSERT_TRUE(OwnShipPositionValid(window.Boat())) << "the receiver has a fix";
        EXPECT_EQ(std::string(panel.CourseValue()->Text.Text()), "---") << "no valid course";
        EXPECT_EQ(std::string(panel.SpeedValue()->Text.Text()), "0.0");
        EXPECT_EQ(window.Boat().Vectors().Heading(), heading) << "the boat does not turn";
        if (HasFailure()) break;
    }
    EXPECT_GT(fixes, 20);
    window.StopCommunication(false);
}

// The box's presenter for the test: what the window shows while it is open.
struct ShownWithTheMessage {
    int boxes = 0;
    bool iconEnabled = true;
    bool boatCurrent = true;
    platform::ColourRef latitudeColour = kInfoPanelFixColour;
    const CMainWindow* window = nullptr;

    static int32_t Present(void* context, platform::WindowHandle, std::string_view, std::string_view, uint32_t)
    {
        auto& self = *static_cast<ShownWithTheMessage*>(context);
        ++self.boxes;
        self.iconEnabled = self.window->CommunicationIcon()->Enabled;
        self.boatCurrent = OwnShipPositionValid(self.window->Boat());
        self.latitudeColour = self.window->InfoPanel().Latitude()->TextColour;
        return platform::kMessageBoxAnswerOk;
    }
};

TEST_F(CMainWindowCurrentValuesTest, APulledCableGreysTheIconWhileTheMessageIsOpen)
{
    CMainWindow& window = Show(false);
    StartGPS();
    for (const char* fix : {"GPRMC,120000,A,5257.600,N,00446.800,E,5.0,45.0,170524,,,A",
                            "GPRMC,120001,A,5257.601,N,00446.801,E,5.0,45.0,170524,,,A"}) {
        m_time.Advance(1000);
        Send(WithChecksum(fix));
        Tick();
    }
    ASSERT_TRUE(window.CommunicationIcon()->Enabled);
    ASSERT_TRUE(OwnShipPositionValid(window.Boat()));
    ASSERT_EQ(window.InfoPanel().Latitude()->TextColour, kInfoPanelFixColour);

    ShownWithTheMessage shown;
    shown.window = &window;
    platform::SetMessageBoxPresenter(&ShownWithTheMessage::Present, &shown);
    m_pty.CloseBoth();                                 // the cable pulled
    const bool closed = PumpUntil([&] { return window.Boat().GPS()->OpenState() == kNavMsgDeviceClosed; }, 5000);
    Tick();                                            // the message comes from the view channel
    platform::SetMessageBoxPresenter(nullptr, nullptr);
    ASSERT_TRUE(closed);
    EXPECT_EQ(window.Boat().GetState(), CNavBoat::Stopped) << "stopped once the message is answered";
    EXPECT_EQ(shown.boxes, 1);
    EXPECT_FALSE(shown.iconEnabled) << "grey while the message is open";
    EXPECT_FALSE(shown.boatCurrent);
    EXPECT_EQ(shown.latitudeColour, kInfoPanelNoFixColour);
    EXPECT_FALSE(window.CommunicationIcon()->Enabled);
}

} // namespace main_window_current_values_test

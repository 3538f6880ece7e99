// The simulator panel: the simulator's GPS sentences and the stored values
// taken at start, the rudder and throttle steps with their limits, the speed
// in the user's unit, the steering switch, the values stored at the end,
// dragging and the way home on rotation. Input through injected taps.
#include "handheld/wnd/SimulatorPanel.h"

#include "handheld/common/Vaerlo4Settings.h"

#include "QvLibC/Base/QvCriticalSection.h"
#include "QvLibC/Base/QvLocaleSettings.h"
#include "QvLibC/Base/QvRegistryApp.h"
#include "QvLibC/Base/QvUnitTable.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAPacket.h"
#include "QvLibC/NavMsg/QvNMEASimulatorPort.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvGUIFolder.h"
#include "QvLibC/UI/QvLabel.h"
#include "platform/Display.h"
#include "tests/UI/ToolkitFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Builds a panel on a temporary device with its own registry, settings record and simulator.
// Member order matters: the toolkit comes first because the rest runs on it, and the panel comes
// after the settings and the simulator, so it is destroyed before them and can still store its
// values. Tests put their settings in place before Open(), since the panel takes them over at its
// start.
class CSimulatorPanelTest : public ::testing::Test {
protected:
    CSimulatorPanelTest()
    {
        std::filesystem::create_directory_symlink(std::string(QV_SOURCE_DIR) + "/resources/GUI",
                                                  m_toolkit.Device().Host("GUI"));
        GUIFolder = CStr("\\GUI\\");
    }
    // GUIFolder is global and would otherwise carry this test's folder into the next one.
    ~CSimulatorPanelTest() override { GUIFolder = CStr(); }

    void Open()
    {
        m_panel = std::make_unique<CSimulatorPanel>(nullptr, CGeoPos{0.92, 0.083}, *m_settings, m_simulator,
                                                    CSimulatorPanel::CloseRequest::Bind<&CSimulatorPanelTest::OnClose>(*this));
        m_panel->SetVisible(true);
        PumpQueuedMessages();
    }
    // Taps the middle of a control of the panel.
    void TapOn(const CControl& control)
    {
        // Pen input is in screen pixels, so the panel's corner, the control's origin inside it and
        // half the control's size are added. A control 30 wide at 10 in a panel at 5 is tapped at
        // x = 5 + 10 + 15 = 30.
        const platform::PixelPoint origin = control.GetOrigin();
        const platform::PixelPoint at{m_panel->Left() + origin.x + control.Width() / 2,
                                      m_panel->Top() + origin.y + control.Height() / 2};
        // The time keeps rising over the whole test, with a full second before each press, so that
        // repeated taps on one button stand as separate taps.
        platform::InjectPen(platform::PenAction::Down, at, m_time += 1000);
        platform::InjectPen(platform::PenAction::Up, at, m_time += 100);
        PumpQueuedMessages();
    }
    float Rudder()
    {
        // The boat's state is read under the simulator's lock and returned as a copy, so the
        // caller can compare it after the lock is released.
        CCriticalSectionLock lock(m_simulator.Lock());
        return m_simulator.Boat().Rudder;
    }
    float Throttle()
    {
        CCriticalSectionLock lock(m_simulator.Lock());
        return m_simulator.Boat().Throttle;
    }
    void OnClose(CSimulatorPanel*) { ++m_closes; }

    ScopedToolkit m_toolkit{ScreenShape{240, 320, 96},
                            {{StartupSlot::InitLocaleSettings, {&InitLocaleSettings}},
                             {StartupSlot::CreateGeodeticDatabase, {&CreateGeodeticDatabase}}}};
    CRegistryApp m_registry{CStr("Vaerlo\\4R Mobile")};
    std::unique_ptr<CSettings> m_settings = std::make_unique<CSettings>(m_registry);
    CNavMsgDeviceManager m_manager;
    CNMEASimulatorPort m_simulator{&m_manager, CStr("Simulator")};
    std::unique_ptr<CSimulatorPanel> m_panel;
    int m_closes = 0;
    uint32_t m_time = 0;
};

TEST_F(CSimulatorPanelTest, StartSetsUpTheGPSSentencesAndTakesTheStoredValues)
{
    m_settings->SetSimulator(true, 0.51F, 0.5F);
    m_settings->SetUnitSpeed(kUnitKnot);
    // The panel reads the stored rudder, throttle and unit while it starts, so they are set first.
    Open();
    {
        // The block ends the lock before the checks below call Rudder(), which takes it again.
        CCriticalSectionLock lock(m_simulator.Lock());
        EXPECT_EQ(m_simulator.Talkers.GPS, NMEATalkerId("GP"));
        EXPECT_EQ(m_simulator.Boat().FixModeSetting, 0);
        EXPECT_TRUE(m_simulator.Boat().Autopilot);
        EXPECT_NEAR(m_simulator.Boat().TruePosition.latitude, 0.92, 1e-12);
        const CNMEASimulatorSentenceSettings& s = m_simulator.Sentences();
        EXPECT_EQ(s.GSA.Interval, 5u);
        EXPECT_EQ(static_cast<uint8_t>(s.GSA.ModeValue), kNMEASimulatorDerived);
        EXPECT_TRUE(s.GSA.Enabled);
        EXPECT_EQ(s.GSV.Interval, 5u);
        EXPECT_TRUE(s.GSV.Enabled);
        EXPECT_EQ(s.RMC.Interval, 1u);
        EXPECT_TRUE(s.RMC.Enabled);
        EXPECT_FALSE(s.RMC.Variation);
        EXPECT_EQ(s.RMC.PositionDecimals, 4);
    }
    // State 2 goes with the autopilot being on; the steering test below sees 1 once it is off.
    EXPECT_EQ(m_panel->SteeringSwitch()->State, 2);
    EXPECT_FLOAT_EQ(Rudder(), 0.51F);
    // The rudder is a fraction of 30 degrees: 0.51 * 30 = 15.3, shown as the whole number 15,
    // while the simulator keeps the exact fraction.
    EXPECT_EQ(m_panel->RudderValue()->Text, "15");
    EXPECT_EQ(m_panel->SpeedValue()->Text, "25.0");           // half of 50 kn
    EXPECT_EQ(m_panel->SpeedUnit()->Text, "kn");
}

TEST_F(CSimulatorPanelTest, RudderStepsFromTheNearestWholeDegreeAndStopAtThirty)
{
    struct Row {
        const char* name;
        float start;
        CSimulatorPanel::Button button;
        int taps;
        float expected;
    };
    // A step first rounds to a whole degree and then moves: 15.3 becomes 15, so one tap right
    // gives 16/30 and one tap left 14/30. The result is held within 30 degrees either way, so 28 +
    // 5 stops at 30, which is 1.0.
    const Row rows[] = {
        {"restored_15_3_plus_1", 0.51F, CSimulatorPanel::RudderRight1, 1, 16.0F / 30.0F},
        {"restored_15_3_minus_1", 0.51F, CSimulatorPanel::RudderLeft1, 1, 14.0F / 30.0F},
        {"28_plus_5_stops_at_30", 28.0F / 30.0F, CSimulatorPanel::RudderRight5, 1, 1.0F},
        {"30_plus_1_stays", 1.0F, CSimulatorPanel::RudderRight1, 1, 1.0F},
        {"minus_30_minus_1_stays", -1.0F, CSimulatorPanel::RudderLeft1, 1, -1.0F},
        {"minus_5_twice", 0.0F, CSimulatorPanel::RudderLeft5, 2, -10.0F / 30.0F},
    };
    Open();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The start value goes straight to the simulator while the panel is open, so a step has to
        // work from the simulator's present rudder and not from a value the panel remembers.
        m_simulator.SetRudder(row.start);
        for (int i = 0; i < row.taps; ++i) TapOn(*m_panel->StepButton(row.button));
        EXPECT_FLOAT_EQ(Rudder(), row.expected);
        // Rounding matters because a fraction such as 14/30 times 30 can land just below 14, and
        // cutting it off would then expect 13.
        const long degrees = std::lround(row.expected * 30.0F);
        EXPECT_EQ(std::string(m_panel->RudderValue()->Text.View()), std::to_string(degrees));
    }
}

TEST_F(CSimulatorPanelTest, ThrottleStaysBetweenStopAndFull)
{
    struct Row {
        const char* name;
        float start;
        CSimulatorPanel::Button button;
        float expected;
    };
    // Steps are held between 0 and 1: 0.05 - 0.1 gives 0 and 0.95 + 0.1 gives 1. The simulator
    // accepts a negative throttle, but a step from -0.5 ends at 0, even a downward one.
    const Row rows[] = {
        {"0_05_minus_0_1", 0.05F, CSimulatorPanel::ThrottleDown10, 0.0F},
        {"0_95_plus_0_1", 0.95F, CSimulatorPanel::ThrottleUp10, 1.0F},
        {"0_5_plus_0_02", 0.5F, CSimulatorPanel::ThrottleUp2, 0.52F},
        {"astern_minus_0_02", -0.5F, CSimulatorPanel::ThrottleDown2, 0.0F},
    };
    Open();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_simulator.SetThrottle(row.start);
        TapOn(*m_panel->StepButton(row.button));
        EXPECT_FLOAT_EQ(Throttle(), row.expected);
    }
}

TEST_F(CSimulatorPanelTest, TheSpeedFollowsTheUsersUnit)
{
    m_settings->SetSimulator(false, 0.0F, 0.5F);
    m_settings->SetUnitSpeed(kUnitKnot);
    Open();
    EXPECT_EQ(m_panel->SpeedValue()->Text, "25.0");
    // Full throttle means 50 in whichever unit is chosen, so half throttle reads 25.0 before and
    // after the change. What changes is the boat's top speed in metres per second, from about 25.7
    // for 50 kn to 50 / 3.6, about 13.9.
    m_settings->SetUnitSpeed(kUnitKilometrePerHour);
    m_panel->UpdateSpeedUnit();
    EXPECT_EQ(m_panel->SpeedValue()->Text, "25.0");
    EXPECT_EQ(m_panel->SpeedUnit()->Text, "km/h");
    CCriticalSectionLock lock(m_simulator.Lock());
    EXPECT_NEAR(m_simulator.Boat().MaximumSpeed, 50.0 / 3.6, 1e-4);
    // The top speed has just dropped, so a boat already moving must not be left above the new
    // limit.
    EXPECT_LE(m_simulator.Boat().Speed, m_simulator.Boat().MaximumSpeed);
}

TEST_F(CSimulatorPanelTest, SteeringSwitchTurnsTheAutopilotOffAndTheValuesAreStoredAtTheEnd)
{
    m_settings->SetSimulator(true, 0.0F, 0.0F);
    Open();
    TapOn(*m_panel->SteeringSwitch());
    EXPECT_EQ(m_panel->SteeringSwitch()->State, 1);
    {
        CCriticalSectionLock lock(m_simulator.Lock());
        EXPECT_FALSE(m_simulator.Boat().Autopilot);
    }
    TapOn(*m_panel->StepButton(CSimulatorPanel::RudderRight5));
    TapOn(*m_panel->StepButton(CSimulatorPanel::ThrottleUp10));
    // Destroying the panel is what stores its values, so this must come before the second record
    // is built.
    m_panel.reset();
    // A second record reads what the panel wrote.
    CSettings stored(m_registry);
    EXPECT_FALSE(stored.AutoRoute);
    EXPECT_FLOAT_EQ(stored.Rudder, 5.0F / 30.0F);
    EXPECT_FLOAT_EQ(stored.Throttle, 0.1F);
}

TEST_F(CSimulatorPanelTest, CloseAsksTheOwnerAndADraggedPanelGoesHomeOnRotation)
{
    Open();
    // The close button only calls the owner back. The panel stays alive and is dragged in the next
    // steps.
    TapOn(*m_panel->CloseButton());
    EXPECT_EQ(m_closes, 1);

    // Drag by the speed label (pen input passes through it to the panel).
    const platform::PixelPoint from{m_panel->Left() + 60, m_panel->Top() + 9};
    platform::InjectPen(platform::PenAction::Down, from, m_time += 1000);
    platform::InjectPen(platform::PenAction::Move, {from.x + 20, from.y + 100}, m_time += 50);
    platform::InjectPen(platform::PenAction::Up, {from.x + 20, from.y + 100}, m_time += 50);
    PumpQueuedMessages();
    // The panel moves by the pen's path: from its home at 5, 5 the drag of 20 and 100 pixels leads
    // to 25, 105.
    EXPECT_EQ(m_panel->Left(), 25);
    EXPECT_EQ(m_panel->Top(), 105);
    platform::RotateScreen();
    PumpQueuedMessages();
    EXPECT_EQ(m_panel->Left(), 5);                           // X(5) on 320 x 240
    EXPECT_EQ(m_panel->Top(), 5);
    EXPECT_EQ(m_panel->Width(), 195 * 320 / 320);
}

}  // namespace

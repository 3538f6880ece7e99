// The navigation info panel: "---" and red texts before the first fix, the
// course, speed and position of the own ship in the user's units and
// language, the two label sets, its layout.
#include "handheld/wnd/NavInfoPanel.h"

#include "handheld/common/Vaerlo4Settings.h"

#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/Base/QvLocaleSettings.h"
#include "QvLibC/Base/QvRegistryApp.h"
#include "QvLibC/Base/QvUnitTable.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/Nav/QvNavVectors.h"
#include "QvLibC/NavMsg/QvGPSClock.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "QvLibC/UI/QvLabel.h"
#include "tests/Nav/support/FakeSimulatorPort.h"
#include "tests/NavMsg/support/FakeNavMsgLink.h"
#include "platform/WindowSystem.h"
#include "tests/UI/ToolkitFixture.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

constexpr double kInfoPanelDegree = std::numbers::pi / 180.0;

class CNavInfoPanelTest : public ::testing::Test {
protected:
    CNavInfoPanelTest()
    {
        m_form.TitleLabel()->SetVisible(false);
        m_form.SetVisible(true);
        m_panel = new CNavInfoPanel(&m_form);
        m_panel->SetBounds(0, 250, 240, 70);
        m_panel->Layout();
        PumpQueuedMessages();
    }
    ~CNavInfoPanelTest() override { SetLanguage(LanguageEnglish); }

    // The own ship's once-a-second update at `counter` (clock ticks) and
    // `time` (DateTime).
    void UpdateBoat(int64_t counter, double time)
    {
        CNavSchedulerChannel tick;
        tick.tick = counter;
        tick.time = time;
        tick.elapsed[0] = 1.0F;
        uint32_t bits = 0;
        m_boat.Update(tick, 0.0F, bits);
    }
    // A GPS position (radians), taken by the own ship's update.
    void GivePosition(const CGeoPos& position)
    {
        CNavMsgVelocity derived;
        bool wasDerived = false;
        m_boat.GPS()->SetPosition(position, true, 45000.5, 1, derived, wasDerived);
        UpdateBoat(1000, 45000.5);
    }
    // A fix at 52.96 N 4.78 W with the given ground track (m/s, radians).
    void GiveFix(float speed, float course)
    {
        GivePosition(CGeoPos{52.96 * kInfoPanelDegree, -4.78 * kInfoPanelDegree});
        m_boat.Vectors().SetGroundTrack(CPolarVector(speed, course));
    }

    ScopedToolkit m_toolkit{ScreenShape{240, 320, 96},
                            {{StartupSlot::InitLocaleSettings, {&InitLocaleSettings}},
                             {StartupSlot::CreateGeodeticDatabase, {&CreateGeodeticDatabase}},
                             {StartupSlot::GPSClockCreate, {[] { CGPSClock::Create(); }}}}};
    CRegistryApp m_registry{CStr("Vaerlo\\4R Mobile")};
    CSettings m_settings{m_registry};
    ScopedFakeProtocols m_protocols;
    ScopedFakeSimulatorPorts m_simulator;
    CNavMsgDeviceManager m_manager;
    CNavBoat m_boat{nullptr, &m_manager, {}};
    CWindow m_form{CStr("Chart"), nullptr};
    CNavInfoPanel* m_panel = nullptr;              // a child of the form
};

TEST_F(CNavInfoPanelTest, BeforeTheFirstFixEveryValueIsDashesAndEveryTextRed)
{
    m_panel->UpdateTexts(m_boat, m_settings);
    for (CLabel* label : {m_panel->CourseValue(), m_panel->SpeedValue(), m_panel->Latitude(), m_panel->Longitude()})
        EXPECT_EQ(label->Text, "---");
    EXPECT_EQ(m_panel->CourseCaption()->TextColour, kInfoPanelNoFixColour);
    EXPECT_EQ(m_panel->SpeedUnit()->Text, "m/s");
    // Stopped, nothing shown is current: still red.
    m_panel->UpdateFixColour(m_boat);
    EXPECT_EQ(m_panel->CourseCaption()->TextColour, kInfoPanelNoFixColour);
    EXPECT_EQ(m_panel->Longitude()->TextColour, kInfoPanelNoFixColour);
    // Running (nothing switched on: at once) without a fix: red.
    m_boat.Start();
    ASSERT_EQ(m_boat.GetState(), CNavBoat::Running);
    m_panel->UpdateFixColour(m_boat);
    EXPECT_EQ(m_panel->Latitude()->TextColour, kInfoPanelNoFixColour);
    m_boat.Stop();
}

// Whole degrees 0 to 359: a course just short of north is "0", never "360".
TEST_F(CNavInfoPanelTest, TheCourseInWholeDegreesFromZeroTo359)
{
    struct Row {
        double degrees;
        const char* shown;
    };
    const Row rows[] = {{-90.0, "270"}, {359.6, "0"}, {-0.3, "0"}, {359.4, "359"}, {0.4, "0"}, {-179.6, "180"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.degrees);
        GiveFix(2.0F, static_cast<float>(row.degrees * kInfoPanelDegree));
        m_panel->UpdateValues(m_boat, m_settings);
        EXPECT_EQ(std::string(m_panel->CourseValue()->Text.Text()), row.shown);
    }
}

// A receiver standing still since it started (0.03 m/s, below the minimum
// speed, its course jitter) has no course to show.
TEST_F(CNavInfoPanelTest, NoCourseFromAReceiverThatHasNotMoved)
{
    GiveFix(0.0F, 0.0F);
    m_boat.GPS()->SetVelocity(CNavMsgVelocity::FromSpeedCourse(0.03F, 2.0F), true, 2);
    UpdateBoat(2000, 45000.6);
    m_panel->UpdateValues(m_boat, m_settings);
    EXPECT_EQ(m_panel->CourseValue()->Text, "---");
    EXPECT_EQ(m_panel->SpeedValue()->Text, "0.0");
}

TEST_F(CNavInfoPanelTest, CourseAndSpeedInTheUsersUnits)
{
    m_settings.UnitSpeed = kUnitKnot;
    GiveFix(5.15F, static_cast<float>(-90.0 * kInfoPanelDegree));
    m_panel->UpdateTexts(m_boat, m_settings);
    EXPECT_EQ(m_panel->CourseValue()->Text, "270");
    EXPECT_EQ(m_panel->SpeedValue()->Text, "10.0");               // 5.15 m/s = 10.01 kn, one decimal
    EXPECT_EQ(m_panel->SpeedUnit()->Text, "kn");
    EXPECT_NE(m_panel->Latitude()->Text, "---");
    EXPECT_EQ(m_panel->Latitude()->Text.View().back(), 'N');
    EXPECT_EQ(m_panel->Longitude()->Text.View().back(), 'W');
}

TEST_F(CNavInfoPanelTest, DutchLettersForSouthAndEast)
{
    SetAvailableLanguages(7);
    SetLanguage(LanguageDutch);
    GivePosition(CGeoPos{-33.9 * kInfoPanelDegree, 18.4 * kInfoPanelDegree});
    m_panel->SetPositionCaption();
    m_panel->UpdateValues(m_boat, m_settings);
    EXPECT_EQ(m_panel->PositionCaption()->Text, "Positie");
    EXPECT_EQ(m_panel->Latitude()->Text.View().back(), 'Z');
    EXPECT_EQ(m_panel->Longitude()->Text.View().back(), 'O');
    SetAvailableLanguages(1);
}

TEST_F(CNavInfoPanelTest, SwitchingTheTypeShowsTheOtherSetAndKeepsTheTexts)
{
    GiveFix(2.0F, 1.0F);
    m_panel->UpdateTexts(m_boat, m_settings);
    const CStr course = m_panel->CourseValue()->Text;
    m_panel->ShowLabelSet(1);
    EXPECT_FALSE(m_panel->CourseValue()->Visible());
    EXPECT_TRUE(m_panel->Latitude()->Visible());
    m_panel->ShowLabelSet(0);
    EXPECT_TRUE(m_panel->CourseValue()->Visible());
    EXPECT_FALSE(m_panel->PositionCaption()->Visible());
    EXPECT_EQ(m_panel->CourseValue()->Text, course);
}

TEST_F(CNavInfoPanelTest, LayoutAndTheSeparatorAlongTheTop)
{
    EXPECT_EQ(m_panel->CourseValue()->Left(), 50);
    EXPECT_EQ(m_panel->CourseValue()->Width(), 55);
    EXPECT_EQ(m_panel->SpeedUnit()->Top(), 40);
    EXPECT_EQ(m_panel->Longitude()->Width(), 155);
    PumpQueuedMessages();
    const auto pixel = [](int32_t x, int32_t y) {
        return reinterpret_cast<const uint32_t*>(platform::ScreenSurface().Row(y))[x] & 0xFFFFFFu;
    };
    EXPECT_EQ(pixel(200, 250), 0x000000u);                           // the separator
    EXPECT_EQ(pixel(200, 260), 0xFFFFFFu);                           // white below it
}

}  // namespace

/*
 * Steers the simulated boat from a small draggable window. The constructor puts the stored values
 * into the simulator port, and from then on the port's boat holds the current rudder, throttle and
 * steering; the panel keeps no copy of them. A step button reads the boat's value, changes it
 * within its limits, writes it back and refreshes the texts from the boat. The destructor carries
 * the last values back to the settings. Settings and simulator are held by reference, so both must
 * outlive the panel.
 */
#include "handheld/wnd/SimulatorPanel.h"

#include "handheld/common/Vaerlo4Settings.h"

#include "QvLibC/Base/QvAngleTexts.h"
#include "QvLibC/Base/QvCriticalSection.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvScreenMetrics.h"
#include "QvLibC/Base/QvLocaleSettings.h"
#include "QvLibC/Base/QvNumberConversions.h"
#include "QvLibC/Base/QvUnitTable.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAPacket.h"
#include "QvLibC/NavMsg/QvNMEASimulatorPort.h"
#include "QvLibC/NavMsg/QvNMEASimulatorProgramSentences.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvFont.h"
#include "QvLibC/UI/QvGUIFolder.h"
#include "QvLibC/UI/QvLabel.h"
#include "QvLibC/UI/QvScreenScale.h"
#include "platform/MessageQueue.h"

#include <algorithm>
#include <cmath>

namespace {

// Posted to the panel by its close button (after the deferred delete, 0x2900).
constexpr uint32_t kSimulatorPanelCloseMessage = 0x2901;

// What each step button changes: rudder in whole degrees, throttle in
// fractions of full, and its picture.
struct SimulatorStep {
    int32_t rudderDegrees;
    float throttle;
    const char* picture;
};

// The rows must stand in the order of CSimulatorPanel::Button: the constructor stores the row
// index in each button's UserValue, and OnStepClick uses it to find the row again. In each row
// only one of the first two values is non-zero, and that value decides what the button changes.
constexpr std::array<SimulatorStep, CSimulatorPanel::ButtonCount> kSimulatorSteps = {{
    {-5, 0.0F, "btn_arrow_left_2.bmp"},
    {-1, 0.0F, "btn_arrow_left_1.bmp"},
    {+1, 0.0F, "btn_arrow_right_1.bmp"},
    {+5, 0.0F, "btn_arrow_right_2.bmp"},
    {0, -0.1F, "btn_arrow_left_2.bmp"},
    {0, -0.02F, "btn_arrow_left_1.bmp"},
    {0, +0.02F, "btn_arrow_right_1.bmp"},
    {0, +0.1F, "btn_arrow_right_2.bmp"},
}};

// These follow the order of the captions the switch is built with, "M" first and "A" second.
constexpr int32_t kSimulatorManual = 1;      // steering switch states
constexpr int32_t kSimulatorAutomatic = 2;
// The labels' text colour: the toolkit's standard frame colour.
constexpr platform::ColourRef kSimulatorTextColour = 0x000000;

// Reference-screen rectangle of a control inside the panel.
struct SimulatorPlace {
    int32_t x, y, width, height;
};

// Scales horizontal values with ScaleX and vertical ones with ScaleY, so callers pass unscaled
// reference numbers relative to the panel.
void PlaceOnSimulatorPanel(CControl* control, SimulatorPlace place)
{
    control->SetBounds(ScaleX(place.x), ScaleY(place.y), ScaleX(place.width), ScaleY(place.height));
}

}  // namespace

CSimulatorPanel::CSimulatorPanel(CWindow* owner, const CGeoPos& startPosition, CSettings& settings,
                                 CNMEASimulatorPort& simulator, CloseRequest closeRequest)
    : CWindow(CStr(kSimulatorName), owner), m_settings(settings), m_simulator(simulator), m_closeRequest(closeRequest)
{
    TitleLabel()->SetVisible(false);
    m_font = std::make_unique<CFont>(CStr("Arial"), 8, kFontBold);
    OnPenMove = &OnDrag;

    m_closeButton = new CButton(this, CStr(), m_font.get());
    m_closeButton->OnClick = &OnCloseClick;
    m_closeButton->LoadBitmap(GUIPicturePath("btn_sim_close.bmp"));
    m_closeButton->Transparent = true;          // only its picture, no face of its own
    m_closeButton->FillWhenPressed = false;
    for (int32_t i = 0; i < ButtonCount; ++i) {
        CButton* button = new CButton(this, CStr(), m_font.get());
        // OnStepClick serves all eight buttons and tells them apart by this index.
        button->UserValue = i;
        button->OnClick = &OnStepClick;
        button->LoadBitmap(GUIPicturePath(kSimulatorSteps[static_cast<std::size_t>(i)].picture));
        button->Margin = 0;
        m_steps[static_cast<std::size_t>(i)] = button;
    }
    m_steeringSwitch = new CButton(this, CStr("M"), CStr("A"), m_font.get());
    m_steeringSwitch->OnClick = &OnSteeringClick;
    m_steeringSwitch->Margin = 0;

    m_rudderCaption = new CLabel(this, CStr("Rudder:"), m_font.get());
    m_throttleCaption = new CLabel(this, CStr("Throttle:"), m_font.get());
    m_rudderValue = new CLabel(this, CStr("---"), m_font.get());
    m_speedValue = new CLabel(this, CStr("---"), m_font.get());
    m_rudderValue->Alignment = m_speedValue->Alignment = 7;         // middle right
    m_degreeLabel = new CLabel(this, CStr("\xB0"), m_font.get());
    m_speedUnit = new CLabel(this, CStr(), m_font.get());
    // The nullptr ends the argument list here and in the two calls below; a label added to a list
    // must stand before it.
    SetControlsTransparent(1, m_rudderCaption, m_throttleCaption, m_rudderValue, m_speedValue, m_degreeLabel,
                           m_speedUnit, nullptr);
    // Pen input on a label reaches the panel, so the panel can be dragged by it.
    SetControlsHitTestable(0, m_rudderCaption, m_throttleCaption, m_rudderValue, m_speedValue, m_degreeLabel,
                           m_speedUnit, nullptr);
    SetControlsTextColour(kSimulatorTextColour, m_rudderCaption, m_throttleCaption, m_rudderValue, m_speedValue,
                          m_degreeLabel, m_speedUnit, nullptr);

    // The simulator gets its values before any text is made, because UpdateDisplay reads the boat
    // and not the settings.
    ConfigureSentences();
    m_simulator.SetThrottle(m_settings.Throttle);
    m_simulator.SetRudder(m_settings.Rudder);
    m_simulator.SetPosition(startPosition);
    {
        CCriticalSectionLock lock(m_simulator.Lock());
        m_simulator.Boat().Autopilot = m_settings.AutoRoute;
    }
    // The switch is set from the same setting as the boat, so that its first tap changes to the
    // other mode.
    m_steeringSwitch->State = m_settings.AutoRoute ? kSimulatorAutomatic : kSimulatorManual;

    UpdateDisplay();
    UpdateSpeedUnit();
    // Must follow the creation of all controls, since Relayout places each of them through its
    // pointer. Without screen metrics orientation 0 is used.
    Relayout(GlobalScreenMetrics != nullptr ? GlobalScreenMetrics->Orientation : 0);
}

CSimulatorPanel::~CSimulatorPanel()
{
    // The values are copied out under the lock and written after its release, so the port's thread
    // does not wait for the registry.
    bool autoRoute = false;
    float rudder = 0.0F;
    float throttle = 0.0F;
    {
        CCriticalSectionLock lock(m_simulator.Lock());
        autoRoute = m_simulator.Boat().Autopilot;
        rudder = m_simulator.Boat().Rudder;
        throttle = m_simulator.Boat().Throttle;
    }
    // A failed registry write throws; a destructor must not, and the panel
    // goes either way: the values are then simply not remembered.
    try {
        m_settings.SetSimulator(autoRoute, rudder, throttle);
    } catch (const CException&) {
    }
}

void CSimulatorPanel::ConfigureSentences() { UseProgramSimulatorSentences(m_simulator); }

void CSimulatorPanel::UpdateDisplay()
{
    float rudder = 0.0F;
    {
        CCriticalSectionLock lock(m_simulator.Lock());
        rudder = m_simulator.Boat().Rudder;
    }
    // The rudder runs from -1 to 1, and the product is the angle in radians: 0.5 gives 0.2618,
    // which is 15 degrees.
    m_rudderValue->Text = FormatSignedAngle(static_cast<double>(rudder * kSimulatorFullRudder), 0, AngleKindNone);
    m_rudderValue->Invalidate();

    // Throttle and maximum speed are read under one lock, so that both belong to the same moment
    // when they are multiplied. The speed shown is the one the throttle asks for, not the boat's
    // present Speed: throttle 0.5 shows 25 in whichever unit is set, as full throttle is 50 of it.
    float throttle = 0.0F;
    float maximumSpeed = 0.0F;
    {
        CCriticalSectionLock lock(m_simulator.Lock());
        throttle = m_simulator.Boat().Throttle;
        maximumSpeed = m_simulator.Boat().MaximumSpeed;
    }
    const double speed = ConvertQuantity(static_cast<double>(throttle * maximumSpeed), kUnitMetrePerSecond,
                                         m_settings.UnitSpeed);
    m_speedValue->Text = FloatToStrF(speed, 4, 1, kLocaleKindUser);
    m_speedValue->Invalidate();
}

void CSimulatorPanel::UpdateSpeedUnit()
{
    // The limit is 50 in the user's unit, so changing the unit changes the real top speed: 50
    // knots are about 25.7 m/s, 50 km/h about 13.9 m/s.
    const auto maximumSpeed = static_cast<float>(
        ConvertQuantity(kSimulatorMaximumSpeedInUserUnits, m_settings.UnitSpeed, kUnitMetrePerSecond));
    {
        CCriticalSectionLock lock(m_simulator.Lock());
        CNMEASimulatorBoat& boat = m_simulator.Boat();
        boat.MaximumSpeed = maximumSpeed;
        // A boat faster than the new limit is slowed to it at once: at 20 m/s, a change from knots
        // to km/h leaves 13.9 m/s. Recalculate comes last so that it works with both new values.
        boat.Speed = std::min(boat.Speed, maximumSpeed);
        boat.Recalculate();
    }
    m_speedUnit->Text = GetUnitName(m_settings.UnitSpeed);
    m_speedUnit->Invalidate();
    UpdateDisplay();
}

void CSimulatorPanel::StepRudder(int32_t degrees)
{
    float rudder = 0.0F;
    {
        CCriticalSectionLock lock(m_simulator.Lock());
        rudder = m_simulator.Boat().Rudder;
    }
    // Rounds to whole degrees before stepping, so that float error or a stored fraction does not
    // build up. Adding 0.5 and taking the floor also works to the left: -0.1 is -3 degrees, and a
    // step of -5 gives -8. At 28 degrees a step of +5 stops at 30, which is stored as 1.
    int32_t n = static_cast<int32_t>(std::floor(rudder * 30.0F + 0.5F)) + degrees;
    n = std::clamp(n, -30, 30);
    m_simulator.SetRudder(static_cast<float>(n) / 30.0F);
    UpdateDisplay();
}

// Adds the step to the present throttle and limits the sum, so a step near an end is cut short:
// 0.95 plus 0.1 gives 1, and the next step down leads to 0.9, not 0.85. A stored negative throttle
// becomes 0 at the first step up of 0.02 if it is below -0.02.
void CSimulatorPanel::StepThrottle(float step)
{
    float throttle = 0.0F;
    {
        CCriticalSectionLock lock(m_simulator.Lock());
        throttle = m_simulator.Boat().Throttle;
    }
    // The simulator takes down to -1 (astern); the panel stays ahead.
    throttle = std::clamp(throttle + step, 0.0F, 1.0F);
    m_simulator.SetThrottle(throttle);
    UpdateDisplay();
}

void CSimulatorPanel::OnStepClick(CControl* form, CControl* button, int32_t, int32_t)
{
    auto* panel = static_cast<CSimulatorPanel*>(form);
    const SimulatorStep& step = kSimulatorSteps[static_cast<std::size_t>(button->UserValue)];
    // A rudder value of 0 marks a throttle row; a row with both values set would move the rudder
    // only.
    if (step.rudderDegrees != 0) panel->StepRudder(step.rudderDegrees);
    else panel->StepThrottle(step.throttle);
}

void CSimulatorPanel::OnSteeringClick(CControl* form, CControl* button, int32_t, int32_t)
{
    auto* panel = static_cast<CSimulatorPanel*>(form);
    // The button has switched its state already.
    const bool automatic = static_cast<CButton*>(button)->State == kSimulatorAutomatic;
    // Held to the end of the function. Only the boat is changed here; the setting follows in the
    // destructor.
    CCriticalSectionLock lock(panel->m_simulator.Lock());
    panel->m_simulator.Boat().Autopilot = automatic;
}

// The owner's answer deletes the panel and with it the close button, whose
// click is still running here: the request goes through the panel's queue.
void CSimulatorPanel::OnCloseClick(CControl* form, CControl*, int32_t, int32_t)
{
    auto* panel = static_cast<CSimulatorPanel*>(form);
    platform::PostMessage(panel->GetWindowHandle(), kSimulatorPanelCloseMessage, 0, 0);
}

intptr_t CSimulatorPanel::WindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message != kSimulatorPanelCloseMessage) return CWindow::WindowMessage(message, wParam, lParam);
    // The request may delete this panel, so no member may be used after it.
    m_closeRequest(this);
    return 0;
}

// Shifts the panel by the pen's distance from where it went down: with the pen down at 40 and now
// at 47, a left edge of 5 becomes 12. Moves reported for a child control, or without the pen
// pressed, are ignored.
void CSimulatorPanel::OnDrag(CControl* form, CControl* control, int32_t x, int32_t y)
{
    if (control != form || !form->Pressed) return;
    form->SetBounds(form->Left() + x - form->PenDownX, form->Top() + y - form->PenDownY, form->Width(),
                    form->Height());
}

void CSimulatorPanel::Relayout(int32_t orientation)
{
    CWindow::Relayout(orientation);
    // Back home, also after a drag.
    SetBounds(ScaleX(5), ScaleY(5), ScaleX(195), ScaleY(35));
    // Two rows, throttle above rudder. The buttons are 15 wide at a pitch of 16, from 114 to 193
    // of the panel's 195; the upper row starts at 2, the lower at 18. The texts sit one unit lower
    // than the buttons of their row.
    PlaceOnSimulatorPanel(m_throttleCaption, {3, 3, 48, 13});
    PlaceOnSimulatorPanel(m_speedValue, {52, 3, 28, 13});
    PlaceOnSimulatorPanel(m_speedUnit, {81, 3, 30, 13});
    PlaceOnSimulatorPanel(StepButton(ThrottleDown10), {114, 2, 15, 15});
    PlaceOnSimulatorPanel(StepButton(ThrottleDown2), {130, 2, 15, 15});
    PlaceOnSimulatorPanel(StepButton(ThrottleUp2), {146, 2, 15, 15});
    PlaceOnSimulatorPanel(StepButton(ThrottleUp10), {162, 2, 15, 15});
    PlaceOnSimulatorPanel(m_closeButton, {178, 2, 15, 15});
    PlaceOnSimulatorPanel(m_rudderCaption, {3, 19, 48, 13});
    PlaceOnSimulatorPanel(m_rudderValue, {52, 19, 28, 13});
    PlaceOnSimulatorPanel(m_degreeLabel, {81, 19, 30, 13});
    PlaceOnSimulatorPanel(StepButton(RudderLeft5), {114, 18, 15, 15});
    PlaceOnSimulatorPanel(StepButton(RudderLeft1), {130, 18, 15, 15});
    PlaceOnSimulatorPanel(StepButton(RudderRight1), {146, 18, 15, 15});
    PlaceOnSimulatorPanel(StepButton(RudderRight5), {162, 18, 15, 15});
    PlaceOnSimulatorPanel(m_steeringSwitch, {178, 18, 15, 15});
    Invalidate();
}

// SimulatorPanel.h: the small window that floats over the chart while the
// program runs its simulator instead of real instruments. With it the user
// steers the simulated boat: rudder in steps of 1 and 5 degrees up to 30 to
// either side, throttle in steps of 0.02 and 0.1 between 0 and 1, and a
// switch between manual steering ("M") and the autopilot along the active
// route ("A"). It shows the rudder angle and the resulting speed in the
// user's speed unit, and can be dragged by the pen.
//
// The main window makes it when simulated communication starts and deletes
// it when communication stops; the values go back to the settings record
// then, so the next simulator run continues with them. The simulator port
// runs on its own thread: every access to its values holds the port's lock
// for that access only. Texts are fixed Windows-1252 texts.
#pragma once

#include "QvLibC/Base/QvCallback.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/UI/QvWindow.h"

#include <array>
#include <cstdint>
#include <memory>

class CButton;
class CFont;
class CLabel;
class CNMEASimulatorPort;
class CSettings;

// 30 degrees: a rudder of 1.
constexpr float kSimulatorFullRudder = 0.5235988F;
// The simulator's top speed: 50 of the user's speed unit.
constexpr double kSimulatorMaximumSpeedInUserUnits = 50.0;
// The simulator's name, the same in every language: the panel's caption and
// what the program names where it says where data comes from.
constexpr const char* kSimulatorName = "Simulator";

class CSimulatorPanel : public CWindow {
public:
    // What the close button asks of the owner: end the simulated
    // communication (which deletes the panel), recording the stop. Asked
    // once the tap has been handled: the button must outlive its own click.
    using CloseRequest = CCallback<void(CSimulatorPanel* panel)>;

    // Sets up the simulator port's GPS sentences, restores the stored
    // rudder, throttle and steering, puts the boat at `startPosition`
    // (radians) and lays the panel out; the owner shows it (not modal).
    CSimulatorPanel(CWindow* owner, const CGeoPos& startPosition, CSettings& settings, CNMEASimulatorPort& simulator,
                    CloseRequest closeRequest);
    // Stores steering, rudder and throttle in the settings record.
    ~CSimulatorPanel() override;

    CControl* GetOwnerForm() override { return this; }
    void Relayout(int32_t orientation) override;
    intptr_t WindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    // The rudder and speed texts from the simulator.
    void UpdateDisplay();
    // The maximum speed and unit name for the settings' speed unit.
    void UpdateSpeedUnit();

    enum Button : int32_t {
        RudderLeft5, RudderLeft1, RudderRight1, RudderRight5,
        ThrottleDown10, ThrottleDown2, ThrottleUp2, ThrottleUp10,
        ButtonCount,
    };
    CButton* StepButton(Button button) const { return m_steps[static_cast<std::size_t>(button)]; }
    CButton* SteeringSwitch() const { return m_steeringSwitch; }
    CButton* CloseButton() const { return m_closeButton; }
    CLabel* RudderValue() const { return m_rudderValue; }
    CLabel* SpeedValue() const { return m_speedValue; }
    CLabel* SpeedUnit() const { return m_speedUnit; }

private:
    static void OnStepClick(CControl* form, CControl* button, int32_t x, int32_t y);
    static void OnSteeringClick(CControl* form, CControl* button, int32_t x, int32_t y);
    static void OnCloseClick(CControl* form, CControl* button, int32_t x, int32_t y);
    static void OnDrag(CControl* form, CControl* control, int32_t x, int32_t y);
    void StepRudder(int32_t degrees);
    void StepThrottle(float step);
    void ConfigureSentences();

    CSettings& m_settings;
    CNMEASimulatorPort& m_simulator;
    CloseRequest m_closeRequest;
    std::unique_ptr<CFont> m_font;
    // Children of the panel: deleted with its control tree.
    CButton* m_closeButton = nullptr;
    std::array<CButton*, ButtonCount> m_steps{};
    CButton* m_steeringSwitch = nullptr;
    CLabel* m_rudderCaption = nullptr;
    CLabel* m_throttleCaption = nullptr;
    CLabel* m_rudderValue = nullptr;
    CLabel* m_speedValue = nullptr;
    CLabel* m_degreeLabel = nullptr;
    CLabel* m_speedUnit = nullptr;
};

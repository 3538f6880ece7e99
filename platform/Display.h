// Display.h: what shows the handheld's screen and brings its input.
//
// Two backends behind one interface, chosen at start-up:
//   - SDL2: a real window showing the screen at an integer zoom
//     (VAERLO_ZOOM, default: the largest that fits the host screen); the
//     mouse is the stylus (left button), the keyboard the hardware buttons
//     (docs/UI.md lists the keys), closing the window (or SIGTERM/SIGINT,
//     which SDL turns into its quit event) the system's close request;
//     headless, CloseRequestSignals.h makes the signals that request. The user-interface thread sleeps in SDL's event wait, woken
//     by posts from other threads: an idle program uses no processor.
//   - Headless: the screen is memory only; tests inject input with the
//     functions below and save the screen as PNG.
// VAERLO_DISPLAY=sdl|headless chooses; without it SDL when the host has a
// display (DISPLAY or WAYLAND_DISPLAY set), else headless.
//
// The injection functions are what both backends call: they turn input
// into the device's messages for the windows of the user-interface thread
// (WindowSystem.h). Call them on the user-interface thread.
#pragma once

#include "platform/DrawingTypes.h"
#include "platform/Surface.h"
#include "platform/SystemErrors.h"

#include <cstdint>
#include <string>

namespace platform {

enum class DisplayKind { Headless, Sdl };

// From VAERLO_DISPLAY and the host, as above.
DisplayKind ChooseDisplayKind();

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;
    // The screen changed size (a rotation).
    virtual void ScreenResized(int32_t width, int32_t height) = 0;
    // Shows the rectangle of the composed screen.
    virtual void Present(const Surface& screen, const PixelRect& rect) = 0;
    // Brings the host window showing the screen in front of the host's
    // other windows (a minimised one restored). Nothing to raise headless.
    virtual void RaiseHostWindow() {}
};

// Starts the backend on the calling thread, which becomes the one whose
// queue sleeps in the backend's wait. False when SDL cannot open a window
// (the headless display is then in force). Headless needs no start.
bool StartDisplay(DisplayKind kind);
void StopDisplay();
DisplayKind CurrentDisplayKind();
// The host window showing the screen to the front of the host's desktop:
// what the user sees when a second start hands over to this one.
void RaiseDisplayWindow();

// ---- input ------------------------------------------------------------------------------

enum class PenAction { Down, Move, Up };
// Screen coordinates; timeMs: the event's MonotonicMilliseconds (message time).
void InjectPen(PenAction action, PixelPoint screenPoint, uint32_t timeMs);
// A turn of the mouse wheel at the screen point: delta in kWheelDelta
// (120) a notch, positive away from the user (WindowSystem.h).
void InjectWheel(PixelPoint screenPoint, int32_t delta, uint32_t timeMs);
enum class KeyAction { Down, Up };
void InjectKey(KeyAction action, uint16_t virtualKey, uint32_t timeMs);
// kMessageClose to the foreground window.
void InjectCloseRequest();
// Turns the screen a quarter (width and height swap), resizes the composed
// screen and posts kMessageSettingChange (kSettingScreenRotated) to every
// window.
void RotateScreen();

// The composed screen as an RGB PNG file (host path).
SystemError SaveScreenPng(const std::string& hostPath);

// Virtual-key codes of the handheld's buttons.
constexpr uint16_t kKeyReturn = 0x0D;        // the rocker's action button
constexpr uint16_t kKeyEscape = 0x1B;
constexpr uint16_t kKeyLeft = 0x25;
constexpr uint16_t kKeyUp = 0x26;
constexpr uint16_t kKeyRight = 0x27;
constexpr uint16_t kKeyDown = 0x28;
constexpr uint16_t kKeyApplication1 = 0xC1;  // application buttons 1 to 4: 0xC1 to 0xC4

// For the backends (Display.cpp, SdlDisplay.cpp).
namespace display_internal {
void SetBackend(DisplayBackend* backend);
DisplayBackend* Backend();
} // namespace display_internal

} // namespace platform

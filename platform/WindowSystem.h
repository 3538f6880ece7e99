// WindowSystem.h: the handheld's top-level windows on one screen: placement,
// z-order, show and hide, enable, activation and the foreground window, pen
// capture, update regions and painting, input routing and the tap-and-hold
// gesture.
//
// Every window of the message queue (MessageQueue.h) has a place here; the
// hidden windows of timers and event queues simply never show. A window
// with a size has its own 32-bit pixels (its backing store); painting draws
// there through the window's device context, and the screen is composed
// from the visible windows, bottom to top, wherever a window was painted,
// shown, hidden or moved. The display backend (Display.h) presents the
// composed rectangles.
//
// Paint: a window whose update region is not empty gets kMessagePaint when
// its thread's queue holds nothing else (after posted messages and the
// quit request). BeginPaint hands out the device context clipped to the
// update region (kept as its bounding rectangle) and empties it; EndPaint
// puts the painted part on the screen.
//
// Input (from the display backend, Display.h): the pen goes to the window
// that holds the capture, else (moves and pen-up) to the window that got the
// gesture's pen-down, else to the topmost visible window under it; a
// disabled window gets none. Pen moves come only while the pen is down (a
// stylus never hovers). A second pen-down on a window whose class asks for
// double clicks (kClassStyleDoubleClicks), soon and close to the first,
// becomes kMessagePenDoubleTap. Keys go to the foreground window. A turn of
// the mouse wheel (a desktop's; the handheld has none) goes to the topmost
// visible window under the pointer, none when it is disabled.
// Coordinates in messages are window coordinates: x = signed low 16 bits of
// lParam, y = signed high 16 bits.
//
// Coordinates: pixels, y down; rectangles right and bottom exclusive.
// Used on the user-interface thread, except InvalidateWindowRect (any thread).
#pragma once

#include "platform/DeviceContext.h"
#include "platform/DrawingTypes.h"
#include "platform/MessageQueue.h"
#include "platform/Surface.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Message numbers of the device that the window system sends or posts.
constexpr uint32_t kMessageDestroy = 0x0002;
constexpr uint32_t kMessageSize = 0x0005;
constexpr uint32_t kMessageActivate = 0x0006;        // wParam low word 1: activated, 0: deactivated
constexpr uint32_t kMessageClose = 0x0010;           // the system asks the program to close
constexpr uint32_t kMessageSettingChange = 0x001A;   // wParam kSettingScreenRotated after a rotation
constexpr uint32_t kMessageKeyDown = 0x0100;         // wParam virtual-key code
constexpr uint32_t kMessageKeyUp = 0x0101;
constexpr uint32_t kMessagePenMove = 0x0200;
constexpr uint32_t kMessagePenDown = 0x0201;
constexpr uint32_t kMessagePenUp = 0x0202;
constexpr uint32_t kMessagePenDoubleTap = 0x0203;
// The mouse wheel: wParam's signed high word the turn (kWheelDelta a notch,
// positive away from the user), lParam the pointer in screen coordinates.
constexpr uint32_t kMessageMouseWheel = 0x020A;
constexpr int32_t kWheelDelta = 120;
constexpr uintptr_t kSettingScreenRotated = 0x3002;

constexpr uint32_t kClassStyleDoubleClicks = 0x0008;
constexpr uint32_t kWindowStylePopup = 0x80000000;

// A second pen-down within this time and distance of the first is a double
// tap (distance: dpi / 24 pixels each way, 8 at 192 dpi).
constexpr uint32_t kDoubleTapMilliseconds = 500;
// The pen held this long without moving more than the double-tap distance
// is a tap-and-hold.
constexpr uint32_t kTapAndHoldMilliseconds = 500;
// RecogniseTapAndHold's answer for a recognised gesture.
constexpr int32_t kGestureContextMenu = 1000;

// lParam of pen messages from window coordinates, and back.
constexpr intptr_t MakePointParam(int32_t x, int32_t y)
{
    return static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(x)) |
                                 (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}
constexpr PixelPoint PointFromParam(intptr_t lParam)
{
    return PixelPoint{static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF)};
}

// ---- placement and state ------------------------------------------------------

enum class ShowCommand : int32_t { Hide = 0, Show = 5 };
// Show: the window becomes visible, goes on top and is activated (the
// previous foreground window gets kMessageActivate 0, this one 1, both
// sent). Hide: the foreground moves to its owner, else the topmost visible
// enabled window. False for no window.
bool ShowWindow(WindowHandle window, ShowCommand command);
bool IsWindowVisible(WindowHandle window);
// Screen rectangle; a new size gives new (black) pixels and an update
// region of the whole window.
bool MoveWindow(WindowHandle window, const PixelRect& screenRect);
PixelRect GetWindowRect(WindowHandle window);
bool SetWindowTitle(WindowHandle window, std::string_view title);   // Windows-1252
std::string GetWindowTitle(WindowHandle window);
// The window given as parent at creation (a popup's owner).
WindowHandle GetWindowOwner(WindowHandle window);
bool EnableWindow(WindowHandle window, bool enable);
bool IsWindowEnabled(WindowHandle window);
// Puts the window on top and activates it.
bool SetForegroundWindow(WindowHandle window);
WindowHandle GetForegroundWindow();
// Visible windows, bottom first.
std::vector<WindowHandle> VisibleWindowsInZOrder();

// ---- pen capture ------------------------------------------------------------------

// Returns the window that had it.
WindowHandle SetCapture(WindowHandle window);
void ReleaseCapture();
WindowHandle GetCapture();

// ---- update regions and painting ------------------------------------------------------

// Adds a window rectangle (null: the whole window) to the update region.
void InvalidateWindowRect(WindowHandle window, const PixelRect* windowRect);
// Empty when nothing waits to be painted.
PixelRect GetUpdateRect(WindowHandle window);
// The window's device context (origin 0, 0 = the window's top-left; clip =
// the update rectangle, given in `paintRect`), or null for a window without
// pixels. The update region is empty afterwards.
DeviceContext* BeginPaint(WindowHandle window, PixelRect& paintRect);
// Puts what was painted on the screen.
void EndPaint(WindowHandle window);
// Paints the window at once: sends it kMessagePaint when its update region
// is not empty (a form that must show progress before its handler returns).
void UpdateWindow(WindowHandle window);

// ---- gestures ----------------------------------------------------------------------

// Called while handling the pen-down at `windowPoint`: reads ahead in the
// queue until the pen was held kTapAndHoldMilliseconds (from the pen-down's
// time) without moving away, then answers kGestureContextMenu and swallows
// that gesture's pen moves and pen-up; a pen-up or a move away first
// answers 0. What it read and does not swallow is put back in order.
int32_t RecogniseTapAndHold(WindowHandle window, PixelPoint windowPoint);

// ---- the screen ---------------------------------------------------------------------

// The composed screen: 32-bit, top-down, the screen metrics' size.
const Surface& ScreenSurface();
// Composes the rectangle (all of it: the whole screen) again and presents it.
void RefreshScreen(const PixelRect* screenRect);

} // namespace platform

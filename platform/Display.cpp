/*
 * Chooses, starts and stops what shows the handheld's screen. StartDisplay opens an SDL window,
 * publishes it as the backend and as the message queue's waiter, then brings it up to date;
 * StopDisplay undoes this. Headless is simply the state with no SDL object.
 */
#include "platform/Display.h"

#include "platform/Cursor.h"
#include "platform/IdleInhibit.h"
#include "platform/MessageQueue.h"
#include "platform/SdlDisplay.h"
#include "platform/WindowSystem.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace platform {
namespace {

// Borrowed pointer to the object g_sdl owns; null while headless. It is atomic so that Backend()
// can be read from other threads.
std::atomic<DisplayBackend*> g_backend{nullptr};
std::unique_ptr<SdlDisplay> g_sdl;

bool HostHasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

} // namespace

namespace display_internal {

void SetBackend(DisplayBackend* backend)
{
    g_backend.store(backend);
}

DisplayBackend* Backend()
{
    return g_backend.load();
}

} // namespace display_internal

DisplayKind ChooseDisplayKind()
{
    const char* chosen = std::getenv("VAERLO_DISPLAY");
    if (chosen != nullptr) {
        const std::string_view name(chosen);
        if (name == "headless") return DisplayKind::Headless;
        if (name == "sdl") return DisplayKind::Sdl;
    }
    // Reached also for an unknown VAERLO_DISPLAY value: "SDL" in capitals matches neither name, so
    // the host decides.
    return HostHasDisplay() ? DisplayKind::Sdl : DisplayKind::Headless;
}

bool StartDisplay(DisplayKind kind)
{
    StopDisplay();
    if (kind == DisplayKind::Headless) return true;
    const Surface& screen = ScreenSurface();
    g_sdl = SdlDisplay::Open(screen.Width(), screen.Height());
    if (g_sdl == nullptr) return false;
    display_internal::SetBackend(g_sdl.get());
    SetQueueWaiter(g_sdl.get());
    ApplyScreenAwakeToDisplay();
    ApplyCursorToDisplay();
    RefreshScreen(nullptr);
    return true;
}

void StopDisplay()
{
    if (g_sdl == nullptr) return;
    // The waiter and the backend are raw pointers into g_sdl, so both are withdrawn before reset()
    // destroys the object.
    SetQueueWaiter(nullptr);
    display_internal::SetBackend(nullptr);
    ReleaseDisplayCursors();
    g_sdl.reset();
}

void RaiseDisplayWindow()
{
    if (DisplayBackend* backend = display_internal::Backend()) backend->RaiseHostWindow();
}

DisplayKind CurrentDisplayKind()
{
    return g_sdl != nullptr ? DisplayKind::Sdl : DisplayKind::Headless;
}

} // namespace platform

// SdlDisplay.h: the SDL2 display backend (Display.h): one host window
// showing the screen at an integer zoom, the mouse as the stylus and the
// keyboard as the hardware buttons. It is also the user-interface thread's
// QueueWaiter: that thread sleeps in SDL's event wait, and a post from any
// thread pushes an SDL user event to wake it. Internal to platform/.
#pragma once

#include "platform/Display.h"
#include "platform/MessageQueue.h"

#include <cstdint>
#include <memory>

struct SDL_Window;

namespace platform {

class SdlDisplay final : public DisplayBackend, public QueueWaiter {
public:
    // Null when SDL's video cannot start or the window cannot be made.
    static std::unique_ptr<SdlDisplay> Open(int32_t screenWidth, int32_t screenHeight);
    ~SdlDisplay() override;

    void ScreenResized(int32_t width, int32_t height) override;
    void Present(const Surface& screen, const PixelRect& rect) override;
    void RaiseHostWindow() override;
    void Wait(int32_t timeoutMs) override;
    void Wake() override;

    int32_t Zoom() const { return m_zoom; }

private:
    SdlDisplay() = default;
    // Turns one SDL event into input; false for events it does not use.
    void Translate(const void* event);

    SDL_Window* m_window = nullptr;
    int32_t m_zoom = 1;
    uint32_t m_wakeEvent = 0;
};

} // namespace platform

// Sections: zoom and opening; presenting; waiting and input.
#include "platform/SdlDisplay.h"

#include "platform/SystemTime.h"
#include "platform/WindowSystem.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace platform {
namespace {

// Host keys for the handheld's buttons (docs/UI.md).
struct KeyRow {
    SDL_Keycode host;
    uint16_t virtualKey;
};
constexpr KeyRow kKeys[] = {
    {SDLK_LEFT, kKeyLeft},   {SDLK_RIGHT, kKeyRight}, {SDLK_UP, kKeyUp},
    {SDLK_DOWN, kKeyDown},   {SDLK_RETURN, kKeyReturn}, {SDLK_KP_ENTER, kKeyReturn},
    {SDLK_ESCAPE, kKeyEscape},
    {SDLK_F1, kKeyApplication1}, {SDLK_F2, kKeyApplication1 + 1},
    {SDLK_F3, kKeyApplication1 + 2}, {SDLK_F4, kKeyApplication1 + 3},
};
// F5 turns the screen (a handheld turned on its side).
constexpr SDL_Keycode kRotateKey = SDLK_F5;

int32_t ZoomFromEnvironment()
{
    const char* text = std::getenv("VAERLO_ZOOM");
    if (text == nullptr) return 0;
    int32_t zoom = 0;
    const std::string_view view(text);
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), zoom);
    if (error != std::errc() || end != view.data() + view.size() || zoom < 1 || zoom > 8) return 0;
    return zoom;
}

// The largest zoom at which the window fits nine tenths of the host screen.
int32_t ZoomToFit(int32_t width, int32_t height)
{
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || width <= 0 || height <= 0) return 1;
    const int32_t zoom = std::min(mode.w * 9 / 10 / width, mode.h * 9 / 10 / height);
    return std::clamp(zoom, 1, 8);
}

uint32_t Now()
{
    return static_cast<uint32_t>(MonotonicMilliseconds());
}

} // namespace

// ---- zoom and opening ------------------------------------------------------------------

std::unique_ptr<SdlDisplay> SdlDisplay::Open(int32_t screenWidth, int32_t screenHeight)
{
    // The window surface is plain memory that SDL copies to the X server.
    // SDL's default on X11 puts it behind an OpenGL texture, which without a
    // graphics card is Mesa's software renderer: about 0.8 s of processor
    // time at start and 90 MB more memory, for a picture we compose
    // ourselves anyway. Set over the environment's choice, so the host's
    // graphics stack never changes what the program costs.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
    // SDL would hold the screen saver off for the window's whole life; the
    // program holds it off only while navigating (IdleInhibit.h).
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return nullptr;
    std::unique_ptr<SdlDisplay> display(new SdlDisplay());
    // A zoom asked for that does not fit the host screen would put the
    // window's top out of reach: the largest that fits is taken instead.
    const int32_t fitting = ZoomToFit(screenWidth, screenHeight);
    const int32_t asked = ZoomFromEnvironment();
    display->m_zoom = asked == 0 ? fitting : std::min(asked, fitting);
    display->m_window = SDL_CreateWindow("Vaerlo 4R Mobile", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         screenWidth * display->m_zoom, screenHeight * display->m_zoom, 0);
    if (display->m_window == nullptr) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    // Centred on a screen smaller than the window, its top would be above
    // the screen: it starts at the screen's edge instead.
    int32_t x = 0, y = 0;
    SDL_GetWindowPosition(display->m_window, &x, &y);
    if (x < 0 || y < 0) SDL_SetWindowPosition(display->m_window, std::max(x, 0), std::max(y, 0));
    display->m_wakeEvent = SDL_RegisterEvents(1);
    return display;
}

SdlDisplay::~SdlDisplay()
{
    if (m_window != nullptr) SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlDisplay::ScreenResized(int32_t width, int32_t height)
{
    SDL_SetWindowSize(m_window, width * m_zoom, height * m_zoom);
}

void SdlDisplay::RaiseHostWindow()
{
    if ((SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) != 0) SDL_RestoreWindow(m_window);
    SDL_RaiseWindow(m_window);
}

// ---- presenting ------------------------------------------------------------------------

void SdlDisplay::Present(const Surface& screen, const PixelRect& rect)
{
    SDL_Surface* target = SDL_GetWindowSurface(m_window);
    if (target == nullptr || rect.IsEmpty()) return;
    // The screen's words are 0x00RRGGBB as far as a display cares (the
    // fourth byte is the rasteriser's alpha, which a screen ignores).
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(screen.Row(0)), screen.Width(), screen.Height(), 32, screen.StrideBytes(),
        SDL_PIXELFORMAT_RGB888);
    if (source == nullptr) return;
    SDL_Rect from{rect.left, rect.top, rect.Width(), rect.Height()};
    SDL_Rect to{rect.left * m_zoom, rect.top * m_zoom, rect.Width() * m_zoom, rect.Height() * m_zoom};
    if (m_zoom == 1) SDL_BlitSurface(source, &from, target, &to);
    else SDL_BlitScaled(source, &from, target, &to);
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurfaceRects(m_window, &to, 1);
}

// ---- waiting and input --------------------------------------------------------------------

void SdlDisplay::Wait(int32_t timeoutMs)
{
    SDL_Event event;
    // SDL's wait blocks in the X server connection (no polling) until an
    // event, a Wake's user event or the time-out.
    const int got = timeoutMs < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeoutMs);
    if (got == 0) return;
    Translate(&event);
    while (SDL_PollEvent(&event) != 0) Translate(&event);
}

void SdlDisplay::Wake()
{
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = m_wakeEvent;
    SDL_PushEvent(&event);
}

void SdlDisplay::Translate(const void* raw)
{
    const SDL_Event& event = *static_cast<const SDL_Event*>(raw);
    auto screenPoint = [&](int32_t x, int32_t y) { return PixelPoint{x / m_zoom, y / m_zoom}; };
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT)
            InjectPen(PenAction::Down, screenPoint(event.button.x, event.button.y), Now());
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT)
            InjectPen(PenAction::Up, screenPoint(event.button.x, event.button.y), Now());
        break;
    case SDL_MOUSEMOTION:
        InjectPen(PenAction::Move, screenPoint(event.motion.x, event.motion.y), Now());
        break;
    case SDL_MOUSEWHEEL: {
        // The pointer's place came with the event from SDL 2.26 on; before,
        // it is where the mouse last was.
#if SDL_VERSION_ATLEAST(2, 26, 0)
        const PixelPoint at = screenPoint(event.wheel.mouseX, event.wheel.mouseY);
#else
        int32_t x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        const PixelPoint at = screenPoint(x, y);
#endif
        const int32_t notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (notches != 0) InjectWheel(at, notches * kWheelDelta, Now());
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == kRotateKey) {
            if (event.key.repeat == 0) RotateScreen();
            break;
        }
        for (const KeyRow& row : kKeys) {
            if (row.host != event.key.keysym.sym) continue;
            InjectKey(event.type == SDL_KEYDOWN ? KeyAction::Down : KeyAction::Up, row.virtualKey, Now());
        }
        break;
    }
    case SDL_QUIT: InjectCloseRequest(); break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            RefreshScreen(nullptr);
        break;
    default: break;
    }
}

} // namespace platform

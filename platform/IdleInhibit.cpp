/*
 * Counts the live screen-awake holds in one mutex-guarded state and switches the screen saver only
 * when that count leaves zero or returns to it. Dropping the holds starts a new generation, so
 * holds from the old one end without touching the count. With the display's own backend, a hold
 * taken while no SDL display runs is only counted, until ApplyScreenAwakeToDisplay puts it into
 * effect.
 */
#include "platform/IdleInhibit.h"

#include "platform/Display.h"

#include <SDL.h>

#include <mutex>

namespace platform {
namespace {

// SDL's screen-saver switch; a no-op while no SDL display runs (headless
// has no screen to keep awake).
class DisplayIdleInhibit final : public IdleInhibitBackend {
public:
    void Inhibit() override
    {
        if (CurrentDisplayKind() == DisplayKind::Sdl) SDL_DisableScreenSaver();
    }
    void Allow() override
    {
        if (CurrentDisplayKind() == DisplayKind::Sdl) SDL_EnableScreenSaver();
    }
};

struct HoldState {
    std::mutex lock;
    int holds = 0;
    unsigned generation = 0;
    IdleInhibitBackend* testBackend = nullptr;
};

HoldState& State()
{
    static HoldState state;
    return state;
}

IdleInhibitBackend& Backend(HoldState& state)
{
    static DisplayIdleInhibit display;
    return state.testBackend != nullptr ? *state.testBackend : display;
}

} // namespace

ScreenAwakeHold::ScreenAwakeHold()
{
    HoldState& state = State();
    const std::lock_guard<std::mutex> guard(state.lock);
    m_generation = state.generation;
    if (state.holds++ == 0) Backend(state).Inhibit();
}

ScreenAwakeHold::~ScreenAwakeHold()
{
    HoldState& state = State();
    const std::lock_guard<std::mutex> guard(state.lock);
    // Say a drop leaves holds at 0 and generation at 1, and a new hold makes holds 1. Without this
    // test an older hold of generation 0 ending now would take the count to 0 and let the screen
    // sleep under the new one.
    if (m_generation != state.generation) return;
    if (--state.holds == 0) Backend(state).Allow();
}

bool ScreenHeldAwake()
{
    HoldState& state = State();
    const std::lock_guard<std::mutex> guard(state.lock);
    return state.holds > 0;
}

void DropScreenAwakeHolds()
{
    HoldState& state = State();
    const std::lock_guard<std::mutex> guard(state.lock);
    if (state.holds == 0) return;
    state.holds = 0;
    ++state.generation;
    Backend(state).Allow();
}

void SetIdleInhibitBackend(IdleInhibitBackend* backend)
{
    HoldState& state = State();
    const std::lock_guard<std::mutex> guard(state.lock);
    state.testBackend = backend;
}

bool DisplayScreenSaverHeldOff()
{
    return CurrentDisplayKind() == DisplayKind::Sdl && SDL_IsScreenSaverEnabled() == SDL_FALSE;
}

void ApplyScreenAwakeToDisplay()
{
    HoldState& state = State();
    const std::lock_guard<std::mutex> guard(state.lock);
    // A test backend got its Inhibit when the first hold began; a second one here would break the
    // pairing with Allow.
    if (state.holds > 0 && state.testBackend == nullptr) Backend(state).Inhibit();
}

} // namespace platform

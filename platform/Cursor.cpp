/*
 * Keeps a list of live cursor requests and shows the shape of the newest. ScopedCursor adds an
 * entry and its destructor removes it; both then call ShowNewest, which passes a changed shape to
 * the test backend if one is set, else to SDL. One mutex in the shared state guards all of it and
 * stays held during the backend's Show, so a backend must not call back into these functions.
 */
#include "platform/Cursor.h"

#include "platform/Display.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {
namespace {

struct ShapeRow {
    CursorShape shape;
    SDL_SystemCursor sdl;
};
constexpr ShapeRow kSdlShapes[] = {
    {CursorShape::Arrow, SDL_SYSTEM_CURSOR_ARROW},
    {CursorShape::Wait, SDL_SYSTEM_CURSOR_WAIT},
};

// SDL's system cursors, made on first use while the SDL display runs.
class DisplayCursor final : public CursorBackend {
public:
    void Show(CursorShape shape) override
    {
        // Under another display nothing is drawn, yet `shown` is still updated;
        // ApplyCursorToDisplay can pass it on later.
        if (CurrentDisplayKind() != DisplayKind::Sdl) return;
        for (std::size_t i = 0; i < std::size(kSdlShapes); ++i) {
            if (kSdlShapes[i].shape != shape) continue;
            if (m_cursors[i] == nullptr) m_cursors[i] = SDL_CreateSystemCursor(kSdlShapes[i].sdl);
            // A driver without system cursors keeps whatever it shows.
            if (m_cursors[i] != nullptr) SDL_SetCursor(m_cursors[i]);
        }
    }
    void Release()
    {
        for (SDL_Cursor*& cursor : m_cursors) {
            if (cursor != nullptr) SDL_FreeCursor(cursor);
            // Cleared so that a later Show creates the cursor anew instead of using a freed one.
            cursor = nullptr;
        }
    }

private:
    std::array<SDL_Cursor*, std::size(kSdlShapes)> m_cursors{};
};

struct CursorState {
    std::mutex lock;
    // The live guards, oldest first: {id, shape}.
    std::vector<std::pair<uint64_t, CursorShape>> guards;
    uint64_t nextId = 1;
    CursorShape shown = CursorShape::Arrow;
    CursorBackend* testBackend = nullptr;
    DisplayCursor display;
};

CursorState& State()
{
    // Built on first use, so guards made during static initialisation find it ready.
    static CursorState state;
    return state;
}

CursorBackend& Backend(CursorState& state)
{
    return state.testBackend != nullptr ? *state.testBackend : state.display;
}

// Shows the newest guard's shape (the arrow without one) when it differs.
void ShowNewest(CursorState& state)
{
    // The caller holds state.lock. With Wait as the only guard left, removing a newer Arrow brings
    // Wait back.
    const CursorShape wanted = state.guards.empty() ? CursorShape::Arrow : state.guards.back().second;
    if (wanted == state.shown) return;
    state.shown = wanted;
    Backend(state).Show(wanted);
}

} // namespace

ScopedCursor::ScopedCursor(CursorShape shape)
{
    CursorState& state = State();
    const std::lock_guard<std::mutex> guard(state.lock);
    m_id = state.nextId++;
    state.guards.emplace_back(m_id, shape);
    ShowNewest(state);
}

ScopedCursor::~ScopedCursor()
{
    CursorState& state = State();
    const std::lock_guard<std::mutex> guard(state.lock);
    // Searched by id because guards may end in any order, not just newest first.
    const auto mine = std::find_if(state.guards.begin(), state.guards.end(),
                                   [this](const auto& entry) { return entry.first == m_id; });
    if (mine != state.guards.end()) state.guards.erase(mine);
    ShowNewest(state);
}

CursorShape CurrentCursorShape()
{
    CursorState& state = State();
    const std::lock_guard<std::mutex> guard(state.lock);
    return state.shown;
}

void SetCursorBackend(CursorBackend* backend)
{
    CursorState& state = State();
    const std::lock_guard<std::mutex> guard(state.lock);
    // Null returns to SDL. Nothing is shown at the switch; the new backend hears of the next
    // change only.
    state.testBackend = backend;
}

void ApplyCursorToDisplay()
{
    CursorState& state = State();
    const std::lock_guard<std::mutex> guard(state.lock);
    // Bypasses ShowNewest, which would see no change and do nothing, and also the test backend.
    if (state.shown != CursorShape::Arrow) state.display.Show(state.shown);
}

void ReleaseDisplayCursors()
{
    CursorState& state = State();
    const std::lock_guard<std::mutex> guard(state.lock);
    state.display.Release();
}

} // namespace platform

// Sections: the state; hooks from the message queue; the paint source;
// placement and activation; capture; painting and composition; input;
// the tap-and-hold gesture; the screen.
#include "platform/WindowSystem.h"

#include "platform/Display.h"
#include "platform/Png.h"
#include "platform/Screen.h"
#include "platform/SystemTime.h"
#include "platform/Threads.h"
#include "platform/WindowSystemHooks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace platform {
namespace {

// ---- the state ----------------------------------------------------------------

struct WindowState {
    // The thread that is handed this window's paint messages; PaintSource compares it with the
    // asking thread.
    uint32_t threadId = 0;
    uint32_t classStyle = 0;
    WindowHandle owner = WindowHandle::None;
    std::string title;
    // Width and height are never negative: WindowCreated and MoveWindow raise negative sizes to 0.
    PixelRect rect;                      // screen
    bool visible = false;
    bool enabled = true;
    std::unique_ptr<Surface> pixels;     // the backing store; null without a size or until first needed
    // The starting -1 differs from any real size, 0 included, so the first ResizePixels call
    // always takes effect.
    int32_t pixelsWidth = -1;            // the size `pixels` has or will have
    int32_t pixelsHeight = -1;
    // Draws into `pixels`. Being declared after it, the device context is destroyed first and
    // never outlives its selected surface.
    std::unique_ptr<DeviceContext> dc;
    PixelRect update;                    // window coordinates; empty: nothing to paint
    // Kept apart from `update`, so that an area invalidated during a paint is not lost when that
    // paint ends.
    PixelRect painting;                  // between BeginPaint and EndPaint
};

// The last pen-down that may still become the first half of a double tap. InjectPen clears it
// after a double tap, and WindowDestroyed when its window goes.
struct PenDownRecord {
    WindowHandle window = WindowHandle::None;
    PixelPoint screenPoint;
    uint32_t time = 0;
    bool valid = false;
};

struct State {
    // Guards everything below. It is not recursive, so messages are sent or posted only after it
    // has been released: a window procedure may call straight back into these functions.
    std::mutex mutex;
    std::unordered_map<uint32_t, WindowState> windows;
    std::vector<WindowHandle> zOrder;    // bottom first
    WindowHandle foreground = WindowHandle::None;
    WindowHandle capture = WindowHandle::None;
    std::unique_ptr<Surface> screen;
    bool penDown = false;
    bool swallowPenUntilUp = false;      // a tap-and-hold took this gesture
    PenDownRecord lastDown;              // for double taps
    WindowHandle gestureWindow = WindowHandle::None;   // got this gesture's pen-down
    uint32_t lastDownTime = 0;           // of the gesture in progress
};

// Never destroyed: windows of other threads may end while the process ends.
State& TheState()
{
    static State* state = new State();
    return *state;
}

WindowState* Find(State& state, WindowHandle window)
{
    // The pointer stays good while other windows are added, since an unordered_map does not move
    // its elements, but it dies when this window is erased. Use it only while the mutex is held.
    const auto found = state.windows.find(static_cast<uint32_t>(window));
    return found == state.windows.end() ? nullptr : &found->second;
}

PixelRect Offset(const PixelRect& r, int32_t dx, int32_t dy)
{
    return PixelRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

PixelRect Union(const PixelRect& a, const PixelRect& b)
{
    // An empty rectangle must not count: joining {0,0,0,0} with {50,50,60,60} by minimum and
    // maximum alone would stretch the result to the origin.
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return PixelRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                     std::max(a.bottom, b.bottom)};
}

std::unique_ptr<Surface> MakePixels(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) return nullptr;
    BitmapInfo info;
    info.header.width = width;
    // A negative height asks for a top-down bitmap, as in a Windows bitmap header, so row 0 is the
    // top row that Compose and SaveScreenPng count from.
    info.header.height = -height;
    info.header.bitCount = 32;
    return CreateDibSection(info);
}

// Caller holds the mutex. A new size drops the pixels (and device context)
// and asks for a whole paint; the new pixels are made on first need (a
// paint, or the window composed visible), so a form made at the size of the
// screen and given its own size before it is shown gets one surface, and a
// window never shown gets none.
void ResizePixels(WindowState& window)
{
    const int32_t width = window.rect.Width(), height = window.rect.Height();
    // A plain move ends here and keeps the pixels, the device context and any pending update.
    if (window.pixelsWidth == width && window.pixelsHeight == height) return;
    window.pixelsWidth = width;
    window.pixelsHeight = height;
    // The device context goes before the surface that is selected into it.
    window.dc.reset();
    window.pixels.reset();
    if (width > 0 && height > 0) window.update = PixelRect{0, 0, width, height};
}

// Caller holds the mutex. The pixels for the window's size, made when missing.
void EnsurePixels(WindowState& window)
{
    if (window.pixels != nullptr) return;
    // Null for a window without a size; Compose then skips the window and BeginPaint returns no
    // device context.
    window.pixels = MakePixels(window.pixelsWidth, window.pixelsHeight);
    if (window.pixels == nullptr) return;
    window.dc = CreateMemoryDeviceContext();
    Surface* previous = nullptr;
    if (window.dc) window.dc->SelectSurface(window.pixels.get(), previous);
}

Surface& Screen(State& state)
{
    const ScreenMetrics metrics = GetScreenMetrics();
    // The metrics are compared on each call, so the surface is replaced the first time it is
    // needed after the screen size changed. MakePixels gives null for a side of 0 or less, hence
    // the lower limit of 1.
    if (!state.screen || state.screen->Width() != metrics.width || state.screen->Height() != metrics.height)
        state.screen = MakePixels(std::max(metrics.width, 1), std::max(metrics.height, 1));
    return *state.screen;
}

// Caller holds the mutex: the rectangle of the screen composed from the
// visible windows, bottom to top (black where none is), then presented.
void Compose(State& state, PixelRect rect)
{
    Surface& screen = Screen(state);
    // Callers may pass rectangles that reach beyond the screen, such as a window placed partly
    // outside it. The row copies below do no bounds checks of their own and rely on this cut.
    rect = IntersectPixelRects(rect, PixelRect{0, 0, screen.Width(), screen.Height()});
    if (rect.IsEmpty()) return;
    // Clearing first gives the black background and removes what a hidden, moved or destroyed
    // window left behind. A pixel takes 4 bytes.
    for (int32_t y = rect.top; y < rect.bottom; ++y)
        std::memset(screen.Row(y) + rect.left * 4, 0, static_cast<std::size_t>(rect.Width()) * 4);
    // Bottom first, so a higher window overwrites the lower ones where they overlap.
    for (const WindowHandle handle : state.zOrder) {
        WindowState* window = Find(state, handle);
        if (window == nullptr || !window->visible) continue;
        EnsurePixels(*window);
        if (window->pixels == nullptr) continue;
        const PixelRect part = IntersectPixelRects(rect, window->rect);
        if (part.IsEmpty()) continue;
        // The source is shifted by the window's position: for a window at left 100 and a part
        // starting at 110, the copy reads from pixel 10 of the window's row and writes to pixel
        // 110 of the screen's.
        for (int32_t y = part.top; y < part.bottom; ++y)
            std::memcpy(screen.Row(y) + part.left * 4,
                        window->pixels->Row(y - window->rect.top) + (part.left - window->rect.left) * 4,
                        static_cast<std::size_t>(part.Width()) * 4);
    }
    // Called with the mutex held, so a backend must not call a function that locks this state from
    // within Present.
    if (DisplayBackend* backend = display_internal::Backend()) backend->Present(screen, rect);
}

// Caller holds the mutex: true when `window` is owned by `owner`, directly
// or through owners of owners (a chain no longer than the window count).
bool IsOwnedBy(State& state, WindowHandle window, WindowHandle owner)
{
    const WindowState* record = Find(state, window);
    // The hop limit ends the walk even if the owners form a circle.
    for (std::size_t hops = 0; record != nullptr && hops < state.zOrder.size(); ++hops) {
        if (record->owner == owner) return true;
        record = Find(state, record->owner);
    }
    return false;
}

// Caller holds the mutex: the window goes on top, and the windows it owns
// go above it in their order: an owned window (a non-modal panel, a
// question) never ends up under its owner.
void RaiseToTop(State& state, WindowHandle window)
{
    // Two passes keep both groups in their order without std::stable_partition,
    // whose temporary buffer clang's libstdc++ headers mark deprecated.
    std::vector<WindowHandle> order;
    order.reserve(state.zOrder.size() + 1);
    std::vector<WindowHandle> owned;
    // With A, B, C, D from the bottom and C owned by A, raising A gives B, D, A, C. The window
    // itself is skipped here and added once afterwards, so it cannot appear twice.
    for (const WindowHandle other : state.zOrder) {
        if (other == window) continue;
        if (IsOwnedBy(state, other, window)) owned.push_back(other);
        else order.push_back(other);
    }
    order.push_back(window);
    order.insert(order.end(), owned.begin(), owned.end());
    state.zOrder = std::move(order);
}

// Caller holds the mutex: the window to activate when `leaving` goes.
WindowHandle NextForeground(State& state, WindowHandle leaving)
{
    const WindowState* left = Find(state, leaving);
    if (left != nullptr) {
        // The owner comes first, so closing a dialog returns to the window it belongs to even when
        // another window lies higher. A hidden or disabled owner is passed over.
        const WindowState* owner = Find(state, left->owner);
        if (owner != nullptr && owner->visible && owner->enabled) return left->owner;
    }
    for (auto it = state.zOrder.rbegin(); it != state.zOrder.rend(); ++it) {
        const WindowState* window = Find(state, *it);
        // `leaving` is excluded by name because WindowDestroyed asks while the window is still
        // listed and may still be visible.
        if (*it != leaving && window != nullptr && window->visible && window->enabled) return *it;
    }
    return WindowHandle::None;
}

// Sends the activation messages outside the lock.
void Activate(WindowHandle window)
{
    WindowHandle previous = WindowHandle::None;
    {
        State& state = TheState();
        std::lock_guard lock(state.mutex);
        // Activating the window that is already in front sends nothing, so a window gets no
        // repeated activation messages.
        if (state.foreground == window) return;
        previous = std::exchange(state.foreground, window);
    }
    // The old window hears of its loss before the new one hears of its gain. `foreground` has
    // changed by then, so handlers that ask GetForegroundWindow see the new window.
    if (previous != WindowHandle::None) SendMessage(previous, kMessageActivate, 0, 0);
    if (window != WindowHandle::None) SendMessage(window, kMessageActivate, 1, 0);
}

// ---- the paint source --------------------------------------------------------------

class PaintSource final : public MessageSource {
public:
    // Makes a paint message from the state instead of storing one: the topmost visible window of
    // the thread with a pending update is served first. The update is left as it is, so the window
    // is reported again until BeginPaint or ValidateWholeWindow empties it.
    bool TakeDueMessage(uint32_t threadId, Message& message) override
    {
        State& state = TheState();
        std::lock_guard lock(state.mutex);
        for (auto it = state.zOrder.rbegin(); it != state.zOrder.rend(); ++it) {
            const WindowState* window = Find(state, *it);
            if (window == nullptr || window->threadId != threadId || !window->visible || window->update.IsEmpty())
                continue;
            message = Message{*it, kMessagePaint, 0, 0, static_cast<uint32_t>(MonotonicMilliseconds())};
            return true;
        }
        return false;
    }
    // Painting falls due through a change of state, not at a time; InvalidateWindowRect wakes the
    // owning thread's queue when another thread asks for the paint.
    int32_t MillisecondsUntilDue(uint32_t) override { return -1; }
};

void InstallPaintSourceOnce()
{
    static PaintSource source;                   // asked as long as the process runs
    // A static local is initialised once, even with several threads creating windows at the same
    // time, so the source is added a single time.
    static const bool installed = [] {
        AddMessageSource(&source);
        return true;
    }();
    (void)installed;
}

} // namespace

// ---- hooks from the message queue ------------------------------------------------------

namespace window_system_hooks {

void WindowCreated(WindowHandle window, uint32_t threadId, const WindowCreation& creation, uint32_t classStyle)
{
    // Done before the lock is taken, so the message queue is not entered with the state's mutex
    // held.
    InstallPaintSourceOnce();
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    WindowState record;
    record.threadId = threadId;
    record.classStyle = classStyle;
    record.owner = creation.parent;
    record.title = std::string(creation.title);
    // A negative size counts as 0: x 10 with width -5 gives left 10 and right 10.
    record.rect = PixelRect{creation.x, creation.y, creation.x + std::max(creation.width, 0),
                            creation.y + std::max(creation.height, 0)};
    ResizePixels(record);
    state.windows.emplace(static_cast<uint32_t>(window), std::move(record));
    // A new window starts on top but hidden; nothing is composed and no surface is made until
    // ShowWindow.
    state.zOrder.push_back(window);
}

void WindowDestroyed(WindowHandle window)
{
    bool wasForeground = false;
    WindowHandle next = WindowHandle::None;
    {
        State& state = TheState();
        std::lock_guard lock(state.mutex);
        WindowState* record = Find(state, window);
        if (record == nullptr) return;
        // Copied because `record` no longer exists after the erase below, while the area it
        // covered must still be redrawn.
        const bool wasVisible = record->visible;
        const PixelRect rect = record->rect;
        if (state.capture == window) state.capture = WindowHandle::None;
        if (state.lastDown.window == window) state.lastDown = PenDownRecord{};
        if (state.gestureWindow == window) state.gestureWindow = WindowHandle::None;
        wasForeground = state.foreground == window;
        if (wasForeground) {
            // Chosen before the erase, since NextForeground reads the owner from the record of the
            // leaving window.
            next = NextForeground(state, window);
            // Cleared so that Activate finds no previous window and sends no deactivation to the
            // one being destroyed.
            state.foreground = WindowHandle::None;
        }
        state.windows.erase(static_cast<uint32_t>(window));
        state.zOrder.erase(std::remove(state.zOrder.begin(), state.zOrder.end(), window), state.zOrder.end());
        // After the erase, so the windows underneath, or black, fill the area.
        if (wasVisible) Compose(state, rect);
    }
    if (wasForeground && next != WindowHandle::None) Activate(next);
}

// Drops the whole pending update without painting, which stops PaintSource from offering this
// window until something is invalidated again. A paint already begun keeps its rectangle for
// EndPaint.
void ValidateWholeWindow(WindowHandle window)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    if (WindowState* record = Find(state, window)) record->update = PixelRect{};
}

} // namespace window_system_hooks

// ---- placement and activation ----------------------------------------------------------

bool ShowWindow(WindowHandle window, ShowCommand command)
{
    WindowHandle activate = WindowHandle::None;
    // Needed besides `activate`, because None is also a valid outcome: hiding the last usable
    // window leaves no foreground at all.
    bool changeForeground = false;
    {
        State& state = TheState();
        std::lock_guard lock(state.mutex);
        WindowState* record = Find(state, window);
        if (record == nullptr) return false;
        if (command == ShowCommand::Show) {
            record->visible = true;
            RaiseToTop(state, window);
            // The whole window is due for painting even if it was visible already. Compose shows
            // its present pixels until that paint has ended.
            record->update = PixelRect{0, 0, record->rect.Width(), record->rect.Height()};
            Compose(state, record->rect);
            activate = window;
            changeForeground = true;
        } else if (record->visible) {
            // Cleared before Compose, which would otherwise draw the window again, and before
            // NextForeground looks for a visible one.
            record->visible = false;
            if (state.capture == window) state.capture = WindowHandle::None;
            Compose(state, record->rect);
            if (state.foreground == window) {
                activate = NextForeground(state, window);
                changeForeground = true;
            }
        }
    }
    WakeThreadQueue(CurrentThreadId());
    // Outside the lock, as Activate takes the same mutex and its messages may run code that calls
    // back here.
    if (changeForeground) Activate(activate);
    return true;
}

bool IsWindowVisible(WindowHandle window)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    const WindowState* record = Find(state, window);
    return record != nullptr && record->visible;
}

bool MoveWindow(WindowHandle window, const PixelRect& screenRect)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    WindowState* record = Find(state, window);
    if (record == nullptr) return false;
    const PixelRect old = record->rect;
    record->rect = PixelRect{screenRect.left, screenRect.top, screenRect.left + std::max(screenRect.Width(), 0),
                             screenRect.top + std::max(screenRect.Height(), 0)};
    // Reads the new rectangle, so it must follow the assignment. Only a changed size asks for a
    // new paint.
    ResizePixels(*record);
    // One pass covers the uncovered area and the new place: moving from {0,0,50,50} to
    // {30,0,80,50} composes {0,0,80,50}.
    if (record->visible) Compose(state, Union(old, record->rect));
    return true;
}

PixelRect GetWindowRect(WindowHandle window)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    const WindowState* record = Find(state, window);
    return record == nullptr ? PixelRect{} : record->rect;
}

bool SetWindowTitle(WindowHandle window, std::string_view title)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    WindowState* record = Find(state, window);
    if (record == nullptr) return false;
    record->title = std::string(title);
    return true;
}

std::string GetWindowTitle(WindowHandle window)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    const WindowState* record = Find(state, window);
    return record == nullptr ? std::string() : record->title;
}

WindowHandle GetWindowOwner(WindowHandle window)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    const WindowState* record = Find(state, window);
    return record == nullptr ? WindowHandle::None : record->owner;
}

bool EnableWindow(WindowHandle window, bool enable)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    WindowState* record = Find(state, window);
    if (record == nullptr) return false;
    record->enabled = enable;
    // PenTarget prefers the capture to any other window and InjectPen drops input for a disabled
    // one, so a capture left here would block the pen for all windows.
    if (!enable && state.capture == window) state.capture = WindowHandle::None;
    return true;
}

bool IsWindowEnabled(WindowHandle window)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    const WindowState* record = Find(state, window);
    return record != nullptr && record->enabled;
}

bool SetForegroundWindow(WindowHandle window)
{
    {
        State& state = TheState();
        std::lock_guard lock(state.mutex);
        WindowState* record = Find(state, window);
        if (record == nullptr) return false;
        RaiseToTop(state, window);
        // A hidden window is raised and activated too; it only has nothing to compose.
        if (record->visible) Compose(state, record->rect);
    }
    Activate(window);
    return true;
}

WindowHandle GetForegroundWindow()
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    return state.foreground;
}

// A copy taken under the mutex, bottom window first. It can be out of date as soon as it is
// returned, so a handle in it may belong to a window that has gone since.
std::vector<WindowHandle> VisibleWindowsInZOrder()
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    std::vector<WindowHandle> visible;
    for (const WindowHandle handle : state.zOrder) {
        const WindowState* record = Find(state, handle);
        if (record != nullptr && record->visible) visible.push_back(handle);
    }
    return visible;
}

// ---- capture ------------------------------------------------------------------------------

WindowHandle SetCapture(WindowHandle window)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    // An unknown window changes nothing, and the caller gets the present capture instead of a
    // previous one.
    if (Find(state, window) == nullptr) return state.capture;
    return std::exchange(state.capture, window);
}

void ReleaseCapture()
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    // Clears the capture whichever window holds it; the caller is not checked.
    state.capture = WindowHandle::None;
}

WindowHandle GetCapture()
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    return state.capture;
}

// ---- painting and composition ------------------------------------------------------------

void InvalidateWindowRect(WindowHandle window, const PixelRect* windowRect)
{
    uint32_t owner = 0;
    {
        State& state = TheState();
        std::lock_guard lock(state.mutex);
        WindowState* record = Find(state, window);
        if (record == nullptr) return;
        const PixelRect whole{0, 0, record->rect.Width(), record->rect.Height()};
        // Cut to the window, so a rectangle wholly outside it leaves no update behind and causes
        // no paint.
        const PixelRect added = windowRect == nullptr ? whole : IntersectPixelRects(*windowRect, whole);
        if (added.IsEmpty()) return;
        // The update is one bounding rectangle: {0,0,10,10} and {90,90,100,100} become
        // {0,0,100,100}, so the area between them is painted as well.
        record->update = Union(record->update, added);
        owner = record->threadId;
    }
    // The calling thread is awake and finds the update when it next asks PaintSource; another
    // thread may be waiting on its queue.
    if (owner != CurrentThreadId()) WakeThreadQueue(owner);
}

PixelRect GetUpdateRect(WindowHandle window)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    const WindowState* record = Find(state, window);
    return record == nullptr ? PixelRect{} : record->update;
}

void UpdateWindow(WindowHandle window)
{
    // Sends the paint at once instead of leaving it to PaintSource. GetUpdateRect has released the
    // mutex by then, so the handler can call BeginPaint.
    if (!GetUpdateRect(window).IsEmpty()) SendMessage(window, kMessagePaint, 0, 0);
}

DeviceContext* BeginPaint(WindowHandle window, PixelRect& paintRect)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    WindowState* record = Find(state, window);
    // Set before the first return, so the caller has an empty rectangle when the window is
    // unknown.
    paintRect = PixelRect{};
    if (record == nullptr) return nullptr;
    // Emptied at the start, not in EndPaint: whatever is invalidated during the paint gathers in a
    // fresh update and leads to another paint.
    paintRect = std::exchange(record->update, PixelRect{});
    record->painting = paintRect;
    EnsurePixels(*record);
    if (record->dc == nullptr) return nullptr;
    record->dc->SetOrigin(PixelPoint{0, 0});
    record->dc->SetClipRect(paintRect);
    // The device context still belongs to the window's record. A new size or the end of the window
    // frees it, so it is not to be kept after the paint.
    return record->dc.get();
}

void EndPaint(WindowHandle window)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    WindowState* record = Find(state, window);
    if (record == nullptr) return;
    const PixelRect painted = std::exchange(record->painting, PixelRect{});
    if (record->dc) record->dc->SetClipRect(std::nullopt);
    // Only the painted part is composed, moved to screen coordinates: {10,20,30,40} in a window at
    // 100,50 becomes {110,70,130,90}. A hidden window keeps its pixels for when it is shown.
    if (record->visible) Compose(state, Offset(painted, record->rect.left, record->rect.top));
}

// ---- input ------------------------------------------------------------------------------

namespace {

bool Contains(const PixelRect& r, PixelPoint p)
{
    // Right and bottom lie outside, so a point on the border of two adjoining windows belongs to
    // just one of them.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Caller holds the mutex.
WindowHandle TopmostWindowAt(State& state, PixelPoint screenPoint)
{
    for (auto it = state.zOrder.rbegin(); it != state.zOrder.rend(); ++it) {
        const WindowState* record = Find(state, *it);
        if (record != nullptr && record->visible && Contains(record->rect, screenPoint)) return *it;
    }
    return WindowHandle::None;
}

// Caller holds the mutex: the capture, else the window that got this
// gesture's pen-down (a stylus gesture stays with its window, also when the
// pen-up comes before the program set the capture), else the topmost
// visible window under the point.
WindowHandle PenTarget(State& state, PixelPoint screenPoint, PenAction action)
{
    if (state.capture != WindowHandle::None) return state.capture;
    // Find also rejects None, the value left when the window was destroyed or the pen came down on
    // no window; the topmost window then gets the message.
    if (action != PenAction::Down && Find(state, state.gestureWindow) != nullptr) return state.gestureWindow;
    return TopmostWindowAt(state, screenPoint);
}

int32_t DoubleTapDistance()
{
    // The reach grows with the screen's density: 96 dots per inch allow 4 pixels, 192 allow 8.
    // Below 24 it stays at 1.
    return std::max(GetScreenMetrics().dotsPerInchY / 24, 1);
}

} // namespace

void InjectPen(PenAction action, PixelPoint screenPoint, uint32_t timeMs)
{
    State& state = TheState();
    Message message;
    {
        std::lock_guard lock(state.mutex);
        if (action != PenAction::Down && !state.penDown) return;       // a stylus never hovers
        // A second pen-down without a pen-up goes on as a move, so the gesture keeps its window
        // and its start time.
        if (action == PenAction::Down && state.penDown) action = PenAction::Move;
        // Recorded before the returns below, so the pen counts as up even when the message itself
        // is swallowed or finds no window.
        if (action == PenAction::Up) state.penDown = false;
        if (action == PenAction::Down) {
            state.penDown = true;
            state.swallowPenUntilUp = false;
        }
        // Set by RecogniseTapAndHold. The pen-up that ends the swallowed gesture is dropped as
        // well, and the next pen-down also clears the flag.
        if (action != PenAction::Down && state.swallowPenUntilUp) {
            if (action == PenAction::Up) state.swallowPenUntilUp = false;
            return;
        }
        const WindowHandle target = PenTarget(state, screenPoint, action);
        // Stored before the checks on the target, so a pen-down on a disabled window binds the
        // gesture to it and later moves do not slip to another window.
        if (action == PenAction::Down) state.gestureWindow = target;
        const WindowState* record = Find(state, target);
        if (record == nullptr || !record->enabled) return;
        // Relative to the target, so with a capture the values can be negative or lie beyond the
        // window's size.
        const PixelPoint local{screenPoint.x - record->rect.left, screenPoint.y - record->rect.top};
        uint32_t number = action == PenAction::Move ? kMessagePenMove : kMessagePenUp;
        if (action == PenAction::Down) {
            number = kMessagePenDown;
            const PenDownRecord& last = state.lastDown;
            const int32_t near = DoubleTapDistance();
            // The unsigned subtraction survives the wrap of the millisecond counter: from
            // 0xFFFFFFF0 to 0x00000010 it gives 32. Both taps must hit the same window, and its
            // class must ask for double taps.
            const bool doubleTap = (record->classStyle & kClassStyleDoubleClicks) != 0 && last.valid &&
                                   last.window == target && timeMs - last.time <= kDoubleTapMilliseconds &&
                                   std::abs(screenPoint.x - last.screenPoint.x) <= near &&
                                   std::abs(screenPoint.y - last.screenPoint.y) <= near;
            if (doubleTap) {
                number = kMessagePenDoubleTap;
                state.lastDown = PenDownRecord{};                      // a third tap starts anew
            } else {
                // Each single tap replaces the record, so a tap too late or too far away becomes
                // the first half of a possible new pair.
                state.lastDown = PenDownRecord{target, screenPoint, timeMs, true};
            }
            // Kept apart from `lastDown`, which a double tap clears, because RecogniseTapAndHold
            // measures the hold from here.
            state.lastDownTime = timeMs;
        }
        message = Message{target, number, 1, MakePointParam(local.x, local.y), timeMs};
    }
    PostMessageWithTime(message);
}

void InjectWheel(PixelPoint screenPoint, int32_t delta, uint32_t timeMs)
{
    WindowHandle target = WindowHandle::None;
    {
        State& state = TheState();
        std::lock_guard lock(state.mutex);
        // The wheel goes to the window under the pointer; neither the capture nor the foreground
        // window matters.
        target = TopmostWindowAt(state, screenPoint);
        const WindowState* record = Find(state, target);
        if (record == nullptr || !record->enabled) return;
    }
    // The signed turn sits in the upper half of the low 32 bits: -120 becomes 0xFF88, then
    // 0xFF880000. Going through uint16_t keeps the sign from spreading into the higher bits, and
    // the clamp keeps large turns from changing sign.
    const uintptr_t turn = uintptr_t(uint16_t(int16_t(std::clamp(delta, -32768, 32767)))) << 16;
    // The position stays in screen coordinates, unlike that of the pen messages.
    PostMessageWithTime(Message{target, kMessageMouseWheel, turn, MakePointParam(screenPoint.x, screenPoint.y), timeMs});
}

void InjectKey(KeyAction action, uint16_t virtualKey, uint32_t timeMs)
{
    WindowHandle target = WindowHandle::None;
    {
        State& state = TheState();
        std::lock_guard lock(state.mutex);
        const WindowState* record = Find(state, state.foreground);
        // Keys go to the foreground window and to no other: without one, or with a disabled one,
        // the key is dropped.
        if (record == nullptr || !record->enabled) return;
        target = state.foreground;
    }
    PostMessageWithTime(Message{target, action == KeyAction::Down ? kMessageKeyDown : kMessageKeyUp, virtualKey,
                                action == KeyAction::Down ? 1 : static_cast<intptr_t>(0xC0000001u), timeMs});
}

void InjectCloseRequest()
{
    WindowHandle target = WindowHandle::None;
    {
        State& state = TheState();
        std::lock_guard lock(state.mutex);
        target = state.foreground;
        // With no foreground window the topmost one is asked, visible or not, so the request still
        // reaches a program that shows nothing.
        if (target == WindowHandle::None && !state.zOrder.empty()) target = state.zOrder.back();
    }
    if (target != WindowHandle::None) PostMessage(target, kMessageClose, 0, 0);
}

void RotateScreen()
{
    // Comes first, because Screen below reads the metrics and replaces the surface when they
    // differ.
    SetScreenRotated(!IsScreenRotated());
    std::vector<WindowHandle> windows;
    {
        State& state = TheState();
        std::lock_guard lock(state.mutex);
        Surface& screen = Screen(state);
        // The backend hears the new size before Compose presents a picture of that size.
        if (DisplayBackend* backend = display_internal::Backend())
            backend->ScreenResized(screen.Width(), screen.Height());
        Compose(state, PixelRect{0, 0, screen.Width(), screen.Height()});
        // Copied so that the messages are posted without the mutex; a window may go in between.
        // Hidden windows are told too.
        windows = state.zOrder;
    }
    for (const WindowHandle window : windows) PostMessage(window, kMessageSettingChange, kSettingScreenRotated, 0);
}

// ---- the tap-and-hold gesture --------------------------------------------------------------

int32_t RecogniseTapAndHold(WindowHandle window, PixelPoint windowPoint)
{
    // The hold counts from the pen-down itself, not from this call, so time the program took to
    // get here is included.
    const uint32_t start = [] {
        State& state = TheState();
        std::lock_guard lock(state.mutex);
        return state.lastDownTime;
    }();
    const int32_t near = DoubleTapDistance();
    std::vector<Message> consumed;
    bool held = false;
    bool upSeen = false;
    for (;;) {
        const uint32_t now = static_cast<uint32_t>(MonotonicMilliseconds());
        // With the pen-down at 1000 and now at 1200, the wait is the limit less 200. Once the
        // limit has passed it becomes 0, so messages already queued are still looked at before the
        // hold is decided.
        const int64_t left = int64_t{kTapAndHoldMilliseconds} - static_cast<int32_t>(now - start);
        Message message;
        if (!TakePostedMessage(message, static_cast<int32_t>(std::clamp<int64_t>(left, 0, kTapAndHoldMilliseconds)))) {
            held = true;                                  // nothing ended the hold in time
            break;
        }
        const bool penOfGesture = message.window == window &&
                                  (message.message == kMessagePenMove || message.message == kMessagePenUp);
        // Messages of other kinds or windows do not end the hold; they are set aside in order and
        // handed back at the end.
        if (!penOfGesture) {
            consumed.push_back(message);
            continue;
        }
        // The message's own time decides, not the moment it is read: a pen-up made in time but
        // read late still counts as a tap.
        if (message.time - start >= kTapAndHoldMilliseconds) {
            held = true;                                  // the pen stayed until the hold was complete
            upSeen = message.message == kMessagePenUp;
            break;
        }
        const PixelPoint p = PointFromParam(message.lParam);
        const bool movedAway = std::abs(p.x - windowPoint.x) > near || std::abs(p.y - windowPoint.y) > near;
        // Stored before the loop can end, so after a tap or a drag the program still receives the
        // moves and the pen-up.
        consumed.push_back(message);
        if (message.message == kMessagePenUp || movedAway) break;
    }
    if (held) {
        // This gesture's pen messages are swallowed; the rest goes back.
        std::vector<Message> kept;
        for (const Message& message : consumed) {
            const bool pen = message.window == window &&
                             (message.message == kMessagePenMove || message.message == kMessagePenUp);
            if (!pen) kept.push_back(message);
        }
        consumed.swap(kept);
        if (!upSeen) {
            // Moves and the pen-up may still be queued behind what was read.
            Message message;
            std::vector<Message> later;
            // A wait of 0 takes only what is queued already. Kept messages gather in `later`,
            // because putting them back inside the loop would have them read again.
            while (TakePostedMessage(message, 0)) {
                const bool pen = message.window == window &&
                                 (message.message == kMessagePenMove || message.message == kMessagePenUp);
                if (pen && message.message == kMessagePenUp) {
                    upSeen = true;
                    continue;
                }
                if (!pen || upSeen) later.push_back(message);
            }
            consumed.insert(consumed.end(), later.begin(), later.end());
        }
        if (!upSeen) {
            State& state = TheState();
            std::lock_guard lock(state.mutex);
            // Without a pen-up in the queue the pen may still be down, and InjectPen must then
            // drop the rest of the gesture. `penDown` is tested under the mutex InjectPen uses, so
            // the flag is not set after the pen has been lifted.
            if (state.penDown) state.swallowPenUntilUp = true;
        }
    }
    // On every outcome the messages go back in the order they were read; after a recognised hold
    // this gesture's pen messages are no longer among them.
    PutBackMessages(consumed.data(), static_cast<int32_t>(consumed.size()));
    return held ? kGestureContextMenu : 0;
}

// ---- the screen -------------------------------------------------------------------------

const Surface& ScreenSurface()
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    // The surface still belongs to the state: the reference lasts until the screen size changes
    // and Screen makes another.
    return Screen(state);
}

void RefreshScreen(const PixelRect* screenRect)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    Surface& screen = Screen(state);
    // Compose cuts the rectangle to the screen, so callers may pass one that reaches beyond it;
    // null means the whole screen.
    Compose(state, screenRect != nullptr ? *screenRect : PixelRect{0, 0, screen.Width(), screen.Height()});
}

SystemError SaveScreenPng(const std::string& hostPath)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    Surface& screen = Screen(state);
    // Writes the screen as last composed, without composing it anew. The mutex is held throughout,
    // so no other thread can change the rows while they are read.
    return WritePng(hostPath, screen.Width(), screen.Height(), reinterpret_cast<const uint32_t*>(screen.Row(0)),
                    screen.StrideBytes(), PngAlpha::Drop);
}

} // namespace platform

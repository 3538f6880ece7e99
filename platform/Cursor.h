// Cursor.h: the pointer's shape (the device's SetCursor with IDC_ARROW and
// IDC_WAIT).
//
// The program shows the wait cursor while it does something slow that the
// user started (opening the GPS communication, querying a port's baud
// rates, saving the log). The shape shown is the one of the newest
// ScopedCursor still alive, else the arrow: a guard restores what was shown
// before it on every way out of its scope, exceptions included, and guards
// that end out of order never leave a stale shape behind.
//
// Backends: the SDL display shows SDL's system cursors; headless shows
// nothing and only keeps the shape. A shape set before the SDL display
// starts is shown when it starts.
//
// Call on the user-interface thread (the display's thread).
#pragma once

#include <cstdint>

namespace platform {

enum class CursorShape : uint8_t { Arrow, Wait };

// What shows a shape.
class CursorBackend {
public:
    virtual ~CursorBackend() = default;
    virtual void Show(CursorShape shape) = 0;
};

// Shows `shape` from construction and restores the previous shape at
// destruction.
class ScopedCursor {
public:
    explicit ScopedCursor(CursorShape shape);
    ~ScopedCursor();
    ScopedCursor(const ScopedCursor&) = delete;
    ScopedCursor& operator=(const ScopedCursor&) = delete;

private:
    uint64_t m_id = 0;
};

// The wait cursor for a scope.
class WaitCursor : public ScopedCursor {
public:
    WaitCursor() : ScopedCursor(CursorShape::Wait) {}
};

// The shape shown now.
CursorShape CurrentCursorShape();

// Test seam: every shape change goes to `backend` while it is set (null:
// back to the display's own). The caller keeps ownership.
void SetCursorBackend(CursorBackend* backend);

// For the display (Display.cpp): shows the current shape on a display that
// has just started; frees the display's cursors before it stops.
void ApplyCursorToDisplay();
void ReleaseDisplayCursors();

} // namespace platform

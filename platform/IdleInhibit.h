// IdleInhibit.h: keeping the screen awake (the device's idle-timer reset).
//
// On the device a program that must not let the screen blank or the device
// suspend resets the system idle timer again and again. Here the same need
// is a hold: while at least one ScreenAwakeHold lives, the screen saver and
// display sleep are held off; when the last one ends they are allowed again.
//
// Backends:
//   - the SDL display: SDL's screen-saver switch (SDL_DisableScreenSaver /
//     SDL_EnableScreenSaver), which reaches the X server's screen saver and
//     DPMS, the Wayland idle-inhibit protocol and the desktop's D-Bus
//     screen-saver inhibit, whichever the session has. The SDL display
//     starts with the screen saver allowed (SDL's own default would hold it
//     off for the window's whole life).
//   - headless: nothing to keep awake; the hold is only counted.
// A hold taken before the SDL display starts is applied when it starts.
// Every inhibit above belongs to the process's connection to the display
// server and the bus, so a process that dies releases it with them; the
// program's crash paths also call DropScreenAwakeHolds before they report.
//
// Call on the user-interface thread (the display's thread).
#pragma once

namespace platform {

// What keeps the screen awake. Inhibit is called when the first hold
// starts, Allow when the last one ends (or the holds are dropped).
class IdleInhibitBackend {
public:
    virtual ~IdleInhibitBackend() = default;
    virtual void Inhibit() = 0;
    virtual void Allow() = 0;
};

// Holds the screen awake from construction to destruction.
class ScreenAwakeHold {
public:
    ScreenAwakeHold();
    ~ScreenAwakeHold();
    ScreenAwakeHold(const ScreenAwakeHold&) = delete;
    ScreenAwakeHold& operator=(const ScreenAwakeHold&) = delete;

private:
    // The drop generation this hold was counted in: a hold that outlives a
    // DropScreenAwakeHolds no longer counts.
    unsigned m_generation = 0;
};

// True while a hold lives.
bool ScreenHeldAwake();

// The crash path: allows the screen to sleep again at once, whatever holds
// still live (their ends then change nothing).
void DropScreenAwakeHolds();

// Test seam: every Inhibit/Allow goes to `backend` while it is set (null:
// back to the display's own). The caller keeps ownership; set it while no
// hold lives.
void SetIdleInhibitBackend(IdleInhibitBackend* backend);

// For the display (Display.cpp): whether the SDL display has the screen
// saver held off right now (SDL's own state), and the current hold applied
// to a display that has just started.
bool DisplayScreenSaverHeldOff();
void ApplyScreenAwakeToDisplay();

} // namespace platform

// InstanceActivation.h: the first instance's side of the single-instance
// check: when a second instance asks for the window "Vaerlo 4R Mobile", the
// first visible window of that text (topmost first, compared without regard
// to case) comes to the front.
//
// The request arrives on a platform thread (platform/SingleInstance.h); it is
// handed to a hidden window of the user-interface thread, whose procedure
// looks for the window, so only that thread touches windows.
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "platform/WindowHandle.h"

#include <cstdint>

// On the user-interface thread, once this instance owns the lock.
void StartInstanceActivation();
// Before the lock is given up; nothing when not started.
void StopInstanceActivation();

// The window-enumeration callback: 0 (stop) after bringing a window whose
// text equals searchedText to the front, 1 (go on) otherwise.
int32_t FindInstanceWindowProc(platform::WindowHandle window, const CStr& searchedText);

// Runs FindInstanceWindowProc over the visible windows, topmost first.
void BringInstanceWindowToFront(const CStr& windowText);

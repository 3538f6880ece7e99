// WindowSystemHooks.h: how the message queue tells the window system
// (WindowSystem.cpp) about windows it made and ended. Internal to platform/.
#pragma once

#include "platform/MessageQueue.h"

#include <cstdint>

namespace platform::window_system_hooks {

// Called without any lock of the queue held.
void WindowCreated(WindowHandle window, uint32_t threadId, const WindowCreation& creation, uint32_t classStyle);
void WindowDestroyed(WindowHandle window);
// The default answer to a paint message: the update region is dropped.
void ValidateWholeWindow(WindowHandle window);

} // namespace platform::window_system_hooks

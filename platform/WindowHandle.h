// WindowHandle.h: the handle of a window of our message queue.
//
// A plain number, never a pointer: a worker thread may post to a window that
// the user-interface thread has destroyed meanwhile, and the post must then
// fail cleanly instead of touching freed memory. Handles are not reused while
// the process runs.
#pragma once

#include <cstdint>

namespace platform {

enum class WindowHandle : uint32_t { None = 0 };

} // namespace platform

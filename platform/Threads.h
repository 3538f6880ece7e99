// Threads.h: system threads as the handheld's kernel gives them.
//
// A thread id is a 32-bit number that no other live thread of the system has
// (on Linux the kernel's thread id, gettid). A thread is created suspended and
// starts running only when its owner resumes it, as the device's
// CreateThread(CREATE_SUSPENDED) does; its id is known from the moment it is
// created.
#pragma once

#include <cstdint>

namespace platform {

uint32_t CurrentThreadId();

} // namespace platform

// Threads.h: system threads as the handheld's kernel gives them.
//
// A thread id is a 32-bit number that no other live thread of the system has
// (on Linux the kernel's thread id, gettid). A thread is created suspended and
// runs only when its owner resumes it, as the device's
// CreateThread(CREATE_SUSPENDED) does; its id is known from the moment it is
// created. Waiting for a thread waits until its start routine has returned.
#pragma once

#include <cstdint>
#include <memory>

namespace platform {

uint32_t CurrentThreadId();

// A system thread. Its handle is owned by whoever created it (ThreadHandle),
// which releases it with CloseThread when it goes.
struct SystemThread;

void CloseThread(SystemThread* thread);

struct ThreadCloser {
    void operator()(SystemThread* thread) const { CloseThread(thread); }
};
using ThreadHandle = std::unique_ptr<SystemThread, ThreadCloser>;

using ThreadStart = void (*)(void* parameter);

// A new suspended thread that will run start(parameter) once resumed, or null
// when the system cannot make one (threadId is then 0). The other functions
// take the handle's thread (handle.get()) without owning it.
ThreadHandle CreateSuspendedThread(ThreadStart start, void* parameter, uint32_t& threadId);

// Lets a suspended thread run; nothing for one that runs already.
void ResumeThread(SystemThread* thread);

enum class WaitResult { Ended, TimedOut };

constexpr int32_t kWaitForever = -1;

// Waits up to timeoutMs milliseconds (kWaitForever: no limit; 0: just looks)
// for the thread's start routine to return. A thread that was never resumed
// never ends.
WaitResult WaitForThread(SystemThread* thread, int32_t timeoutMs);

// CloseThread (what a ThreadHandle calls when reset or destroyed) releases
// the handle. A thread that runs goes on running; one that was never resumed
// is discarded without running its start routine (its parameter may be gone
// by now). Null is ignored.

// Calls ended(context) once the thread's start routine has returned: on the
// ending thread, or at once on the calling thread when it has returned
// already. One notification per thread; null clears it, and after the clearing
// call has returned the function is not running and will not be called. The
// function must not call back into this thread's handle. For waiting on a
// thread together with other things (PowerNotifications.h).
using ThreadEndNotification = void (*)(void* context);
void SetThreadEndNotification(SystemThread* thread, ThreadEndNotification ended, void* context);

// Test seam: while set, every thread creation first asks the hook; true
// refuses it as a system out of threads would.
using ThreadCreationRefusal = bool (*)(void* context);
void SetThreadCreationRefusal(ThreadCreationRefusal hook, void* context);

} // namespace platform

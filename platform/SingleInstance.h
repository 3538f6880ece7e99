// SingleInstance.h: the handheld's named mutexes and the request that brings
// another program's window to the front.
//
// On the device a program makes sure it runs once by creating a named mutex
// with initial ownership and waiting on it with a time-out of 0: the first
// instance owns it, every later one finds it taken. The second instance then
// looks for the first one's window by its text and brings it to the front.
//
// On Linux a named mutex is a lock file, one per name and device root, in the
// user's runtime folder:
//     $XDG_RUNTIME_DIR/vaerlo4r/<device key>/<name>.lock
// (without XDG_RUNTIME_DIR: /tmp/vaerlo4r-<uid>/<device key>/, made 0700 and
// refused unless it is our own folder). <device key> is a hash of the device
// root's host path: each emulated handheld has its own names, as each device
// has its own kernel, so tests on private device roots never meet the user's
// running program. Bytes of the name other than letters, digits and "{}-._"
// are written as %XX. Ownership is an exclusive flock on the open file: the
// kernel drops it when the owner ends in any way, SIGKILL included, so a lock
// is never left stale. The file itself stays; it holds nothing.
//
// The owner of a mutex listens on a datagram socket beside the lock file
// (<name>.front). RequestForegroundWindow sends it the window text a second
// instance looks for; in the owner the request reaches the foreground-request
// handler that the display backend installs (it finds the top-level window of
// that text and raises it). Without a handler the request is logged.
//
// Errors are the device's numbers: kErrorAccessDenied for a runtime folder
// that is not ours, kErrorFileNameTooLong for an overlong name, the mapped
// errno otherwise (the raw errno goes to the log).
#pragma once

#include "platform/SystemErrors.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct NamedMutex;

// Creates the mutex, or opens it when it exists (then `error` is
// kErrorAlreadyExists and the handle is valid, as on the device). With
// initialOwner the calling process takes ownership when nobody holds it.
// Null on failure, with the error.
NamedMutex* CreateNamedMutex(std::u16string_view name, bool initialOwner, SystemError& error);

enum class MutexWait { Acquired, TimedOut, Failed };

// Takes ownership: Acquired when free or already owned through this handle;
// with timeoutMs 0 TimedOut when another handle (any process) owns it. Any
// other time-out waits without limit.
MutexWait WaitForNamedMutex(NamedMutex* mutex, int32_t timeoutMs);

// Gives ownership up; false when this handle did not own it.
bool ReleaseNamedMutex(NamedMutex* mutex);

// Closes the handle (releasing ownership first). Null is ignored.
void CloseNamedMutex(NamedMutex* mutex);

// The host path of the lock file that stands for `name` on the current
// device root (for tests and the log); empty when the name cannot be one.
std::string NamedMutexHostPath(std::u16string_view name);

// Asks the owner of the mutex `mutexName` to bring its top-level window whose
// text equals windowText (Windows-1252, compared without regard to case) to
// the front. True when the request was delivered to a running owner.
bool RequestForegroundWindow(std::u16string_view mutexName, std::string_view windowText);

// The owner's side. Called on a platform thread, never the user-interface
// thread: the handler only posts. windowText: Windows-1252. Null removes it.
using ForegroundRequestHandler = void (*)(void* context, std::string_view windowText);
void SetForegroundRequestHandler(ForegroundRequestHandler handler, void* context);

} // namespace platform

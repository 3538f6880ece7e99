// CloseRequestSignals.h: the host's termination signals as the system's
// close request.
//
// On the device the system asks a program to close by sending its window a
// close message; the program then ends through its own end path (saving
// what it holds, telling the user what it could not save). Here the host
// asks with SIGTERM (a shutdown, `kill`) or SIGINT (Ctrl+C in a terminal).
// While a CloseRequestSignals lives, either signal becomes that close
// request on every display backend: the handler only writes a byte to a
// pipe (async-signal-safe); a watcher thread reads it and wakes the
// user-interface thread's queue, whose message loop then delivers the close
// request (InjectCloseRequest) as a display's close button does. Several
// signals before the loop takes the first give one close request.
//
// A signal that already has a handler of its own is left to it: SDL turns
// SIGTERM and SIGINT into its quit event, which the SDL display delivers as
// the same close request, so it is never delivered twice.
//
// Make one on the user-interface thread (the thread whose loop gets the
// close request), at most one at a time in the process; its destruction
// puts back the signals' earlier dispositions.
#pragma once

#include <memory>

namespace platform {

class CloseRequestSignals {
public:
    CloseRequestSignals();
    ~CloseRequestSignals();
    CloseRequestSignals(const CloseRequestSignals&) = delete;
    CloseRequestSignals& operator=(const CloseRequestSignals&) = delete;

    // Whether the signal (SIGTERM or SIGINT) is turned into the close
    // request here, or left to the handler that was there before.
    bool Handles(int signalNumber) const;

private:
    class Watch;
    std::unique_ptr<Watch> m_watch;
};

} // namespace platform

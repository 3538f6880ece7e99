// QuietHostFailures.h: keeps the repeats of a failure streak out of the log.
//
// A host call that fails logs its errno at Warning (Log.h: LogErrno,
// FailWithErrno). A caller that retries a failing write at every fix or tick
// (a full or read-only card) has already said that the storage fails and
// says when it works again; while one of these lives on the calling thread,
// those failure lines go out at Debug instead, so that a streak is one line
// in the log, not several a second.
#pragma once

namespace platform {

class QuietHostFailures {
public:
    QuietHostFailures();
    ~QuietHostFailures();
    QuietHostFailures(const QuietHostFailures&) = delete;
    QuietHostFailures& operator=(const QuietHostFailures&) = delete;

    // Whether one lives on the calling thread.
    static bool Active();
};

} // namespace platform

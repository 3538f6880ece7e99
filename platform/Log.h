// Log.h: the platform layer's diagnostic log.
//
// Host-side detail that the program's error codes cannot carry (the raw errno
// behind a mapped system error, a damaged hive file's line) goes here. Lines
// are UTF-8 and go to standard error unless a sink is installed; messages
// below the threshold (default: warnings, VAERLO_LOG=debug shows everything)
// are dropped.
#pragma once

#include "platform/SystemErrors.h"

#include <string>
#include <string_view>

namespace platform {

enum class LogLevel { Debug, Warning, Error };

void Log(LogLevel level, std::string_view message);

// Logs "<operation> "<hostPath>": <errno name> (<number>)" at Debug for the
// failures that are normal answers (a missing file) and for the repeats of a
// streak its caller reports itself (QuietHostFailures.h), Warning otherwise.
void LogErrno(std::string_view operation, std::string_view hostPath, int errnoValue);

// LogErrno of the current errno, then the device's number for it: the last
// line of a failing host call ("return FailWithErrno("open", path);").
SystemError FailWithErrno(std::string_view operation, std::string_view hostPath);

// Test seam: while set, every message, whatever its level, goes to the sink
// instead of standard error.
using LogSink = void (*)(void* context, LogLevel level, std::string_view message);
void SetLogSink(LogSink sink, void* context);

} // namespace platform

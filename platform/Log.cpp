/*
 * Sends each message under one lock to the installed sink or, if it reaches the threshold, to
 * standard error. LogErrno builds the line for a failed host call and picks its level;
 * FailWithErrno also returns the mapped error code.
 */
#include "platform/Log.h"

#include "platform/QuietHostFailures.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

std::mutex g_lock;
LogSink g_sink = nullptr;
void* g_sinkContext = nullptr;

LogLevel Threshold()
{
    // The environment is read once, at the first message that gets here, so later changes to
    // VAERLO_LOG have no effect.
    static const LogLevel threshold = [] {
        const char* value = std::getenv("VAERLO_LOG");
        return value != nullptr && std::strcmp(value, "debug") == 0 ? LogLevel::Debug
                                                                      : LogLevel::Warning;
    }();
    return threshold;
}

// Indexed by the numeric LogLevel, so the order must match the enum.
constexpr const char* kLevelNames[] = {"debug", "warning", "error"};

// Failures that answer a question ("is it there?") rather than signal trouble.
bool IsRoutineErrno(int errnoValue)
{
    return errnoValue == ENOENT || errnoValue == ENOTDIR || errnoValue == EEXIST;
}

} // namespace

void Log(LogLevel level, std::string_view message)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_sink != nullptr) {
        // The sink runs with g_lock held, so it must not call Log or SetLogSink, which take the
        // same lock.
        g_sink(g_sinkContext, level, message);
        return;
    }
    if (level < Threshold()) return;
    std::fprintf(stderr, "vaerlo %s: %.*s\n", kLevelNames[static_cast<int>(level)],
                 static_cast<int>(message.size()), message.data());
}

void LogErrno(std::string_view operation, std::string_view hostPath, int errnoValue)
{
    // strerrorname_np gives the symbol ("ENOENT"), which unlike strerror does
    // not depend on the host locale.
    const char* name = strerrorname_np(errnoValue);
    std::string message(operation);
    message += " \"";
    message += hostPath;
    message += "\": ";
    message += name != nullptr ? name : "errno";
    message += " (";
    message += std::to_string(errnoValue);
    message += ')';
    const bool routine = IsRoutineErrno(errnoValue) || QuietHostFailures::Active();
    Log(routine ? LogLevel::Debug : LogLevel::Warning, message);
}

SystemError FailWithErrno(std::string_view operation, std::string_view hostPath)
{
    // Saved first, because logging may change errno and the returned code must describe the
    // original failure.
    const int saved = errno;
    LogErrno(operation, hostPath, saved);
    return SystemErrorFromErrno(saved);
}

void SetLogSink(LogSink sink, void* context)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_sink = sink;
    g_sinkContext = context;
}

} // namespace platform

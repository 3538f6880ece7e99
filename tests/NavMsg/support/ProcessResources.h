// ProcessResources.h: what this process holds, read from /proc: the
// descriptors open on a path and the threads, for tests that check that
// the code under test gives back what it took (a port closed, a worker
// joined).
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

// Descriptors of this process open on `path`.
inline int DescriptorsOn(const std::string& path)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error).string() == path) ++count;
    }
    return count;
}

// Threads of this process.
inline int ProcessThreadCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// ScopedRuntimeFolder.h: a private, empty XDG_RUNTIME_DIR for as long as the
// object lives (the named mutexes' lock files go there), removed afterwards,
// so that tests leave nothing in the user's runtime folder. The previous
// value comes back at the end.
#pragma once

#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <string>

class ScopedRuntimeFolder {
public:
    ScopedRuntimeFolder()
    {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        m_hadOld = old != nullptr;
        if (m_hadOld) m_old = old;
        Point(m_folder.Path());
    }
    ~ScopedRuntimeFolder()
    {
        if (m_hadOld) setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
        else unsetenv("XDG_RUNTIME_DIR");
    }
    ScopedRuntimeFolder(const ScopedRuntimeFolder&) = delete;
    ScopedRuntimeFolder& operator=(const ScopedRuntimeFolder&) = delete;

    // Points XDG_RUNTIME_DIR elsewhere until the end of the object.
    void Point(const std::string& folder) { setenv("XDG_RUNTIME_DIR", folder.c_str(), 1); }
    const std::string& Path() const { return m_folder.Path(); }
    // The environment entry for a child process.
    std::string EnvironmentEntry() const { return "XDG_RUNTIME_DIR=" + m_folder.Path(); }

private:
    TempFolder m_folder{"vrun"};      // short: socket paths below it must fit 107 bytes
    std::string m_old;
    bool m_hadOld = false;
};

// ScopedRegistrySaveFaults.h: counts the registry's hive saves and, while an
// error is set, fails each of them with it (a full or read-only card), for
// as long as the object lives.
#pragma once

#include "platform/Registry.h"

#include <atomic>

class ScopedRegistrySaveFaults {
public:
    explicit ScopedRegistrySaveFaults(platform::SystemError error = platform::kErrorNone) : m_error(error)
    {
        platform::SetRegistrySaveHook(&Hook, this);
    }
    ~ScopedRegistrySaveFaults() { platform::SetRegistrySaveHook(nullptr, nullptr); }
    ScopedRegistrySaveFaults(const ScopedRegistrySaveFaults&) = delete;
    ScopedRegistrySaveFaults& operator=(const ScopedRegistrySaveFaults&) = delete;

    // kErrorNone: the saves succeed again.
    void Fail(platform::SystemError error) { m_error = error; }
    int Saves() const { return m_saves; }
    int Failures() const { return m_failures; }

private:
    static bool Hook(void* context, platform::SystemError& error)
    {
        auto* self = static_cast<ScopedRegistrySaveFaults*>(context);
        error = self->m_error;
        if (error == platform::kErrorNone) {
            ++self->m_saves;
            return false;
        }
        ++self->m_failures;
        return true;
    }

    std::atomic<platform::SystemError> m_error;
    std::atomic<int> m_saves{0};
    std::atomic<int> m_failures{0};
};

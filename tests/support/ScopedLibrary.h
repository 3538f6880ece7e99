// ScopedLibrary.h: the runtime brought up for one test and down again.
//
// LibraryInitialize runs with a temporary device root (so the module path
// lookup creates nothing in the user's home) and with only the slots the test
// names filled (ScopedStartupSlots); LibraryFinalize runs at the end. The
// calling thread becomes the program's main thread.
#pragma once

#include "QvLibC/Base/QvLibrary.h"
#include "tests/support/ScopedStartupSlots.h"
#include "tests/support/TempDeviceRoot.h"

class ScopedLibrary {
public:
    explicit ScopedLibrary(std::initializer_list<std::pair<StartupSlot, StartupEntry>> filled = {})
        : m_slots(filled)
    {
        LibraryInitialize();
    }
    ~ScopedLibrary() { LibraryFinalize(); }
    ScopedLibrary(const ScopedLibrary&) = delete;
    ScopedLibrary& operator=(const ScopedLibrary&) = delete;

    const TempDeviceRoot& Device() const { return m_device; }

private:
    TempDeviceRoot m_device;
    ScopedStartupSlots m_slots;
};

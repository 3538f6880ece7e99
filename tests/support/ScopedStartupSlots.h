// ScopedStartupSlots.h: saves the whole start-up slot table, empties it (so
// that LibraryInitialize brings up only Base's own steps, with no clock thread
// and no graphics), and puts the saved table back at the end.
#pragma once

#include "QvLibC/Base/QvStartupSlots.h"

#include <array>
#include <initializer_list>
#include <utility>

class ScopedStartupSlots {
public:
    // Slots listed in `filled` get the given entries; all others are empty.
    explicit ScopedStartupSlots(std::initializer_list<std::pair<StartupSlot, StartupEntry>> filled = {})
    {
        for (int32_t i = 0; i < kStartupSlotCount; ++i) {
            m_saved[static_cast<std::size_t>(i)] = GetStartupSlot(static_cast<StartupSlot>(i));
            SetStartupSlot(static_cast<StartupSlot>(i), {});
        }
        for (const auto& [slot, entry] : filled) SetStartupSlot(slot, entry);
    }
    ~ScopedStartupSlots()
    {
        for (int32_t i = 0; i < kStartupSlotCount; ++i)
            SetStartupSlot(static_cast<StartupSlot>(i), m_saved[static_cast<std::size_t>(i)]);
    }
    ScopedStartupSlots(const ScopedStartupSlots&) = delete;
    ScopedStartupSlots& operator=(const ScopedStartupSlots&) = delete;

private:
    std::array<StartupEntry, kStartupSlotCount> m_saved{};
};

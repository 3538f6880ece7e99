#include "QvLibC/Base/QvStartupSlots.h"

#include "QvLibC/Base/QvExceptionLog.h"
#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvLocaleSettings.h"
#include "QvLibC/Base/QvScreenMetrics.h"

#include <array>

namespace {

using SlotTable = std::array<StartupEntry, kStartupSlotCount>;

constexpr std::size_t Index(StartupSlot slot)
{
    return static_cast<std::size_t>(slot);
}

// Base's own units that LibraryInitialize reaches through a slot. A unit of
// Base adds its line here once it exists, e.g.
//     slots[Index(StartupSlot::InitLocaleSettings)] = {&InitLocaleSettings};
constexpr SlotTable BaseUnitSlots()
{
    SlotTable slots{};
    slots[Index(StartupSlot::InitLocaleSettings)] = {&InitLocaleSettings};
    slots[Index(StartupSlot::ExceptionLogInitialize)] = {&CExceptionLog::Initialize};
    slots[Index(StartupSlot::HighResolutionClockInitialize)] = {&CHighResolutionClock::Initialize};
    slots[Index(StartupSlot::InitScreenMetrics)] = {&InitScreenMetrics};
    return slots;
}

// Main thread only, like LibraryInitialize itself.
constinit SlotTable g_slots = BaseUnitSlots();

} // namespace

void SetStartupSlot(StartupSlot slot, StartupEntry entry)
{
    g_slots[Index(slot)] = entry;
}

StartupEntry GetStartupSlot(StartupSlot slot)
{
    return g_slots[Index(slot)];
}

void RunStartupSlot(StartupSlot slot)
{
    const StartupEntry entry = g_slots[Index(slot)];
    if (entry.Initialize == nullptr) return;
    if (entry.ExitProcedureFirst != nullptr) RegisterExitProcedure(entry.ExitProcedureFirst);
    entry.Initialize();
}

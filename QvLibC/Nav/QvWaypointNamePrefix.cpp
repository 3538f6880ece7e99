/*
 * Holds the prefix string between start-up and teardown, and answers with a function-local
 * constant of the same text whenever that string does not exist, before start-up as well as after
 * teardown.
 */
#include "QvLibC/Nav/QvWaypointNamePrefix.h"

#include "QvLibC/Base/QvStartupSlots.h"

#include <memory>

namespace {

constexpr const char* kPrefix = "wp";

std::unique_ptr<CStr> g_prefix;

} // namespace

void InitWaypointNamePrefix()
{
    g_prefix = std::make_unique<CStr>(kPrefix);
}

void ReleaseWaypointNamePrefix()
{
    g_prefix.reset();
}

void RegisterWaypointStartup()
{
    SetStartupSlot(StartupSlot::InitWaypointNamePrefix, {&InitWaypointNamePrefix, &ReleaseWaypointNamePrefix});
}

const CStr& WaypointNamePrefix()
{
    static const CStr fallback(kPrefix);
    return g_prefix != nullptr ? *g_prefix : fallback;
}

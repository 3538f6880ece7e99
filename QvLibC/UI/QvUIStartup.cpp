#include "QvLibC/UI/QvUIStartup.h"

#include "QvLibC/Base/QvStartupSlots.h"
#include "QvLibC/UI/QvColourScheme.h"

void RegisterUIStartup()
{
    SetStartupSlot(StartupSlot::InitColourScheme, {&InitColourScheme});
}

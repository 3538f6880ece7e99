#include "QvLibC/Graphics/QvGraphicsStartup.h"

#include "QvLibC/Base/QvStartupSlots.h"
#include "QvLibC/Graphics/QvRowFunctions.h"

void RegisterGraphicsStartup()
{
    SetStartupSlot(StartupSlot::InitPixelTables, {&InitPixelTables});
}

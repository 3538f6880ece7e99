#include "QvLibC/MXJ2/QvMXJ2Startup.h"

#include "QvLibC/Base/QvStartupSlots.h"
#include "QvLibC/MXJ2/QvMXJ2TileDecoder.h"

void RegisterMXJ2Startup()
{
    // The table is static data: nothing to tear down.
    SetStartupSlot(StartupSlot::InitBitCountTable, {&InitBitCountTable});
}

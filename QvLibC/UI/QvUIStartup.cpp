#include "QvLibC/UI/QvUIStartup.h"

#include "QvLibC/Base/QvStartupSlots.h"
#include "QvLibC/Graphics/QvColourScheme.h"
#include "QvLibC/Graphics/QvGraphicsStartup.h"
#include "QvLibC/UI/QvWindow.h"

void RegisterUIStartup()
{
    RegisterGraphicsStartup();             // the pixel tables and the back buffer below the toolkit
    SetStartupSlot(StartupSlot::InitColourScheme, {&InitColourScheme});
    SetStartupSlot(StartupSlot::InitWindowRegistry, {&InitWindowRegistry});
}

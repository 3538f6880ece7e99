/*
 * Gives the base library function pointers into the graphics code, through which it can build the
 * pixel tables and create, resize and delete a back buffer.
 */
#include "QvLibC/Graphics/QvGraphicsStartup.h"

#include "QvLibC/Base/QvScreenMetrics.h"
#include "QvLibC/Base/QvStartupSlots.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/Graphics/QvRowFunctions.h"

namespace {

// The screen metrics' back buffer (Base cannot name CBmp32).
constexpr BackBufferFactory kBackBuffer = {
    [] { return new CBmp32(0, 0, KeepDC::Yes); },
    [](CBmp32* buffer, int32_t width, int32_t height) { buffer->SetSize(width, height); },
    [](CBmp32* buffer) { delete buffer; },
};

} // namespace

void RegisterGraphicsStartup()
{
    // Only stores the pointer; InitPixelTables runs when LibraryInitialize reaches the slot.
    SetStartupSlot(StartupSlot::InitPixelTables, {&InitPixelTables});
    SetBackBufferFactory(kBackBuffer);
}

// QvStartupSlots.h: the fixed table of start-up slots through which
// LibraryInitialize brings up units that Base cannot call directly.
//
// LibraryInitialize runs the program's units in one fixed order. Units of the
// libraries above Base (graphics, geodesy, chart engine, instrument link,
// navigation model, chart view) and Base units written after the start-up
// code each own one slot here; LibraryInitialize runs its own steps and the
// slots in that order, skipping empty slots. The order never changes; filling
// a slot only decides whether that step runs.
//
// How a unit fills its slot:
//   - a library above Base provides one registration function that fills its
//     slots, e.g. the toolkit's
//         void RegisterUIStartup()
//         {
//             RegisterGraphicsStartup();   // InitPixelTables
//             SetStartupSlot(StartupSlot::InitColourScheme, {&InitColourScheme});
//             SetStartupSlot(StartupSlot::InitWindowRegistry, {&InitWindowRegistry});
//         }
//     and the program's main (or a test) calls it before LibraryInitialize. A
//     static registration object would not do: the linker drops an object
//     file of a static library that nothing references.
//   - a Base unit adds one line to BaseUnitSlots() in QvStartupSlots.cpp, so
//     its slot is filled from the start.
// A test may empty or replace any slot (ScopedStartupSlots in tests/support
// puts the table back afterwards).
#pragma once

#include <cstdint>

using StartupProcedure = void (*)();

// In start-up order. Beside each: the step of LibraryInitialize and the unit.
enum class StartupSlot : int32_t {
    InitLocaleSettings,              //  4  Base: the fixed and the user's locale records
    ExceptionLogInitialize,          //  6  Base: CExceptionLog::Initialize, the crash report's file name
    HighResolutionClockInitialize,   //  8  Base: CHighResolutionClock::Initialize, clock and timer thread
    InitPixelTables,                 //  9  Graphics: pixel curve table and row functions
    InitScreenMetrics,               // 10  Base: screen metrics and the shared back buffer
    InitColourScheme,                // 11  Graphics: the colour scheme
    InitWindowRegistry,              // 12  Toolkit (UI): the list of top-level windows
    CreateGeodeticDatabase,          // 13  Geodesy: the geodetic database
    InitUnitTable,                   // 14  Base: the unit table
    InitWaypointNamePrefix,          // 15, 16  Navigation model: registers ReleaseWaypointNamePrefix, then creates "wp"
    InitBitCountTable,               // 17  Chart engine: the tile decoder's bit-count table
    GPSClockCreate,                  // 18  Instrument link: CGPSClock::Create
    InitChartOverlays,               // 19  Chart view: the overlay units and their colours
    Count
};

constexpr int32_t kStartupSlotCount = static_cast<int32_t>(StartupSlot::Count);

struct StartupEntry {
    // The unit's initialiser; null: the slot is empty and skipped.
    StartupProcedure Initialize = nullptr;
    // An exit procedure that LibraryInitialize registers just before calling
    // Initialize, for a unit whose initialiser does not register its own
    // teardown (the waypoint-name prefix); usually null.
    StartupProcedure ExitProcedureFirst = nullptr;
};

void SetStartupSlot(StartupSlot slot, StartupEntry entry);
StartupEntry GetStartupSlot(StartupSlot slot);

// Registers the entry's exit procedure (if any), then calls its initialiser;
// nothing for an empty slot. LibraryInitialize calls it in slot order.
void RunStartupSlot(StartupSlot slot);

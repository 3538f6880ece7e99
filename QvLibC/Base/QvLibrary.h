// QvLibrary.h: bringing the program's runtime up and down.
//
// The program's main function calls LibraryInitialize first and
// LibraryFinalize last. LibraryInitialize runs, in this fixed order:
//    1. GlobalHeap = the private heap
//    2. ExitProcedures = a new empty list
//    3. CreateApplication (module path, parameters, exception manager,
//       out-of-memory handler)
//    4. slot InitLocaleSettings
//    5. CurrentYear and CurrentCentury from the UTC system time
//    6. slot ExceptionLogInitialize
//    7. InitThreadSupport (main event queue, thread-name list)
//    8-19. the slots from HighResolutionClockInitialize to InitChartOverlays
// (QvStartupSlots.h says who fills which slot). Every unit initialiser
// registers its teardown with RegisterExitProcedure; LibraryFinalize runs them
// from the last registered to the first, so the application object, whose
// procedure is registered first, goes last.
//
// All of this runs on the main thread only; ExitProcedures has no lock.
#pragma once

#include "QvLibC/Base/QvGrowableArray.h"
#include "QvLibC/Base/QvStartupSlots.h"

#include <cstdint>

using ExitProcedure = void (*)();
using CExitProcedureList = CGrowableArray<ExitProcedure>;

// Exists from step 2 of LibraryInitialize to the end of LibraryFinalize; while
// it exists the library counts as initialised.
extern CExitProcedureList* ExitProcedures;

// The year of the UTC system time at start-up and that year less its last two
// digits (2007 and 2000 before start-up). The instrument link expands
// two-digit years with them.
extern uint16_t CurrentYear;
extern uint16_t CurrentCentury;

// A second call while the library is initialised returns at once.
void LibraryInitialize();

// Runs every exit procedure, last registered first, then releases the list
// and clears GlobalHeap. A procedure registered during the run is not run.
void LibraryFinalize();

// Appends a teardown procedure. Throws CException when the library is not
// initialised (there is no list that would run it).
void RegisterExitProcedure(ExitProcedure procedure);

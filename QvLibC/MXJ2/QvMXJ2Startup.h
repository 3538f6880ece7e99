// QvMXJ2Startup.h: the chart engine's part of library start-up.
//
// RegisterMXJ2Startup fills the chart engine's start-up slot
// (StartupSlot::InitBitCountTable, QvLibC/Base/QvStartupSlots.h) so that
// LibraryInitialize builds the tile decoder's bit-count table before any
// thread starts. The program's main calls it before LibraryInitialize.
#pragma once

void RegisterMXJ2Startup();

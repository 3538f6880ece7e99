// ProgramLibraries.h: what the program's main does before WinMain: fills
// the start-up slots of the libraries the program links and registers the
// simulator ports and the instrument protocols. The executable's main and
// the start-up benchmark (bench/StartupBench.cpp) both call it, so they
// bring up the same program.
#pragma once

void RegisterProgramLibraries();

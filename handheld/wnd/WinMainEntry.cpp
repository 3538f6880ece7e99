// WinMainEntry.cpp: the executable's main: fills the start-up slots of the
// libraries the program links, then WinMain.
#include "handheld/wnd/AppStart.h"
#include "handheld/wnd/ProgramLibraries.h"

int main()
{
    RegisterProgramLibraries();
    return WinMain();
}

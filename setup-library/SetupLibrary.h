// SetupLibrary.h: what the setup library VAERLO4RMOBILESETUP does when the
// handheld's installer calls it (the exports are in SetupExports.cpp).
//
// Install_Exit, after the installer has copied the package and written
// "RootDir": removes duplicate start-menu shortcuts of the package, starts
// "<RootDir>\Vaerlo 4R Mobile.exe -d" and stores the program's 32-bit exit
// code, its packed version, as the DWORD "Version" under
// HKEY_LOCAL_MACHINE\SOFTWARE\Quorvane\Vaerlo\4R Mobile. Result 0, or 1 after
// a failure that showed a message (caption "Error", error icon, owned by the
// installer's window): the installer then removes the package again.
//
// Mended against the device's library:
//   - "Version" is written only after the program exited by itself with a
//     non-zero code; a crash, a kill or a code of 0 is the failure "Reading
//     application's version failed" (the device stored any code, also the
//     crash's).
//   - An empty "RootDir" is the read failure (the device started the
//     program by its bare name, wherever that led).
//   - The clean-up deletes only duplicates of the package's own shortcut
//     "Vaerlo 4 Mobile.lnk" (the last one found stays); shortcuts of other
//     names, the user's own, are kept (the device deleted every shortcut to
//     the program but one).
//
// Texts are Windows-1252; the messages are English.
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Base/QvStringList.h"
#include "platform/WindowHandle.h"

#include <cstdint>

constexpr const char* kSetupProgramKey = "SOFTWARE\\Quorvane\\Vaerlo\\4R Mobile";
constexpr const char* kSetupProgramFileName = "Vaerlo 4R Mobile.exe";
constexpr const char* kSetupKeptShortcutName = "Vaerlo 4 Mobile.lnk";

// The whole of Install_Exit: 0 done, 1 failed (message shown).
int32_t InstallExit(platform::WindowHandle parentWindow);

// The reduced start-up of the foundation library the setup library runs
// when its host has none: the application object, the exit procedures, the
// year and the locale records; no clock, screen or other unit. False when
// the host's library was already up (then nothing was started).
bool SetupLibraryInitialize();

// Appends every shortcut below `folder` whose target program has the file
// name `programFileName` (without regard to case): the folder's own "*.lnk"
// first, in the order found, then its sub-folders from the last listed to
// the first, depth first. A shortcut whose target cannot be read ends the
// search of its folder and of that folder's sub-folders.
void FindShortcutsTo(const CStr& folder, const CStr& programFileName, CStringList& shortcuts);

// The program part of a shortcut target: trimmed of spaces; a quoted start
// gives the text up to the closing quote (or the rest); otherwise the text
// up to the first space.
CStr ExtractProgramPath(const CStr& target);

// Of the shortcuts found, those to delete (indices, last first): every entry
// named kSetupKeptShortcutName but the last of them in list order.
void SelectDuplicateShortcuts(const CStringList& shortcuts, CStringList& toDelete);

// Starts the device program with the parameter text and waits without a
// limit. False when it could not be started. endedBySignal: a crash or a kill.
bool RunProcessAndWait(const CStr& programPath, const CStr& commandLine, uint32_t& exitCode, bool& endedBySignal);

// AppStart.h: the handheld program's outermost frame, between the library
// start-up and the main window.
//
// WinMain brings the library up, runs RunApplication guarded, and ends with
// the application object's exit code (32 bits, through the platform's exit
// channel). StartApplication decides from the command line whether the
// program only reports its version ("-d"/"-v": the packed version as exit
// code), shows an earlier crash report ("-exception" <hand-over file>) or
// runs; it refuses a second instance (bringing the first one's window to the
// front), finds the program folder from "RootDir" and picks the language.
// DoneStartup, the first exit procedure LibraryFinalize runs, undoes it.
//
// Which exception handler is installed: ShowExceptionMessage (a message box
// "Exception") until the command line has been accepted, then
// OnUnhandledException (crash report and restart with "-exception") until
// DoneStartup.
//
// Texts are Windows-1252.
#pragma once

#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvGuid.h"
#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/Base/QvRegistryApp.h"
#include "QvLibC/Base/QvStr.h"

#include <cstdint>
#include <string>

// The main window's caption and the window text a second instance looks for.
constexpr const char* kProgramName = "Vaerlo 4R Mobile";
// Below "Software\Quorvane\": the program's registry keys.
constexpr const char* kRegistrySubKey = "Vaerlo\\4R Mobile";
// English, Dutch and German.
constexpr uint32_t kProgramLanguages = 7;

// The stored form of "International"\"Language", in language slot order.
extern const char* const LanguageEnglishNames[kLanguageCount];

// The program's registry object from StartApplication to DoneStartup.
extern CRegistryApp* GlobalRegistry;
// Program folder + "GUI\": where the toolkit loads the interface pictures.
extern CStr* GlobalGUIFolder;

// What stands where the main window will be: made, run and deleted by
// RunApplication once the start succeeded. Tests replace it.
using MainWindowRunner = void (*)(const CStr& programName);
void SetMainWindowRunner(MainWindowRunner runner);

// The program's main function; returns the low 8 bits of the exit code (the
// whole code went to the parent through the exit channel).
int WinMain();

// The shell's start-up, the main window, its end.
void RunApplication();
bool StartApplication(const GUID& applicationGuid, const CStr& registrySubKey, const CStr& programName);

// language: the 1-based slot "-lang" named, or 0.
bool ParseCommandLine(const CStr& productName, uint32_t version, int32_t& language);

// True when this is the only instance. Otherwise asks the first instance to
// bring its window `windowText` to the front and returns false. Throws
// CException when the lock cannot be made or waited for.
bool CheckNoInstanceRunning(const CStr& windowText, const GUID& applicationGuid, uint32_t version);

// The program folder ending in '\': from "RootDir" of the machine-wide key,
// or (useExecutableFolder, or no registry key name) the executable's folder.
// False after the message box that tells the user to reinstall.
bool GetProgramFolder(CStr& folder, bool useExecutableFolder, const CStr& productName);

// The language for this run: "-lang" (not stored), else the stored one,
// written back in its normalised form.
void ChooseLanguage(int32_t commandLineLanguage);
void SaveLanguage();

void DoneStartup();

void ShowExceptionMessage(void* context, CException* exception);
void OnUnhandledException(void* context, CException* exception);

// Whether the program's command line asks only for the version: its first
// parameter is "-d" or "-v" (any case). Read before the library start-up, so
// that such a start leaves out the units it never uses.
bool CommandLineAsksVersion();

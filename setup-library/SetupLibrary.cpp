// SetupLibrary.cpp: Install_Exit and its parts.
#include "setup-library/SetupLibrary.h"

#include "QvLibC/Base/QvApplication.h"
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvPathNames.h"
#include "QvLibC/Base/QvRegistry.h"
#include "QvLibC/Base/QvStartupSlots.h"
#include "platform/FileSearch.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Processes.h"
#include "platform/ShellFolders.h"

#include <array>
#include <string>

namespace {

// Finishes an installation by reading the program's folder from the registry, pruning start-menu
// shortcuts, running the program once and storing its exit code. InstallExit brackets this work
// with the start and end of the foundation library and turns exceptions into a message and result
// 1. RunInstallExit holds the steps in order: the folder is read first, so a missing "RootDir"
// stops everything before a shortcut is deleted. The shortcut part searches, then selects, then
// deletes, handing string lists from one step to the next.
constexpr const char* kVersionOption = "-d";

void ShowError(platform::WindowHandle parent, const CStr& text)
{
    platform::ShowMessageBox(parent, text.View(), "Error", platform::kMessageBoxOk | platform::kMessageBoxIconError);
}

bool IsFolder(uint32_t attributes)
{
    return (attributes & platform::kFileAttributeDirectory) != 0;
}

// "RootDir" as the program folder ending in '\'; false when it cannot be
// read or is empty.
bool ReadProgramFolder(CStr& folder)
{
    CStr rootDir;
    int32_t error = 0;
    RegReadStringChecked(HKEY_LOCAL_MACHINE, CStr(kSetupProgramKey), CStr("RootDir"), rootDir, error);
    // A registry error and an empty value count alike, and `folder` keeps its old content in both
    // cases.
    if (error != 0 || rootDir.IsEmpty()) return false;
    folder = IncludeTrailingBackslash(rootDir);
    return true;
}

// Best effort: a start menu that cannot be located or a file that cannot be deleted is passed over
// in silence, so the shortcuts alone never make the installation fail.
void RemoveDuplicateShortcuts()
{
    std::string startMenu;
    if (!platform::GetSpecialFolderPath(platform::kFolderStartMenu, startMenu)) return;
    CStringList shortcuts;
    FindShortcutsTo(CStr(std::string_view(startMenu)), CStr(kSetupProgramFileName), shortcuts);
    // Deletion works from a finished list, after every directory search has ended, so no running
    // search sees its folder change.
    CStringList toDelete;
    SelectDuplicateShortcuts(shortcuts, toDelete);
    for (int32_t i = 0; i < toDelete.Count(); ++i) platform::DeleteFile(toDelete.String(i).View());   // failures pass
}

// Creates the key when needed. `error` carries the failure of whichever step failed, and the key
// is closed whether or not the value could be set.
void RegWriteDWORDValue(HKEY root, const CStr& keyPath, const CStr& name, uint32_t value, int32_t& error)
{
    HKEY key = 0;
    RegCreateKeyChecked(root, keyPath, true, key, error);
    if (error != 0) return;
    RegSetValueChecked(key, name, &value, sizeof value, REG_DWORD, error);
    RegCloseKey(key);
}

int32_t RunInstallExit(platform::WindowHandle parent)
{
    CStr folder;
    if (!ReadProgramFolder(folder)) {
        ShowError(parent, CStr("Could not read registry string-value RootDir from key HKLM\\").ConcatText(kSetupProgramKey));
        return 1;
    }
    RemoveDuplicateShortcuts();
    uint32_t exitCode = 0;
    bool endedBySignal = false;
    const bool ran = RunProcessAndWait(folder.ConcatText(kSetupProgramFileName), CStr(kVersionOption), exitCode,
                                       endedBySignal);
    // The order matters: RunProcessAndWait fills the exit code and the signal flag only when the
    // program was started.
    if (!ran || endedBySignal || exitCode == 0) {
        ShowError(parent, CStr("Reading application's version failed"));
        return 1;
    }
    int32_t error = 0;
    RegWriteDWORDValue(HKEY_LOCAL_MACHINE, CStr(kSetupProgramKey), CStr("Version"), exitCode, error);
    if (error != 0) {
        ShowError(parent, CStr("Writing registry value \"Version\" to ")
                              .ConcatText(kSetupProgramKey)
                              .ConcatText(" failed. Error: ")
                              .ConcatText(GetErrorText(error)));
        return 1;
    }
    return 0;
}

} // namespace

bool SetupLibraryInitialize()
{
    // An existing application object means the host already runs the library. The false result
    // tells the caller not to shut it down afterwards.
    if (GlobalApplication != nullptr) return false;
    // The start-up slots are emptied, except the locale one, so that LibraryInitialize finds no
    // other entry to run. The saved entries go back afterwards, leaving the table as it was found.
    std::array<StartupEntry, kStartupSlotCount> saved{};
    for (int32_t i = 0; i < kStartupSlotCount; ++i) {
        saved[static_cast<std::size_t>(i)] = GetStartupSlot(static_cast<StartupSlot>(i));
        if (static_cast<StartupSlot>(i) != StartupSlot::InitLocaleSettings) SetStartupSlot(static_cast<StartupSlot>(i), {});
    }
    LibraryInitialize();
    for (int32_t i = 0; i < kStartupSlotCount; ++i)
        SetStartupSlot(static_cast<StartupSlot>(i), saved[static_cast<std::size_t>(i)]);
    return true;
}

int32_t InstallExit(platform::WindowHandle parentWindow)
{
    const bool started = SetupLibraryInitialize();
    // Starts as failure, so an exception thrown before the assignment below still reports 1.
    int32_t result = 1;
    try {
        result = RunInstallExit(parentWindow);
    } catch (const CException& exception) {
        // Nothing may cross the installer's C boundary.
        ShowError(parentWindow, exception.Message());
    }
    // Comes last because the error message above still uses the library's strings. A library that
    // the host had started stays up.
    if (started) LibraryFinalize();
    return result;
}

// Two passes over one folder: the first tests the shortcut files, the second collects sub-folders
// for the recursion. All levels append to the same list, so entries found before an early return
// stay in it.
void FindShortcutsTo(const CStr& folder, const CStr& programFileName, CStringList& shortcuts)
{
    const CStr base = IncludeTrailingBackslash(folder);
    platform::FileSearch search;
    platform::FindEntry entry;
    for (platform::SystemError error = search.First(base.ConcatText("*.lnk").View(), entry);
         error == platform::kErrorNone; error = search.Next(entry)) {
        if (IsFolder(entry.attributes)) continue;
        const CStr path = base.Concat(CStr(std::string_view(entry.name)));
        std::string target;
        if (!platform::ReadShortcutTarget(path.View(), target)) return;      // the rest of this folder is left
        // Only the file name is compared, so a shortcut to a program of the same name in another
        // folder matches too.
        const CStr program = ExtractProgramPath(CStr(std::string_view(target)));
        if (CompareTextIgnoreCase(ExtractFileNamePtr(program.Text()), programFileName.Text()) == 0)
            shortcuts.Add(path, nullptr);
    }
    CStringList subFolders;
    for (platform::SystemError error = search.First(base.ConcatText("*").View(), entry);
         error == platform::kErrorNone; error = search.Next(entry)) {
        // A linked folder could lead out of the start menu or round in a circle.
        if (IsFolder(entry.attributes) && (entry.attributes & platform::kFileAttributeReparsePoint) == 0)
            subFolders.Add(base.Concat(CStr(std::string_view(entry.name))).ConcatChar('\\'), nullptr);
    }
    // The list must be complete before the descent, since it is walked backwards: folders listed
    // as A, B, C are searched as C, B, A.
    for (int32_t i = subFolders.Count() - 1; i >= 0; --i) FindShortcutsTo(subFolders.String(i), programFileName, shortcuts);
}

CStr ExtractProgramPath(const CStr& target)
{
    const CStr text = target.Trimmed();
    if (text.IsEmpty()) return CStr();
    if (text[0] == '"') {
        // The position counts from the character after the opening quote, so it is also the length
        // of the quoted text. For "a b.exe" -d the closing quote is at 7, and Mid(1, 7) gives a
        // b.exe.
        const int32_t close = text.Mid(1, text.Length() - 1).PosChar('"');
        if (close < 0) return text.Mid(1, text.Length() - 1);
        return text.Mid(1, close);
    }
    const int32_t space = text.PosChar(' ');
    return space < 0 ? text : text.Left(space);
}

// First finds the entry to keep, then collects the others of that name. With the package's
// shortcut at 0 and 2 and a different name at 1, `kept` is 2 and only the path at 0 goes to
// `toDelete`.
void SelectDuplicateShortcuts(const CStringList& shortcuts, CStringList& toDelete)
{
    int32_t kept = -1;
    for (int32_t i = shortcuts.Count() - 1; i >= 0 && kept < 0; --i)
        if (CompareTextIgnoreCase(ExtractFileNamePtr(shortcuts.String(i).Text()), kSetupKeptShortcutName) == 0) kept = i;
    if (kept < 0) return;
    for (int32_t i = shortcuts.Count() - 1; i >= 0; --i) {
        const bool packageShortcut =
            CompareTextIgnoreCase(ExtractFileNamePtr(shortcuts.String(i).Text()), kSetupKeptShortcutName) == 0;
        if (i != kept && packageShortcut) toDelete.Add(shortcuts.String(i), nullptr);
    }
}

// When the start fails, both output values are left untouched.
bool RunProcessAndWait(const CStr& programPath, const CStr& commandLine, uint32_t& exitCode, bool& endedBySignal)
{
    platform::ProcessStart start;
    if (!commandLine.IsEmpty()) start.arguments.emplace_back(commandLine.View());
    platform::Process* process = nullptr;
    if (platform::StartDeviceProgram(programPath.View(), start, process) != platform::kErrorNone) return false;
    int32_t code = 0;
    platform::WaitForProcess(process, platform::kWaitForever, code);
    // Has to be asked before CloseProcess gives the process up.
    endedBySignal = platform::ProcessEndedBySignal(process);
    platform::CloseProcess(process);
    // Keeps the 32 bits as they are: a code of -1 becomes 4294967295.
    exitCode = static_cast<uint32_t>(code);
    return true;
}

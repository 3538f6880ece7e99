// AppStart.cpp: the program's entry, the shell's start-up and its end.
//
// Sections: program-wide values, the main-window stand-in, WinMain and
// RunApplication, StartApplication, the command line, the single instance,
// the program folder, the language, DoneStartup, the exception handlers.
#include "handheld/wnd/AppStart.h"

#include "QvLibC/Base/QvApplication.h"
#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvExceptionLog.h"
#include "QvLibC/Base/QvExceptionManager.h"
#include "QvLibC/Base/QvFiles.h"
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvPathNames.h"
#include "QvLibC/Base/QvProgramInfo.h"
#include "QvLibC/Base/QvVersionResource.h"
#include "QvLibC/Base/QvVersionText.h"
#include "QvLibC/Nav/QvNavTrack.h"
#include "QvLibC/Nav/QvUnwrittenTracks.h"
#include "handheld/common/Vaerlo4Settings.h"
#include "handheld/wnd/InstanceActivation.h"
#include "handheld/wnd/MainWindow.h"
#include "handheld/wnd/NavigationProgram.h"
#include "QvLibC/UI/QvGUIFolder.h"
#include "QvLibC/UI/QvMessageBoxDialog.h"
#include "QvLibC/UI/QvWindow.h"
#include "platform/AtomicFile.h"
#include "platform/CloseRequestSignals.h"
#include "platform/Display.h"
#include "platform/IdleInhibit.h"
#include "platform/Log.h"
#include "platform/MessageQueue.h"
#include "platform/MessageBox.h"
#include "platform/Module.h"
#include "platform/Processes.h"
#include "platform/Registry.h"
#include "platform/SingleInstance.h"

#include <atomic>
#include <memory>
#include <charconv>
#include <string>

// ---- program-wide values --------------------------------------------------------------

const char* const LanguageEnglishNames[kLanguageCount] = {
    "English", "Dutch", "German", "French", "Spanish", "Italian", "Danish", "Swedish",
};

CRegistryApp* GlobalRegistry = nullptr;
CStr* GlobalGUIFolder = nullptr;

namespace {

// The about box shows it: the day this build's version was set.
const DateTime kProgramDate = EncodeDate(2026, 12, 17);

// The single-instance lock from CheckNoInstanceRunning to DoneStartup.
platform::NamedMutex* InstanceMutex = nullptr;

std::atomic<bool> ExceptionMessageShown{false};
std::atomic<bool> UnhandledExceptionReported{false};

bool EqualsNoCase(const CStr& text, const char* other)
{
    return CompareTextIgnoreCase(text.Text(), other) == 0;
}

void ShowStopMessage(const CStr& text, const char* caption)
{
    platform::ShowMessageBox(platform::WindowHandle::None, text.View(), caption, platform::kMessageBoxIconError);
}

// ---- the main window ------------------------------------------------------------------------

// On a display a person can see (SDL) the main window runs its modal loop
// until it is closed. Headless, where nobody could close it, it is built,
// shown once (its first show applies the settings) and closed again, as if
// the user had ended it at once.
void DispatchQueuedMessages()
{
    platform::Message message;
    while (platform::PeekMessage(message, platform::PeekRemove::Yes)) platform::DispatchMessage(message);
}

void RunMainWindow(const CStr& programName)
{
    const bool sdl = platform::ChooseDisplayKind() == platform::DisplayKind::Sdl &&
                     platform::StartDisplay(platform::DisplayKind::Sdl);
    {
        // SIGTERM and SIGINT close the window as the system's close request
        // does, so the program ends through its end path (SDL's own handlers
        // keep them on the SDL display); made first, it lasts until the
        // program has gone.
        const platform::CloseRequestSignals closeRequestSignals;
        const std::unique_ptr<CNavigationProgram> program = std::make_unique<CNavigationProgram>(programName);
        CMainWindow& window = program->MainWindow();
        if (sdl) {
            window.ShowModal();
        } else {
            platform::Log(platform::LogLevel::Debug,
                          std::string(programName.View()) + ": no display to show the window on; shown once");
            window.SetVisible(true);
            DispatchQueuedMessages();
        }
    }
    if (sdl) platform::StopDisplay();
}

MainWindowRunner MainWindow = &RunMainWindow;

} // namespace

void SetMainWindowRunner(MainWindowRunner runner)
{
    MainWindow = runner != nullptr ? runner : &RunMainWindow;
}

// ---- WinMain and RunApplication --------------------------------------------------------------

int WinMain()
{
    LibraryInitialize();
    // Boxes (start-up errors, the crash report) show as message dialogs on a
    // display; the version query "-d" never waits for a person and so
    // starts none for them.
    ShowMessageBoxesAsDialogs(CommandLineAsksVersion() ? MessageBoxWindows::RunningDisplay
                                                       : MessageBoxWindows::StartDisplay);
    GlobalExceptionManager->SetHandler({&ShowExceptionMessage, nullptr});
    CallGuarded([] { RunApplication(); });
    const int32_t exitCode = GlobalApplication->ExitCode;
    ShowMessageBoxesAsRecords();
    LibraryFinalize();
    return platform::ReportExitCode(exitCode);
}

void RunApplication()
{
    const CStr programName(kProgramName);
    const CStr registrySubKey(kRegistrySubKey);
    if (!StartApplication(kApplicationGuid, registrySubKey, programName)) return;
    MainWindow(GlobalProgramInfo->Title);
}

// ---- StartApplication ----------------------------------------------------------------------------

bool StartApplication(const GUID& applicationGuid, const CStr& registrySubKey, const CStr& programName)
{
    RegisterExitProcedure(&DoneStartup);
    SetAvailableLanguages(kProgramLanguages);

    CStr productName;
    uint8_t versionBytes[4] = {};
    int32_t error = 0;
    const CStr modulePath = GlobalApplication->ModulePath != nullptr ? *GlobalApplication->ModulePath : CStr();
    ReadVersionInfo(modulePath, productName, versionBytes, error);
    if (error != 0) throw CException("Program name or version not found in version resource.");
    const uint32_t version = static_cast<uint32_t>(versionBytes[3]) << 24 | static_cast<uint32_t>(versionBytes[2]) << 16 |
                             static_cast<uint32_t>(versionBytes[1]) << 8 | versionBytes[0];

    int32_t language = 0;
    if (!ParseCommandLine(productName, version, language)) return false;

    GlobalExceptionManager->SetHandler({&OnUnhandledException, nullptr});
    if (!CheckNoInstanceRunning(programName, applicationGuid, version)) return false;

    GlobalRegistry = new CRegistryApp(registrySubKey);
    // No other instance runs: what writers killed before their rename (and
    // a crash on a full card) left behind goes now.
    platform::RegistryRemoveStaleTempFiles();
    CExceptionLog::RemoveEmptyHandOverFiles();
    CStr folder;
    if (!GetProgramFolder(folder, false, productName)) return false;
    // A track file whose writer was killed before its rename (a recording's
    // new file, a continuation) is put in place when it is whole.
    platform::RecoverStaleReplaceTemps(folder.ConcatText("Tracks").View(), ".trk", &IsWholeTrackFile);
    // What the end of an earlier run kept in the device's memory because the
    // card refused it.
    PutKeptTracksInPlace(KeptTracksFolder(), folder.ConcatText("Tracks\\"));
    GlobalGUIFolder = new CStr(folder.ConcatText("GUI\\"));
    GUIFolder = *GlobalGUIFolder;                  // where the toolkit loads its pictures
    GlobalProgramInfo = new CProgramInfo(kApplicationGuidText, productName, version, folder, programName, kProgramDate);
    ChooseLanguage(language);
    return true;
}

// ---- the command line --------------------------------------------------------------------------------

bool ParseCommandLine(const CStr& productName, uint32_t version, int32_t& language)
{
    language = 0;
    const CApplication& parameters = *GlobalApplication;
    if (parameters.Count() == 0) return true;
    const CStr& first = parameters.String(0);
    if (EqualsNoCase(first, "-d") || EqualsNoCase(first, "-v")) {
        GlobalApplication->Terminate(static_cast<int32_t>(version));
        return false;
    }
    if (EqualsNoCase(first, "-exception")) {
        if (parameters.Count() > 1) CExceptionLog::ShowReport(parameters.String(1), productName, version);
        return false;
    }
    for (int32_t i = 0; i + 1 < parameters.Count(); ++i) {
        if (!EqualsNoCase(parameters.String(i), "-lang")) continue;
        const CStr& code = parameters.String(i + 1);
        for (int32_t slot = 0; slot < kLanguageCount; ++slot) {
            if (EqualsNoCase(code, LanguageCodes[slot])) {
                language = slot + 1;
                break;
            }
        }
        break;
    }
    return true;
}

bool CommandLineAsksVersion()
{
    const std::u16string line = platform::CommandLine();
    const CStr text = CStr::FromWide(line.c_str());
    std::string first(static_cast<std::size_t>(text.Length()) + 1, '\0');
    const char* cursor = text.Text();
    const int32_t length = NextCommandLineToken(first.data(), cursor);
    first.resize(static_cast<std::size_t>(length));
    return CompareTextIgnoreCase(first.c_str(), "-d") == 0 || CompareTextIgnoreCase(first.c_str(), "-v") == 0;
}

// ---- the single instance --------------------------------------------------------------------------------

bool CheckNoInstanceRunning(const CStr& windowText, const GUID& applicationGuid, uint32_t version)
{
    // The braced GUID and the major version: any build of this major version
    // counts as the same program.
    const CStr name = GUIDToString(applicationGuid).Concat(FormatVersion(version, 1));
    const std::u16string wideName(name.WideText());
    platform::SystemError error = platform::kErrorNone;
    InstanceMutex = platform::CreateNamedMutex(wideName, true, error);
    if (InstanceMutex == nullptr) throw CException("CheckNoInstanceRunning: error creating mutex");
    const platform::MutexWait wait = platform::WaitForNamedMutex(InstanceMutex, 0);
    if (wait == platform::MutexWait::Failed) throw CException("CheckNoInstanceRunning: error waiting for mutex");
    if (wait == platform::MutexWait::Acquired) {
        StartInstanceActivation();
        return true;
    }
    platform::RequestForegroundWindow(wideName, windowText.View());
    return false;
}

// ---- the program folder ----------------------------------------------------------------------------------

bool GetProgramFolder(CStr& folder, bool useExecutableFolder, const CStr& productName)
{
    if (useExecutableFolder || GlobalRegistry == nullptr || GlobalRegistry->ApplicationKeyName().IsEmpty()) {
        folder = ExtractFilePath(GlobalApplication->ModulePath != nullptr ? *GlobalApplication->ModulePath : CStr());
        return true;
    }
    int32_t error = 0;
    const CStr rootDir = GlobalRegistry->ReadString(RegistryKeyKind::Machine, CStr(), "RootDir", error);
    if (error != 0) {
        ShowStopMessage(CStr("Could not retrieve the program folder from the registry. You need to reinstall ")
                            .Concat(productName)
                            .ConcatText("."),
                        "Error");
        return false;
    }
    folder = IncludeTrailingBackslash(rootDir);
    // An empty "RootDir" would name the device's root folder, which exists.
    if (!folder.IsEmpty() && DirectoryExists(folder)) return true;
    ShowStopMessage(CStr("Could not find the program folder. One or more entries in the registry are incorrect. "
                         "You need to reinstall ")
                        .Concat(productName)
                        .ConcatText("."),
                    "Error");
    return false;
}

// ---- the language -----------------------------------------------------------------------------------------

void ChooseLanguage(int32_t commandLineLanguage)
{
    int32_t available = 0;
    for (int32_t bit = 0; bit < kLanguageCount; ++bit)
        if ((AvailableLanguages() >> bit & 1u) != 0) ++available;
    if (available <= 1) {
        SetLanguage(LanguageEnglish);
        return;
    }
    const bool hasKeyName = GlobalRegistry != nullptr && !GlobalRegistry->ApplicationKeyName().IsEmpty();
    int32_t language = commandLineLanguage;
    if (language == 0) {
        language = LanguageEnglish;
        if (hasKeyName) {
            const CStr stored = GlobalRegistry->ReadStringDef(RegistryKeyKind::User,
                                                              "International", "Language", CStr());
            language = 0;
            for (int32_t slot = kLanguageCount - 1; slot >= 0; --slot) {
                if (stored == LanguageEnglishNames[slot]) {
                    language = slot + 1;
                    break;
                }
            }
        }
    }
    if (!IsLanguageAvailable(language, AvailableLanguages())) language = LanguageEnglish;
    SetLanguage(language);
    if (hasKeyName && commandLineLanguage == 0) SaveLanguage();
}

void SaveLanguage()
{
    if (GlobalRegistry == nullptr) return;
    const int32_t language = CurrentLanguage();
    const CStr name = language >= 1 && language <= kLanguageCount ? CStr(LanguageEnglishNames[language - 1]) : CStr();
    int32_t ignored = 0;               // a language that cannot be stored is chosen again next time
    GlobalRegistry->WriteString(RegistryKeyKind::User, "International", "Language", name, ignored);
}

// ---- DoneStartup -------------------------------------------------------------------------------------------

void DoneStartup()
{
    delete GlobalProgramInfo;
    GlobalProgramInfo = nullptr;
    delete GlobalGUIFolder;
    GlobalGUIFolder = nullptr;
    GUIFolder = CStr();
    delete GlobalRegistry;
    GlobalRegistry = nullptr;
    StopInstanceActivation();
    if (InstanceMutex != nullptr) {
        platform::ReleaseNamedMutex(InstanceMutex);
        platform::CloseNamedMutex(InstanceMutex);
        InstanceMutex = nullptr;
    }
    if (GlobalExceptionManager != nullptr) GlobalExceptionManager->SetHandler({});
}

// ---- the exception handlers ---------------------------------------------------------------------------------

namespace {

// Upper-case hexadecimal, at least 8 digits.
CStr HexAddress(uint64_t address)
{
    char digits[17];
    const auto end = std::to_chars(digits, digits + sizeof digits, address, 16).ptr;
    std::string text(digits, end);
    for (char& c : text)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    if (text.size() < 8) text.insert(0, 8 - text.size(), '0');
    return CStr(std::string_view(text));
}

} // namespace

void ShowExceptionMessage(void* /*context*/, CException* exception)
{
    if (ExceptionMessageShown.exchange(true)) return;
    // The program ends: the screen may sleep again while the report shows.
    platform::DropScreenAwakeHolds();
    CStr text = exception->Message();
    text.AppendText("\nError adress: ");
    text.Append(HexAddress(exception->Context().ProgramCounter()));
    ShowStopMessage(text, "Exception");
    GlobalApplication->Terminate(0);
}

void OnUnhandledException(void* /*context*/, CException* exception)
{
    if (UnhandledExceptionReported.exchange(true)) return;
    platform::DropScreenAwakeHolds();
    CExceptionLog::WriteReportAndRestart(*exception, 1);
    GlobalApplication->Terminate(0);
}

// The program's start and end: "-d"/"-v" through the 32-bit exit channel
// (also with no display and while another instance runs), the second
// instance that raises the first (on the host's desktop too) and ends with
// 0, a killed first instance
// that leaves no lock behind, the language choice with "-lang" and the stored
// "Language", the two "RootDir" messages and the first exception's message.
#include "handheld/wnd/AppStart.h"

#include "QvLibC/Base/QvApplication.h"
#include "QvLibC/Base/QvExceptionLog.h"
#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/Base/QvProgramInfo.h"
#include "QvLibC/Base/QvRegistryApp.h"
#include "platform/Display.h"
#include "platform/IdleInhibit.h"
#include "platform/MessageQueue.h"
#include "platform/Processes.h"
#include "platform/SingleInstance.h"
#include "platform/WindowSystem.h"
#include "handheld/wnd/InstanceActivation.h"
#include "tests/support/CapturedMessageBoxes.h"
#include "tests/support/RecordingIdleInhibit.h"
#include "tests/support/ScopedLibrary.h"
#include "tests/support/ForegroundRequests.h"
#include "tests/support/ScopedRuntimeFolder.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Checks the program's start from two sides. The first tests run the built program as a separate
// process on a temporary device and judge it by its exit code, the requests it sends and what it
// leaves in the registry and on the device. The later ones call the start-up functions in this
// process, where the globals they set and the messages they show can be read directly. The started
// program meets the test through a shared device root, runtime folder and lock name. This version
// reads byte by byte as 4.0.7.0.
constexpr int32_t kPackedVersion = 0x04000700;
// Has to be the name the program itself locks. With another name a started program would take
// itself for the only instance, and the tests that hold the lock would fail.
const std::u16string kMutexName = u"{5B3E8C27-9A41-4D6F-B21C-7E930A5DC468}4";
constexpr const char* kProgramFolder = "\\Program Files\\Vaerlo 4R Mobile";

// The program's machine-wide "RootDir" (nullopt: the value is missing).
void SetRootDir(std::optional<std::string> rootDir)
{
    const CRegistryApp registry{CStr(kRegistrySubKey)};
    int32_t error = 0;
    // A missing value is made by deleting the machine key, not by writing an empty text: the two
    // cases give different messages in the RootDir table below.
    if (rootDir) registry.WriteString(RegistryKeyKind::Machine, CStr(), "RootDir", CStr(*rootDir), error);
    else registry.DeleteKey(RegistryKeyKind::Machine, CStr(), error);
    EXPECT_EQ(error, 0);
}

// A non-zero error means that no language is stored. The tests use this to see whether a start got
// as far as choosing the language.
CStr StoredLanguage(int32_t& error)
{
    const CRegistryApp registry{CStr(kRegistrySubKey)};
    return registry.ReadString(RegistryKeyKind::User, "International", "Language", error);
}

// Hides the display from the program: it must not need one for "-d".
class ScopedNoDisplay {
public:
    // Works on this process's own environment. Each value is copied before its variable is
    // removed, because the pointer from getenv need not stay valid after that.
    ScopedNoDisplay()
    {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "VAERLO_DISPLAY"}) {
            if (const char* value = std::getenv(name)) m_saved.emplace_back(name, value);
            unsetenv(name);
        }
    }
    // Sets back only the variables that existed, so one that was missing before stays missing.
    ~ScopedNoDisplay()
    {
        for (const auto& [name, value] : m_saved) setenv(name.c_str(), value.c_str(), 1);
    }

private:
    std::vector<std::pair<std::string, std::string>> m_saved;
};

// A normal start shows its window on a display a person can see: tests run
// it headless, where it ends by itself.
enum class Display { Headless, FromEnvironment };

// Starts the built program on the given device and runtime folder, waits until it has ended and
// returns its exit code, or -1 if it could not be started. Because both folders are shared, the
// program sees the registry the test has filled, and the test can read afterwards what the program
// wrote.
int32_t RunProgram(const TempDeviceRoot& device, const ScopedRuntimeFolder& runtime,
                   std::vector<std::string> arguments, Display display = Display::Headless)
{
    platform::ProcessStart start;
    start.arguments = std::move(arguments);
    start.environment = {"VAERLO_DEVICE=" + device.Path(), runtime.EnvironmentEntry()};
    if (display == Display::Headless) start.environment.push_back("VAERLO_DISPLAY=headless");
    platform::Process* process = nullptr;
    EXPECT_EQ(platform::StartProcess(QV_PROGRAM, start, process), platform::kErrorNone);
    int32_t exitCode = -1;
    if (process == nullptr) return exitCode;
    // A plain POSIX exit status keeps only the low 8 bits, which are 0 for 0x04000700, the same as
    // a normal end. The full value therefore has to come back another way.
    platform::WaitForProcess(process, platform::kWaitForever, exitCode);
    platform::CloseProcess(process);
    return exitCode;
}

// A device with the program folder and "RootDir", so that a start runs on.
class InstalledDevice {
public:
    // Lays out the folder and sounds first and then stores the matching "RootDir". The registry is
    // written in the body, when the device member already exists.
    InstalledDevice()
    {
        m_device.MakeFolder("Program Files/Vaerlo 4R Mobile/GUI");
        // The main window loads the fix sounds (any bytes: nobody plays them).
        m_device.MakeFile("Program Files/Vaerlo 4R Mobile/Sounds/GPS lost.wav", "RIFF");
        m_device.MakeFile("Program Files/Vaerlo 4R Mobile/Sounds/GPS restored.wav", "RIFF");
        SetRootDir(kProgramFolder);
    }
    const TempDeviceRoot& Device() const { return m_device; }
    const ScopedRuntimeFolder& Runtime() const { return m_runtime; }

private:
    // Declared before the device, so it is created first and removed last.
    ScopedRuntimeFolder m_runtime;
    TempDeviceRoot m_device;
};

TEST(ProgramStart, VersionOptionsGiveThePackedVersionThroughTheExitChannel)
{
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        int32_t exitCode;
    };
    // The option counts only as the first parameter, in either case: "-d" followed by others still
    // gives the version, while "-x -d" is a normal run that ends with 0.
    const Row rows[] = {
        {"d", {"-d"}, kPackedVersion},
        {"D", {"-D"}, kPackedVersion},
        {"v", {"-v"}, kPackedVersion},
        {"V", {"-V"}, kPackedVersion},
        {"d_then_more", {"-d", "-lang", "nl"}, kPackedVersion},
        {"d_second_is_ignored", {"-x", "-d"}, 0},       // runs normally and ends
        {"no_parameters", {}, 0},
    };
    // Stays in force for every row, so the two normal runs must also end with 0 when the
    // environment names no display.
    const ScopedNoDisplay noDisplay;
    const InstalledDevice installed;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RunProgram(installed.Device(), installed.Runtime(), row.arguments, Display::FromEnvironment),
                  row.exitCode);
    }
}

// The first instance here is this test process holding the program's lock.
TEST(ProgramStart, ASecondInstanceRaisesTheFirstAndEndsWithZero)
{
    const InstalledDevice installed;
    // Stands in for the listening side of a first instance and records what is asked of it. It is
    // set up before a program starts, so an early request is not lost.
    ForegroundRequests requests;
    platform::SystemError error = 0;
    // Takes the lock as owner, which makes each program started below a second instance.
    platform::NamedMutex* first = platform::CreateNamedMutex(kMutexName, true, error);
    ASSERT_NE(first, nullptr);

    // "-d" is answered before the instance check: no request.
    EXPECT_EQ(RunProgram(installed.Device(), installed.Runtime(), {"-d"}), kPackedVersion);
    EXPECT_TRUE(requests.Now().empty());

    EXPECT_EQ(RunProgram(installed.Device(), installed.Runtime(), {}), 0);
    // Waits for the request instead of looking once, since it comes from another process.
    EXPECT_EQ(requests.WaitFor(1), std::vector<std::string>{"Vaerlo 4R Mobile"});
    int32_t readError = 0;
    StoredLanguage(readError);
    // An error here means that no language was written. A start that runs on stores "English" on a
    // fresh device, as the test with the killed instance shows.
    EXPECT_NE(readError, 0) << "the second instance stopped before choosing the language";
    platform::CloseNamedMutex(first);
}

// The first instance's screen is a window of the host's desktop: the
// second start's request brings it to the front there, not only inside.
TEST(ProgramStart, ASecondInstanceRaisesTheFirstsWindowOnTheHostDesktop)
{
    const InstalledDevice installed;
    // Only counts the calls that would raise the host window; resizing and drawing do nothing. It
    // is a local object, so the backend must be reset before the test returns.
    struct RaiseRecorder final : platform::DisplayBackend {
        void ScreenResized(int32_t, int32_t) override {}
        void Present(const platform::Surface&, const platform::PixelRect&) override {}
        void RaiseHostWindow() override { ++raises; }
        int raises = 0;
    } display;
    platform::display_internal::SetBackend(&display);
    constexpr const char* kClass = "ProgramStartTestMainWindow";
    platform::RegisterWindowClass(kClass, 0, &platform::DefaultWindowProcedure);
    platform::WindowCreation creation;
    creation.className = kClass;
    // The title matters: the window to bring forward is looked up by this text.
    creation.title = "Vaerlo 4R Mobile";
    creation.width = 240;
    creation.height = 320;
    const platform::WindowHandle window = platform::CreateWindow(creation);
    ASSERT_NE(window, platform::WindowHandle::None);
    platform::ShowWindow(window, platform::ShowCommand::Show);
    platform::SystemError error = 0;
    platform::NamedMutex* first = platform::CreateNamedMutex(kMutexName, true, error);
    ASSERT_NE(first, nullptr);
    // From here on a listener waits for requests, so the window and the lock are in place before
    // it starts.
    StartInstanceActivation();

    EXPECT_EQ(RunProgram(installed.Device(), installed.Runtime(), {}), 0);
    // The request comes through the listener thread and a posted message;
    // the bound only keeps a lost request from hanging the test.
    platform::Message message;
    // Ends at the first raise; taking a message may time out, in which case nothing is dispatched
    // and the round still counts.
    for (int32_t taken = 0; taken < 100 && display.raises == 0; ++taken)
        if (platform::TakePostedMessage(message, 300)) platform::DispatchMessage(message);
    EXPECT_EQ(display.raises, 1);
    EXPECT_EQ(platform::GetForegroundWindow(), window);

    // The listener is stopped first, so that no late request can reach the window or the backend
    // while they are taken down.
    StopInstanceActivation();
    platform::CloseNamedMutex(first);
    platform::DestroyWindow(window);
    platform::UnregisterWindowClass(kClass);
    platform::display_internal::SetBackend(nullptr);
}

TEST(ProgramStart, AKilledFirstInstanceLeavesNoLock)
{
    const InstalledDevice installed;
    // The pipe tells the parent when the child has tried to take the lock; killing it earlier
    // would prove nothing about a lock left behind.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::SystemError childError = 0;
        const bool owns = platform::CreateNamedMutex(kMutexName, true, childError) != nullptr;
        const char state = owns ? 'y' : 'n';
        // Leaves with _exit, so the child does not run the exit handlers it inherited from the
        // test process.
        if (write(ready[1], &state, 1) != 1) _exit(2);
        // The child never releases the lock itself; it sleeps until the signal ends it.
        for (;;) pause();
    }
    // With its own write end closed, the parent's read returns 0 if the child dies before writing,
    // instead of waiting for ever.
    close(ready[1]);
    char state = 0;
    ASSERT_EQ(read(ready[0], &state, 1), 1);
    close(ready[0]);
    // SIGKILL cannot be caught, so no cleanup code of the child gets to run.
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone before the program starts, otherwise the two could
    // overlap.
    ASSERT_EQ(waitpid(child, &status, 0), child);

    EXPECT_EQ(RunProgram(installed.Device(), installed.Runtime(), {}), 0);
    int32_t readError = 0;
    // The exit code alone would not tell the cases apart, because a second instance also ends with
    // 0. Only a start that passed the instance check stores a language.
    EXPECT_EQ(StoredLanguage(readError), "English") << "the program ran as the only instance";
}

// Writers killed before their rename leave hidden temporary files, and a
// crash on a full card an empty hand-over file: the only instance removes
// them at its start, and nothing else; a second instance removes nothing.
TEST(ProgramStart, TheOnlyInstanceRemovesWhatInterruptedWritesLeft)
{
    struct File {
        const char* path;
        const char* contents;
        bool removed;
    };
    // The rows pin down the rule: a hidden name, a registry or track file, and a suffix of six
    // characters. So ".registry-user.txt.a1B2c3" goes and ".registry-user.txt.abc" stays. In
    // "Temp" the contents decide: the empty hand-over file goes, while the one with text is still
    // to be shown.
    const File files[] = {
        {".registry-user.txt.a1B2c3", "VaerloRegistryHive 1\n[Soft", true},
        {".registry-machine.txt.Zz9xY0", "", true},
        {"Program Files/Vaerlo 4R Mobile/Tracks/.Track.trk.Q8w7E6", "half a track", true},
        {"Program Files/Vaerlo 4R Mobile/Tracks/.2026-06-12 0900.trk.AbCdEf", "", true},
        {"Temp/rtl1A.tmp", "", true},
        {"Temp/rtl1B.tmp", "a hand-over not yet shown", false},
        {".registry-user.txt.abc", "too short a suffix", false},
        {".notes.txt.a1B2c3", "another program's", false},
        {"Program Files/Vaerlo 4R Mobile/Tracks/Track.trk.a1B2c3", "not hidden", false},
        {"Program Files/Vaerlo 4R Mobile/Tracks/.Route.rte.a1B2c3", "not a track", false},
    };
    struct Row {
        const char* what;
        bool secondInstance;
    };
    for (const Row row : {Row{"the only instance", false}, Row{"a second instance", true}}) {
        SCOPED_TRACE(row.what);
        // Each round gets a new device with the full set of files, so the second does not depend
        // on what the first removed.
        const InstalledDevice installed;
        for (const File& file : files) installed.Device().MakeFile(file.path, file.contents);
        platform::SystemError error = 0;
        // Holding the lock here is what makes the started program a second instance; a null
        // pointer leaves it the only one.
        platform::NamedMutex* first = row.secondInstance ? platform::CreateNamedMutex(kMutexName, true, error) : nullptr;
        EXPECT_EQ(RunProgram(installed.Device(), installed.Runtime(), {}), 0);
        if (first != nullptr) platform::CloseNamedMutex(first);
        // In the first round a file must exist unless its row says removed; in the second every
        // file must still be there.
        for (const File& file : files)
            EXPECT_EQ(installed.Device().Exists(file.path), row.secondInstance || !file.removed) << file.path;
    }
}

// ---- in-process: the start-up's decisions ----------------------------------------------------

class StartApplicationTest : public testing::Test {
protected:
    // Only the folder is made here. A test that wants the start to succeed also has to store
    // "RootDir" first.
    StartApplicationTest() { m_library.Device().MakeFolder("Program Files/Vaerlo 4R Mobile"); }

    // One start with these parameters; DoneStartup runs at the end of the
    // library, as in the program.
    bool Start(const char* parameters)
    {
        // StartApplication takes the command line from the application object, not from its
        // arguments, so the object is emptied and filled before the call.
        GlobalApplication->Clear();
        GlobalApplication->ParseCommandLineText(CStr(parameters));
        return StartApplication(kApplicationGuid, CStr(kRegistrySubKey), CStr(kProgramName));
    }

    // Declared before the library, so the runtime folder still exists while the library shuts
    // down.
    ScopedRuntimeFolder m_runtime;
    ScopedLibrary m_library;
};

TEST(StartApplication, LanguageFromTheCommandLineOrTheRegistry)
{
    struct Row {
        const char* name;
        const char* parameters;
        const char* storedBefore;        // null: none
        int32_t language;
        const char* storedAfter;         // null: none
    };
    // Without a usable "-lang" the stored name decides, and the language chosen is written back:
    // "dutch" does not match in lower case and is replaced by "English". A known code on the
    // command line holds for this run only and stores nothing, even when that language is not
    // available. An unknown code, or "-lang" with nothing after it, falls back to the stored name.
    // The option itself is found in either case and at a later place in the line.
    const Row rows[] = {
        {"nothing_stored", "", nullptr, LanguageEnglish, "English"},
        {"stored_german", "", "German", LanguageGerman, "German"},
        {"stored_dutch_lower_case", "", "dutch", LanguageEnglish, "English"},
        {"stored_french_not_available", "", "French", LanguageEnglish, "English"},
        {"lang_NL_this_run_only", "-lang NL", nullptr, LanguageDutch, nullptr},
        {"lang_fr_not_available", "-lang fr", nullptr, LanguageEnglish, nullptr},
        {"lang_en_keeps_stored", "-lang en", "German", LanguageEnglish, "German"},
        {"lang_unknown_code", "-lang xx", "German", LanguageGerman, "German"},
        {"lang_last_parameter", "-lang", "Dutch", LanguageDutch, "Dutch"},
        {"lang_after_another", "file.trk -LANG de", nullptr, LanguageGerman, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new library for each row, so that neither the stored language nor the globals of one
        // start reach the next.
        ScopedRuntimeFolder runtime;
        ScopedLibrary library;
        library.Device().MakeFolder("Program Files/Vaerlo 4R Mobile");
        SetRootDir(kProgramFolder);
        const CRegistryApp registry{CStr(kRegistrySubKey)};
        int32_t error = 0;
        if (row.storedBefore != nullptr)
            registry.WriteString(RegistryKeyKind::User, "International", "Language", CStr(row.storedBefore), error);
        GlobalApplication->Clear();
        GlobalApplication->ParseCommandLineText(CStr(row.parameters));
        EXPECT_TRUE(StartApplication(kApplicationGuid, CStr(kRegistrySubKey), CStr(kProgramName)));
        EXPECT_EQ(CurrentLanguage(), row.language);
        ASSERT_NE(GlobalProgramInfo, nullptr);
        EXPECT_EQ(GlobalProgramInfo->ProgramFolder, "\\Program Files\\Vaerlo 4R Mobile\\");
        EXPECT_EQ(GlobalProgramInfo->Version, static_cast<uint32_t>(kPackedVersion));
        ASSERT_NE(GlobalGUIFolder, nullptr);
        EXPECT_EQ(*GlobalGUIFolder, "\\Program Files\\Vaerlo 4R Mobile\\GUI\\");
        const CStr stored = registry.ReadString(RegistryKeyKind::User, "International", "Language", error);
        // A null in the table means that the read must fail: the start must not store a language
        // chosen on the command line.
        if (row.storedAfter == nullptr) EXPECT_NE(error, 0) << stored.View();
        else EXPECT_EQ(stored, row.storedAfter);
    }
}

TEST_F(StartApplicationTest, VersionAndExceptionOptionsStopTheStart)
{
    EXPECT_FALSE(Start("-V"));
    // Inside the process the version is left in the application's exit code in full; the process
    // tests above check that it also reaches the caller.
    EXPECT_EQ(GlobalApplication->ExitCode, kPackedVersion);
    EXPECT_EQ(GlobalProgramInfo, nullptr);
}

// The restarted instance after a crash: the report's message, then the end.
TEST(StartApplication, ExceptionOptionShowsTheEarlierCrashAndStops)
{
    ScopedRuntimeFolder runtime;
    // The library's usual start is extended with the exception log, which this test uses to write
    // the hand-over file.
    ScopedLibrary library({{StartupSlot::ExceptionLogInitialize, {&CExceptionLog::Initialize}}});
    const CException crash(CStr("probe failure"));
    // Plays the part of the crashed instance: it leaves the message in a file whose path the
    // restarted instance gets after "-Exception".
    const CStr handOver = CExceptionLog::WriteHandOverFile(crash, CStr("report"), CStr("\\Temp\\x.errlog"), 1);
    ASSERT_FALSE(handOver.IsEmpty());
    GlobalApplication->Clear();
    GlobalApplication->ParseCommandLineText(CStr("-Exception ").Concat(handOver));
    // Set up only now, so that just the boxes of the restarted instance are counted.
    CapturedMessageBoxes boxes;
    EXPECT_FALSE(StartApplication(kApplicationGuid, CStr(kRegistrySubKey), CStr(kProgramName)));
    const std::vector<CapturedMessageBox> shown = boxes.Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Vaerlo 4R Mobile 4");
    // A result of 0 from rfind with position 0 means that the text starts with this sentence; what
    // follows is left open.
    EXPECT_EQ(shown[0].text.rfind("An error occured in Vaerlo 4R Mobile 4.0.7.0.", 0), 0u) << shown[0].text;
    EXPECT_EQ(GlobalApplication->ExitCode, 0);
    EXPECT_EQ(GlobalProgramInfo, nullptr) << "the start stopped before the program folder";
}

TEST_F(StartApplicationTest, ExceptionOptionWithoutAFileStopsWithZero)
{
    // The option stops the start even without a file name, and upper case works as well.
    EXPECT_FALSE(Start("-EXCEPTION"));
    EXPECT_EQ(GlobalApplication->ExitCode, 0);
}

// The first instance's side: a second instance's request brings the
// program's window (found by its text, any case) in front of another one.
TEST_F(StartApplicationTest, ASecondInstancesRequestRaisesTheProgramsWindow)
{
    SetRootDir(kProgramFolder);
    // This start has to succeed: it makes the test process the first instance, which answers the
    // request sent below.
    ASSERT_TRUE(Start(""));
    platform::RegisterWindowClass("ActivationTest", 0, &platform::DefaultWindowProcedure);
    // Creates a window and shows it at once. The one shown last gets the foreground, so the order
    // of the two calls below puts the other window in front.
    const auto make = [](const char* title) {
        platform::WindowCreation creation;
        creation.className = "ActivationTest";
        creation.title = title;
        creation.style = platform::kWindowStylePopup;
        creation.width = 40;
        creation.height = 30;
        const platform::WindowHandle window = platform::CreateWindow(creation);
        platform::ShowWindow(window, platform::ShowCommand::Show);
        return window;
    };
    const platform::WindowHandle program = make("VAERLO 4R MOBILE");
    const platform::WindowHandle other = make("Notes");
    ASSERT_EQ(platform::GetForegroundWindow(), other);

    // Sent from this same process in place of a second one, with the lock name and the window text
    // it would use.
    EXPECT_TRUE(platform::RequestForegroundWindow(kMutexName, "Vaerlo 4R Mobile"));
    platform::Message message;
    // The request is handled by messages, so they are dispatched until the program's window has
    // come to the front.
    while (platform::GetForegroundWindow() != program && platform::GetMessage(message))
        platform::DispatchMessage(message);
    EXPECT_EQ(platform::GetForegroundWindow(), program);

    platform::DestroyWindow(other);
    platform::DestroyWindow(program);
    platform::UnregisterWindowClass("ActivationTest");
}

TEST(FindInstanceWindowProc, StopsAtTheFirstWindowOfTheText)
{
    TempDeviceRoot device;
    platform::RegisterWindowClass("FindTest", 0, &platform::DefaultWindowProcedure);
    platform::WindowCreation creation;
    creation.className = "FindTest";
    creation.title = "vaerlo 4r mobile";
    const platform::WindowHandle window = platform::CreateWindow(creation);
    // The result steers the walk over the windows: 0 ends it at a match, 1 goes on to the next
    // window. Case is ignored, but the whole text has to match, so a title that is only the start
    // of the wanted text does not count.
    EXPECT_EQ(FindInstanceWindowProc(window, CStr("Vaerlo 4R Mobile")), 0);
    EXPECT_EQ(FindInstanceWindowProc(window, CStr("Vaerlo 4R Mobile 2")), 1);
    platform::DestroyWindow(window);
    platform::UnregisterWindowClass("FindTest");
}

TEST(GetProgramFolder, RootDirTable)
{
    const std::string retrieve =
        "Could not retrieve the program folder from the registry. You need to reinstall Vaerlo 4R Mobile.";
    const std::string notFound = "Could not find the program folder. One or more entries in the registry are "
                                 "incorrect. You need to reinstall Vaerlo 4R Mobile.";
    struct Row {
        const char* name;
        std::optional<std::string> rootDir;
        bool found;
        std::string message;
    };
    // A missing value and one that leads to no folder give different messages. A folder that
    // exists is found with or without the closing backslash, and in different case.
    const Row rows[] = {
        {"missing", std::nullopt, false, retrieve},
        {"empty", "", false, notFound},
        {"no_such_folder", "\\Program Files\\Elsewhere", false, notFound},
        {"without_backslash", "\\Program Files\\Vaerlo 4R Mobile", true, ""},
        {"with_backslash", "\\Program Files\\Vaerlo 4R Mobile\\", true, ""},
        {"other_case", "\\PROGRAM FILES\\vaerlo 4r mobile", true, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScopedLibrary library;
        library.Device().MakeFolder("Program Files/Vaerlo 4R Mobile");
        SetRootDir(row.rootDir);
        // GetProgramFolder is not handed a registry, so the global one must exist during the call.
        // It is deleted before the checks, where an ASSERT could leave the test early.
        GlobalRegistry = new CRegistryApp(CStr(kRegistrySubKey));
        CStr folder;
        CapturedMessageBoxes boxes;
        EXPECT_EQ(GetProgramFolder(folder, false, CStr("Vaerlo 4R Mobile")), row.found);
        const std::vector<CapturedMessageBox> shown = boxes.Take();
        delete GlobalRegistry;
        GlobalRegistry = nullptr;
        if (row.found) {
            EXPECT_TRUE(shown.empty());
            // The closing backslash is there whichever way the value was stored, so callers can
            // append a file name directly.
            EXPECT_EQ(folder.View().back(), '\\');
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, "Error");
        EXPECT_EQ(shown[0].style, "0x00000010");
        EXPECT_EQ(shown[0].text, row.message);
    }
}

TEST(ShowExceptionMessage, ShowsTheFirstExceptionOnceWithItsAddress)
{
    ScopedLibrary library;
    const CException exception(CStr("Program name or version not found in version resource."));
    // The message is shown through a copy, which must still carry the text and the address of the
    // original.
    CException copy(exception);
    CapturedMessageBoxes boxes;
    // The crash path lets the screen sleep again, whatever still holds it.
    RecordingIdleInhibit screen;
    // Keeps the screen awake until the end of the test, so the "allow" recorded below comes from
    // the message and not from this hold being released.
    const platform::ScreenAwakeHold navigating;
    ShowExceptionMessage(nullptr, &copy);
    // The second call must show no box and must not let the screen sleep a second time.
    ShowExceptionMessage(nullptr, &copy);
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"inhibit", "allow"}));
    EXPECT_FALSE(platform::ScreenHeldAwake());
    const std::vector<CapturedMessageBox> shown = boxes.Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Exception");
    EXPECT_EQ(shown[0].style, "0x00000010");
    const std::string prefix = "Program name or version not found in version resource.\nError adress: ";
    ASSERT_EQ(shown[0].text.rfind(prefix, 0), 0u) << shown[0].text;
    // The address differs from run to run, so only its form is checked: at least eight hexadecimal
    // digits, in capitals.
    const std::string address = shown[0].text.substr(prefix.size());
    EXPECT_GE(address.size(), 8u);
    EXPECT_EQ(address.find_first_not_of("0123456789ABCDEF"), std::string::npos) << address;
    EXPECT_EQ(GlobalApplication->ExitCode, 0);
}

} // namespace

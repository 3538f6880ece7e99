// The whole installation chain over real processes, one row per situation a
// boat owner meets: the wizard offscreen in the program's own event loop,
// CeAppMgr, the handheld installer, the setup library and the program's
// "-d". Each row checks what the user saw, that the program ended by itself
// (within a bound only a hang reaches), how long the wizard waited for the
// device on its own clock, and the device's files and registry afterwards:
// the owner's tracks, logbook and "NMEA Log.txt" stay byte for byte
// whatever happens.
//
// The wizard's clock is the test's: it moves one poll interval (a second,
// as in the program) each time the wizard looks at it, that is at the start
// of the poll and at every poll that found no answer. A failure found before
// the device was asked ends at 0 s; the program's ten-minute limit is the
// limit here too.
//
// The full and the read-only devices are small file systems of their own
// (tmpfs) mounted over the device root; where mounting is not allowed those
// rows are reported and passed over.
#include "tests/desktop-installer/WizardRun.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace setup;
using namespace chain;

#ifdef QV_PACKAGE_DIR

namespace {

const std::map<std::string, std::string> kOwnerFiles = {
    {"Program Files/Vaerlo 4R Mobile/Tracks/Track.trk", std::string("TRK\0\x01\x02 recorded", 15)},
    {"Program Files/Vaerlo 4R Mobile/Tracks/2026-11-30 Harbour.trk", "second track"},
    {"Program Files/Vaerlo 4R Mobile/Logbook/2026.log", "12:00 left the harbour\r\n"},
    {"Program Files/Vaerlo 4R Mobile/NMEA Log.txt", "$GPGGA,120000,5230.000,N,00430.000,E,1,08,0.9,0.0,M,,,,*4B\r\n"},
};
const char* const kInstalledPicture = "Program Files/Vaerlo 4R Mobile/GUI/btn_arrow_left_1.bmp";
const char* const kShortcut = "Windows/Start Menu/Vaerlo 4 Mobile.lnk";

// The first pair of entries of one device folder (at any depth below
// `folder`) whose names differ only in letter case, which the device's file
// system cannot tell apart; empty when there is none.
std::string CaseTwinsBelow(const std::string& folder)
{
    std::map<std::string, std::string> seen;       // folded path -> path
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string path = it->path().string();
        std::string folded = path;
        std::transform(folded.begin(), folded.end(), folded.begin(), [](unsigned char c) { return std::tolower(c); });
        const auto [at, added] = seen.emplace(folded, path);
        if (!added) return at->second + " and " + path;
    }
    return std::string();
}

uint64_t PackageBytes(const WizardRun& run)
{
    uint64_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(run.Folder().Path("Vaerlo 4R Mobile")))
        if (entry.is_regular_file()) bytes += entry.file_size();
    return bytes;
}

// The package installed straight on the device by its installer (as an
// earlier run of the wizard would have), then the owner's files.
void InstallBefore(const WizardRun& run, uint32_t version)
{
    platform::ProcessStart start;
    start.arguments = {"install", run.Folder().Path("Vaerlo 4R Mobile/package.ini")};
    start.environment = {"VAERLO_DEVICE=" + run.Device().Path()};
    start.captureOutput = true;
    platform::Process* process = nullptr;
    ASSERT_EQ(platform::StartProcess(run.Folder().Path("vaerlo-ce-installer"), start, process), platform::kErrorNone);
    const std::string output = platform::ReadProcessOutput(process);
    int32_t code = -1;
    platform::WaitForProcess(process, platform::kWaitForever, code);
    platform::CloseProcess(process);
    ASSERT_EQ(code, 0) << output;
    for (const auto& [path, bytes] : kOwnerFiles) run.Device().MakeFile(path, bytes);
    run.Device().MakeFile(kInstalledPicture, "BM picture of the earlier release");
    run.SetDeviceVersion(version);
}

struct ChainRow {
    const char* name;
    std::optional<uint32_t> installedBefore;        // the version of an earlier installation
    // Sets the device and the surroundings up; false: this machine cannot (no mount rights).
    std::function<bool(WizardRun&)> prepare;
    std::function<void(WizardRun&)> act;            // the user's presses, to the program's end
    std::deque<int> answers;
    std::vector<std::string> messages;              // the start of each message shown, in order
    std::string updateChoice;                       // the update choice's text; empty: not reached
    const char* finish;                             // the finish page's text when the run got there
    std::optional<uint32_t> versionAfter;           // "Version" on the device afterwards
    bool newRelease;                                // the package's picture replaced the earlier one
    std::string cause = {};                         // named in the last message (not a question) and on the finish page
    std::optional<int64_t> waitsAtMostMs = {};      // on the wizard's clock, when the row bounds it
    // The device's installer ended while it swapped the files: the earlier
    // release's are set aside, the package's in place, neither confirmed.
    bool halfDone = false;
};

// The rows whose device is a small file system of its own.
const std::set<std::string> kOwnFileSystem = {"full_device", "read_only_device", "fresh_read_only_device",
                                              "device_turns_read_only_after_the_hand_over",
                                              "device_turns_full_after_the_hand_over"};

// The wizard's clock: one poll interval further each time it is read.
struct PollClock {
    int64_t reads = 0;
    int64_t Now() { return reads++ * TWizardEnvironment::kPollIntervalMs; }
    // From the first reading to the last.
    int64_t WaitedMs() const { return reads == 0 ? 0 : (reads - 1) * TWizardEnvironment::kPollIntervalMs; }
};

const std::string kLost = "The connection with the PDA has lost (Errorcode 0x00040001).";
const std::string kNotFinished = "The installation has not yet finished.\n\nDo you really want to close this application?";
const std::string kOlder = "The installed version is more recent than the version you want to install.";
const std::string kInstallFailed = "Installing Vaerlo 4R Mobile failed.\n\n";
const char* const kSucceeded = "Vaerlo 4R Mobile was successfully installed to your PDA.";
const char* const kMayHaveFailed = "Vaerlo 4R Mobile may not be successfully installed to your PDA.";
const char* const kKept = "Vaerlo 4R Mobile was not installed to your PDA; the earlier version was kept.";
const char* const kNotInstalled = "Vaerlo 4R Mobile was not installed to your PDA.";
const std::string kManagerReported = kInstallFailed + "The application manager reported: ";
const std::string kNoUpdate = "No update available.";
const std::string kUnknownUpdate = "It is unknown if there is an update available.";
const std::string kUpdateChoice = "I want to download and install the update (v4.0.9.0) on my PDA.";
const std::string kUpdateChecked = "The update of Vaerlo 4R Mobile has been downloaded and checked:\n";
const std::string kDownloadingStatus = "Downloading the on-line version of Vaerlo 4R Mobile.";
const std::string kInstallingStatus = "Installing Vaerlo 4R Mobile.";
const std::string kStopHandOver = "The application manager is still handing Vaerlo 4R Mobile over to the PDA; nothing "
                                  "has reached the PDA yet.\n\nStop the installation?";

void Close(WizardRun& run)
{
    run.Wizard().GetButton(TCustomWizard::kButtonCancel)->click();
}

// Next to the choice, recording the update choice shown there.
void ToChoice(WizardRun& run)
{
    run.Next();
    if (run.Wizard().ActivePage() == &run.Wizard().PageSelectType())
        run.seenUpdateChoice = run.Wizard().PageSelectType().RadioUpdate()->text().toStdString();
}

// Next, and Close at each step of the device check (each status it shows
// lets pending events through), `closes` times at most. The timer has no
// interval: it runs at every pass of the event loop, whatever a step takes.
// A close answered Yes ends the checks where they were: the update check
// never begins.
void CloseWhileCheckingTheDevice(WizardRun& run, int closes)
{
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&run, &closes] {
        if (run.Wizard().Phase() == TWizard::TPhase::CheckingDevice && closes > 0) {
            --closes;
            Close(run);
        }
    });
    check.start(0);
    ToChoice(run);
    EXPECT_EQ(run.Wizard().Phase(), TWizard::TPhase::CheckingDevice);
}

// Next to the choice, the update chosen, and Next: the download.
void DownloadTheUpdate(WizardRun& run)
{
    ToChoice(run);
    run.Wizard().PageSelectType().RadioUpdate()->setChecked(true);
    run.Next();
}

// `presses`, and Close each time the progress page shows a status that
// begins with `status` while the wizard is in `phase` (showing a status lets
// pending events through), `closes` times at most. Whatever the answers, no
// request is left with the update service when the program ends.
void CloseAtTheStatus(WizardRun& run, const std::string& status, TWizard::TPhase phase, int closes,
                      void (*presses)(WizardRun&))
{
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&run, &status, phase, &closes] {
        const std::string shown = run.Wizard().PageProgress().LabelStatus()->text().toStdString();
        if (closes > 0 && run.Wizard().Phase() == phase && shown.rfind(status, 0) == 0) {
            --closes;
            Close(run);
        }
    });
    check.start(0);
    presses(run);
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(run.Wizard().UpdateClient().CurrentCommand(), TPUSCommand::pcNone);
}

// The update the rows below download: newer, with its checksum.
bool WithAnUpdate(WizardRun& run)
{
    run.Service().OfferVersion("4.0.9.0", Sha256Field(kZip));
    run.Service().OfferFile("Vaerlo4RMobile-4.0.9.0.zip", kZip);
    return true;
}

void InstallAndClose(WizardRun& run)
{
    ToChoice(run);
    run.Next();
    Close(run);
}

bool Nothing(WizardRun&) { return true; }

// The package's program cannot tell its version: the setup library fails.
bool WithAProgramThatCannotTellItsVersion(WizardRun& run)
{
    ReplaceWithScript(run.Folder().Path("Vaerlo 4R Mobile/Vaerlo 4R Mobile.exe"), "exit 0");
    return true;
}

// The package (hard links) in a folder whose name holds double quotes, and
// the wizard started from there.
bool InAFolderWithQuotes(WizardRun& run)
{
    const std::string folder = run.Folder().Path("Vaerlo \"4R\" package");
    std::filesystem::create_directory(folder);
    for (const char* name : {"setup.ini", "Vaerlo 4R Mobile.ini", "Vaerlo 4R Mobile"})
        std::filesystem::copy(run.Folder().Path(name), folder + "/" + name,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::create_hard_links);
    run.environment.programFolder = QString::fromStdString(folder + "/");
    return true;
}

// The application manager, once started, waits until the test lets it go
// on: it holds the pipe "manager go" open, says so with "manager started"
// and reads a line from the pipe before it runs.
bool WithAManagerThatWaits(WizardRun& run)
{
    const std::string manager = run.Folder().Path("CeAppMgr");
    const std::string go = run.Folder().Path("manager go");
    std::filesystem::rename(manager, manager + ".real");
    if (mkfifo(go.c_str(), 0600) != 0) return false;
    ReplaceWithScript(manager, "exec 3<> '" + go + "'\n: > '" + run.Folder().Path("manager started") +
                                   "'\nread go <&3\nexec '" + manager + ".real' \"$@\"");
    return true;
}

// Lets the waiting application manager go on (when it still holds the pipe:
// a manager that was ended has no reader left, and nothing is written).
void LetTheManagerGo(const WizardRun& run)
{
    const int pipe = open(run.Folder().Path("manager go").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (pipe < 0) return;
    EXPECT_EQ(write(pipe, "go\n", 3), 3);
    close(pipe);
}

// The question at the hand-over stays open while the manager goes on and
// the device installs; the answer comes after the installation ended.
bool WithAManagerThatEndsWhileTheQuestionIsOpen(WizardRun& run)
{
    if (!WithAManagerThatWaits(run)) return false;
    run.environment.showMessage = [&run](const QString& text, uint8_t type, TMessageButtons buttons) {
        if (text.startsWith("The application manager is still handing")) {
            LetTheManagerGo(run);
            for (int looks = 0; looks < 3000 && !run.Wizard().InstallSuccess(); ++looks)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        }
        return run.messages.Show(text, type, buttons);
    };
    return true;
}

// Next to the installation, and Close once the application manager runs
// (answered by the row); Close again at the end.
void CloseWhileTheManagerHandsOver(WizardRun& run)
{
    bool closed = false;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&run, &closed] {
        if (closed || !std::filesystem::exists(run.Folder().Path("manager started"))) return;
        closed = true;
        Close(run);
    });
    check.start(0);
    ToChoice(run);
    run.Next();
    EXPECT_TRUE(closed);
    Close(run);
}

// The device's installer, once started, waits until the test lets it go
// on: it says so with "installer.log" and reads a line from the pipe
// "installer go" before it runs (holding what it was handed, the device's
// installation lock, all the while).
bool WithAnInstallerThatWaits(WizardRun& run)
{
    const std::string go = run.Folder().Path("installer go");
    if (mkfifo(go.c_str(), 0600) != 0) return false;
    run.Folder().MarkInstallerEnd("read go < '" + go + "'");
    return true;
}

// Whether the product key on the device holds the value, as a new process
// would read it.
bool DeviceHasValue(const std::u16string& name)
{
    platform::RegistryForgetCache();
    platform::RegistryKey key = 0;
    if (platform::RegistryOpenKey(platform::kRegistryMachineRoot, kDeviceProductKey, platform::kKeyRead, key) != 0)
        return false;
    uint32_t size = 0;
    const bool found = platform::RegistryQueryValue(key, name, nullptr, nullptr, size) == 0;
    platform::RegistryCloseKey(key);
    return found;
}

const std::string kDeviceBusy = kInstallFailed + "The PDA is busy with another installation: Vaerlo 4R Mobile has not "
                                                 "been installed and nothing on the PDA was changed.";

// A second start of the program on the same device while the first one's
// installation is under way: its own wizard, messages and clock. It is told
// at once (its clock never moves) that the device is busy, says on its
// finish page that it did not install, and touches nothing: "Version" stays
// cleared as the first left it, no reason is recorded, the earlier release
// stays in place until the first one's installer goes on.
void SecondWizardOnTheDevice(WizardRun& run)
{
    MessageLog messages;
    PollClock clock;
    TWizardEnvironment environment = run.environment;
    environment.showMessage = [&messages](const QString& text, uint8_t type, TMessageButtons buttons) {
        return messages.Show(text, type, buttons);
    };
    environment.clockMs = [&clock] { return clock.Now(); };
    environment.pollIntervalMs = 5;
    TFormMainVaerlo4MobileSetup second(nullptr, environment);
    second.show();
    TWizard& wizard = second.Wizard();
    wizard.UpdateClient().SetURL(run.Service().Url());
    wizard.GetButton(TCustomWizard::kButtonNext)->click();
    ASSERT_EQ(wizard.ActivePage(), &wizard.PageSelectType());
    wizard.GetButton(TCustomWizard::kButtonNext)->click();

    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0].rfind(kDeviceBusy, 0), 0u) << messages.texts[0];
    EXPECT_EQ(wizard.ActivePage(), &wizard.PageFinish());
    EXPECT_EQ(wizard.PageFinish().LabelStatus()->text().toStdString(), kNotInstalled);
    EXPECT_TRUE(wizard.PageFinish().LabelReason()->text().startsWith("The PDA is busy with another installation"));
    EXPECT_EQ(clock.WaitedMs(), 0);
    EXPECT_EQ(run.DeviceVersion(), std::nullopt);
    EXPECT_FALSE(DeviceHasValue(u"InstallError"));
    EXPECT_EQ(run.Device().ReadFile(kInstalledPicture), "BM picture of the earlier release");
    EXPECT_FALSE(run.Device().Exists("Program Files/Vaerlo 4R Mobile.installing"));
}

// Next to the installation; once the device's installer has started (and
// waits), the second wizard; then the installer goes on, and Close at the
// end.
void TwoWizardsOnOneDevice(WizardRun& run)
{
    bool secondRan = false;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&run, &secondRan] {
        if (secondRan || !run.Folder().InstallerStarted()) return;
        secondRan = true;
        SecondWizardOnTheDevice(run);
        std::ofstream(run.Folder().Path("installer go")) << "go\n";
    });
    check.start(0);
    ToChoice(run);
    run.Next();
    EXPECT_TRUE(secondRan);
    Close(run);
}

// A close during the download (held by the service) asks the usual
// question; No lets the download go on, Yes ends the program with nothing
// more said or opened. First Escape, then the window's close.
void CloseDuringTheDownload(WizardRun& run)
{
    int closes = 0;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&run, &closes] {
        if (!run.Service().HoldingAFile() || run.Wizard().Phase() != TWizard::TPhase::Service || closes == 2) return;
        if (closes++ == 0) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(run.Wizard().PageProgress().LabelStatus(), &escape);
        } else {
            run.Wizard().window()->close();
        }
    });
    check.start(5);
    DownloadTheUpdate(run);
    EXPECT_EQ(closes, 2);
    EXPECT_TRUE(run.opened.empty());
    EXPECT_EQ(run.Wizard().UpdateClient().CurrentCommand(), TPUSCommand::pcNone);
}

// The device's installer is run through the wrapper, which does `first` on
// the device before it starts it: the device changes after the hand-over.
std::function<bool(WizardRun&)> AfterTheHandOver(const std::string& first)
{
    return [first](WizardRun& run) {
        run.Folder().MarkInstallerEnd(first);
        return run.FileSystem() != nullptr;
    };
}

// The package's program, which the setup library runs with "-d" once the new
// files are in place, ends the device's installer that runs it (once).
bool WithAProgramThatKillsTheInstaller(WizardRun& run)
{
    const std::string once = run.Folder().Path("installer killed");
    ReplaceWithScript(run.Folder().Path("Vaerlo 4R Mobile/Vaerlo 4R Mobile.exe"),
                      "[ -e '" + once + "' ] && exit 0\n: > '" + once + "'\nkill -9 $PPID");
    return true;
}

// One row: the device and the surroundings, the user's presses in the
// program's event loop, then what the user saw and what the device holds.
void RunChainRow(const ChainRow& row)
{
    WizardRun run;
    const std::string name = row.name;
    if (kOwnFileSystem.count(name) != 0) {
        // Room for the earlier release and more: the row makes it small.
        if (!run.MountDevice(PackageBytes(run) * 3 + 1024 * 1024)) {
            std::cout << "[ SKIPPED  ] row " << name << ": this machine cannot mount a file system\n";
            return;
        }
    }
    if (row.installedBefore) InstallBefore(run, *row.installedBefore);
    if (!row.prepare(run)) {
        std::cout << "[ SKIPPED  ] row " << name << ": this machine cannot prepare the device\n";
        return;
    }
    PollClock clock;
    run.environment.clockMs = [&clock] { return clock.Now(); };
    run.environment.pollIntervalMs = 100;
    run.environment.pollLimitMs = TWizardEnvironment::kPollLimitMs;
    run.Start();
    run.messages.answers = row.answers;
    EXPECT_TRUE(EventLoopEndsByItself([&run, &row] { row.act(run); }));
    EXPECT_TRUE(ApplicationTerminating());
    std::cout << "[ WAITED   ] row " << name << ": " << clock.WaitedMs() / 1000 << " s on the wizard's clock\n";
    if (row.waitsAtMostMs) {
        EXPECT_LE(clock.WaitedMs(), *row.waitsAtMostMs);
    }

    // What the user saw.
    std::string seen;
    for (const std::string& text : run.messages.texts) seen += "[" + text + "] ";
    ASSERT_EQ(run.messages.texts.size(), row.messages.size()) << seen;
    for (std::size_t i = 0; i < row.messages.size(); ++i) {
        EXPECT_EQ(run.messages.texts[i].rfind(row.messages[i], 0), 0u) << seen;
    }
    EXPECT_EQ(run.seenUpdateChoice, row.updateChoice);
    TWizard& wizard = run.Wizard();
    EXPECT_EQ(wizard.ActivePage() == &wizard.PageFinish(), row.finish != nullptr);
    if (row.finish != nullptr) {
        EXPECT_EQ(run.FinishText().toStdString(), row.finish);
    }
    if (!row.cause.empty()) {
        // A question answered last (stop the installation?) names no cause.
        if (run.messages.buttons.back() == kButtonsOK) {
            EXPECT_NE(run.messages.texts.back().find(row.cause), std::string::npos) << seen;
        }
        EXPECT_NE(wizard.PageFinish().LabelReason()->text().toStdString().find(row.cause), std::string::npos)
            << wizard.PageFinish().LabelReason()->text().toStdString();
    }

    // What the device holds.
    run.Folder().WaitForInstallerEnd();
    EXPECT_EQ(run.DeviceVersion(), row.versionAfter);
    if (row.installedBefore) {
        for (const auto& [path, bytes] : kOwnerFiles) EXPECT_EQ(run.Device().ReadFile(path), bytes) << path;
    }
    if (row.halfDone) {
        EXPECT_TRUE(run.Device().Exists("Program Files/Vaerlo 4R Mobile.previous/GUI/btn_arrow_left_1.bmp"));
        EXPECT_TRUE(run.Device().Exists(kInstalledProgram));
    } else if (row.newRelease) {
        std::ifstream in(run.Folder().Path("Vaerlo 4R Mobile/GUI/btn_arrow_left_1.bmp"), std::ios::binary);
        EXPECT_EQ(run.Device().ReadFile(kInstalledPicture), std::string(std::istreambuf_iterator<char>(in), {}));
        EXPECT_EQ(RunInstalledProgram(run.Device()), static_cast<int32_t>(kPackageVersion));
    } else if (row.installedBefore) {
        EXPECT_EQ(run.Device().ReadFile(kInstalledPicture), "BM picture of the earlier release");
        EXPECT_TRUE(run.Device().Exists(kInstalledProgram));
    } else {
        EXPECT_FALSE(run.Device().Exists(kInstalledProgram));
    }
    // The start menu's shortcut is there exactly while the program is.
    EXPECT_EQ(run.Device().Exists(kShortcut), run.Device().Exists(kInstalledProgram));
    EXPECT_EQ(CaseTwinsBelow(run.Device().Host("Program Files")), "");
    EXPECT_EQ(run.Device().Exists("Program Files/Vaerlo 4R Mobile.previous"), row.halfDone);
    EXPECT_FALSE(run.Device().Exists("Program Files/Vaerlo 4R Mobile.installing"));
    for (const std::string& path : run.opened) std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

} // namespace

TEST(InstallationChain, WhatTheOwnerSeesAndKeeps)
{
    const ChainRow rows[] = {
        {"fresh_install", std::nullopt, Nothing, InstallAndClose, {}, {}, kNoUpdate, kSucceeded, kPackageVersion, true},
        {"reinstall", kPackageVersion, Nothing, InstallAndClose, {}, {}, kNoUpdate, kSucceeded, kPackageVersion, true},
        {"upgrade", 0x04000600, Nothing, InstallAndClose, {}, {}, kNoUpdate, kSucceeded, kPackageVersion, true},
        {"downgrade_refused", 0x04000800, Nothing,
         [](WizardRun& run) {
             ToChoice(run);
             run.Next();
             Close(run);
         },
         {kResultNo, kResultYes}, {kOlder, kNotFinished}, kNoUpdate, nullptr, 0x04000800, false},
        {"no_link_marker", kPackageVersion,
         [](WizardRun& run) {
             run.Unplug();
             return true;
         },
         ToChoice, {}, {"Cannot connect to the PDA."}, "", nullptr, kPackageVersion, false},
        {"link_removed_during_the_installation", std::nullopt,
         [](WizardRun& run) {
             run.Folder().MarkInstallerEnd("rm -f \"$VAERLO_DEVICE/desktop-link\"");
             return true;
         },
         [](WizardRun& run) {
             ToChoice(run);
             run.Next();
         },
         {}, {kLost}, kNoUpdate, nullptr, kPackageVersion, true},
        {"link_removed_during_the_poll", kPackageVersion,
         [](WizardRun& run) {
             ReplaceWithScript(run.Folder().Path("CeAppMgr"), "rm -f \"$VAERLO_DEVICE/desktop-link\"");
             return true;
         },
         [](WizardRun& run) {
             ToChoice(run);
             run.Next();
         },
         {}, {kLost}, kNoUpdate, nullptr, std::nullopt, false},
        {"application_manager_missing", kPackageVersion,
         [](WizardRun&) {
             setenv("VAERLO_CEAPPMGR", "/nonexistent/CeAppMgr", 1);
             return true;
         },
         ToChoice, {}, {"Microsoft ActiveSync has not been installed on your system."}, "", nullptr, kPackageVersion,
         false},
        // Refused before anything reached the device: the finish page says
        // so at once, and closing asks nothing.
        {"read_only_device", kPackageVersion,
         [](WizardRun& run) { return run.FileSystem() != nullptr && run.FileSystem()->MakeReadOnly(); },
         InstallAndClose, {}, {"The installed version of Vaerlo 4R Mobile cannot be cleared on the PDA: "}, kNoUpdate,
         kKept, kPackageVersion, false, "The registry of the device could not be read or written.", 0},
        {"fresh_read_only_device", std::nullopt,
         [](WizardRun& run) { return run.FileSystem() != nullptr && run.FileSystem()->MakeReadOnly(); },
         InstallAndClose, {}, {kManagerReported + "the PDA cannot be written (its root folder: Read-only file system)"},
         kNoUpdate, kNotInstalled, std::nullopt, false, "Read-only file system", 0},
        {"full_device", kPackageVersion,
         [](WizardRun& run) {
             // Room for what the earlier release really takes and half of it
             // again: never for a second copy of the program, whatever the
             // build made its size.
             const DeviceFileSystem* device = run.FileSystem();
             return device != nullptr && device->Resize(device->UsedBytes() * 3 / 2);
         },
         InstallAndClose, {},
         {kInstallFailed + "The PDA reported: not enough free space on the device: Vaerlo 4R Mobile needs "}, kNoUpdate,
         kKept, kPackageVersion, false},
        {"damaged_package", kPackageVersion,
         [](WizardRun& run) {
             WriteText(run.Folder().Path("Vaerlo 4R Mobile/package.ini"), "[Package]\nName=Vaerlo 4R Mobile\nCommand=format\n");
             return true;
         },
         InstallAndClose, {}, {kManagerReported + "the package "}, kNoUpdate, kKept, kPackageVersion, false,
         "line 3: an unknown key of [Package]", 0},
        {"package_file_missing", kPackageVersion,
         [](WizardRun& run) {
             std::filesystem::remove(run.Folder().Path("Vaerlo 4R Mobile/Sounds/GPS lost.wav"));
             return true;
         },
         InstallAndClose, {}, {kManagerReported + "the package "}, kNoUpdate, kKept, kPackageVersion, false,
         "the file Sounds/GPS lost.wav is missing from the package", 0},
        {"application_manager_cannot_start", kPackageVersion,
         [](WizardRun& run) {
             WriteText(run.Folder().Path("CeAppMgr"), "#!/nonexistent/interpreter\n", true);
             return true;
         },
         InstallAndClose, {}, {kInstallFailed + "The application manager "}, kNoUpdate, kKept, kPackageVersion, false,
         "CeAppMgr could not be started.", 0},
        {"package_description_missing", kPackageVersion,
         [](WizardRun& run) {
             std::filesystem::remove(run.Folder().Path("Vaerlo 4R Mobile/package.ini"));
             return true;
         },
         InstallAndClose, {}, {kManagerReported + "CabFiles: \"Vaerlo 4R Mobile/package.ini\" is missing from "},
         kNoUpdate, kKept, kPackageVersion, false, "is missing from", 0},
        {"device_installer_missing", kPackageVersion,
         [](WizardRun&) {
             setenv("VAERLO_CE_INSTALLER", "/nonexistent/vaerlo-ce-installer", 1);
             return true;
         },
         InstallAndClose, {},
         {kManagerReported + "cannot start the device's installer /nonexistent/vaerlo-ce-installer: No such file or "
                             "directory; Vaerlo 4R Mobile is not installed."},
         kNoUpdate, kKept, kPackageVersion, false, "No such file or directory", 0},
        // The device's installer puts the earlier release back, shortcut
        // included, and says why.
        {"setup_library_fails", kPackageVersion, WithAProgramThatCannotTellItsVersion, InstallAndClose, {},
         {kInstallFailed + "The PDA reported: the setup library failed: Reading application's version failed; the "
                           "earlier installation was put back."},
         kNoUpdate, kKept, kPackageVersion, false},
        {"setup_library_fails_on_a_fresh_device", std::nullopt, WithAProgramThatCannotTellItsVersion, InstallAndClose,
         {},
         {kInstallFailed + "The PDA reported: the setup library failed: Reading application's version failed; the "
                           "package was removed again."},
         kNoUpdate, kNotInstalled, std::nullopt, false},
        {"package_without_files", kPackageVersion,
         [](WizardRun& run) {
             WriteText(run.Folder().Path("Vaerlo 4R Mobile/package.ini"),
                       "[Package]\nName=Vaerlo 4R Mobile\nInstallFolder=\\Program Files\\Vaerlo 4R Mobile\n"
                       "RegistryKey=SOFTWARE\\Quorvane\\Vaerlo\\4R Mobile\nSetupLibrary=VAERLO4RMOBILESETUP.so\n"
                       "[Files]\n");
             return true;
         },
         InstallAndClose, {}, {kManagerReported + "the package "}, kNoUpdate, kKept, kPackageVersion, false},
        {"program_folder_in_another_letter_case", kPackageVersion,
         [](WizardRun& run) {
             std::filesystem::rename(run.Device().Host("Program Files/Vaerlo 4R Mobile/Sounds"),
                                     run.Device().Host("Program Files/Vaerlo 4R Mobile/sounds"));
             return true;
         },
         InstallAndClose, {}, {}, kNoUpdate, kSucceeded, kPackageVersion, true},
        // Yes at the hand-over ends the application manager at once, however
        // long it would take: nothing reached the device, "Version" is as it
        // was, and the wizard's clock never moved. An answer given once the
        // installation ended reports what happened.
        {"application_manager_hangs_yes_at_the_hand_over", 0x04000600, WithAManagerThatWaits,
         CloseWhileTheManagerHandsOver, {kResultYes}, {kStopHandOver}, kNoUpdate, kKept, 0x04000600, false,
         "the application manager was ended before it handed Vaerlo 4R Mobile over", 0},
        {"application_manager_slow_yes_after_the_installation", 0x04000600, WithAManagerThatEndsWhileTheQuestionIsOpen,
         CloseWhileTheManagerHandsOver, {kResultYes}, {kStopHandOver}, kNoUpdate, kSucceeded, kPackageVersion, true},
        {"application_manager_killed", kPackageVersion,
         [](WizardRun& run) {
             ReplaceWithScript(run.Folder().Path("CeAppMgr"), "kill -9 $$");
             return true;
         },
         InstallAndClose, {}, {kInstallFailed + "The application manager ended without a report (ended by signal 9)."},
         kNoUpdate, kKept, kPackageVersion, false, "ended by signal 9", 0},
        // The device's installer fails where the device's registry cannot
        // take its reason, or is killed: its record beside the device tells
        // the wizard at once, long before the ten minutes. "Version" is put
        // back where the earlier release's files are, and where it cannot
        // be written the finish page says so.
        {"device_turns_read_only_after_the_hand_over", 0x04000600,
         AfterTheHandOver("mount -o remount,ro \"$VAERLO_DEVICE\""), InstallAndClose, {},
         {kInstallFailed + "The PDA reported: cannot copy "}, kNoUpdate, kKept, std::nullopt, false,
         "Read-only file system The version of the earlier installation could not be recorded again", 60000},
        {"device_turns_full_after_the_hand_over", 0x04000600,
         [](WizardRun& run) {
             // A little room first (the file that fills it stays small), none
             // once the package was handed over.
             const DeviceFileSystem* device = run.FileSystem();
             return device != nullptr && device->Resize(device->UsedBytes() + 1024 * 1024) &&
                    AfterTheHandOver("cat /dev/zero > \"$VAERLO_DEVICE/Filled by the owner\" 2>/dev/null")(run);
         },
         InstallAndClose, {},
         {kInstallFailed + "The PDA reported: not enough free space on the device: "}, kNoUpdate, kKept, std::nullopt,
         false, "The version of the earlier installation could not be recorded again", 60000},
        {"device_installer_killed", 0x04000600, WithAProgramThatKillsTheInstaller, InstallAndClose, {},
         {kInstallFailed + "The PDA's installer ended before it finished, without a report. It left the installation "
                           "of Vaerlo 4R Mobile half done: install it again."},
         kNoUpdate, kMayHaveFailed, std::nullopt, false, "", 60000, true},
        {"package_folder_with_quotes", kPackageVersion, InAFolderWithQuotes, InstallAndClose, {}, {}, kNoUpdate,
         kSucceeded, kPackageVersion, true},
        // One installation at a time: the second wizard is told at once
        // and touches nothing; the first one installs as if alone.
        {"two_wizards_on_one_device", 0x04000600, WithAnInstallerThatWaits, TwoWizardsOnOneDevice, {}, {}, kNoUpdate,
         kSucceeded, kPackageVersion, true},
        {"update_service_down", kPackageVersion,
         [](WizardRun& run) {
             run.Service().GoDown();
             return true;
         },
         InstallAndClose, {}, {}, kUnknownUpdate, kSucceeded, kPackageVersion, true},
        {"close_while_checking_for_updates", kPackageVersion,
         [](WizardRun& run) {
             run.Service().HoldReplies();
             return true;
         },
         [](WizardRun& run) {
             // The user closes once the check is waiting: No goes on
             // waiting, Yes closes the program.
             int closes = 0;
             QTimer check;
             QObject::connect(&check, &QTimer::timeout, [&run, &closes] {
                 if (run.Service().Holding() && closes < 2) {
                     ++closes;
                     Close(run);
                 }
             });
             check.start(5);
             ToChoice(run);
         },
         {kResultNo, kResultYes}, {kNotFinished, kNotFinished}, "", nullptr, kPackageVersion, false, "", 0},
        // The device check only reads: closing during it closes at once,
        // after the same question, with the device as it was; No lets the
        // check go on. The wizard's clock never moves: no poll began.
        {"close_while_checking_the_device", kPackageVersion, Nothing,
         [](WizardRun& run) { CloseWhileCheckingTheDevice(run, 2); }, {kResultNo, kResultYes},
         {kNotFinished, kNotFinished}, "", nullptr, kPackageVersion, false, "", 0},
        // Closed before the link was tried: "Cannot connect" is never shown.
        {"close_while_checking_an_unplugged_device", kPackageVersion,
         [](WizardRun& run) {
             run.Unplug();
             return true;
         },
         [](WizardRun& run) { CloseWhileCheckingTheDevice(run, 1); }, {kResultYes}, {kNotFinished}, "", nullptr,
         kPackageVersion, false, "", 0},
        // A close at any status line answered Yes ends the program there:
        // nothing further is asked of the update service, opened or said
        // (the download's "Downloading failed." was shown after the user
        // had closed); No lets the download go on.
        {"close_at_the_update_check_status", kPackageVersion, Nothing,
         [](WizardRun& run) {
             CloseAtTheStatus(run, "Checking for updates", TWizard::TPhase::UpdateCheck, 1, ToChoice);
         },
         {kResultYes}, {kNotFinished}, "", nullptr, kPackageVersion, false, "", 0},
        {"close_at_the_download_status", kPackageVersion, WithAnUpdate,
         [](WizardRun& run) {
             CloseAtTheStatus(run, kDownloadingStatus, TWizard::TPhase::Waiting, 1, DownloadTheUpdate);
             EXPECT_TRUE(run.opened.empty());
         },
         {kResultYes}, {kNotFinished}, kUpdateChoice, nullptr, kPackageVersion, false, "", 0},
        {"close_at_the_download_status_answered_no", kPackageVersion, WithAnUpdate,
         [](WizardRun& run) {
             CloseAtTheStatus(run, kDownloadingStatus, TWizard::TPhase::Waiting, 1, DownloadTheUpdate);
             EXPECT_EQ(run.opened.size(), 1u);
         },
         {kResultNo, kResultYes}, {kNotFinished, kUpdateChecked}, kUpdateChoice, nullptr, kPackageVersion, false, "",
         0},
        {"close_at_the_downloaded_updates_status", kPackageVersion, WithAnUpdate,
         [](WizardRun& run) {
             CloseAtTheStatus(run, kInstallingStatus, TWizard::TPhase::Waiting, 1, DownloadTheUpdate);
             EXPECT_TRUE(run.opened.empty());
         },
         {kResultYes}, {kNotFinished}, kUpdateChoice, nullptr, kPackageVersion, false, "", 0},
        {"close_during_the_download", kPackageVersion,
         [](WizardRun& run) {
             run.Service().HoldFileReplies();
             return WithAnUpdate(run);
         },
         CloseDuringTheDownload, {kResultNo, kResultYes}, {kNotFinished, kNotFinished}, kUpdateChoice, nullptr,
         kPackageVersion, false, "", 0},
        {"update_service_garbage", kPackageVersion,
         [](WizardRun& run) {
             run.Service().ReplyRaw("<html>502 Bad Gateway</html>");
             return true;
         },
         InstallAndClose, {}, {}, kUnknownUpdate, kSucceeded, kPackageVersion, true},
        {"update_for_another_product", kPackageVersion,
         [](WizardRun& run) {
             run.Service().OfferVersion("4.0.9.0", Sha256Field(kZip), "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
             return true;
         },
         InstallAndClose, {}, {}, kNoUpdate, kSucceeded, kPackageVersion, true},
        {"update_checksum_mismatch", kPackageVersion,
         [](WizardRun& run) {
             run.Service().OfferVersion("4.0.9.0", Sha256Field("other bytes"));
             run.Service().OfferFile("Vaerlo4RMobile-4.0.9.0.zip", kZip);
             return true;
         },
         [](WizardRun& run) {
             ToChoice(run);
             run.Wizard().PageSelectType().RadioUpdate()->setChecked(true);
             run.Next();
         },
         {}, {"The downloaded update of Vaerlo 4R Mobile has been deleted: its checksum differs"},
         "I want to download and install the update (v4.0.9.0) on my PDA.", nullptr, kPackageVersion, false},
    };
    for (const ChainRow& row : rows) {
        SCOPED_TRACE(row.name);
        RunChainRow(row);
    }
}

#endif // QV_PACKAGE_DIR

// The installer wizard driven offscreen on the assembled package, against a
// private device root: the whole installation chain on one machine (wizard
// -> CeAppMgr -> vaerlo-ce-installer -> setup library -> the program's "-d"
// -> "Version" -> wizard), then the table of what goes wrong, the update
// offer and the package description's checks (the run itself:
// WizardRun.h).
#include "tests/desktop-installer/WizardRun.h"

#include "desktop-installer/Installer/QvPictures.h"
#include "tests/desktop-installer/KeyboardInput.h"

#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace setup;

#ifdef QV_PACKAGE_DIR

using namespace chain;

// ---- the chain ----------------------------------------------------------------------------

TEST(InstallerChain, InstallsThePackageAndTheProgramReportsItsVersion)
{
    // Nothing is prepared on the device, so this is a first installation, and CeAppMgr is the one
    // in the package folder, which other tests replace by a script.
    WizardRun run;
    TWizard& wizard = run.Start();
    EXPECT_EQ(wizard.ActivePage(), &wizard.PageWelcome());
    EXPECT_EQ(wizard.HeaderTitle().text(), "Vaerlo 4R Mobile (4.0.7.0)");

    run.Next();                                     // the checks, then the choice
    // ASSERT, because the steps after it make sense on the choice page alone. If a message box
    // stopped the wizard, its text is shown as the reason.
    ASSERT_EQ(wizard.ActivePage(), &wizard.PageSelectType()) << (run.messages.texts.empty() ? "" : run.messages.texts[0]);
    EXPECT_EQ(run.LabelInfo(), "Vaerlo 4R Mobile (4.0.7.0) is currently not installed on your PDA. What would you like to do?");
    EXPECT_EQ(wizard.PageSelectType().RadioUpdate()->text(), "No update available.");
    // The update service is asked once, during the checks and before the choice page appears.
    EXPECT_EQ(run.Service().Requests(), 1);

    run.Next();                                     // CeAppMgr, the device's installer, the poll
    ASSERT_EQ(wizard.ActivePage(), &wizard.PageFinish());
    EXPECT_TRUE(run.messages.texts.empty()) << run.messages.texts[0];
    EXPECT_TRUE(wizard.InstallSuccess());
    EXPECT_EQ(run.FinishText(), "Vaerlo 4R Mobile was successfully installed to your PDA.");
    EXPECT_EQ(wizard.Phase(), TWizard::TPhase::Finished);
    // The wait is over, so the timer has to be stopped as well; a further poll would work on a
    // finished wizard.
    EXPECT_FALSE(wizard.PollTimerActive());
    EXPECT_EQ(wizard.DeviceInfo().rootFolder, "\\Program Files\\Vaerlo 4R Mobile");
    EXPECT_EQ(run.DeviceVersion(), kPackageVersion);
    // The wizard finishes when it reads "Version", and the device's installer may still be running
    // then. Its log is complete once that process has ended.
    run.Folder().WaitForInstallerEnd();
    EXPECT_NE(run.Folder().InstallerLog().find("Version = 0x04000700"), std::string::npos) << run.Folder().InstallerLog();

    // What was installed runs on that device and reports the same version.
    EXPECT_TRUE(run.Device().Exists("Program Files/Vaerlo 4R Mobile/GUI"));
    EXPECT_TRUE(run.Device().Exists("Program Files/Vaerlo 4R Mobile/Sounds/GPS lost.wav"));
    EXPECT_EQ(RunInstalledProgram(run.Device()), static_cast<int32_t>(kPackageVersion));

    // Close ends the program without a question.
    EXPECT_TRUE(wizard.CanClose());
    // CanClose does more than answer: when it returns true, it has also begun the end of the
    // program.
    EXPECT_TRUE(ApplicationTerminating());
}

// ---- what goes wrong ------------------------------------------------------------------------

namespace {

const std::string kUnsupportedTail = ".\n\nThis software needs at least Windows Mobile 2003.";

// The checks stop the installer (or let it go on to the choice).
struct CheckRow {
    const char* name;
    // Runs after WizardRun has set up the device and before Start builds the wizard, so the wizard
    // meets the changed state from the beginning.
    std::function<void(WizardRun&)> prepare;
    std::string message;            // empty: no message, the choice follows
};

// The four numbers come back joined in the message about an unsupported system: platform 3 and
// major version 3 give "v3.3.20.1235", where 20 and 1235 are the fixed minor version and build
// number written here.
void SetSystem(WizardRun& run, int platformId, int major)
{
    run.Device().MakeFile("device-profile.txt", "[System]\nPlatformId = " + std::to_string(platformId) +
                                                    "\nMajorVersion = " + std::to_string(major) +
                                                    "\nMinorVersion = 20\nBuildNumber = 1235\n");
}


} // namespace

TEST(InstallerChain, DeviceChecks)
{
    // Platform 3 is Windows CE, and the limit for the major version lies between 3 and 4: platform
    // 3 with major 3 is refused, and so is platform 2 although its major is 5, while 3 with 4 goes
    // on. The variable set by setenv belongs to the whole process and no row puts it back, so the
    // rows after the first depend on a new WizardRun having the right value in place.
    const CheckRow rows[] = {
        {"no_synchronisation_software",
         [](WizardRun&) { setenv("VAERLO_CEAPPMGR", "/nonexistent/CeAppMgr", 1); },
         "Microsoft ActiveSync has not been installed on your system.\n\n"
         "Please install Microsoft ActiveSync before you start using this function."},
        {"no_device_connected", [](WizardRun& run) { run.Unplug(); },
         "Cannot connect to the PDA.\n\nCheck if the PDA has been connected properly and that an ActiveSync "
         "connection has been established."},
        {"windows_ce_3", [](WizardRun& run) { SetSystem(run, 3, 3); },
         "The connected PDA is running an unsupported operating system ( v3.3.20.1235)" + kUnsupportedTail},
        {"not_windows_ce", [](WizardRun& run) { SetSystem(run, 2, 5); },
         "The connected PDA is running an unsupported operating system ( v2.5.20.1235)" + kUnsupportedTail},
        {"windows_ce_4_accepted", [](WizardRun& run) { SetSystem(run, 3, 4); }, ""},
    };
    for (const CheckRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A new run per row also starts with the end-of-program flag cleared: the last row expects
        // it unset after four rows have set it.
        WizardRun run;
        row.prepare(run);
        TWizard& wizard = run.Start();
        run.Next();
        if (row.message.empty()) {
            EXPECT_TRUE(run.messages.texts.empty());
            EXPECT_EQ(wizard.ActivePage(), &wizard.PageSelectType());
            EXPECT_FALSE(ApplicationTerminating());
            continue;
        }
        EXPECT_EQ(run.messages.texts, std::vector<std::string>{row.message});
        EXPECT_TRUE(ApplicationTerminating());
        // The wizard stays on the page that showed the checks; it neither returns to the welcome
        // page nor goes on to the choice.
        EXPECT_EQ(wizard.ActivePage(), &wizard.PageProgress());
        EXPECT_EQ(run.Service().Requests(), 0);            // no update check after a failed device check
    }
}

TEST(InstallerChain, LinkLostBeforeTheInstallationAndWhilePolling)
{
    const std::string lost = "The connection with the PDA has lost (Errorcode 0x00040001).";
    {
        SCOPED_TRACE("before the installation");
        WizardRun run;
        run.SetDeviceVersion(0x04000600);
        TWizard& wizard = run.Start();
        run.Next();
        ASSERT_EQ(wizard.ActivePage(), &wizard.PageSelectType());
        run.Unplug();
        run.Next();
        EXPECT_EQ(run.messages.texts, std::vector<std::string>{lost});
        EXPECT_TRUE(ApplicationTerminating());
        EXPECT_EQ(run.DeviceVersion(), 0x04000600u);     // nothing was removed
    }
    {
        SCOPED_TRACE("while polling");
        WizardRun run;
        // The script removes the file that represents the link and then ends without an error. The
        // hand-over itself therefore succeeds, and the loss is noticed by the poll that follows.
        ReplaceWithScript(run.Folder().Path("CeAppMgr"), "rm -f \"$VAERLO_DEVICE/desktop-link\"");
        TWizard& wizard = run.Start();
        run.Next();
        run.Next();
        EXPECT_EQ(run.messages.texts, std::vector<std::string>{lost});
        EXPECT_TRUE(ApplicationTerminating());
        // A lost link ends the program from the installation page; the finish page, which would
        // state a result, is not reached.
        EXPECT_EQ(wizard.ActivePage(), &wizard.PageInstall());
        EXPECT_FALSE(wizard.PollTimerActive());
    }
}

TEST(InstallerChain, WhatTheDeviceHolds)
{
    struct HoldRow {
        const char* name;
        const char16_t* rootDir;        // null: no "RootDir"
        bool programFile;
        // Without a value nothing is written to the device, which gives the case of a program
        // whose version cannot be determined.
        std::optional<uint32_t> version;
        std::string labelInfo;
        bool asksBeforeInstalling;
    };
    const std::string notInstalled =
        "Vaerlo 4R Mobile (4.0.7.0) is currently not installed on your PDA. What would you like to do?";
    const std::string unknown = "Vaerlo 4R Mobile was found on your PDA, but setup was unable to determine it's "
                                "version. What would you like to do?";
    // A program counts as installed when "RootDir" is set, the folder it names exists and the
    // program file lies in it; the first three rows fail on these in turn, although "Version" is
    // present. After that the version decides: 0x04000800 is above the package's 0x04000700 and
    // brings the question, while an equal or missing version does not.
    const HoldRow rows[] = {
        {"no_root_dir", nullptr, true, 0x04000800, notInstalled, false},
        {"root_dir_folder_absent", u"\\Program Files\\Elsewhere", false, 0x04000800, notInstalled, false},
        {"no_program_file", u"\\Program Files\\Vaerlo 4R Mobile", false, 0x04000800, notInstalled, false},
        {"version_unreadable", u"\\Program Files\\Vaerlo 4R Mobile", true, std::nullopt, unknown, false},
        {"same_version", u"\\Program Files\\Vaerlo 4R Mobile", true, kPackageVersion,
         "Vaerlo 4R Mobile (v4.0.7.0) was found on your PDA. What would you like to do?", false},
        {"newer_version", u"\\Program Files\\Vaerlo 4R Mobile", true, 0x04000800,
         "Vaerlo 4R Mobile (v4.0.8.0) was found on your PDA. What would you like to do?", true},
    };
    for (const HoldRow& row : rows) {
        SCOPED_TRACE(row.name);
        WizardRun run;
        ReplaceWithScript(run.Folder().Path("CeAppMgr"), "exit 0");     // nothing is installed
        if (row.rootDir != nullptr) run.SetDeviceString(u"RootDir", row.rootDir);
        // Made in each row, so that no_program_file fails on the file and not on its folder, and
        // root_dir_folder_absent fails because "RootDir" leads elsewhere.
        run.Device().MakeFolder("Program Files/Vaerlo 4R Mobile");
        if (row.programFile) run.Device().MakeFile(kInstalledProgram, "program");
        if (row.version) run.SetDeviceVersion(*row.version);
        run.environment.pollIntervalMs = 0;
        run.environment.pollLimitMs = 0;        // the first poll ends the wait
        TWizard& wizard = run.Start();
        run.Next();
        EXPECT_EQ(run.LabelInfo().toStdString(), row.labelInfo);
        // The newer version brings a question, and No keeps the wizard on the choice page. In the
        // other rows the installation starts, finds no new "Version" and runs into the limit,
        // which gives their single message.
        run.messages.answers = {kResultNo};
        run.Next();
        // The cast gives both branches a common pointer type, which the conditional operator needs
        // for two different page classes.
        EXPECT_EQ(wizard.ActivePage(), row.asksBeforeInstalling ? static_cast<TWizardPage*>(&wizard.PageSelectType())
                                                                 : &wizard.PageFinish());
        EXPECT_EQ(run.messages.texts.size(), 1u);   // the question, or the poll's limit
    }
}

TEST(InstallerChain, SetupFailureIsShownAtOnce)
{
    WizardRun run;
    // The program cannot tell its version: the setup library fails and the
    // device's installer removes the package again; "Version" never comes,
    // the installer's reason does. The poll's limit is far away.
    ReplaceWithScript(run.Folder().Path("Vaerlo 4R Mobile/Vaerlo 4R Mobile.exe"), "exit 0");
    run.environment.pollLimitMs = TWizardEnvironment::kPollLimitMs;
    // With a clock that stands still no time passes for the poll, so the limit cannot end this
    // run. If the device's report were ignored, the test would hang instead of passing by way of
    // the limit.
    run.environment.clockMs = [] { return int64_t{0}; };
    TWizard& wizard = run.Start();
    run.Next();
    run.Next();
    EXPECT_EQ(run.messages.texts,
              std::vector<std::string>{"Installing Vaerlo 4R Mobile failed.\n\nThe PDA reported: the setup library "
                                       "failed: Reading application's version failed; the package was removed again."});
    EXPECT_EQ(wizard.ActivePage(), &wizard.PageFinish());
    // The device said so: certainly not installed, and nothing was there before.
    EXPECT_EQ(run.FinishText(), "Vaerlo 4R Mobile was not installed to your PDA.");
    EXPECT_TRUE(wizard.PageFinish().LabelReason()->text().startsWith("The PDA reported: the setup library failed"));
    EXPECT_FALSE(wizard.PollTimerActive());
    // The report can reach the wizard while the device's installer is still running, so what is
    // left on the device is looked at after that process has ended.
    run.Folder().WaitForInstallerEnd();
    EXPECT_FALSE(run.DeviceVersion().has_value());
    EXPECT_FALSE(run.Device().Exists(kInstalledProgram));       // rolled back on the device
}

TEST(InstallerChain, VersionMismatchIsNoSuccess)
{
    WizardRun run;
    // Has to come before Start, which reads setup.ini. The wizard then expects 0x04000800 and the
    // poll finds 0x04000700: the device has answered, so no message is shown, but the answer is
    // not the expected one.
    run.Folder().SetSetupValue("Version", "4.0.8.0");       // the package claims more than the program reports
    TWizard& wizard = run.Start();
    run.Next();
    run.Next();
    EXPECT_TRUE(run.messages.texts.empty());
    EXPECT_EQ(wizard.ActivePage(), &wizard.PageFinish());
    EXPECT_FALSE(wizard.InstallSuccess());
    // "may not be" is the cautious text: something was installed, as the last check shows, so the
    // plain "was not installed" of a known failure would be untrue.
    EXPECT_EQ(run.FinishText(), "Vaerlo 4R Mobile may not be successfully installed to your PDA.");
    EXPECT_EQ(run.DeviceVersion(), kPackageVersion);
}

TEST(InstallerChain, OlderVersionQuestion)
{
    WizardRun run;
    // "RootDir" and the program file are needed besides the version; without them the program
    // would count as not installed and the question would not come.
    run.SetDeviceString(u"RootDir", u"\\Program Files\\Vaerlo 4R Mobile");
    run.Device().MakeFile(kInstalledProgram, "newer program");
    run.SetDeviceVersion(0x04000800);
    TWizard& wizard = run.Start();
    run.Next();
    EXPECT_EQ(run.LabelInfo(), "Vaerlo 4R Mobile (v4.0.8.0) was found on your PDA. What would you like to do?");

    const std::string question =
        "The installed version is more recent than the version you want to install. It is recommended to keep the "
        "installed version.\n\nDo you still want to install the older version?";
    // No leads back to the choice page with version and program file untouched, so the question
    // has to come before the old version is cleared.
    run.messages.answers = {kResultNo};
    run.Next();
    EXPECT_EQ(run.messages.texts, std::vector<std::string>{question});
    EXPECT_EQ(run.messages.buttons[0], kButtonsYesNo | kButtonsDefaultNo);      // the safe answer is the default
    EXPECT_EQ(wizard.ActivePage(), &wizard.PageSelectType());
    EXPECT_EQ(run.DeviceVersion(), 0x04000800u);
    EXPECT_EQ(run.Device().ReadFile(kInstalledProgram), "newer program");

    run.messages.answers = {kResultYes};
    run.Next();
    EXPECT_EQ(run.messages.texts.size(), 2u);
    EXPECT_EQ(wizard.ActivePage(), &wizard.PageFinish());
    EXPECT_TRUE(wizard.InstallSuccess());
    EXPECT_EQ(run.DeviceVersion(), kPackageVersion);
}

// A failure before the device had the package ends on the finish page, which
// names the cause; Close then asks nothing.
TEST(InstallerChain, ApplicationManagerThatCannotStart)
{
    WizardRun run;
    // The file exists, so the checks find an application manager and the wizard gets past them.
    // Starting it fails because the interpreter named in its first line does not exist. A missing
    // file would already end the program in the checks, as in DeviceChecks.
    WriteText(run.Folder().Path("CeAppMgr"), "#!/nonexistent/interpreter\n", true);
    TWizard& wizard = run.Start();
    run.Next();
    run.Next();
    const std::string cause = "The application manager " + run.Folder().Path("CeAppMgr") + " could not be started.";
    EXPECT_EQ(run.messages.texts, std::vector<std::string>{"Installing Vaerlo 4R Mobile failed.\n\n" + cause});
    EXPECT_EQ(wizard.ActivePage(), &wizard.PageFinish());
    EXPECT_EQ(run.FinishText(), "Vaerlo 4R Mobile was not installed to your PDA.");
    // The page shows the bare cause, without the "Installing ... failed" line that stands before
    // it in the message box.
    EXPECT_EQ(wizard.PageFinish().LabelReason()->text().toStdString(), cause);
    EXPECT_EQ(wizard.Phase(), TWizard::TPhase::Finished);
    EXPECT_FALSE(wizard.PollTimerActive());
    EXPECT_EQ(wizard.GetButton(TCustomWizard::kButtonCancel)->text(), "&Close");
    // Unlike a failed check or a lost link, this failure leaves the program running, so that the
    // user can read the finish page.
    EXPECT_FALSE(ApplicationTerminating());
    EXPECT_TRUE(wizard.CanClose());
    EXPECT_EQ(run.messages.texts.size(), 1u);       // no question
}

// The device keeps "Version" (a read-only registry): the installation must
// not start, since the poll would read the old value back as success.
TEST(InstallerChain, VersionThatCannotBeClearedStopsTheInstallation)
{
    WizardRun run;
    run.SetDeviceString(u"RootDir", u"\\Program Files\\Vaerlo 4R Mobile");
    run.Device().MakeFile(kInstalledProgram, "installed program");
    // The same version as in the package is the hardest case, because the old value is then
    // exactly the one the poll waits for.
    run.SetDeviceVersion(kPackageVersion);
    TWizard& wizard = run.Start();
    run.Next();
    ASSERT_EQ(wizard.ActivePage(), &wizard.PageSelectType());
    // The hook answers a save of the registry with an access error. It is set this late because
    // the values above have to reach the device first, and the checks have to pass as usual.
    platform::SetRegistrySaveHook(
        [](void*, platform::SystemError& error) {
            error = platform::kErrorAccessDenied;
            return true;
        },
        nullptr);
    run.Next();
    // The hook belongs to the platform layer and not to this run; left in place, it would make
    // registry writes in later tests fail. The ASSERT stands before the hook is set, so its early
    // return cannot leave the hook behind.
    platform::SetRegistrySaveHook(nullptr, nullptr);
    EXPECT_EQ(run.messages.texts,
              std::vector<std::string>{"The installed version of Vaerlo 4R Mobile cannot be cleared on the PDA: The "
                                       "registry of the device could not be read or written.\n\n"
                                       "The installation has not been started; the PDA was not changed."});
    EXPECT_FALSE(run.Folder().InstallerStarted());
    EXPECT_FALSE(wizard.InstallSuccess());
    EXPECT_EQ(wizard.ActivePage(), &wizard.PageFinish());
    EXPECT_EQ(run.FinishText(), "Vaerlo 4R Mobile was not installed to your PDA; the earlier version was kept.");
    EXPECT_EQ(wizard.Phase(), TWizard::TPhase::Finished);
    // Version and program file are both compared: the failed clearing must leave the earlier
    // installation complete, as the finish text claims.
    EXPECT_EQ(run.DeviceVersion(), kPackageVersion);
    EXPECT_EQ(run.Device().ReadFile(kInstalledProgram), "installed program");
}

TEST(InstallerChain, CancelWhilePollingStopsThePoll)
{
    WizardRun run;
    ReplaceWithScript(run.Folder().Path("CeAppMgr"), "exit 0");     // the device never answers
    TWizard& wizard = run.Start();
    run.Next();
    // The user's close requests once the poll runs: the first answered No
    // (the wizard goes on waiting), the second Yes.
    run.messages.answers = {kResultNo, kResultYes};
    int requests = 0;
    QTimer closeRequest;
    // Fires inside run.Next(), which keeps handling events while the wizard waits for the device.
    // The conditions pick the time when CeAppMgr has been handed the package and the poll is
    // running; closing before that is a different case.
    QObject::connect(&closeRequest, &QTimer::timeout, [&] {
        if (wizard.Phase() == TWizard::TPhase::Installing && wizard.PollTimerActive() && !wizard.HandingOver() &&
            requests < 2) {
            // Counted before CanClose, so that the comparison below knows which request this is:
            // request 1 gets No, request 2 gets Yes.
            ++requests;
            // False even after Yes: the wizard gives up waiting and moves to the finish page, and
            // closing it from there is a separate step.
            EXPECT_FALSE(wizard.CanClose());
            EXPECT_EQ(wizard.CancelRequested(), requests == 2);     // No: it goes on waiting
        }
    });
    closeRequest.start(5);
    run.Next();
    closeRequest.stop();
    const std::string question = "The PDA is still installing Vaerlo 4R Mobile and goes on with it whatever this "
                                 "program does.\n\nStop waiting for the PDA?";
    EXPECT_EQ(run.messages.texts, std::vector<std::string>(2, question));
    EXPECT_EQ(run.messages.buttons[0], kButtonsYesNo | kButtonsDefaultNo);      // the safe answer is the default
    EXPECT_EQ(wizard.ActivePage(), &wizard.PageFinish());
    // The device may still complete the installation after the wizard has stopped waiting, so the
    // text states neither success nor failure.
    EXPECT_EQ(run.FinishText(), "Vaerlo 4R Mobile may not be successfully installed to your PDA.");
    EXPECT_FALSE(wizard.PollTimerActive());
    EXPECT_FALSE(ApplicationTerminating());
    EXPECT_TRUE(wizard.CanClose());         // finished: no question
}

// The keyboard: Enter presses the focused button, Escape is Cancel (Close),
// Back and Next have mnemonics.
TEST(InstallerChain, TheWizardWorksFromTheKeyboard)
{
    WizardRun run;
    TWizard& wizard = run.Start();
    QAbstractButton& next = *wizard.GetButton(TCustomWizard::kButtonNext);
    EXPECT_EQ(next.text(), "&Next >");
    EXPECT_EQ(wizard.GetButton(TCustomWizard::kButtonBack)->text(), "< &Back");
    // Qt derives Alt+N from the ampersand in "&Next >", so a change of the caption also changes
    // the shortcut.
    EXPECT_EQ(next.shortcut(), QKeySequence(Qt::ALT | Qt::Key_N));

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers the key straight to the given widget and returns when it has been
    // handled. The focus plays no part in this test, and the page can be checked on the next line.
    QApplication::sendEvent(&next, &enter);
    ASSERT_EQ(wizard.ActivePage(), &wizard.PageSelectType());

    // Escape on the page (not on a button) asks the close question; No stays.
    run.messages.answers = {kResultNo};
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key arrives at a child of the page that has no use for Escape; the wizard has to act on
    // it all the same.
    QApplication::sendEvent(wizard.PageSelectType().RadioInstall(), &escape);
    EXPECT_EQ(run.messages.texts,
              std::vector<std::string>{"The installation has not yet finished.\n\nDo you really want to close this application?"});
    EXPECT_FALSE(ApplicationTerminating());

    // Enter on the page presses the default button (Next): the installation.
    QKeyEvent enterOnPage(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(wizard.PageSelectType().RadioInstall(), &enterOnPage);
    EXPECT_EQ(wizard.ActivePage(), &wizard.PageFinish());
    EXPECT_TRUE(wizard.InstallSuccess());
    // The key that brought the question on the choice page now closes the wizard without one,
    // since the installation is finished.
    QKeyEvent close(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(wizard.PageFinish().LabelStatus(), &close);
    EXPECT_TRUE(ApplicationTerminating());
}

// The keys press what the focus shows, in the real wizard with its real
// message boxes: in the close question Tab moves the frame to No and Enter
// keeps the program; after a click on a choice Enter still means Next.
TEST(InstallerChain, TheKeysPressWhatTheFocusShows)
{
    WizardRun run;
    run.environment.showMessage = nullptr;          // the installer's own message box
    TWizard& wizard = run.Start();
    QWidget& form = *wizard.window();
    // The message box holds up the code that opened it, so its keys must come from a helper
    // prepared beforehand. Tab moves the frame away from the button that has it at first, and
    // Return then presses No.
    keyboard::MessageBoxTypist typist({{Qt::Key_Tab, Qt::Key_Return}});
    std::vector<std::string> steps;
    // Sends the key to the widget that has the focus, as a real keyboard does. If the form does
    // not get the focus, no key is sent, and the step that should have followed is missing from
    // the list compared below.
    const auto type = [&form](Qt::Key key) {
        if (keyboard::WaitForFocusIn(form)) QTest::keyClick(QApplication::focusWidget(), key);
    };
    EXPECT_TRUE(EventLoopEndsByItself([&] {
        type(Qt::Key_Return);                                   // Next: the checks, then the choice
        if (wizard.ActivePage() == &wizard.PageSelectType()) steps.push_back("choice");
        type(Qt::Key_Escape);                                   // the close question: Tab, Enter
        if (!ApplicationTerminating()) steps.push_back("kept after No");
        // The click moves the focus from the button to the radio button. Return must still press
        // Next from there, not just act on the choice.
        if (keyboard::WaitForFocusIn(form)) QTest::mouseClick(wizard.PageSelectType().RadioInstall(), Qt::LeftButton);
        type(Qt::Key_Return);                                   // Next: the installation
        if (wizard.ActivePage() == &wizard.PageFinish() && wizard.InstallSuccess()) steps.push_back("installed");
        type(Qt::Key_Return);                                   // Close
        if (!ApplicationTerminating()) TerminateApplication();  // a key that did nothing ends the run here
    }));
    EXPECT_EQ(steps, (std::vector<std::string>{"choice", "kept after No", "installed"}));
    EXPECT_EQ(typist.texts,
              std::vector<std::string>{"The installation has not yet finished.\n\nDo you really want to close this application?"});
    // The kept program alone would not show which button looked active, so the frame is checked
    // too: it was on No when the box was answered.
    EXPECT_EQ(typist.framed, std::vector<std::string>{"&No"});
}

TEST(InstallerChain, PollTimeLimitOnAFakeClock)
{
    WizardRun run;
    ReplaceWithScript(run.Folder().Path("CeAppMgr"), "exit 0");
    int64_t now = 0;
    // The clock moves by being read, so two minutes pass after 120 readings, and with an interval
    // of 0 the test needs no real waiting.
    run.environment.clockMs = [&now] { return now += 1000; };      // a second per poll
    run.environment.pollIntervalMs = 0;
    run.environment.pollLimitMs = 2 * 60 * 1000;
    TWizard& wizard = run.Start();
    run.Next();
    run.Next();
    EXPECT_EQ(run.messages.texts,
              std::vector<std::string>{"The PDA did not finish the setup of Vaerlo 4R Mobile within 2 minutes.\n\n"
                                       "Check the PDA and its connection, then start this program again."});
    EXPECT_EQ(wizard.ActivePage(), &wizard.PageFinish());
    EXPECT_FALSE(wizard.PollTimerActive());
    // The wait must not end before the limit and may pass it by two readings at most. If it starts
    // with the clock at 1000, for example, the limit is met at 121000, which lies between 120000
    // and 122000.
    EXPECT_GE(now, 2 * 60 * 1000);
    EXPECT_LE(now, 2 * 60 * 1000 + 2000);
}

TEST(InstallerChain, CloseQuestionWhileWaitingForTheUser)
{
    WizardRun run;
    TWizard& wizard = run.Start();
    run.Next();
    ASSERT_EQ(wizard.Phase(), TWizard::TPhase::Waiting);
    // The answers are used up in order: No keeps the program running, and Yes lets it end. The
    // phase is Waiting, so the question differs from the one asked while the device is installing.
    run.messages.answers = {kResultNo, kResultYes};
    EXPECT_FALSE(wizard.CanClose());
    EXPECT_FALSE(ApplicationTerminating());
    EXPECT_TRUE(wizard.CanClose());
    EXPECT_TRUE(ApplicationTerminating());
    EXPECT_EQ(run.messages.texts,
              std::vector<std::string>(2, "The installation has not yet finished.\n\n"
                                          "Do you really want to close this application?"));
}

// ---- the update offer ---------------------------------------------------------------------

namespace {

struct UpdateRow {
    const char* name;
    std::string fileName;
    QByteArray bytes;
    std::string checksumOf;         // the bytes whose SHA-256 the record carries; empty: none
    bool opened;
    std::string message;            // the start of the one message shown
};


} // namespace

TEST(InstallerChain, UpdateOfferedAndCheckedBeforeItIsOpened)
{
    const std::string refused = "The downloaded update of Vaerlo 4R Mobile has been deleted: ";
    // The last two rows carry matching checksums, so it is the archive test that refuses them. One
    // has a fitting name with other content, the other has zip content under a program's name;
    // both the name and the bytes have to fit.
    const UpdateRow rows[] = {
        {"zip_matching", "Vaerlo4RMobile-4.0.8.0.zip", kZip, kZip.toStdString(), true,
         "The update of Vaerlo 4R Mobile has been downloaded and checked:\n"},
        {"tar_gz_matching", "Vaerlo4RMobile-4.0.8.0.tar.gz", kTarGz, kTarGz.toStdString(), true,
         "The update of Vaerlo 4R Mobile has been downloaded and checked:\n"},
        {"checksum_differs", "Vaerlo4RMobile-4.0.8.0.zip", kZip, "other bytes", false,
         refused + "its checksum differs from the one the Program Update Service gave."},
        {"no_checksum", "Vaerlo4RMobile-4.0.8.0.zip", kZip, "", false,
         refused + "the Program Update Service gave no checksum for it."},
        {"a_program_named_zip", "Vaerlo4RMobile-4.0.8.0.zip", kProgram, kProgram.toStdString(), false,
         refused + "it is not a zip or tar.gz archive."},
        {"a_program", "SetupVaerlo4Mobile.exe", kZip, kZip.toStdString(), false,
         refused + "it is not a zip or tar.gz archive."},
    };
    for (const UpdateRow& row : rows) {
        SCOPED_TRACE(row.name);
        WizardRun run;
        // The digest is made from checksumOf and not from the bytes that are served, which gives
        // checksum_differs a digest that does not match. An empty text offers the version without
        // a digest.
        run.Service().OfferVersion("4.0.8.0", row.checksumOf.empty() ? "" : Sha256Field(QByteArray::fromStdString(row.checksumOf)));
        run.Service().OfferFile(row.fileName, row.bytes);
        TWizard& wizard = run.Start();
        run.Next();
        QRadioButton& update = *wizard.PageSelectType().RadioUpdate();
        EXPECT_TRUE(update.isEnabled());
        EXPECT_EQ(update.text(), "I want to download and install the update (v4.0.8.0) on my PDA.");
        update.setChecked(true);
        run.Next();
        // An opened and a refused update both end the program, and one message explains the
        // outcome in either case.
        EXPECT_TRUE(ApplicationTerminating());
        ASSERT_EQ(run.messages.texts.size(), 1u);
        // rfind with start 0 tests for a prefix, since an accepted file's message goes on with a
        // path that differs from run to run.
        EXPECT_EQ(run.messages.texts[0].rfind(row.message, 0), 0u) << run.messages.texts[0];
        EXPECT_EQ(run.opened.size(), row.opened ? 1u : 0u);
        EXPECT_EQ(run.DeviceVersion(), std::nullopt);      // an update never touches the device itself
        if (!row.opened) continue;
        // The checked file stays for the desktop's program, which the
        // message named with it.
        const std::string& path = run.opened[0];
        EXPECT_NE(run.messages.texts[0].find(path), std::string::npos);
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), row.bytes.toStdString());
        std::filesystem::remove_all(std::filesystem::path(path).parent_path());
    }
}

// ---- what the update service answers ---------------------------------------------------------

TEST(InstallerChain, OnlyThePackagesOwnUpdateIsOffered)
{
    struct OfferRow {
        const char* name;
        std::string guid;
        std::string radioText;
        bool enabled;
    };
    const OfferRow rows[] = {
        {"own_guid", kProductGuid, "I want to download and install the update (v4.0.9.0) on my PDA.", true},
        {"another_products_guid", "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}", "No update available.", false},
    };
    for (const OfferRow& row : rows) {
        SCOPED_TRACE(row.name);
        WizardRun run;
        // The offered version is newer than the package in both rows, so the GUID alone makes the
        // difference. No file is offered, as the test stops at the choice page before a download;
        // the digest can therefore be that of an arbitrary text.
        run.Service().OfferVersion("4.0.9.0", Sha256Field("anything"), row.guid);
        TWizard& wizard = run.Start();
        run.Next();
        ASSERT_EQ(wizard.ActivePage(), &wizard.PageSelectType());
        EXPECT_EQ(wizard.PageSelectType().RadioUpdate()->text().toStdString(), row.radioText);
        EXPECT_EQ(wizard.PageSelectType().RadioUpdate()->isEnabled(), row.enabled);
        EXPECT_TRUE(run.messages.texts.empty());
    }
}

// ---- the package description --------------------------------------------------------------

TEST(InstallerChain, SetupIniMustHoldAllSevenValues)
{
    struct IniRow {
        const char* name;
        const char* key;
        const char* value;
    };
    // Names and keys are tested empty, the other values also in a form that cannot be used. A
    // version of zero and a null GUID are well formed but count as not given, and month 13 makes
    // the release date invalid.
    const IniRow rows[] = {
        {"no_program_file", "ExeFileName", ""},
        {"no_name", "Name", ""},
        {"version_0", "Version", "0.0.0.0"},
        {"version_malformed", "Version", "four"},
        {"no_release_date", "ReleaseDate", ""},
        {"release_date_malformed", "ReleaseDate", "2026-13-01"},
        {"no_ce_ini", "CEIniFileName", ""},
        {"no_registry_key", "RegKey", ""},
        {"null_guid", "GUID", "{00000000-0000-0000-0000-000000000000}"},
        {"guid_malformed", "GUID", "5B3E8C27"},
    };
    for (const IniRow& row : rows) {
        SCOPED_TRACE(row.name);
        WizardRun run;
        run.Folder().SetSetupValue(row.key, row.value);
        // The values are read while Start builds the wizard, so a bad one shows as an exception.
        // The text must name the file and the key of this row, so a row cannot pass because of an
        // error in another value.
        try {
            run.Start();
            ADD_FAILURE() << "the wizard was built";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "Error reading ini file\n\n" + run.Folder().Path("setup.ini") +
                                                      ": [Setup] " + row.key + " is missing or not valid");
        }
    }
    // With the whole file gone there is no single key to name, so the type of the exception is
    // checked and its text is not.
    WizardRun run;
    std::filesystem::remove(run.Folder().Path("setup.ini"));
    EXPECT_THROW(run.Start(), std::runtime_error);
}

TEST(InstallerChain, SetupIniOfThePackage)
{
    WizardRun run;
    TWizard& wizard = run.Start();
    EXPECT_EQ(wizard.ProductName(), "Vaerlo 4R Mobile");
    EXPECT_EQ(wizard.ProgramFileName(), "Vaerlo 4R Mobile.exe");
    EXPECT_EQ(wizard.PackageVersion(), kPackageVersion);
    EXPECT_EQ(wizard.ProductKey(), "Software\\Quorvane\\Vaerlo\\4R Mobile");
    EXPECT_EQ(GUIDToStr(wizard.ProductGuid()), kProductGuid);
    // The wizard gives the full path inside the package folder, not the bare file name.
    EXPECT_EQ(wizard.CEIniPath().toStdString(), run.Folder().Path("Vaerlo 4R Mobile.ini"));
    EXPECT_EQ(wizard.TitleText(), "Vaerlo 4R Mobile (4.0.7.0)");
    // The final slash lets a file name be appended directly.
    EXPECT_TRUE(wizard.TemporaryFolder().endsWith('/'));
}


// ---- the program's end, through its event loop --------------------------------------------

namespace {


// Needs the choice page with an offer on it, so it belongs between the two presses, as in
// nextToUpdate.
void ChooseUpdate(WizardRun& run)
{
    run.Wizard().PageSelectType().RadioUpdate()->setChecked(true);
}

struct EndRow {
    const char* name;
    std::function<void(WizardRun&)> prepare;
    std::function<void(WizardRun&)> act;        // the user's presses
    std::deque<int> answers;
    std::vector<std::string> messages;          // the start of each message, in order
};

} // namespace

TEST(InstallerChain, EveryEndOfTheProgramEndsItsEventLoop)
{
    const std::string lost = "The connection with the PDA has lost (Errorcode 0x00040001).";
    const std::string question = "The installation has not yet finished.\n\nDo you really want to close this application?";
    const auto next = [](WizardRun& run) { run.Next(); };
    const auto nextTwice = [](WizardRun& run) {
        run.Next();
        run.Next();
    };
    const auto nextToUpdate = [](WizardRun& run) {
        run.Next();
        ChooseUpdate(run);
        run.Next();
    };
    // Makes the preparation step of a row. The text is captured by value because the returned
    // function runs later, when the argument, a temporary made for the table, is gone.
    const auto offerZip = [](const std::string& checksumOf) {
        return [checksumOf](WizardRun& run) {
            run.Service().OfferVersion("4.0.8.0", Sha256Field(QByteArray::fromStdString(checksumOf)));
            run.Service().OfferFile("Vaerlo4RMobile-4.0.8.0.zip", kZip);
        };
    };
    // The rows reach the end of the program by way of a failed check, a lost link, an update that
    // is refused, declined or opened, and the user's Close before and after an installation. The
    // two declining messages show the order: first the offer to open the file, then the note that
    // it was deleted.
    const EndRow rows[] = {
        {"no_cable", [](WizardRun& run) { run.Unplug(); }, next, {},
         {"Cannot connect to the PDA.\n\nCheck if the PDA has been connected properly"}},
        {"no_application_manager", [](WizardRun&) { setenv("VAERLO_CEAPPMGR", "/nonexistent/CeAppMgr", 1); }, next, {},
         {"Microsoft ActiveSync has not been installed on your system."}},
        {"link_lost_before_installing", [](WizardRun&) {},
         [](WizardRun& run) {
             run.Next();
             run.Unplug();
             run.Next();
         },
         {}, {lost}},
        {"link_lost_during_the_poll",
         [](WizardRun& run) { ReplaceWithScript(run.Folder().Path("CeAppMgr"), "rm -f \"$VAERLO_DEVICE/desktop-link\""); },
         nextTwice, {}, {lost}},
        {"update_refused", offerZip("other bytes"), nextToUpdate, {},
         {"The downloaded update of Vaerlo 4R Mobile has been deleted: its checksum differs"}},
        // Not opened: the file is deleted at once, and the user is told so
        // and that this package can still be installed.
        {"update_open_it_now_no", offerZip(kZip.toStdString()), nextToUpdate, {kResultNo},
         {"The update of Vaerlo 4R Mobile has been downloaded and checked:\n",
          "The downloaded update of Vaerlo 4R Mobile has been deleted.\n\nThe version in this package (4.0.7.0) can "
          "still be installed: start this program again and choose to install it."}},
        {"update_open_it_now_yes", offerZip(kZip.toStdString()), nextToUpdate, {kResultYes},
         {"The update of Vaerlo 4R Mobile has been downloaded and checked:\n"}},
        {"close_while_choosing_asks_once",
         [](WizardRun&) {},
         [](WizardRun& run) {
             run.Next();
             run.Wizard().GetButton(TCustomWizard::kButtonCancel)->click();
         },
         {kResultYes}, {question}},
        {"close_after_the_installation_asks_nothing", [](WizardRun&) {},
         [](WizardRun& run) {
             run.Next();
             run.Next();
             run.Wizard().GetButton(TCustomWizard::kButtonCancel)->click();
         },
         {}, {}},
    };
    for (const EndRow& row : rows) {
        SCOPED_TRACE(row.name);
        WizardRun run;
        row.prepare(run);
        run.Start();
        run.messages.answers = row.answers;
        // The presses run inside the event loop, as in the real program. The flag checked next is
        // not enough alone: it could be set while the loop keeps running, so the end of the loop
        // is checked as well.
        EXPECT_TRUE(EventLoopEndsByItself([&run, &row] { row.act(run); }));
        EXPECT_TRUE(ApplicationTerminating());
        // ASSERT, because the loop below uses one index for both lists and needs them to be
        // equally long.
        ASSERT_EQ(run.messages.texts.size(), row.messages.size())
            << (run.messages.texts.empty() ? std::string() : run.messages.texts.back());
        for (std::size_t i = 0; i < row.messages.size(); ++i)
            EXPECT_EQ(run.messages.texts[i].rfind(row.messages[i], 0), 0u) << run.messages.texts[i];
        // An accepted update stays on the disk beyond the end of the program, so its folder is
        // removed here.
        for (const std::string& path : run.opened) std::filesystem::remove_all(std::filesystem::path(path).parent_path());
    }
}

// The real message box of a failure, seen from inside it: it opens modal and
// transient for the wizard's main form (the window system keeps it above the
// wizard), inside the wizard's rectangle (both start centred on the screen),
// with the application's icon, and its OK ends the program.
TEST(InstallerChain, TheMessageBoxOpensOverTheWizard)
{
    WizardRun run;
    run.environment.showMessage = nullptr;          // the installer's own message box
    // Without a device the checks fail and open the message box that this test examines.
    run.Unplug();
    const QIcon logo(QPixmap::fromImage(LogoPicture()));
    QApplication::setWindowIcon(logo);
    QWidget* mainForm = &run.Start();
    // Start returns the wizard, while the box has to belong to the top-level window around it; the
    // window handle and the frame compared below are those of that window.
    mainForm = mainForm->window();
    QString seenText;
    // Filled in while the box is open, because it is gone when the event loop returns. They start
    // as false, so a box that does not appear fails the test.
    bool overTheWizard = false, insideIt = false, withIcon = false;
    QTimer probe;
    // run.Next() does not return while the modal box is open, so the look at it comes from a
    // timer, which still fires in the box's own event loop.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        // Leaves the work to a later tick until the box is on the screen, since its native window
        // and its final position are needed below.
        if (box == nullptr || box == mainForm || !box->isVisible()) return;
        probe.stop();
        if (const auto* message = box->findChild<QLabel*>("Message")) seenText = message->text();
        // Comparing the native windows tests what the window system is told; the parent of the
        // widget alone would not show that. The handle is checked first because a widget can be
        // without one.
        overTheWizard = box->windowHandle() != nullptr && box->windowHandle()->transientParent() == mainForm->windowHandle();
        insideIt = mainForm->frameGeometry().contains(box->frameGeometry());
        withIcon = !box->windowIcon().isNull();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Enter presses OK, which closes the box, lets run.Next() go on and so leads to the end of
        // the event loop.
        QApplication::sendEvent(box, &enter);
    });
    probe.start(5);
    EXPECT_TRUE(EventLoopEndsByItself([&run] { run.Next(); }));
    // The icon belongs to the application and not to this run, so it is reset for the tests that
    // follow.
    QApplication::setWindowIcon(QIcon());
    EXPECT_TRUE(seenText.startsWith("Cannot connect to the PDA.")) << seenText.toStdString();
    EXPECT_TRUE(overTheWizard);
    EXPECT_TRUE(insideIt);
    EXPECT_TRUE(withIcon);
}

#endif // QV_PACKAGE_DIR

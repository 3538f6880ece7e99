// TWizard.h: the installer wizard: the package description "setup.ini" next
// to the installer, the device checks, what the handheld already holds of
// the product, the update service's offer, the download of an update and
// the installation through the desktop's CE application manager, watched by
// a poll of the device's "Version".
//
// setup.ini, section "Setup" (all seven required):
//   ExeFileName    the program's file name in the device's install folder
//   Name           the product name of every message
//   Version        packed version text, "4.0.7.0"
//   ReleaseDate    "YYYY-MM-DD" (the rights notice shows its year)
//   CEIniFileName  the application manager's ini, beside setup.ini
//   RegKey         the product key is "Software\Quorvane\Vaerlo\" + RegKey
//   GUID           the product's GUID for the update service, braced
//
// The installer copies nothing to the handheld itself: it deletes "Version"
// under the product key, starts the application manager with the path of
// the CE ini and looks at it until it ended, then reads "Version" once a
// second until it is back; only the package's version counts as success.
//
// Single-threaded: every wait (update service, application manager, device
// poll) is a nested event loop that runs until its flag is set, so the
// close query, Cancel, the update client's events and the poll timer run
// inside it. Every loop also ends when the application terminates.
//
// Mended against the installer this follows:
//   - The poll has a time limit (TWizardEnvironment::pollLimitMs): a device
//     that never records "Version" ends the wait with a message, and the
//     finish page reports the possibly failed installation. A cancel stops
//     the poll timer too (it used to go on reading the device until the
//     program ended). A close while the application manager hands the
//     package over asks whether to stop the installation, which nothing has
//     reached yet: Yes ends the manager at once and puts "Version" back (it
//     ended the program under the manager, leaving "Version" cleared; then
//     the manager's run held the event loop until it ended, so a hanging
//     manager made the wizard impossible to end).
//   - The device's installer also records its end beside the device
//     (TDeviceInstallerWatch.h): a failure the device's registry could not
//     take (the device turned read-only or full) and an installer that was
//     killed end the wait at once instead of at the time limit.
//   - Every failure of the installation ends on the finish page, which says
//     what caused it; closing then asks nothing. A failure that is certain
//     (refused before anything reached the device, or reported by the
//     device) reads "not installed", with "the earlier version was kept"
//     when the program found before is still there, instead of "may not be
//     successfully installed".
//   - Closing while the device is checked or the update service is asked
//     for a newer version closes the program (after the question asked
//     while the user chooses) instead of being ignored until the device
//     check ended or skipping the update check and going on to the choice.
//     A close answered Yes at any status line (they let events through)
//     ends the program there, with nothing more requested, opened or said
//     (the download's status used to be followed by "Downloading failed.").
//   - One installation at a time on a device: from clearing "Version" until
//     the wait for the device ends (writing "Version" back included) the
//     wizard holds the device's installation lock and hands it to the
//     application manager, which hands it to the device's installer
//     (platform/installer/DeviceInstallLock.h). A second wizard on the same
//     device is told at once that the device is busy and touches nothing;
//     two device installers used to run at once, each failing the other.
//   - A downloaded update is never started: it must match the SHA-256 its
//     version record carried and be an archive the desktop opens without
//     running anything (TUpdateCheck.h); the user is told what will be
//     opened and decides; a refused file is deleted.
#pragma once

#include "desktop-installer/Installer/TDeviceInstallerWatch.h"
#include "desktop-installer/Installer/TInstalledAppInfo.h"
#include "desktop-installer/Installer/TFinishResult.h"
#include "desktop-installer/Installer/TStandardWizard.h"
#include "desktop-installer/Installer/TWizardEnvironment.h"
#include "desktop-installer/Installer/TWizardPageOwner.h"
#include "desktop-installer/Installer/QvLanguage.h"
#include "desktop-installer/Installer/QvUtils.h"
#include "platform/installer/DeviceInstallLock.h"

#include <QString>

#include <cstdint>
#include <memory>

class QLabel;
class QTimer;

namespace setup {

class TAppManagerRun;
class TPUSClient;
class TPageFinish;
class TPageInstall;
class TPageProgress;
class TPageSelectType;
class TPageWelcome;
struct TPUSVersionInfo;
enum class TPUSCommand : uint8_t;

class TWizard : public TStandardWizard, public TWizardPageOwner {
    Q_OBJECT
public:
    // What the close query does (State and lifecycle of the wizard).
    enum class TPhase : uint8_t {
        Waiting = 0,            // for the user: asks before closing
        Finished = 1,
        Installing = 2,         // handing the package over and polling the device
        CheckingDevice = 3,     // and reading what it holds: asks before closing
        Service = 4,            // download of an update
        StartingUpdate = 5,
        UpdateCheck = 6,        // asking the update service for a newer version: asks before closing
    };

    static constexpr char kProductKeyBase[] = "Software\\Quorvane\\Vaerlo\\";

    // Throws std::runtime_error "Error reading ini file" when setup.ini is
    // missing or incomplete.
    TWizard(QWidget& ownerForm, TWizardEnvironment environment = {});
    ~TWizard() override;

    // TWizardPageOwner
    TCustomWizard& Frame() override { return *this; }
    QString ProductName() const override { return m_productName; }
    QString TitleText() const override { return m_titleText; }
    double ReleaseDate() const override { return m_releaseDate; }
    uint32_t PackageVersion() const override { return m_packageVersion; }
    const TInstalledAppInfo& DeviceInfo() const override { return m_deviceInfo; }
    bool UpdateCheckOk() const override { return m_updateCheckOk; }
    QString BackCaption() const override;
    QString NextCaption() const override;
    QString CloseCaption() const override;
    void SetHeaderSubtitle(const QString& text) override;
    void ShowPage(TWizardPageKind kind) override;

    // The steps (each runs its own nested loop where it waits).
    void RunChecks();
    void SelectTypeNext();
    bool CheckDevice();
    void ReadDeviceInstallation();
    void CheckForUpdates();
    bool DownloadUpdate(const QString& name, QString& path, bool& cancelled);
    void DownloadAndRunUpdate();
    void InstallOnDevice();
    void PollTimer();
    // 0x40001: the lost-link error box, true.
    bool IsConnectionLost(uint32_t error);
    void SetPhase(TPhase phase);
    void CloseQuery(bool& allow);

    // State, for the main form and for tests.
    TPhase Phase() const { return m_phase; }
    bool CancelRequested() const { return m_cancelRequested; }
    bool InstallSuccess() const { return m_installResult == TFinishResult::Installed; }
    const QString& ProductKey() const { return m_productKey; }
    const QString& CEIniPath() const { return m_ceIniPath; }
    const QString& ProgramFileName() const { return m_programFileName; }
    const TGUID& ProductGuid() const { return m_productGuid; }
    const QString& TemporaryFolder() const { return m_temporaryFolder; }
    bool PollTimerActive() const;
    // The application manager is still handing the package over.
    bool HandingOver() const;
    TPUSClient& UpdateClient() const { return *m_updateClient; }
    TPageWelcome& PageWelcome() const { return *m_pageWelcome; }
    TPageSelectType& PageSelectType() const { return *m_pageSelectType; }
    TPageProgress& PageProgress() const { return *m_pageProgress; }
    TPageInstall& PageInstall() const { return *m_pageInstall; }
    TPageFinish& PageFinish() const { return *m_pageFinish; }
    QLabel& HeaderTitle() const { return *m_headerTitle; }
    QLabel& HeaderSubtitle() const { return *m_headerSubtitle; }

private:
    // False with the file and the value that failed.
    bool ReadSetupIni(QString& detail);
    void BuildLabels();
    void BuildPages();
    int ShowMessage(const QString& text, uint8_t messageType, TMessageButtons buttons);
    void SetStatus(const QString& text);
    // One step of the device check on the progress page; false when the
    // user closed the program while the page was repainted.
    bool ShowDeviceCheckStep(const TLanguageText& status, int step);
    // Runs the event loop until `done` is true or the application ends.
    void ProcessMessagesUntil(const bool& done);
    void PUSCommandDone(TPUSCommand command, int32_t result);
    void PUSVersionReceived(const TPUSVersionInfo& record);
    void PUSUpdateFileProgress(int32_t progress, int32_t size, const QString& fileName);
    // True when the update was checked and the user was told what opens.
    bool OpenCheckedUpdate(const QString& path);
    void EndPoll(TFinishResult result, const QString& reason = QString());
    // The application manager has ended: handed over (the poll begins), or
    // refused (the failure, at once).
    void ApplicationManagerEnded();
    // The user stopped waiting: a running application manager is ended; the
    // finish page says what the device holds.
    void StopWaiting();
    // A failure before "Version" was cleared: the message, then the finish
    // page with the cause.
    void FailBeforeHandOver(const QString& message, const QString& reason);
    // The device's installation lock for this installation; false when the
    // user was told why it cannot be had (the finish page shows).
    bool LockDevice();
    // A certain failure after it was cleared: "Version" as the files are
    // (RollBackVersion), the message with `reason`, the end of the wait.
    void FailInstallation(QString reason);
    void ShowFinish(TFinishResult result, const QString& reason);
    // What a certain failure left: the earlier version when its program
    // file is still where it was found.
    TFinishResult CertainFailureResult();
    // CertainFailureResult, and "Version" back when the earlier version was
    // kept; `reason` says so when it cannot be written.
    TFinishResult RollBackVersion(QString& reason);
    // The handheld installer's reason for a failed installation; empty: none.
    QString ReadInstallError(uint32_t& error) const;
    // True when the device's installer ended without a word in the registry
    // (its record beside the device says how); the wait is then ended.
    bool DeviceInstallerEnded();
    // "Version" back as it was before the installation cleared it; the
    // device link's error.
    uint32_t RestoreDeviceVersion();
    int64_t NowMs() const;

    TWizardEnvironment m_environment;
    TInstalledAppInfo m_deviceInfo;
    bool m_installDone = false;
    TFinishResult m_installResult = TFinishResult::Uncertain;     // set with install done
    QString m_installFailure;                   // the cause the finish page names; empty: none
    QString m_appManagerPath;
    std::unique_ptr<TAppManagerRun> m_appManager;  // the hand-over's run of the application manager
    TDeviceInstallerWatch m_deviceInstaller;
    std::unique_ptr<TPUSClient> m_updateClient;
    bool m_commandDone = false;
    QString m_serviceError;
    QString m_downloadedFile;
    bool m_updateCheckOk = false;
    QByteArray m_onlineChecksum;                 // SHA-256 of the offered update; empty: none given
    QLabel* m_headerTitle = nullptr;             // children of the bands: the wizard owns them
    QLabel* m_headerSubtitle = nullptr;
    QLabel* m_footer = nullptr;
    std::unique_ptr<TPageFinish> m_pageFinish;
    std::unique_ptr<TPageInstall> m_pageInstall;
    std::unique_ptr<TPageProgress> m_pageProgress;
    std::unique_ptr<TPageSelectType> m_pageSelectType;
    std::unique_ptr<TPageWelcome> m_pageWelcome;
    QString m_programFileName;
    TGUID m_productGuid;
    QString m_productName;
    QString m_productKey;
    double m_releaseDate = 0;                    // days since 1899-12-30
    uint32_t m_packageVersion = 0;
    QString m_titleText;
    QString m_temporaryFolder;                   // ends in '/'
    bool m_cancelRequested = false;
    TPhase m_phase = TPhase::Waiting;
    QString m_nameBeingInstalled;
    QString m_ceIniPath;
    std::unique_ptr<QTimer> m_pollTimer;
    int64_t m_pollStartMs = 0;
    bool m_linkLostShown = false;
    platform::DeviceInstallLock m_installLock;   // held while this installation may change the device
};

} // namespace setup

// Sections: texts; construction and setup.ini; the page owner's part; the
// checks (device, installation, update service); the choice; download and
// the checked update; installation and the device poll; phases and the close
// query; helpers.
#include "desktop-installer/Installer/TWizard.h"

#include "desktop-installer/Installer/QvAppInit.h"
#include "desktop-installer/Installer/QvConsts.h"
#include "desktop-installer/Installer/QvErrors.h"
#include "desktop-installer/Installer/QvFileIO.h"
#include "desktop-installer/Installer/QvIniFile.h"
#include "desktop-installer/Installer/QvLanguage.h"
#include "desktop-installer/Installer/QvRapi.h"
#include "desktop-installer/Installer/TAppManagerRun.h"
#include "desktop-installer/Installer/TPUSClient.h"
#include "desktop-installer/Installer/TPageFinish.h"
#include "desktop-installer/Installer/TPageInstall.h"
#include "desktop-installer/Installer/TPageProgress.h"
#include "desktop-installer/Installer/TPageSelectType.h"
#include "desktop-installer/Installer/TPageWelcome.h"
#include "desktop-installer/Installer/TUpdateCheck.h"
#include "desktop-installer/QvLib/QvLibApplication.h"
#include "desktop-installer/QvLib/QvLibErrors.h"
#include "desktop-installer/QvLib/QvLibRapi.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace setup {
namespace {

// The handheld installer leaves the reason of an installation that did not
// complete in this value under the product key.
constexpr char kInstallErrorValue[] = "InstallError";
// The application manager's standard error, in this run's private folder.
constexpr char kManagerReportName[] = "application-manager.txt";
// How often a running application manager is looked at: its end is noticed
// at once, while the wizard goes on answering the user.
constexpr int kManagerLookMs = 50;
// A process ended by a signal reads as this plus the signal's number.
constexpr int32_t kSignalExitBase = 128;
// What the device's installer leaves beside the install folder while it
// swaps the package's files (the earlier installation's set aside).
constexpr char kSetAsideSuffix[] = ".previous";

// ---- texts -------------------------------------------------------------------------
// English, Dutch, German; the other languages show English. "%1", "%2" are
// filled as each use says.

// With mnemonics (Alt+B, Alt+N; Alt+V in Dutch).
const TLanguageText kBackCaption = {"< &Back", "< V&orige"};
const TLanguageText kNextCaption = {"&Next >", "&Volgende >"};
const TLanguageText kSubtitleChecks = {"Checking installation", "Installatie controleren"};
const TLanguageText kStatusActiveSync = {"Checking ActiveSync installtion", "ActiveSync installatie wordt gecontroleerd"};
const TLanguageText kStatusConnecting = {"Connecting to the PDA", "Verbinding maken met de pda"};
const TLanguageText kStatusDeviceSystem = {"Checking Operating System of the PDA",
                                           "Besturingssyteem van de pda wordt gecontroleerd"};
const TLanguageText kNoActiveSync = {
    "Microsoft ActiveSync has not been installed on your system.\n\n"
    "Please install Microsoft ActiveSync before you start using this function.",
    "Microsoft ActiveSync is niet ge\xC3\xAFnstalleerd op uw systeem.\n\n"
    "Instaleer a.u.b. eerst Microsoft ActiveSync voordat u deze functie gaat gebruiken."};
const TLanguageText kCannotConnect = {
    "Cannot connect to the PDA.\n\n"
    "Check if the PDA has been connected properly and that an ActiveSync connection has been established.",
    "Kan geen verbinding maken met de pda.\n\n"
    "Controleer of de pda goed is aangesloten en of er een ActiveSync verbinding is.",
    "Keine Verbindung mit dem PDA.\n\n"
    "Kontrollieren Sie die Anschl\xC3\xBCsse / Docking Station - Stellen Sie eine ActiveSync Verbindung her."};
const TLanguageText kSystemUnknown = {
    "Could not determine the Operating System's version on the PDA.\n\nThis software needs at least Windows Mobile 2003.",
    "Kan het versienummer van het besturingssysteem van de pda niet bepalen.\n\n"
    "Deze software heeft minimaal Windows Mobile 2003 nodig."};
// Filled in order with the version text, the platform number, and the major, minor and build
// numbers.
const TLanguageText kSystemUnsupported = {
    "The connected PDA is running an unsupported operating system (%1 v%2.%3.%4.%5).\n\n"
    "This software needs at least Windows Mobile 2003.",
    "Op de verbonden pda draat een niet ondersteund besturingssysteem (%1 v%2.%3.%4.%5).\n\n"
    "Deze software heeft minimaal Windows Mobile 2003 nodig."};
// %1 is the error code as eight hexadecimal digits, put together in IsConnectionLost.
const TLanguageText kLinkLost = {"The connection with the PDA has lost (Errorcode 0x%1).",
                                 "De verbinding met de pda is verbroken (Foutcode 0x%1)."};
const TLanguageText kStatusInstallation = {"Checking the %1 installation...",
                                           "De installatie van %1 wordt gecontroleerd..."};
const TLanguageText kStatusUpdates = {"Checking for updates", "Zoeken naar updates"};
const TLanguageText kOlderVersion = {
    "The installed version is more recent than the version you want to install. It is recommended to keep the "
    "installed version.\n\nDo you still want to install the older version?",
    "De ge\xC3\xAFnstalleerde versie is nieuwer dan de versie die u wilt installeren. We raden u aan de "
    "ge\xC3\xAFnstalleerde versie te behouden.\n\nWilt u deze oudere versie toch installeren?"};
const TLanguageText kDownloadServiceFailed = {
    "Downloading has failed. The Program Update Service reported:\n\n%1",
    "Het downloaden is mislukt. De Program Update Service meldt:\n\n%1"};
const TLanguageText kDownloadFailed = {"Downloading failed.", "Het downloaden van is mislukt."};
const TLanguageText kStatusDownloading = {"Downloading the on-line version of %1.\nOne moment please...",
                                          "De on-line versie van %1 wordt gedownload.\nEven geduld a.u.b..."};
const TLanguageText kSubtitleDownloading = {"Downloading update", "Update downloaden"};
const TLanguageText kDownloadCancelled = {
    "The download was cancelled.\n\nThe installation application will be closed.",
    "Het downloaden is geannuleerd.\n\nHet installatieprogramma wordt afgebroken."};
const TLanguageText kStatusInstalling = {"Installing %1.\nOne moment please...",
                                         "%1 wordt ge\xC3\xAFnstalleerd.\nEven geduld a.u.b..."};
const TLanguageText kInstallFailed = {"Installing %1 failed.", "Het installeren van %1 is mislukt."};
const TLanguageText kNotFinished = {
    "The installation has not yet finished.\n\nDo you really want to close this application?",
    "De installatie is nog niet voltooid.\n\nWilt u dit programma werkelijk sluiten?"};
const TLanguageText kStatusCancelled = {
    "The installation of %1 was canceled.\nThe current installation step will be completed first.\n\n"
    "One moment please...",
    "De installatie van %1 is geannuleerd.\nDe huidige installatie stap wordt eerst afgemaakt.\n\n"
    "Even geduld a.u.b..."};
const TLanguageText kFooter = {"Quorvane Software"};

// Our own: the poll's time limit, the checked update and the installation's
// failures.
const TLanguageText kStopWaiting = {
    "The PDA is still installing %1 and goes on with it whatever this program does.\n\n"
    "Stop waiting for the PDA?",
    "De pda is %1 nog aan het installeren en gaat daarmee door, wat dit programma ook doet.\n\n"
    "Wilt u stoppen met wachten op de pda?"};
// CloseQuery picks this question while the application manager runs and the one above once it has
// ended, because only in the first case can stopping still keep the package off the device.
const TLanguageText kStopHandOver = {
    "The application manager is still handing %1 over to the PDA; nothing has reached the PDA yet.\n\n"
    "Stop the installation?",
    "De toepassingsbeheerder draagt %1 nog over aan de pda; er is nog niets op de pda aangekomen.\n\n"
    "Wilt u de installatie stoppen?"};
const TLanguageText kHandOverStopped = {
    "You stopped the installation: the application manager was ended before it handed %1 over, and the PDA was "
    "not changed.",
    "U hebt de installatie gestopt: de toepassingsbeheerder is be\xC3\xAB" "indigd voordat hij %1 overdroeg, en er is "
    "niets op de pda gewijzigd."};
// StopWaiting uses this instead of the text above when the manager had finished, or the device had
// begun, by the time it was ended.
const TLanguageText kHandOverStoppedLate = {
    "You stopped the installation, but %1 had already been handed over: the PDA goes on installing it and records "
    "its version when it is done.",
    "U hebt de installatie gestopt, maar %1 was al overgedragen: de pda gaat door met installeren en legt de versie "
    "vast wanneer hij klaar is."};
const TLanguageText kStoppedWaiting = {
    "You stopped waiting: the PDA goes on installing %1 and records its version when it is done.",
    "U bent gestopt met wachten: de pda gaat door met het installeren van %1 en legt de versie vast wanneer hij "
    "klaar is."};
const TLanguageText kManagerReported = {"The application manager reported: %1", "De toepassingsbeheerder meldt: %1"};
const TLanguageText kManagerEndedSilently = {"The application manager ended without a report (%1).",
                                             "De toepassingsbeheerder is zonder melding be\xC3\xAB" "indigd (%1)."};
const TLanguageText kEndedBySignal = {"ended by signal %1", "be\xC3\xAB" "indigd door signaal %1"};
const TLanguageText kEndedWithCode = {"exit code %1", "afsluitcode %1"};
const TLanguageText kInstallerEndedSilently = {
    "The PDA's installer ended before it finished, without a report.",
    "Het installatieprogramma van de pda is gestopt voordat het klaar was, zonder melding."};
// Starts with a space because it is appended to the sentence above.
const TLanguageText kInstallerLeftItHalfDone = {
    " It left the installation of %1 half done: install it again.",
    " Het heeft de installatie van %1 half af gelaten: installeer opnieuw."};
// Also appended to a reason already worded, hence the leading space.
const TLanguageText kVersionNotRestored = {" The version of the earlier installation could not be recorded again: %1",
                                           " De versie van de eerdere installatie kan niet opnieuw worden vastgelegd: %1"};
const TLanguageText kManagerNotStarted = {"The application manager %1 could not be started.",
                                          "De toepassingsbeheerder %1 kan niet worden gestart."};
const TLanguageText kDeviceReported = {"The PDA reported: %1", "De pda meldt: %1"};
const TLanguageText kDeviceBusy = {
    "The PDA is busy with another installation: %1 has not been installed and nothing on the PDA was changed.\n\n"
    "Wait until the other installation has finished, then start this program again.",
    "De pda is bezig met een andere installatie: %1 is niet ge\xC3\xAFnstalleerd en er is niets op de pda "
    "gewijzigd.\n\nWacht tot de andere installatie klaar is en start dit programma daarna opnieuw."};
const TLanguageText kDeviceNotLocked = {
    "The PDA cannot be reserved for the installation (%1); nothing on the PDA was changed.",
    "De pda kan niet voor de installatie worden gereserveerd (%1); er is niets op de pda gewijzigd."};
const TLanguageText kVersionNotCleared = {
    "The installed version of %1 cannot be cleared on the PDA: %2\n\n"
    "The installation has not been started; the PDA was not changed.",
    "De ge\xC3\xAFnstalleerde versie van %1 kan niet worden gewist op de pda: %2\n\n"
    "De installatie is niet gestart; er is niets op de pda gewijzigd."};
const TLanguageText kPollTimedOut = {
    "The PDA did not finish the setup of %1 within %2 minutes.\n\n"
    "Check the PDA and its connection, then start this program again.",
    "De pda heeft de setup van %1 niet binnen %2 minuten afgerond.\n\n"
    "Controleer de pda en de verbinding en start dit programma daarna opnieuw."};
const TLanguageText kOpenCheckedUpdate = {
    "The update of %1 has been downloaded and checked:\n%2\n\n"
    "It is a %3 whose SHA-256 checksum matches the one the Program Update Service published. This program starts "
    "nothing in it: the file will be opened with the program your desktop uses for such archives. To install the "
    "update, start the setup program it holds.\n\nOpen it now?",
    "De update van %1 is gedownload en gecontroleerd:\n%2\n\n"
    "Het is een %3 waarvan de SHA-256-controlesom overeenkomt met die van de Program Update Service. Dit programma "
    "start er niets uit: het bestand wordt geopend met het programma dat uw bureaublad voor zulke archieven "
    "gebruikt. Start het setup-programma erin om de update te installeren.\n\nNu openen?"};
const TLanguageText kUpdateNotOpened = {
    "The downloaded update of %1 has been deleted.\n\n"
    "The version in this package (%2) can still be installed: start this program again and choose to install it.",
    "De gedownloade update van %1 is verwijderd.\n\n"
    "De versie in dit pakket (%2) kan nog steeds worden ge\xC3\xAFnstalleerd: start dit programma opnieuw en kies "
    "ervoor die te installeren."};
const TLanguageText kOpenFailed = {"The update could not be opened:\n%1",
                                   "De update kan niet worden geopend:\n%1"};
const TLanguageText kUpdateRefused = {
    "The downloaded update of %1 has been deleted: %2\n\nThe installation application will be closed.",
    "De gedownloade update van %1 is verwijderd: %2\n\nHet installatieprogramma wordt afgebroken."};
const TLanguageText kRefusedNoChecksum = {"the Program Update Service gave no checksum for it.",
                                          "de Program Update Service gaf er geen controlesom voor."};
const TLanguageText kRefusedChecksum = {"its checksum differs from the one the Program Update Service gave.",
                                        "de controlesom wijkt af van die van de Program Update Service."};
const TLanguageText kRefusedType = {"it is not a zip or tar.gz archive.", "het is geen zip- of tar.gz-archief."};
const TLanguageText kRefusedUnreadable = {"it could not be read.", "het kan niet worden gelezen."};

// Ties each refusal to its wording. Accepted has no row, since OpenCheckedUpdate searches the
// table only after a refusal. A new refusing result needs a row here, or its file would be deleted
// without a message.
struct RefusalRow {
    TUpdateCheckResult result;
    const TLanguageText* reason;
};
const RefusalRow kRefusals[] = {
    {TUpdateCheckResult::NoChecksum, &kRefusedNoChecksum},
    {TUpdateCheckResult::ChecksumDiffers, &kRefusedChecksum},
    {TUpdateCheckResult::UnexpectedType, &kRefusedType},
    {TUpdateCheckResult::Unreadable, &kRefusedUnreadable},
};

constexpr char kSetupIniName[] = "setup.ini";
constexpr char kSetupSection[] = "Setup";
constexpr char kIniError[] = "Error reading ini file";
constexpr char kTempPrefix[] = "qvi";
constexpr uint32_t kMachineRoot = qvlib::kRapiMachineRoot;
constexpr uint32_t kPlatformWindowsCE = 3;
constexpr uint32_t kLowestMajorVersion = 4;       // Windows Mobile 2003
// CheckDevice reports steps 0, 1 and 2 before each part of its work and 3 of 3 when all have
// passed.
constexpr int kDeviceCheckSteps = 3;

QString Version4(uint32_t packed) { return QString::fromStdString(VersionToStr(packed, 4)); }

// A folder given in the environment wins over the running program's own. The result must end with
// a path separator, because file names are appended to it directly. It is empty when neither
// source is there, which ReadSetupIni reports as a missing file.
QString ProgramFolderOf(const TWizardEnvironment& environment)
{
    if (!environment.programFolder.isEmpty()) return environment.programFolder;
    const qvlib::ProgInfo* info = qvlib::GetProgInfo();
    return info != nullptr ? QString::fromStdString(info->folder) : QString();
}

// A steady clock does not jump when the user or the system sets the time, so the poll's limit
// cannot expire early or be put off. Only differences between two values mean something.
int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// ---- construction and setup.ini --------------------------------------------------

TWizard::TWizard(QWidget& ownerForm, TWizardEnvironment environment)
    : TStandardWizard(ownerForm), m_environment(std::move(environment))
{
    // The quoted text first; the file and the value that failed below it.
    if (QString detail; !ReadSetupIni(detail))
        throw std::runtime_error(std::string(kIniError) + "\n\n" + detail.toStdString());
    // Created only after setup.ini has been read: a constructor that throws runs no destructor, so
    // a folder made earlier would be left behind. The title below and the pages need the values
    // from setup.ini too.
    m_temporaryFolder = QString::fromStdString(QvCreateTempDir(kTempPrefix));
    m_titleText = m_productName + " (" + Version4(m_packageVersion) + ")";
    SetCloseQuery([this](TCustomWizard&, bool& allow) { CloseQuery(allow); });
    BuildLabels();
    BuildPages();
    m_updateClient = std::make_unique<TPUSClient>();
    // The update client reports through these three callbacks. They capture this wizard, which
    // owns the client, and they are set before any request can be made. The version record, the
    // end of a command and the progress of a download arrive separately and meet in the wizard's
    // members.
    m_updateClient->OnRequestVersion = [this](TPUSClient&, int32_t, int32_t, const TPUSVersionInfo& record) {
        PUSVersionReceived(record);
    };
    m_updateClient->OnCommandDone = [this](TPUSClient&, TPUSCommand command, int32_t result) {
        PUSCommandDone(command, result);
    };
    m_updateClient->OnRequestUpdateFile = [this](TPUSClient&, int32_t progress, int32_t size, int32_t, int32_t,
                                                 const TGUID&, const QString& fileName) {
        PUSUpdateFileProgress(progress, size, fileName);
    };
    SetButtonCaption(kButtonCancel, CloseCaption());
    SetButtonCaption(kButtonBack, BackCaption());
    SetButtonCaption(kButtonNext, NextCaption());
    m_appManager = std::make_unique<TAppManagerRun>();
    // The timer drives both waits of an installation: first for the application manager to end,
    // then for the device's answer. It is started in InstallOnDevice, not here.
    m_pollTimer = std::make_unique<QTimer>();
    m_pollTimer->setInterval(m_environment.pollIntervalMs);
    connect(m_pollTimer.get(), &QTimer::timeout, this, [this] { PollTimer(); });
    SetActivePage(m_pageWelcome.get());
}

// Cleans up what this run left on the PC. OpenCheckedUpdate empties both paths once the desktop
// has taken over the file, and then neither the file nor its folder is touched.
TWizard::~TWizard()
{
    m_pollTimer->stop();
    // The download lies in the temporary folder, so it is removed before the folder is.
    if (!m_downloadedFile.isEmpty() && QFile::exists(m_downloadedFile)) QFile::remove(m_downloadedFile);
    if (!m_temporaryFolder.isEmpty() && QFileInfo(m_temporaryFolder).isDir()) {
        try {
            RemoveEmptyTempDir(m_temporaryFolder.toStdString());
        } catch (const std::exception&) {
            // A folder that cannot be removed stays; the run is over anyway.
        }
    }
    // The pages are members and are destroyed before the base class is, so the base must let go of
    // the active page first.
    SetActivePage(nullptr);
}

// Reads all values the run depends on and stops at the first one that is missing or malformed. On
// failure, detail names the file and the entry for the constructor's exception; members read up to
// then keep their values, which does no harm as the wizard is not built.
bool TWizard::ReadSetupIni(QString& detail)
{
    const QString folder = ProgramFolderOf(m_environment);
    const QString path = folder + kSetupIniName;
    if (folder.isEmpty() || !QFileInfo(path).isFile()) {
        detail = path + ": the file is missing";
        return false;
    }
    const char* key = "";
    // key is captured by reference, so the message names the entry being read at the moment of
    // failure. Each read below must therefore set key first.
    const auto fail = [&] {
        detail = path + ": [" + kSetupSection + "] " + key + " is missing or not valid";
        return false;
    };
    try {
        const TIniFile ini = OpenIniFile(path);
        key = "ExeFileName";
        m_programFileName = IniReadString(ini, kSetupSection, key, QString());
        if (m_programFileName.isEmpty()) return fail();
        key = "Name";
        m_productName = IniReadString(ini, kSetupSection, key, QString());
        if (m_productName.isEmpty()) return fail();
        key = "Version";
        // 0 is the default for an absent version and so cannot be used as a real one. The same
        // holds for the release date and for the null GUID below.
        m_packageVersion = IniReadVersion(ini, kSetupSection, key, 0);
        if (m_packageVersion == 0) return fail();
        key = "ReleaseDate";
        m_releaseDate = IniReadDateTime(ini, kSetupSection, key, 0);
        if (m_releaseDate == 0) return fail();
        key = "CEIniFileName";
        const QString ceIni = IniReadString(ini, kSetupSection, key, QString());
        if (ceIni.isEmpty()) return fail();
        // The name is joined to the program folder here, as the application manager is later given
        // this full path.
        m_ceIniPath = folder + ceIni;
        key = "RegKey";
        const QString regKey = IniReadString(ini, kSetupSection, key, QString());
        if (regKey.isEmpty()) return fail();
        m_productKey = kProductKeyBase + regKey;
        key = "GUID";
        m_productGuid = IniReadGUID(ini, kSetupSection, key, TGUID{});
        if (m_productGuid.IsNull()) return fail();
    } catch (const std::runtime_error&) {
        // An unreadable file, a malformed version or GUID: the same as a
        // missing value.
        return fail();
    }
    return true;
}

// The labels are children of the two bands, so Qt deletes them with the bands and no member has to
// own them. The title text must be set before this runs.
void TWizard::BuildLabels()
{
    m_headerTitle = new QLabel(m_titleText, &HeaderBand());
    m_headerTitle->setObjectName("HeaderTitle");
    QFont titleFont = font();
    titleFont.setPointSize(10);
    titleFont.setBold(true);
    m_headerTitle->setFont(titleFont);
    m_headerTitle->move(20, 12);
    m_headerTitle->adjustSize();
    m_headerSubtitle = new QLabel(&HeaderBand());
    m_headerSubtitle->setObjectName("HeaderSubtitle");
    m_headerSubtitle->move(20, 33);
    m_headerSubtitle->resize(width() - 100, m_headerSubtitle->sizeHint().height());
    m_footer = new QLabel(GetLanguageText(kFooter), &ButtonBand());
    m_footer->setObjectName("Footer");
    m_footer->adjustSize();
    // Placed from the lower edge of the band with 4 pixels to spare: a label 13 pixels high gets
    // top 40 - 13 - 4 = 23. The height is right only after adjustSize.
    m_footer->move(4, kButtonBandHeight - m_footer->height() - 4);
    m_footer->setEnabled(false);
}

// Each page gets this object twice, as the wizard that shows it and as the owner that answers its
// questions. The welcome page's handler starts the checks and the selection page's handler starts
// the installation or the download; from there on the wizard changes pages by itself.
void TWizard::BuildPages()
{
    m_pageWelcome = std::make_unique<TPageWelcome>(*this, *this);
    m_pageWelcome->OnNext = [this](TWizardPage&) { RunChecks(); };
    m_pageSelectType = std::make_unique<TPageSelectType>(*this, *this);
    m_pageSelectType->OnNext = [this](TWizardPage&) { SelectTypeNext(); };
    m_pageProgress = std::make_unique<TPageProgress>(*this, *this);
    m_pageInstall = std::make_unique<TPageInstall>(*this, *this);
    m_pageFinish = std::make_unique<TPageFinish>(*this, *this);
}

// ---- the page owner's part ---------------------------------------------------------

QString TWizard::BackCaption() const { return GetLanguageText(kBackCaption); }
QString TWizard::NextCaption() const { return GetLanguageText(kNextCaption); }
QString TWizard::CloseCaption() const { return GetLanguageText(kCaptionClose); }

void TWizard::SetHeaderSubtitle(const QString& text)
{
    m_headerSubtitle->setText(text);
}

void TWizard::ShowPage(TWizardPageKind kind)
{
    // The kind's number is used as an index, so this order must match the order of
    // TWizardPageKind. A new kind needs its page added at the same place, as nothing checks the
    // range.
    TWizardPage* pages[] = {m_pageWelcome.get(), m_pageSelectType.get(), m_pageProgress.get(), m_pageInstall.get(),
                            m_pageFinish.get()};
    SetActivePage(pages[static_cast<int>(kind)]);
}

// ---- the checks ------------------------------------------------------------------------

void TWizard::RunChecks()
{
    // The welcome page has already put the progress page up. From here the checks run one after
    // the other within this call, while the waits in them keep the window answering.
    SetButtonEnabled(kButtonCancel, true);
    m_pageProgress->SetAnimation(TPageProgress::TAnimationShown::None);
    SetHeaderSubtitle(GetLanguageText(kSubtitleChecks));
    // CheckDevice has told the user the reason, or the user has closed the wizard, so nothing is
    // shown here. TerminateApplication does not leave the function by itself: the return is needed
    // so that the next check does not start.
    if (!CheckDevice()) {
        TerminateApplication();
        return;
    }
    // Both steps below can end with the program terminating, through a lost link or a close by the
    // user. The test after each keeps the selection page from appearing then. A failed update
    // check is no reason to stop: the package can be installed without it.
    ReadDeviceInstallation();
    if (ApplicationTerminating()) return;
    CheckForUpdates();
    if (ApplicationTerminating()) return;
    // From now on a close asks the question for a user who is still choosing.
    SetPhase(TPhase::Waiting);
    SetActivePage(m_pageSelectType.get());
}

// Returns false when the user closed the wizard while the step was being shown, so that
// CheckDevice can stop before it touches the device.
bool TWizard::ShowDeviceCheckStep(const TLanguageText& status, int step)
{
    SetStatus(GetLanguageText(status) + "...");
    m_pageProgress->SetProgress(step, kDeviceCheckSteps);
    return !ApplicationTerminating();
}

// Goes from the PC to the device: is the connection software there, does the device answer, and is
// its system recent enough. Each failure shows its own message and returns false; true means that
// the link is up and the system is supported.
bool TWizard::CheckDevice()
{
    SetPhase(TPhase::CheckingDevice);
    if (!ShowDeviceCheckStep(kStatusActiveSync, 0)) return false;
    std::string managerPath;
    const bool found = FindCEAppMgr(managerPath);
    m_appManagerPath = QString::fromStdString(managerPath);
    // Both parts are required: the application manager installs the package, and the remote
    // interface is used to look at the device. The path found is kept for InstallOnDevice.
    if (!found || !qvlib::RapiAvailable()) {
        ShowMessage(GetLanguageText(kNoActiveSync), kMessageWarning, kButtonsOK);
        return false;
    }

    if (!ShowDeviceCheckStep(kStatusConnecting, 1)) return false;
    uint32_t error = 0;
    qvlib::RapiConnect(error);
    if (error != qvlib::kQvOk) {
        ShowMessage(GetLanguageText(kCannotConnect), kMessageWarning, kButtonsOK);
        return false;
    }

    if (!ShowDeviceCheckStep(kStatusDeviceSystem, 2)) return false;
    qvlib::RapiVersionInfo version;
    qvlib::RapiGetVersionEx(version, error);
    if (error != qvlib::kQvOk) {
        // IsConnectionLost has then shown its own message; a second one about the system version
        // would mislead.
        if (IsConnectionLost(error)) return false;
        qvlib::RapiDisconnect();
        ShowMessage(GetLanguageText(kSystemUnknown), kMessageWarning, kButtonsOK);
        return false;
    }
    // The platform has to match exactly, the major version only has to reach the minimum: 3 is
    // refused, while 4 and 5 pass. The link is closed before the message, as nothing more is read
    // from the device.
    if (version.platformId != kPlatformWindowsCE || version.majorVersion < kLowestMajorVersion) {
        qvlib::RapiDisconnect();
        ShowMessage(GetLanguageText(kSystemUnsupported)
                        .arg(QString::fromStdString(version.text))
                        .arg(version.platformId)
                        .arg(version.majorVersion)
                        .arg(version.minorVersion)
                        .arg(version.buildNumber),
                    kMessageWarning, kButtonsOK);
        return false;
    }
    m_pageProgress->SetProgress(kDeviceCheckSteps, kDeviceCheckSteps);
    return true;                // the link stays up for the rest of the run
}

// Finds out what the device holds, in two independent parts: whether the program file is really
// there, and which version the registry records. Later steps use the first to judge what a failed
// installation left behind and the second to put the version back. A lost link ends the run at
// whichever read notices it.
void TWizard::ReadDeviceInstallation()
{
    SetStatus(GetLanguageText(kStatusInstallation).arg(m_productName));
    if (ApplicationTerminating()) return;       // closed while the status was shown
    // Starts from empty values so that nothing from an earlier pass of the checks survives.
    m_deviceInfo = TInstalledAppInfo{};
    uint32_t error = 0;
    QvRapiRegReadString(kMachineRoot, m_productKey, "RootDir", QString(), error, m_deviceInfo.rootFolder);
    if (IsConnectionLost(error)) return TerminateApplication();
    if (!m_deviceInfo.rootFolder.isEmpty()) {
        const bool folderExists = QvRapiDirExists(m_deviceInfo.rootFolder, error);
        if (IsConnectionLost(error)) return TerminateApplication();
        if (folderExists && error == qvlib::kQvOk) {
            // The folder is stored with its closing backslash, because file names are appended to
            // it directly here and in CertainFailureResult.
            if (!m_deviceInfo.rootFolder.endsWith('\\')) m_deviceInfo.rootFolder += '\\';
            const bool fileExists = QvRapiFileExists(m_deviceInfo.rootFolder + m_programFileName, error);
            if (IsConnectionLost(error)) return TerminateApplication();
            // A registry entry alone does not count as an installation: the program file has to
            // exist, and the question has to be answered without an error.
            m_deviceInfo.installed = fileExists && error == qvlib::kQvOk;
        }
    }
    m_deviceInfo.deviceVersion = QvRapiRegReadDWORD(kMachineRoot, m_productKey, "Version", error);
    if (IsConnectionLost(error)) return TerminateApplication();
    // Another error (the value is absent): the device version stays 0,
    // "unknown".
    if (error != qvlib::kQvOk) m_deviceInfo.deviceVersion = 0;
}

void TWizard::CheckForUpdates()
{
    // Stays false unless the version request ends with result 0.
    m_updateCheckOk = false;
    SetPhase(TPhase::UpdateCheck);
    SetButtonEnabled(kButtonCancel, true);
    SetStatus(GetLanguageText(kStatusUpdates));
    if (ApplicationTerminating()) return;       // closed while the status was shown: nothing is asked
    m_pageProgress->SetProgress(0, 0);
    // Cleared before the request goes out. Clearing it afterwards could wipe out an answer that
    // came during the call, and the wait below would then not end.
    m_commandDone = false;
    m_updateClient->RequestVersion(m_productGuid);
    // The callbacks run inside this wait. When it returns, either the command is done or the
    // program is ending, and RunChecks tells the two apart.
    ProcessMessagesUntil(m_commandDone);
}

// Ends the wait of whichever request is out and keeps the error text, empty on success. Only the
// version request decides whether the update check went well; a failed download leaves that answer
// alone.
void TWizard::PUSCommandDone(TPUSCommand command, int32_t result)
{
    m_commandDone = true;
    const QString error = result != 0 ? m_updateClient->ResultText(result) : QString();
    if (command == TPUSCommand::pcReqVersion) {
        m_updateCheckOk = result == 0;
        m_serviceError = error;
    } else if (command == TPUSCommand::pcReqUpdateFile) {
        m_serviceError = error;
    }
}

void TWizard::PUSVersionReceived(const TPUSVersionInfo& record)
{
    // A reply may carry records of other products: only this package's
    // GUID tells what can be offered here.
    if (record.guid != m_productGuid) return;
    // Version and checksum come from the same record and are set together, so the checksum belongs
    // to the version on offer. Of several records for this product, the last one counts.
    m_deviceInfo.onlineVersion = record.version;
    m_onlineChecksum = UpdateChecksum(record);
}

void TWizard::PUSUpdateFileProgress(int32_t progress, int32_t size, const QString& fileName)
{
    // Only the first name is kept. DownloadUpdate empties the member before its request, so the
    // name belongs to the current download, and the destructor can delete a file that was only
    // partly received.
    if (m_downloadedFile.isEmpty()) m_downloadedFile = fileName;
    m_pageProgress->SetProgress(progress, size);
}

// ---- the choice ----------------------------------------------------------------------

void TWizard::SelectTypeNext()
{
    // Whatever is not the install choice is treated as the download.
    if (!m_pageSelectType->RadioInstall()->isChecked()) {
        DownloadAndRunUpdate();
        return;
    }
    // Asks only when an installed program would go back to a lower version: package 1.2 over
    // device 1.3 asks, equal versions do not. An unknown device version is 0 and asks nothing.
    // With any answer but Yes the selection page stays up.
    if (m_deviceInfo.installed && m_packageVersion < m_deviceInfo.deviceVersion &&
        ShowMessage(GetLanguageText(kOlderVersion), kMessageConfirmation, kButtonsYesNo | kButtonsDefaultNo) !=
            kResultYes)
        return;
    // The installation page is put up first because InstallOnDevice returns only when the
    // installation is over or given up.
    SetActivePage(m_pageInstall.get());
    InstallOnDevice();
}

// ---- download and the checked update --------------------------------------------------

bool TWizard::DownloadUpdate(const QString& name, QString& path, bool& cancelled)
{
    // Fetches the update into the temporary folder and returns true with its path only when a file
    // is really there. The flag, the error text and the file name all have to be reset before the
    // request, as the callbacks fill them while the wait below runs.
    m_commandDone = false;
    m_updateClient->SetDownloadFolder(m_temporaryFolder);
    m_serviceError.clear();
    m_downloadedFile.clear();
    m_pageProgress->SetAnimation(TPageProgress::TAnimationShown::CopyFiles);
    m_pageProgress->SetProgress(0, 1);
    m_nameBeingInstalled = name;
    SetPhase(TPhase::Service);
    cancelled = false;
    SetButtonCaption(kButtonCancel, GetLanguageText(kCaptionCancel));
    SetButtonEnabled(kButtonCancel, true);
    m_updateClient->RequestUpdateFile(m_productGuid);
    ProcessMessagesUntil(m_commandDone);
    if (ApplicationTerminating()) return false;     // closed during the download: nothing more is said
    m_pageProgress->SetAnimation(TPageProgress::TAnimationShown::None);
    m_phase = TPhase::Waiting;              // cancel requested stays as it is
    cancelled = m_cancelRequested;
    if (cancelled) return false;
    // The service's own error goes before the look at the file: a file may exist although the
    // transfer failed, and it must not be passed on as complete.
    if (!m_serviceError.isEmpty()) {
        ShowMessage(GetLanguageText(kDownloadServiceFailed).arg(m_serviceError), kMessageError, kButtonsOK);
        return false;
    }
    // A command that ended without an error is still not taken as proof; the named file has to
    // exist.
    if (!m_downloadedFile.isEmpty() && QFileInfo(m_downloadedFile).isFile()) {
        path = m_downloadedFile;
        return true;
    }
    ShowMessage(GetLanguageText(kDownloadFailed), kMessageError, kButtonsOK);
    return false;
}

// Runs the whole download choice, from the status text to opening the file. Every way through it
// ends the program: by the call at the bottom, or because a close has already ended it.
void TWizard::DownloadAndRunUpdate()
{
    SetActivePage(m_pageProgress.get());
    m_pageProgress->SetProgress(0, 0);
    SetStatus(GetLanguageText(kStatusDownloading).arg(m_productName));
    // Still waiting for the user while the status shows: a close answered
    // Yes there ends the program before anything is requested.
    if (ApplicationTerminating()) return;
    SetHeaderSubtitle(GetLanguageText(kSubtitleDownloading));
    QString path;
    bool cancelled = false;
    // On false without a cancel, DownloadUpdate has shown the reason already, so no branch below
    // handles that case.
    const bool downloaded = DownloadUpdate(m_productName, path, cancelled);
    if (cancelled) {
        ShowMessage(GetLanguageText(kDownloadCancelled), kMessageWarning, kButtonsOK);
    } else if (downloaded) {
        SetStatus(GetLanguageText(kStatusInstalling).arg(m_productName));
        if (ApplicationTerminating()) return;   // closed while the status was shown: nothing is opened
        m_pageProgress->SetAnimation(TPageProgress::TAnimationShown::CopyFiles);
        m_nameBeingInstalled = m_productName;
        // A new phase, because a close during the check or the questions that follow gets a
        // different answer than one during the download.
        SetPhase(TPhase::StartingUpdate);
        SetButtonCaption(kButtonCancel, GetLanguageText(kCaptionCancel));
        SetButtonEnabled(kButtonCancel, true);
        OpenCheckedUpdate(path);
    }
    TerminateApplication();
}

// Returns false only when the file failed the check. The file is checked before the user is asked,
// so the question can state its kind and the matching checksum.
bool TWizard::OpenCheckedUpdate(const QString& path)
{
    QString kind;
    const TUpdateCheckResult result = CheckUpdateFile(path, m_onlineChecksum, kind);
    if (result != TUpdateCheckResult::Accepted) {
        // The file is removed before the message is shown, so the message's statement that it has
        // been deleted already holds. Emptying the member tells the destructor that nothing is
        // left to delete.
        QFile::remove(path);
        m_downloadedFile.clear();
        // Looks up the wording for this result; the table holds one row for each refusal.
        for (const RefusalRow& row : kRefusals) {
            if (row.result == result)
                ShowMessage(GetLanguageText(kUpdateRefused).arg(m_productName, GetLanguageText(*row.reason)),
                            kMessageError, kButtonsOK);
        }
        return false;
    }
    if (ShowMessage(GetLanguageText(kOpenCheckedUpdate).arg(m_productName, path, kind), kMessageConfirmation,
                    kButtonsYesNo) != kResultYes) {
        // Not wanted: the file goes now, and the user learns that it did
        // and what is left to do.
        QFile::remove(path);
        m_downloadedFile.clear();
        ShowMessage(GetLanguageText(kUpdateNotOpened).arg(m_productName, Version4(m_packageVersion)),
                    kMessageInformation, kButtonsOK);
        return true;
    }
    // A handler given in the environment replaces the desktop's own opening of the file, and its
    // answer counts in the same way.
    const bool opened = m_environment.openFile ? m_environment.openFile(path)
                                               : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!opened) {
        ShowMessage(GetLanguageText(kOpenFailed).arg(path), kMessageError, kButtonsOK);
        // The path stays in m_downloadedFile here, so the destructor deletes the file that could
        // not be opened.
        return true;
    }
    // The desktop's program reads the file after this program has ended:
    // it stays (the message named it) instead of being deleted at the end.
    m_downloadedFile.clear();
    // Without this the destructor would try to remove the folder that the desktop's program is
    // reading from.
    m_temporaryFolder.clear();
    return true;
}

// ---- installation and the device poll -----------------------------------------------------

void TWizard::InstallOnDevice()
{
    // Installs the package and stays here until there is an outcome. The version value on the
    // device serves as the signal: it is cleared first, and its return tells the poll that the
    // device is done. The result starts as uncertain, so an outcome nobody recorded is not
    // reported as a success.
    m_installDone = false;
    m_installResult = TFinishResult::Uncertain;
    m_installFailure.clear();
    // LockDevice has already shown the message and the finish page when it returns false. The lock
    // comes before the first write, so that another installation's values are not cleared.
    if (!LockDevice()) return;
    uint32_t error = 0;
    QvRapiRegDeleteValue(kMachineRoot, m_productKey, "Version", error);
    if (IsConnectionLost(error)) return TerminateApplication();
    // An absent value counts as cleared. One that stays would be read back
    // by the poll as the new installation's: nothing starts.
    if (error != qvlib::kQvOk) {
        const QString notCleared = GetLanguageText(kVersionNotCleared)
                                       .arg(m_productName, QString::fromStdString(qvlib::ErrorToStr(error)));
        // The same text serves for the message and for the finish page. The version is still in
        // place, so nothing has to be put back.
        return FailBeforeHandOver(notCleared, notCleared);
    }
    // A reason left by an earlier failed run must not end this one.
    QvRapiRegDeleteValue(kMachineRoot, m_productKey, kInstallErrorValue, error);
    // Other errors are passed over here, unlike for the version: only a lost link stops the
    // installation at this point.
    if (IsConnectionLost(error)) return TerminateApplication();

    // From the hand-over on, the device may install whatever this program
    // does: a close while the manager runs asks whether to stop it, one
    // during the poll whether to stop waiting, instead of ending the program
    // under it. Neither wait holds the event loop: the manager is looked at
    // from the poll's timer, so an answer takes effect at once.
    m_deviceInstaller.Begin(m_productKey);
    // Set before the manager starts, so that a close from then on is answered as one during an
    // installation. It also clears an earlier cancel request, which would end the loop below at
    // once.
    SetPhase(TPhase::Installing);
    const QString managerReport = m_temporaryFolder.isEmpty() ? QString() : m_temporaryFolder + kManagerReportName;
    // The manager hands the device's installation lock on to the device's
    // installer.
    if (m_appManager->Start(m_appManagerPath, m_ceIniPath, managerReport, m_installLock.Descriptor())) {
        // The smaller of the two intervals is used while the manager runs: with a poll interval of
        // 2000 ms it is looked at every 50 ms, with one of 10 ms every 10 ms.
        m_pollTimer->setInterval(std::min(kManagerLookMs, m_environment.pollIntervalMs));
        m_pollTimer->start();
    } else {
        // Goes through the common failure path, because the version has been cleared by now and
        // may have to be put back. It records an outcome, so the loop below does not wait.
        FailInstallation(GetLanguageText(kManagerNotStarted).arg(m_appManagerPath));
    }
    // Sleeps until an event arrives; timer ticks and the user's clicks both wake it. All three
    // conditions are changed by handlers that run inside processEvents, so they are looked at
    // again after each batch of events.
    while (!m_cancelRequested && !m_installDone && !ApplicationTerminating())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // A cancel ends the wait: the poll ends with it.
    m_pollTimer->stop();
    if (ApplicationTerminating()) return;
    // An answer that came after the installation ended changes nothing of
    // what the finish page reports.
    if (m_installDone) ShowFinish(m_installResult, m_installFailure);
    else StopWaiting();
}

// Called from PollTimer once the manager has ended. Exit code 0 means that the package was handed
// over and the wait goes on; any other code ends the installation with the best explanation at
// hand.
void TWizard::ApplicationManagerEnded()
{
    if (m_appManager->ExitCode() == 0) {
        // Handed over: from now on the device's answer is polled for.
        m_pollTimer->setInterval(m_environment.pollIntervalMs);
        // The time limit counts from the hand-over, so the time the manager took is not charged to
        // the device.
        m_pollStartMs = NowMs();
        return;
    }
    // Refused before anything reached the device: said at once.
    const QString said = m_appManager->Report();
    // The manager's own words are preferred; the exit code is shown only when it left none.
    if (!said.isEmpty()) return FailInstallation(GetLanguageText(kManagerReported).arg(said));
    // For a process ended by a signal, 128 is taken off to get the signal's number: 137 is shown
    // as signal 9. Other codes are shown as they are.
    const QString how = m_appManager->EndedBySignal()
                            ? GetLanguageText(kEndedBySignal).arg(m_appManager->ExitCode() - kSignalExitBase)
                            : GetLanguageText(kEndedWithCode).arg(m_appManager->ExitCode());
    FailInstallation(GetLanguageText(kManagerEndedSilently).arg(how));
}

// Settles what can be said after the user gave up. With the manager already gone the package had
// been handed over, and the outcome is left open. With the manager still running it is ended
// first, and only then is it decided whether the package got through.
void TWizard::StopWaiting()
{
    if (!m_appManager->Running())
        return ShowFinish(TFinishResult::Uncertain, GetLanguageText(kStoppedWaiting).arg(m_productName));
    m_appManager->End();
    // A manager that had handed the package over just before it was ended
    // leaves the device installing it.
    const bool handedOver =
        (!m_appManager->EndedBySignal() && m_appManager->ExitCode() == 0) || m_deviceInstaller.Began();
    // The version is not put back here: the device is still installing and will write its own.
    if (handedOver)
        return ShowFinish(TFinishResult::Uncertain, GetLanguageText(kHandOverStoppedLate).arg(m_productName));
    QString reason = GetLanguageText(kHandOverStopped).arg(m_productName);
    // The call can add a sentence to reason, so the finish page must get the text after it.
    const TFinishResult result = RollBackVersion(reason);
    // Looking at the device may have shown that the link is lost. The program is then ending and
    // no further page is shown.
    if (ApplicationTerminating()) return;
    ShowFinish(result, reason);
}

// For failures before the version was cleared: the device is as it was, so its state is only
// looked at and nothing is written back. ShowFinish releases the lock taken earlier.
void TWizard::FailBeforeHandOver(const QString& message, const QString& reason)
{
    ShowMessage(message, kMessageError, kButtonsOK);
    const TFinishResult result = CertainFailureResult();
    if (ApplicationTerminating()) return;
    ShowFinish(result, reason);
}

// Returns true only when this run holds the device's installation lock. Otherwise it tells the
// user and shows the finish page itself, so the caller has nothing left to do but return.
bool TWizard::LockDevice()
{
    std::string problem;
    QString reason;
    TFinishResult result = TFinishResult::NotInstalled;
    switch (m_installLock.Take(problem)) {
    case platform::DeviceInstallLock::Result::Taken:
        return true;
    case platform::DeviceInstallLock::Result::Busy:
        // The other installation's "Version" and files are its own: the
        // finish page says only that this one did not install.
        reason = GetLanguageText(kDeviceBusy).arg(m_productName);
        break;
    case platform::DeviceInstallLock::Result::Failed:
        reason = GetLanguageText(kDeviceNotLocked).arg(QString::fromStdString(problem));
        // Nobody else is known to be installing in this case, so the device can be asked whether
        // the earlier version is still there.
        result = CertainFailureResult();
        break;
    }
    ShowMessage(GetLanguageText(kInstallFailed).arg(m_productName) + "\n\n" + reason, kMessageError, kButtonsOK);
    // The message may have been up for a while; if the program is ending by now, no page is shown.
    if (!ApplicationTerminating()) ShowFinish(result, reason);
    return false;
}

// Common end of an installation that is known to have failed. The reason is taken by value because
// RollBackVersion may add to it, and the longer text goes to both the message and the finish page.
void TWizard::FailInstallation(QString reason)
{
    const TFinishResult result = RollBackVersion(reason);
    // The outcome is recorded even when the program is ending, so that PollTimer does not start
    // the timer again; only the message is left out.
    if (ApplicationTerminating()) return EndPoll(result, reason);
    ShowMessage(GetLanguageText(kInstallFailed).arg(m_productName) + "\n\n" + reason, kMessageError, kButtonsOK);
    // Recorded after the message has been answered. The finish page appears when control is back
    // in InstallOnDevice, which reads the recorded values.
    EndPoll(result, reason);
}

void TWizard::ShowFinish(TFinishResult result, const QString& reason)
{
    // The wait is over: this wizard changes nothing more on the device.
    m_installLock.Release();
    // The page gets its result before it becomes active, so it does not appear with old contents.
    // The phase comes last and lets the next close through without a question.
    m_pageFinish->SetResult(result, reason);
    SetActivePage(m_pageFinish.get());
    SetPhase(TPhase::Finished);
}

// Tells what a failed run left on the device by looking for the program file again instead of
// relying on what was read at the start. Without an earlier installation there is nothing to look
// for. A lost link ends the program and gives NotInstalled, so callers test ApplicationTerminating
// before they use the result.
TFinishResult TWizard::CertainFailureResult()
{
    if (!m_deviceInfo.installed) return TFinishResult::NotInstalled;
    uint32_t error = 0;
    const bool programThere = QvRapiFileExists(m_deviceInfo.rootFolder + m_programFileName, error);
    if (IsConnectionLost(error)) TerminateApplication();
    return programThere && error == qvlib::kQvOk ? TFinishResult::EarlierVersionKept : TFinishResult::NotInstalled;
}

// Puts the cleared version back, but only if the earlier program is still there: a version without
// its program would describe an installation that does not exist. When the write fails the result
// stays the same and the reason says so.
TFinishResult TWizard::RollBackVersion(QString& reason)
{
    const TFinishResult result = CertainFailureResult();
    if (result != TFinishResult::EarlierVersionKept || ApplicationTerminating()) return result;
    const uint32_t error = RestoreDeviceVersion();
    // A lost link adds nothing to the reason, as IsConnectionLost shows a message of its own.
    if (error != qvlib::kQvOk && !IsConnectionLost(error))
        reason += GetLanguageText(kVersionNotRestored).arg(QString::fromStdString(qvlib::ErrorToStr(error)));
    return result;
}

// One tick of the wait. While the manager runs it only checks on the manager; afterwards it looks
// for the version, then for an error the device left, then for an installer that has stopped, and
// last at the time limit. An outcome goes to EndPoll, and a lost link ends the program.
void TWizard::PollTimer()
{
    // Stopped at once and started again only where the wait goes on. A message box opened below
    // handles events too, and a running timer would then call this function again inside itself.
    m_pollTimer->stop();
    if (m_appManager->Running()) {
        if (m_appManager->Ended()) ApplicationManagerEnded();
        // A manager that failed has already had its outcome recorded. One that succeeded has only
        // changed the interval, and the next tick takes the path below.
        if (!m_installDone) m_pollTimer->start();
        return;
    }
    uint32_t error = 0;
    // This value was cleared before the installation began, so a read that succeeds means that the
    // device has written it since.
    const uint32_t value = QvRapiRegReadDWORD(kMachineRoot, m_productKey, "Version", error);
    if (error != qvlib::kQvOk) {
        if (IsConnectionLost(error)) {
            m_installDone = true;
            TerminateApplication();
            return;
        }
        // This read puts its own result in error, which is why the link is tested a second time.
        const QString deviceSaid = ReadInstallError(error);
        if (IsConnectionLost(error)) {
            m_installDone = true;
            TerminateApplication();
            return;
        }
        // A reason left by the device is final: there is no need to wait for the time limit.
        if (!deviceSaid.isEmpty()) return FailInstallation(GetLanguageText(kDeviceReported).arg(deviceSaid));
        if (DeviceInstallerEnded()) return;
        // Reached only when neither a version, nor an error, nor an end of the installer was
        // found. A start at 5000 ms with a limit of 600000 ms times out at 605000 ms.
        if (NowMs() - m_pollStartMs >= m_environment.pollLimitMs) {
            // Whole minutes for the message: 600000 ms reads as 10, and 90000 ms as 1.
            const int64_t minutes = m_environment.pollLimitMs / 60000;
            QString timedOut = GetLanguageText(kPollTimedOut).arg(m_productName).arg(minutes);
            // An installation that never began left the files as they were.
            if (!m_deviceInstaller.Began()) RollBackVersion(timedOut);
            ShowMessage(timedOut, kMessageError, kButtonsOK);
            // Uncertain even after the version was put back, because the device gave no answer.
            EndPoll(TFinishResult::Uncertain, timedOut);
            return;
        }
        m_pollTimer->start();
        return;
    }
    // The installation may have changed the folder, so the one read during the checks is replaced.
    QvRapiRegReadString(kMachineRoot, m_productKey, "RootDir", QString(), error, m_deviceInfo.rootFolder);
    if (IsConnectionLost(error)) {
        m_installDone = true;
        TerminateApplication();
        return;
    }
    // Only the package's own version proves that this installation went through. Any other value
    // means that something else was recorded, and the result stays open.
    EndPoll(value == m_packageVersion ? TFinishResult::Installed : TFinishResult::Uncertain);
}

// Returns true when the wait is over, with the outcome recorded or the program ending; PollTimer
// must then not start the timer again. False means that the installer gave no sign of having
// ended.
bool TWizard::DeviceInstallerEnded()
{
    QString deviceSaid;
    switch (m_deviceInstaller.Look(deviceSaid)) {
    case TDeviceInstallerWatch::TEnd::None:
        return false;
    case TDeviceInstallerWatch::TEnd::Failed:
        // The installer's own report gets the same wording as a reason read from the registry.
        FailInstallation(GetLanguageText(kDeviceReported).arg(deviceSaid));
        return true;
    case TDeviceInstallerWatch::TEnd::WithoutReport:
        break;
    }
    // A swap of the files under way when it stopped leaves the earlier
    // installation's files set aside: what the device holds is then neither
    // release, and its next installation puts it right.
    QString reason = GetLanguageText(kInstallerEndedSilently);
    uint32_t error = 0;
    QString installFolder = m_deviceInfo.rootFolder;
    // The suffix belongs to the folder's name, not to something inside it: a root folder ending in
    // "App\" is looked for as "App.previous". Without the chop the path would point into the
    // folder.
    if (installFolder.endsWith('\\')) installFolder.chop(1);
    const bool halfDone = !installFolder.isEmpty() && QvRapiDirExists(installFolder + kSetAsideSuffix, error);
    if (IsConnectionLost(error)) {
        m_installDone = true;
        TerminateApplication();
        return true;
    }
    // Nothing was left set aside, so the usual failure path can judge the device by its program
    // file and put the version back.
    if (!halfDone) {
        FailInstallation(reason);
        return true;
    }
    reason += GetLanguageText(kInstallerLeftItHalfDone).arg(m_productName);
    ShowMessage(GetLanguageText(kInstallFailed).arg(m_productName) + "\n\n" + reason, kMessageError, kButtonsOK);
    // The version is deliberately not put back: recording the earlier release would claim a
    // complete installation where the files are half swapped.
    EndPoll(TFinishResult::Uncertain, reason);
    return true;
}

// The text is trimmed, so a value holding only blanks counts as no report. The caller has to look
// at error for a lost link, since that may leave the text empty too.
QString TWizard::ReadInstallError(uint32_t& error) const
{
    QString text;
    QvRapiRegReadString(kMachineRoot, m_productKey, kInstallErrorValue, QString(), error, text);
    return text.trimmed();
}

uint32_t TWizard::RestoreDeviceVersion()
{
    // Only a value that was there before the installation cleared it.
    if (m_deviceInfo.deviceVersion == 0) return qvlib::kQvOk;
    uint32_t error = 0;
    // Writes the version read during the checks. Errors go back to RollBackVersion, which words
    // them.
    QvRapiRegWriteDWORD(kMachineRoot, m_productKey, "Version", m_deviceInfo.deviceVersion, error);
    return error;
}

// Only records the outcome and shows nothing. The flag ends the loop in InstallOnDevice, which
// then passes the two values to the finish page, so the page change does not happen inside a timer
// call.
void TWizard::EndPoll(TFinishResult result, const QString& reason)
{
    m_installDone = true;
    m_installResult = result;
    m_installFailure = reason;
}

bool TWizard::PollTimerActive() const { return m_pollTimer->isActive(); }
// True from the start of the manager until its end has been noticed.
bool TWizard::HandingOver() const { return m_appManager->Running(); }

// Every device call's error goes through here, and true means that the caller has to give up. The
// message appears only the first time, so several failing calls in a row do not show it again.
// Ending the program is left to the caller.
bool TWizard::IsConnectionLost(uint32_t error)
{
    if (error != qvlib::kQvErrLinkLost) return false;
    if (!m_linkLostShown) {
        m_linkLostShown = true;
        // Padded to eight digits, as such codes are usually written: 0x274C is shown as 0000274C.
        const QString code = QString::number(qvlib::RapiGetLastErrorCode(), 16).toUpper().rightJustified(8, '0');
        ShowMessage(GetLanguageText(kLinkLost).arg(code), kMessageError, kButtonsOK);
    }
    return true;
}

// ---- phases and the close query --------------------------------------------------------------

void TWizard::SetPhase(TPhase phase)
{
    // A cancel belongs to the phase in which it was asked for, so each new phase starts without
    // one. Code that still has to read the request sets m_phase directly, as DownloadUpdate does.
    m_phase = phase;
    m_cancelRequested = false;
}

// Answers an attempt to close according to what is going on. Where closing cannot harm the device,
// Yes closes the program; during an installation, Yes only asks the running wait to stop, and the
// finish page follows.
void TWizard::CloseQuery(bool& allow)
{
    switch (m_phase) {
    case TPhase::Waiting:
        allow = ShowMessage(GetLanguageText(kNotFinished), kMessageConfirmation, kButtonsYesNo) == kResultYes;
        return;
    case TPhase::Finished:
        allow = true;
        return;
    case TPhase::StartingUpdate:
        SetStatus(GetLanguageText(kStatusCancelled).arg(m_nameBeingInstalled));
        [[fallthrough]];
    case TPhase::Installing:
        // While the application manager hands the package over nothing has
        // reached the device, and stopping stops the manager; after that the
        // device goes on installing whatever this program does: the user
        // decides, knowing which, whether to stop waiting.
        if (ShowMessage(GetLanguageText(m_appManager->Running() ? kStopHandOver : kStopWaiting).arg(m_productName),
                        kMessageConfirmation, kButtonsYesNo | kButtonsDefaultNo) != kResultYes) {
            allow = false;
            return;
        }
        // The close itself is refused: the loop in InstallOnDevice sees the request, clears up and
        // shows the finish page, from which the user can close.
        m_cancelRequested = true;
        allow = false;
        // The request is already on its way, so the button is disabled until the next page.
        SetButtonEnabled(kButtonCancel, false);
        return;
    case TPhase::CheckingDevice:
    case TPhase::UpdateCheck:
    case TPhase::Service:
        // The checks only read and a download changes only this run's
        // folder, so nothing has changed on the device: closing closes,
        // asked as while the user chooses; No lets the check or the download
        // go on. (Abort does nothing while the device is checked: no request
        // is out; an aborted download's file is deleted.)
        allow = ShowMessage(GetLanguageText(kNotFinished), kMessageConfirmation, kButtonsYesNo) == kResultYes;
        if (allow) {
            // Both lines are needed to end the wait: Abort stops the request, and the flag
            // releases ProcessMessagesUntil even if no callback follows.
            m_updateClient->Abort();
            m_commandDone = true;
        }
        return;
    }
}

// ---- helpers ----------------------------------------------------------------------------------

int TWizard::ShowMessage(const QString& text, uint8_t messageType, TMessageButtons buttons)
{
    // A handler in the environment takes the place of the message box, and its return value is
    // treated as the user's answer.
    if (m_environment.showMessage) return m_environment.showMessage(text, messageType, buttons);
    return ShowMessageBox(text, messageType, buttons);
}

void TWizard::SetStatus(const QString& text)
{
    // The status is shown on the progress page. Callers test ApplicationTerminating afterwards,
    // because the user may close the wizard while the text is being shown.
    m_pageProgress->SetStatus(text);
}

void TWizard::ProcessMessagesUntil(const bool& done)
{
    while (!done && !ApplicationTerminating()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

int64_t TWizard::NowMs() const
{
    // A clock from the environment replaces the steady one. It has to count in milliseconds and
    // must not run backwards, as the poll's limit is the difference between two readings.
    return m_environment.clockMs ? m_environment.clockMs() : SteadyMs();
}

} // namespace setup

// The installer wizard driven offscreen on the assembled package, against a
// private device root: the whole installation chain on one machine (wizard
// -> CeAppMgr -> vaerlo-ce-installer -> setup library -> the program's "-d"
// -> "Version" -> wizard), then the table of what goes wrong, the update
// offer and the package description's checks.
//
// Each run gets its own program folder: hard links to the package's files,
// so that a row can replace one (a link is removed first, never written
// through). The update service is a loopback stand-in; message boxes are
// answered by the test; opening an update is recorded, never done; the poll
// runs every few milliseconds with a clock the row chooses.
#include "desktop-installer/Installer/QvAppInit.h"
#include "desktop-installer/Installer/QvMsgBox.h"
#include "desktop-installer/Installer/TFormMainVaerlo4MobileSetup.h"
#include "desktop-installer/Installer/TPUSClient.h"
#include "desktop-installer/Installer/TPageFinish.h"
#include "desktop-installer/Installer/TPageSelectType.h"
#include "desktop-installer/Installer/TWizard.h"
#include "desktop-installer/QvLib/QvLibRapi.h"
#include "platform/Processes.h"
#include "platform/Registry.h"

#include "tests/support/TempDeviceRoot.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>
#include <unistd.h>

using namespace setup;

#ifdef QV_PACKAGE_DIR

namespace {

constexpr uint32_t kPackageVersion = 0x04000700;      // 4.0.7.0, the build's version
constexpr char kProductGuid[] = "{5B3E8C27-9A41-4D6F-B21C-7E930A5DC468}";
const std::u16string kDeviceProductKey = u"Software\\Quorvane\\Vaerlo\\4R Mobile";
const std::string kInstalledProgram = "Program Files/Vaerlo 4R Mobile/Vaerlo 4R Mobile.exe";

// ---- the surroundings of one run ---------------------------------------------------

// An environment variable set for the run, put back afterwards.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable()
    {
        if (m_old) setenv(m_name, m_old->c_str(), 1);
        else unsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

void WriteText(const std::string& path, const std::string& text, bool executable = false)
{
    std::filesystem::remove(path);                  // never through a hard link to the build
    std::ofstream(path, std::ios::binary) << text;
    if (executable) std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// The program folder of one run: hard links to the assembled package.
class ProgramFolder {
public:
    ProgramFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vaerlo-setup-XXXXXX").string();
        m_path = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
        std::filesystem::copy(QV_PACKAGE_DIR, m_path,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::create_hard_links);
    }
    ~ProgramFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    std::string Path(const std::string& relative) const { return m_path + "/" + relative; }
    const std::string& Path() const { return m_path; }

    // setup.ini with one line replaced (by key) or removed (empty value).
    void SetSetupValue(const std::string& key, const std::string& value) const
    {
        std::ifstream in(Path("setup.ini"));
        std::string text;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind(key + "=", 0) == 0) line = key + "=" + value;
            text += line + "\n";
        }
        in.close();
        WriteText(Path("setup.ini"), text);
    }

    // The device's installer, run through a script that logs its output and
    // marks its end, so that a run knows when the device side has settled.
    void MarkInstallerEnd() const
    {
        WriteText(Path("installer-wrapper"),
                  "#!/bin/sh\n\"" + Path("vaerlo-ce-installer") + "\" \"$@\" >\"" + Path("installer.log") +
                      "\" 2>&1\ntouch \"" + Path("installer-ended") + "\"\n",
                  true);
    }
    bool InstallerStarted() const { return std::filesystem::exists(Path("installer.log")); }
    bool InstallerEnded() const { return std::filesystem::exists(Path("installer-ended")); }
    // When one was started: at most 30 s, checked every 10 ms.
    void WaitForInstallerEnd() const
    {
        for (int waited = 0; InstallerStarted() && !InstallerEnded() && waited < 3000; ++waited) usleep(10000);
    }
    // The device installer's output.
    std::string InstallerLog() const
    {
        std::ifstream in(Path("installer.log"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string m_path;
};

// The update service on the loopback interface: the version request gets
// one record (or a failure status), the update-file request one file.
class UpdateServiceStandIn {
public:
    UpdateServiceStandIn()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { Serve(*socket); });
        });
    }
    QString Url() const { return QString("http://127.0.0.1:%1/pus/pus.php").arg(m_server.serverPort()); }

    // The record's version; checksumField: the text 4 field ("" none).
    void OfferVersion(const std::string& version, const std::string& checksumField,
                      const std::string& guid = kProductGuid)
    {
        m_versionReply = "0\n" + guid + "\n" + version +
                         "\n2026-12-17 10:00:00\n2026-12-17 10:00:00\n\n0\nrelease notes\n\n" + checksumField +
                         "\n0\n\xFF";
    }
    void OfferFile(const std::string& name, const QByteArray& bytes)
    {
        m_fileReply = "0\n" + name + "\n" + std::to_string(bytes.size()) + "\n" + bytes.toStdString();
    }
    int Requests() const { return m_requests; }

private:
    void Serve(QTcpSocket& socket)
    {
        QByteArray& request = m_pending[&socket];
        request += socket.readAll();
        const qsizetype headerEnd = request.indexOf("\r\n\r\n");
        if (headerEnd < 0) return;
        const qsizetype lengthAt = request.toLower().indexOf("content-length:");
        const int length =
            request.mid(lengthAt + 15, request.indexOf("\r\n", lengthAt) - lengthAt - 15).trimmed().toInt();
        if (request.size() < headerEnd + 4 + length) return;
        ++m_requests;
        // "d=" and the scrambled body: "c=vi2..." or "c=uf...", the
        // command's first letter tells them apart.
        const QByteArray hex = request.mid(headerEnd + 4 + 2, length - 2);
        const char command = static_cast<char>(hex.mid(4, 2).toInt(nullptr, 16) ^ TPUSClient::kDefaultScrambleKey);
        const std::string body = command == 'v' ? m_versionReply : m_fileReply;
        socket.write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n"
                     "Content-Length: " + QByteArray::number(static_cast<qsizetype>(body.size())) + "\r\n\r\n");
        socket.write(QByteArray::fromStdString(body));
        socket.flush();
        socket.disconnectFromHost();
        m_pending.erase(&socket);
    }

    QTcpServer m_server;
    std::map<QTcpSocket*, QByteArray> m_pending;
    std::string m_versionReply = std::string("0\n") + kProductGuid + "\n4.0.7.0\n2026-12-17 10:00:00\n"
                                 "2026-12-17 10:00:00\n\n0\n\n\n\n0\n\xFF";
    std::string m_fileReply = "7\n";
    int m_requests = 0;
};

// What the user saw and answered.
struct MessageLog {
    std::vector<std::string> texts;
    std::deque<int> answers;            // for questions; Yes when none is left

    int Show(const QString& text, uint8_t, TMessageButtons buttons)
    {
        texts.push_back(text.toStdString());
        if (buttons == kButtonsOK) return kResultOK;
        if (answers.empty()) return kResultYes;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// One run of the installer: device root with the link marker, program
// folder, update service, and the wizard on its main form.
class WizardRun {
public:
    WizardRun()
        : m_deviceVariable("VAERLO_DEVICE", m_device.Path()),
          m_managerVariable("VAERLO_CEAPPMGR", m_folder.Path("CeAppMgr")),
          m_installerVariable("VAERLO_CE_INSTALLER", m_folder.Path("installer-wrapper"))
    {
        m_folder.MarkInstallerEnd();
        ResetApplicationTerminating();
        platform::RegistryForgetCache();
        qvlib::RapiDisconnect();
        Plug();
        environment.programFolder = QString::fromStdString(m_folder.Path() + "/");
        environment.showMessage = [this](const QString& text, uint8_t type, TMessageButtons buttons) {
            return messages.Show(text, type, buttons);
        };
        environment.openFile = [this](const QString& path) {
            opened.push_back(path.toStdString());
            return true;
        };
        environment.pollIntervalMs = 5;
        environment.pollLimitMs = 60000;        // a broken chain fails the test instead of hanging it
    }
    ~WizardRun()
    {
        m_form.reset();
        // The device's installer runs detached and may still be tidying up
        // (the previous installation) after "Version" came: the device root
        // goes only after it ended.
        m_folder.WaitForInstallerEnd();
        qvlib::RapiDisconnect();
        ResetApplicationTerminating();
        platform::RegistryForgetCache();
    }
    WizardRun(const WizardRun&) = delete;
    WizardRun& operator=(const WizardRun&) = delete;

    void Plug() const { m_device.MakeFile(std::string(qvlib::kDeviceLinkMarker), ""); }
    void Unplug() const { std::filesystem::remove(m_device.Host(std::string(qvlib::kDeviceLinkMarker))); }
    const TempDeviceRoot& Device() const { return m_device; }
    const ProgramFolder& Folder() const { return m_folder; }
    UpdateServiceStandIn& Service() { return m_service; }

    // The main form with the wizard; the update client asks the stand-in.
    TWizard& Start()
    {
        m_form = std::make_unique<TFormMainVaerlo4MobileSetup>(nullptr, environment);
        m_form->show();
        Wizard().UpdateClient().SetURL(m_service.Url());
        return Wizard();
    }
    TWizard& Wizard() const { return m_form->Wizard(); }
    void Next() const { Wizard().GetButton(TCustomWizard::kButtonNext)->click(); }
    QString LabelInfo() const { return Wizard().PageSelectType().LabelInfo()->text(); }
    QString FinishText() const { return Wizard().PageFinish().LabelStatus()->text(); }

    void SetDeviceString(const std::u16string& name, const std::u16string& text) const
    {
        platform::RegistryKey key = 0;
        ASSERT_EQ(platform::RegistryCreateKey(platform::kRegistryMachineRoot, kDeviceProductKey, key), 0u);
        const std::u16string value = text + u'\0';
        platform::RegistrySetValue(key, name, platform::kRegSz, value.data(), static_cast<uint32_t>(value.size() * 2));
        platform::RegistryCloseKey(key);
    }
    void SetDeviceVersion(uint32_t version) const
    {
        platform::RegistryKey key = 0;
        ASSERT_EQ(platform::RegistryCreateKey(platform::kRegistryMachineRoot, kDeviceProductKey, key), 0u);
        platform::RegistrySetValue(key, u"Version", platform::kRegDword, &version, 4);
        platform::RegistryCloseKey(key);
    }
    // "Version" on the device as a new process would read it; nullopt when absent.
    std::optional<uint32_t> DeviceVersion() const
    {
        platform::RegistryForgetCache();
        platform::RegistryKey key = 0;
        if (platform::RegistryOpenKey(platform::kRegistryMachineRoot, kDeviceProductKey, platform::kKeyRead, key) != 0)
            return std::nullopt;
        uint32_t value = 0, size = 4, type = 0;
        const bool found = platform::RegistryQueryValue(key, u"Version", &type, &value, size) == 0;
        platform::RegistryCloseKey(key);
        return found ? std::optional<uint32_t>(value) : std::nullopt;
    }

    TWizardEnvironment environment;
    MessageLog messages;
    std::vector<std::string> opened;

private:
    TempDeviceRoot m_device;
    ProgramFolder m_folder;
    ScopedVariable m_deviceVariable;
    ScopedVariable m_managerVariable;
    ScopedVariable m_installerVariable;
    UpdateServiceStandIn m_service;
    std::unique_ptr<TFormMainVaerlo4MobileSetup> m_form;
};

// The installed program, started on the device root with "-d": its exit
// code (the packed version).
int32_t RunInstalledProgram(const TempDeviceRoot& device)
{
    platform::ProcessStart start;
    start.arguments = {"-d"};
    start.environment = {"VAERLO_DEVICE=" + device.Path()};
    platform::Process* process = nullptr;
    if (platform::StartProcess(device.Host(kInstalledProgram), start, process) != platform::kErrorNone) return -1;
    int32_t code = -1;
    platform::WaitForProcess(process, platform::kWaitForever, code);
    platform::CloseProcess(process);
    return code;
}

std::string Sha256Field(const QByteArray& bytes)
{
    return "sha256:" + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

} // namespace

// ---- the chain ----------------------------------------------------------------------------

TEST(InstallerChain, InstallsThePackageAndTheProgramReportsItsVersion)
{
    WizardRun run;
    TWizard& wizard = run.Start();
    EXPECT_EQ(wizard.ActivePage(), &wizard.PageWelcome());
    EXPECT_EQ(wizard.HeaderTitle().text(), "Vaerlo 4R Mobile (4.0.7.0)");

    run.Next();                                     // the checks, then the choice
    ASSERT_EQ(wizard.ActivePage(), &wizard.PageSelectType()) << (run.messages.texts.empty() ? "" : run.messages.texts[0]);
    EXPECT_EQ(run.LabelInfo(), "Vaerlo 4R Mobile (4.0.7.0) is currently not installed on your PDA. What would you like to do?");
    EXPECT_EQ(wizard.PageSelectType().RadioUpdate()->text(), "No update available.");
    EXPECT_EQ(run.Service().Requests(), 1);

    run.Next();                                     // CeAppMgr, the device's installer, the poll
    ASSERT_EQ(wizard.ActivePage(), &wizard.PageFinish());
    EXPECT_TRUE(run.messages.texts.empty()) << run.messages.texts[0];
    EXPECT_TRUE(wizard.InstallSuccess());
    EXPECT_EQ(run.FinishText(), "Vaerlo 4R Mobile was successfully installed to your PDA.");
    EXPECT_EQ(wizard.Phase(), TWizard::TPhase::Finished);
    EXPECT_FALSE(wizard.PollTimerActive());
    EXPECT_EQ(wizard.DeviceInfo().rootFolder, "\\Program Files\\Vaerlo 4R Mobile");
    EXPECT_EQ(run.DeviceVersion(), kPackageVersion);
    run.Folder().WaitForInstallerEnd();
    EXPECT_NE(run.Folder().InstallerLog().find("Version = 0x04000700"), std::string::npos) << run.Folder().InstallerLog();

    // What was installed runs on that device and reports the same version.
    EXPECT_TRUE(run.Device().Exists("Program Files/Vaerlo 4R Mobile/GUI"));
    EXPECT_TRUE(run.Device().Exists("Program Files/Vaerlo 4R Mobile/Sounds/GPS lost.wav"));
    EXPECT_EQ(RunInstalledProgram(run.Device()), static_cast<int32_t>(kPackageVersion));

    // Close ends the program without a question.
    EXPECT_TRUE(wizard.CanClose());
    EXPECT_TRUE(ApplicationTerminating());
}

// ---- what goes wrong ------------------------------------------------------------------------

namespace {

const std::string kUnsupportedTail = ".\n\nThis software needs at least Windows Mobile 2003.";

// The checks stop the installer (or let it go on to the choice).
struct CheckRow {
    const char* name;
    std::function<void(WizardRun&)> prepare;
    std::string message;            // empty: no message, the choice follows
};

void SetSystem(WizardRun& run, int platformId, int major)
{
    run.Device().MakeFile("device-profile.txt", "[System]\nPlatformId = " + std::to_string(platformId) +
                                                    "\nMajorVersion = " + std::to_string(major) +
                                                    "\nMinorVersion = 20\nBuildNumber = 1235\n");
}

// A program file that stands in for another program (a script).
void ReplaceWithScript(const std::string& path, const std::string& body)
{
    WriteText(path, "#!/bin/sh\n" + body + "\n", true);
}

} // namespace

TEST(InstallerChain, DeviceChecks)
{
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
        ReplaceWithScript(run.Folder().Path("CeAppMgr"), "rm -f \"$VAERLO_DEVICE/desktop-link\"");
        TWizard& wizard = run.Start();
        run.Next();
        run.Next();
        EXPECT_EQ(run.messages.texts, std::vector<std::string>{lost});
        EXPECT_TRUE(ApplicationTerminating());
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
        std::optional<uint32_t> version;
        std::string labelInfo;
        bool asksBeforeInstalling;
    };
    const std::string notInstalled =
        "Vaerlo 4R Mobile (4.0.7.0) is currently not installed on your PDA. What would you like to do?";
    const std::string unknown = "Vaerlo 4R Mobile was found on your PDA, but setup was unable to determine it's "
                                "version. What would you like to do?";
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
        run.Device().MakeFolder("Program Files/Vaerlo 4R Mobile");
        if (row.programFile) run.Device().MakeFile(kInstalledProgram, "program");
        if (row.version) run.SetDeviceVersion(*row.version);
        run.environment.pollIntervalMs = 0;
        run.environment.pollLimitMs = 0;        // the first poll ends the wait
        TWizard& wizard = run.Start();
        run.Next();
        EXPECT_EQ(run.LabelInfo().toStdString(), row.labelInfo);
        run.messages.answers = {kResultNo};
        run.Next();
        EXPECT_EQ(wizard.ActivePage(), row.asksBeforeInstalling ? static_cast<TWizardPage*>(&wizard.PageSelectType())
                                                                 : &wizard.PageFinish());
        EXPECT_EQ(run.messages.texts.size(), 1u);   // the question, or the poll's limit
    }
}

TEST(InstallerChain, SetupFailureEndsThePollAtItsTimeLimit)
{
    WizardRun run;
    // The program cannot tell its version: the setup library fails and the
    // device's installer removes the package again; "Version" never comes.
    ReplaceWithScript(run.Folder().Path("Vaerlo 4R Mobile/Vaerlo 4R Mobile.exe"), "exit 0");
    // The clock stands still until the device's installer has ended, then
    // moves a whole limit with every reading. (A clock that only jumped once
    // never timed out when the detached installer ended before the wizard
    // took the poll's start time.)
    run.environment.pollLimitMs = TWizardEnvironment::kPollLimitMs;
    run.environment.clockMs = [&run, limits = int64_t{0}]() mutable {
        return run.Folder().InstallerEnded() ? ++limits * TWizardEnvironment::kPollLimitMs : int64_t{0};
    };
    TWizard& wizard = run.Start();
    run.Next();
    run.Next();
    EXPECT_EQ(run.messages.texts,
              std::vector<std::string>{"The PDA did not finish the setup of Vaerlo 4R Mobile within 10 minutes.\n\n"
                                       "Check the PDA and its connection, then start this program again."});
    EXPECT_EQ(wizard.ActivePage(), &wizard.PageFinish());
    EXPECT_EQ(run.FinishText(), "Vaerlo 4R Mobile may not be successfully installed to your PDA.");
    EXPECT_FALSE(wizard.PollTimerActive());
    EXPECT_FALSE(run.DeviceVersion().has_value());
    EXPECT_FALSE(run.Device().Exists(kInstalledProgram));       // rolled back on the device
}

TEST(InstallerChain, VersionMismatchIsNoSuccess)
{
    WizardRun run;
    run.Folder().SetSetupValue("Version", "4.0.8.0");       // the package claims more than the program reports
    TWizard& wizard = run.Start();
    run.Next();
    run.Next();
    EXPECT_TRUE(run.messages.texts.empty());
    EXPECT_EQ(wizard.ActivePage(), &wizard.PageFinish());
    EXPECT_FALSE(wizard.InstallSuccess());
    EXPECT_EQ(run.FinishText(), "Vaerlo 4R Mobile may not be successfully installed to your PDA.");
    EXPECT_EQ(run.DeviceVersion(), kPackageVersion);
}

TEST(InstallerChain, OlderVersionQuestion)
{
    WizardRun run;
    run.SetDeviceString(u"RootDir", u"\\Program Files\\Vaerlo 4R Mobile");
    run.Device().MakeFile(kInstalledProgram, "newer program");
    run.SetDeviceVersion(0x04000800);
    TWizard& wizard = run.Start();
    run.Next();
    EXPECT_EQ(run.LabelInfo(), "Vaerlo 4R Mobile (v4.0.8.0) was found on your PDA. What would you like to do?");

    const std::string question =
        "The installed version is more recent than the version you want to install. It is recommended to keep the "
        "installed version.\n\nDo you still want to install the older version?";
    run.messages.answers = {kResultNo};
    run.Next();
    EXPECT_EQ(run.messages.texts, std::vector<std::string>{question});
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

TEST(InstallerChain, ApplicationManagerThatCannotStart)
{
    WizardRun run;
    WriteText(run.Folder().Path("CeAppMgr"), "#!/nonexistent/interpreter\n", true);
    TWizard& wizard = run.Start();
    run.Next();
    run.Next();
    EXPECT_EQ(run.messages.texts, std::vector<std::string>{"Installing Vaerlo 4R Mobile failed."});
    EXPECT_EQ(wizard.ActivePage(), &wizard.PageInstall());
    EXPECT_FALSE(wizard.PollTimerActive());
    EXPECT_TRUE(wizard.GetButton(TCustomWizard::kButtonCancel)->isEnabled());
    EXPECT_FALSE(ApplicationTerminating());
}

// The device keeps "Version" (a read-only registry): the installation must
// not start, since the poll would read the old value back as success.
TEST(InstallerChain, VersionThatCannotBeClearedStopsTheInstallation)
{
    WizardRun run;
    run.SetDeviceString(u"RootDir", u"\\Program Files\\Vaerlo 4R Mobile");
    run.Device().MakeFile(kInstalledProgram, "installed program");
    run.SetDeviceVersion(kPackageVersion);
    TWizard& wizard = run.Start();
    run.Next();
    ASSERT_EQ(wizard.ActivePage(), &wizard.PageSelectType());
    platform::SetRegistrySaveHook(
        [](void*, platform::SystemError& error) {
            error = platform::kErrorAccessDenied;
            return true;
        },
        nullptr);
    run.Next();
    platform::SetRegistrySaveHook(nullptr, nullptr);
    EXPECT_EQ(run.messages.texts,
              std::vector<std::string>{"The installed version of Vaerlo 4R Mobile cannot be cleared on the PDA: The "
                                       "registry of the device could not be read or written.\n\n"
                                       "The installation has not been started; the PDA was not changed."});
    EXPECT_FALSE(run.Folder().InstallerStarted());
    EXPECT_FALSE(wizard.InstallSuccess());
    EXPECT_NE(wizard.ActivePage(), &wizard.PageFinish());
    EXPECT_TRUE(wizard.GetButton(TCustomWizard::kButtonCancel)->isEnabled());
    EXPECT_EQ(run.DeviceVersion(), kPackageVersion);
    EXPECT_EQ(run.Device().ReadFile(kInstalledProgram), "installed program");
}

TEST(InstallerChain, CancelWhilePollingStopsThePoll)
{
    WizardRun run;
    ReplaceWithScript(run.Folder().Path("CeAppMgr"), "exit 0");     // the device never answers
    TWizard& wizard = run.Start();
    run.Next();
    QTimer closeRequest;                    // the user's close request once the poll runs
    QObject::connect(&closeRequest, &QTimer::timeout, [&] {
        if (wizard.Phase() == TWizard::TPhase::Installing && wizard.PollTimerActive()) {
            EXPECT_FALSE(wizard.CanClose());
        }
    });
    closeRequest.start(5);
    run.Next();
    closeRequest.stop();
    EXPECT_TRUE(run.messages.texts.empty());
    EXPECT_EQ(wizard.ActivePage(), &wizard.PageFinish());
    EXPECT_EQ(run.FinishText(), "Vaerlo 4R Mobile may not be successfully installed to your PDA.");
    EXPECT_FALSE(wizard.PollTimerActive());
    EXPECT_FALSE(ApplicationTerminating());
    EXPECT_TRUE(wizard.CanClose());         // finished: no question
}

TEST(InstallerChain, PollTimeLimitOnAFakeClock)
{
    WizardRun run;
    ReplaceWithScript(run.Folder().Path("CeAppMgr"), "exit 0");
    int64_t now = 0;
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
    EXPECT_GE(now, 2 * 60 * 1000);
    EXPECT_LE(now, 2 * 60 * 1000 + 2000);
}

TEST(InstallerChain, CloseQuestionWhileWaitingForTheUser)
{
    WizardRun run;
    TWizard& wizard = run.Start();
    run.Next();
    ASSERT_EQ(wizard.Phase(), TWizard::TPhase::Waiting);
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

const QByteArray kZip("PK\x03\x04" "update archive", 18);
const QByteArray kTarGz("\x1F\x8B\x08\x00" "gzip data", 13);
const QByteArray kProgram("\x7F" "ELF" "\x02\x01\x01", 7);

} // namespace

TEST(InstallerChain, UpdateOfferedAndCheckedBeforeItIsOpened)
{
    const std::string refused = "The downloaded update of Vaerlo 4R Mobile has been deleted: ";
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
        run.Service().OfferVersion("4.0.8.0", row.checksumOf.empty() ? "" : Sha256Field(QByteArray::fromStdString(row.checksumOf)));
        run.Service().OfferFile(row.fileName, row.bytes);
        TWizard& wizard = run.Start();
        run.Next();
        QRadioButton& update = *wizard.PageSelectType().RadioUpdate();
        EXPECT_TRUE(update.isEnabled());
        EXPECT_EQ(update.text(), "I want to download and install the update (v4.0.8.0) on my PDA.");
        update.setChecked(true);
        run.Next();
        EXPECT_TRUE(ApplicationTerminating());
        ASSERT_EQ(run.messages.texts.size(), 1u);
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
        try {
            run.Start();
            ADD_FAILURE() << "the wizard was built";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Error reading ini file");
        }
    }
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
    EXPECT_EQ(wizard.CEIniPath().toStdString(), run.Folder().Path("Vaerlo 4R Mobile.ini"));
    EXPECT_EQ(wizard.TitleText(), "Vaerlo 4R Mobile (4.0.7.0)");
    EXPECT_TRUE(wizard.TemporaryFolder().endsWith('/'));
}


// ---- the program's end, through its event loop --------------------------------------------

namespace {

// Runs the application's event loop as the program does, with `act` as its
// first event: true when the loop ended by itself. The bound only stops a
// hang; a working end never comes near it.
bool EventLoopEndsByItself(const std::function<void()>& act)
{
    bool hung = false;
    QTimer::singleShot(0, act);
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [&hung] {
        hung = true;
        TerminateApplication();
        QCoreApplication::exit(1);
    });
    bound.start(120000);
    QApplication::exec();
    return !hung;
}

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
    const auto offerZip = [](const std::string& checksumOf) {
        return [checksumOf](WizardRun& run) {
            run.Service().OfferVersion("4.0.8.0", Sha256Field(QByteArray::fromStdString(checksumOf)));
            run.Service().OfferFile("Vaerlo4RMobile-4.0.8.0.zip", kZip);
        };
    };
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
        {"update_open_it_now_no", offerZip(kZip.toStdString()), nextToUpdate, {kResultNo},
         {"The update of Vaerlo 4R Mobile has been downloaded and checked:\n"}},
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
        EXPECT_TRUE(EventLoopEndsByItself([&run, &row] { row.act(run); }));
        EXPECT_TRUE(ApplicationTerminating());
        ASSERT_EQ(run.messages.texts.size(), row.messages.size())
            << (run.messages.texts.empty() ? std::string() : run.messages.texts.back());
        for (std::size_t i = 0; i < row.messages.size(); ++i)
            EXPECT_EQ(run.messages.texts[i].rfind(row.messages[i], 0), 0u) << run.messages.texts[i];
        for (const std::string& path : run.opened) std::filesystem::remove_all(std::filesystem::path(path).parent_path());
    }
}

#endif // QV_PACKAGE_DIR

// WizardRun.h: one run of the installer wizard on the assembled package,
// against a private device root, for the tests of the installation chain.
//
// Each run gets its own program folder: hard links to the package's files,
// so that a row can replace one (a link is removed first, never written
// through). The update service is a loopback stand-in; message boxes are
// answered by the test; opening an update is recorded, never done; the poll
// runs every few milliseconds with a clock the row chooses.
#pragma once

#include "desktop-installer/Installer/QvAppInit.h"
#include "desktop-installer/Installer/QvMsgBox.h"
#include "desktop-installer/Installer/TFormMainVaerlo4MobileSetup.h"
#include "desktop-installer/Installer/TPUSClient.h"
#include "desktop-installer/Installer/TPageFinish.h"
#include "desktop-installer/Installer/TPageInstall.h"
#include "desktop-installer/Installer/TPageProgress.h"
#include "desktop-installer/Installer/TPageSelectType.h"
#include "desktop-installer/Installer/TPageWelcome.h"
#include "desktop-installer/Installer/TWizard.h"
#include "desktop-installer/QvLib/QvLibRapi.h"
#include "platform/Processes.h"
#include "platform/Registry.h"
#include "tests/support/TempDeviceRoot.h"
#include "tests/support/TempFileSystem.h"
#include "tests/support/TempFolder.h"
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

#ifdef QV_PACKAGE_DIR

namespace chain {

using namespace setup;


inline constexpr uint32_t kPackageVersion = 0x04000700;      // 4.0.7.0, the build's version
inline constexpr char kProductGuid[] = "{5B3E8C27-9A41-4D6F-B21C-7E930A5DC468}";
inline const std::u16string kDeviceProductKey = u"Software\\Quorvane\\Vaerlo\\4R Mobile";
inline const std::string kInstalledProgram = "Program Files/Vaerlo 4R Mobile/Vaerlo 4R Mobile.exe";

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

inline void WriteText(const std::string& path, const std::string& text, bool executable = false)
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
        std::filesystem::copy(QV_PACKAGE_DIR, Path(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::create_hard_links);
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    std::string Path(const std::string& relative) const { return m_folder.Path(relative); }
    const std::string& Path() const { return m_folder.Path(); }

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
    // `first`: a shell command run before the installer (on the device's
    // side, as the installation begins). The log is made before `first`
    // runs: a run that ends on what `first` does (a link it takes away)
    // then still waits for the installer that comes after it.
    void MarkInstallerEnd(const std::string& first = "") const
    {
        WriteText(Path("installer-wrapper"),
                  "#!/bin/sh\n: >\"" + Path("installer.log") + "\"\n" + first + "\n\"" + Path("vaerlo-ce-installer") +
                      "\" \"$@\" >\"" + Path("installer.log") + "\" 2>&1\ntouch \"" + Path("installer-ended") + "\"\n",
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
    TempFolder m_folder{"vaerlo-setup"};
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
    // Refused connections from now on: the service is down.
    void GoDown() { m_server.close(); }
    // Requests are taken but never answered: a service that does not come back.
    void HoldReplies() { m_holding = true; }
    bool Holding() const { return m_holding && m_requests > 0; }
    // The same for the update file only: a download that goes on and on.
    void HoldFileReplies() { m_holdingFiles = true; }
    bool HoldingAFile() const { return m_heldFiles > 0; }
    // Both replies are these bytes.
    void ReplyRaw(const std::string& bytes)
    {
        m_versionReply = bytes;
        m_fileReply = bytes;
    }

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
        if (m_holding) return;
        // "d=" and the scrambled body: "c=vi2..." or "c=uf...", the
        // command's first letter tells them apart.
        const QByteArray hex = request.mid(headerEnd + 4 + 2, length - 2);
        const char command = static_cast<char>(hex.mid(4, 2).toInt(nullptr, 16) ^ TPUSClient::kDefaultScrambleKey);
        if (command != 'v' && m_holdingFiles) {
            ++m_heldFiles;
            return;
        }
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
    bool m_holding = false;
    bool m_holdingFiles = false;
    int m_heldFiles = 0;
};

// A small tmpfs of its own over the device root (a full or a read-only
// device), taken away at the run's end.
using DeviceFileSystem = TempFileSystem;

// What the user saw and answered.
struct MessageLog {
    std::vector<std::string> texts;
    std::vector<TMessageButtons> buttons;   // of each message
    std::deque<int> answers;            // for questions; Yes when none is left

    int Show(const QString& text, uint8_t, TMessageButtons shown)
    {
        texts.push_back(text.toStdString());
        buttons.push_back(shown);
        const TMessageButtons buttons = shown;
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
    // The device root becomes a file system of `bytes` (the link marker
    // again on it); false when this machine does not allow mounting.
    bool MountDevice(uint64_t bytes)
    {
        m_fileSystem = std::make_unique<DeviceFileSystem>(m_device.Path(), bytes);
        if (!m_fileSystem->Mounted()) {
            m_fileSystem.reset();
            return false;
        }
        platform::RegistryForgetCache();
        Plug();
        return true;
    }
    const DeviceFileSystem* FileSystem() const { return m_fileSystem.get(); }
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
    std::string seenUpdateChoice;               // the update choice's text, when a test recorded it

private:
    TempDeviceRoot m_device;
    ProgramFolder m_folder;
    ScopedVariable m_deviceVariable;
    ScopedVariable m_managerVariable;
    ScopedVariable m_installerVariable;
    UpdateServiceStandIn m_service;
    std::unique_ptr<DeviceFileSystem> m_fileSystem;     // goes before the device root
    std::unique_ptr<TFormMainVaerlo4MobileSetup> m_form;
};

// The installed program, started on the device root with "-d": its exit
// code (the packed version).
inline int32_t RunInstalledProgram(const TempDeviceRoot& device)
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

inline std::string Sha256Field(const QByteArray& bytes)
{
    return "sha256:" + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}


// A program file that stands in for another program (a script).
inline void ReplaceWithScript(const std::string& path, const std::string& body)
{
    WriteText(path, "#!/bin/sh\n" + body + "\n", true);
}

// Runs the application's event loop as the program does, with `act` as its
// first event: true when the loop ended by itself. The bound only stops a
// hang; a working end never comes near it.
inline bool EventLoopEndsByItself(const std::function<void()>& act)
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

inline const QByteArray kZip("PK\x03\x04" "update archive", 18);
inline const QByteArray kTarGz("\x1F\x8B\x08\x00" "gzip data", 13);
inline const QByteArray kProgram("\x7F" "ELF" "\x02\x01\x01", 7);

} // namespace chain

#endif // QV_PACKAGE_DIR

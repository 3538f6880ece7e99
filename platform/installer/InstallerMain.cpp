// InstallerMain.cpp: vaerlo-ce-installer, the handheld installer stand-in.
//
//   vaerlo-ce-installer install <description>...     installs the packages
//   vaerlo-ce-installer uninstall <description>...   removes them
//
// The packages go one after another, each with its own report; the device's
// installation lock (DeviceInstallLock.h) is held throughout: the one the
// starter handed down, else taken here once for all of them.
//
// The device root comes from VAERLO_DEVICE (the setup library, a shared
// object with its own copy of the platform layer, reads the same variable).
// After an installation it prints the "Version" the setup library recorded.
// Exit codes: 0 done, 1 a package failed, 2 wrong use.
//
// An installation is also recorded beside the device root (InstallerRecord.h)
// as it begins and as it ends, and the installer holds the lock "running"
// there while it runs: the desktop learns the outcome there when the device
// itself cannot be written, and learns of an installer that ended without
// one. The record is written only while the installation lock is held, so
// an installer turned away because the device is busy leaves the record of
// the installation that holds it as it was.
#include "platform/CodePage.h"
#include "platform/DeviceRoot.h"
#include "platform/Registry.h"
#include "platform/installer/DeviceInstallLock.h"
#include "platform/installer/HandheldInstaller.h"
#include "platform/installer/InstallerRecord.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

void PrintRecordedVersion(const std::string& descriptionHostPath)
{
    platform::PackageDescription package;
    std::string problem;
    if (!platform::LoadPackageDescription(descriptionHostPath, package, problem)) return;
    platform::RegistryKey key = 0;
    if (platform::RegistryOpenKey(platform::kRegistryMachineRoot, platform::Cp1252ToUtf16(package.registryKey),
                                  platform::kKeyRead, key) != platform::kErrorNone)
        return;
    uint32_t version = 0;
    uint32_t size = sizeof version;
    uint32_t type = 0;
    if (platform::RegistryQueryValue(key, u"Version", &type, &version, size) == platform::kErrorNone &&
        type == platform::kRegDword && size == sizeof version)
        std::printf("Version = 0x%08X\n", version);
    platform::RegistryCloseKey(key);
}

// The package's registry key, as its description names it; empty when the
// description cannot be read (the installation is then refused anyway).
std::string RegistryKeyOf(const std::string& descriptionHostPath)
{
    platform::PackageDescription package;
    std::string problem;
    return platform::LoadPackageDescription(descriptionHostPath, package, problem) ? package.registryKey : std::string();
}

// locked: whether this process holds the device's installation lock.
platform::InstallReport InstallRecorded(const std::string& descriptionHostPath, bool locked)
{
    const std::string root = platform::DeviceRoot();
    // Without the lock, or with another installer at work, this one is turned
    // away: the installation tells why and the record stays as it is.
    if (!locked || platform::InstallerAtWork(root))
        return platform::InstallPackage(descriptionHostPath, platform::WindowHandle::None);
    platform::InstallerRecord before;
    const bool hadRecord = platform::ReadInstallerRecord(root, before);
    const platform::InstallerPresence presence(root);
    platform::InstallerRecord record;
    record.installation = presence.Installation();
    record.registryKey = RegistryKeyOf(descriptionHostPath);
    presence.Write(record);
    const platform::InstallReport report = platform::InstallPackage(descriptionHostPath, platform::WindowHandle::None);
    if (report.outcome == platform::InstallOutcome::DeviceBusy) {
        if (hadRecord) presence.Write(before);
        return report;
    }
    const bool installed = report.outcome == platform::InstallOutcome::Installed;
    record.state = installed ? platform::InstallerState::Installed : platform::InstallerState::Failed;
    record.reason = installed ? std::string() : report.message;
    presence.Write(record);
    return report;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || (std::string_view(argv[1]) != "install" && std::string_view(argv[1]) != "uninstall")) {
        std::fprintf(stderr, "usage: %s install|uninstall <package description>...\n", argv[0]);
        return 2;
    }
    const bool install = std::string_view(argv[1]) == "install";
    // Busy or failing, the lock is not held: each package's installation then
    // says so in its own report.
    platform::DeviceInstallLock deviceLock;
    std::string lockProblem;
    const bool locked = deviceLock.TakeForThisProcess(lockProblem) == platform::DeviceInstallLock::Result::Taken;
    bool done = true;
    for (int i = 2; i < argc; ++i) {
        const platform::InstallReport report = install ? InstallRecorded(argv[i], locked)
                                                       : platform::UninstallPackage(argv[i], platform::WindowHandle::None);
        std::printf("%s\n", report.message.c_str());
        if (install && report.outcome == platform::InstallOutcome::Installed) PrintRecordedVersion(argv[i]);
        done = done && (report.outcome == platform::InstallOutcome::Installed ||
                        report.outcome == platform::InstallOutcome::Uninstalled);
    }
    return done ? 0 : 1;
}

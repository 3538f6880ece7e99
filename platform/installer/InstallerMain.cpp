// InstallerMain.cpp: vaerlo-ce-installer, the handheld installer stand-in.
//
//   vaerlo-ce-installer install <description>...     installs the packages
//   vaerlo-ce-installer uninstall <description>...   removes them
//
// The packages go one after another, each with its own report; the device's
// installation lock is held throughout when the starter handed it down
// (DeviceInstallLock.h), else taken for each package.
//
// The device root comes from VAERLO_DEVICE (the setup library, a shared
// object with its own copy of the platform layer, reads the same variable).
// After an installation it prints the "Version" the setup library recorded.
// Exit codes: 0 done, 1 a package failed, 2 wrong use.
#include "platform/CodePage.h"
#include "platform/Registry.h"
#include "platform/installer/HandheldInstaller.h"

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

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || (std::string_view(argv[1]) != "install" && std::string_view(argv[1]) != "uninstall")) {
        std::fprintf(stderr, "usage: %s install|uninstall <package description>...\n", argv[0]);
        return 2;
    }
    const bool install = std::string_view(argv[1]) == "install";
    bool done = true;
    for (int i = 2; i < argc; ++i) {
        const platform::InstallReport report = install
                                                   ? platform::InstallPackage(argv[i], platform::WindowHandle::None)
                                                   : platform::UninstallPackage(argv[i], platform::WindowHandle::None);
        std::printf("%s\n", report.message.c_str());
        if (install && report.outcome == platform::InstallOutcome::Installed) PrintRecordedVersion(argv[i]);
        done = done && (report.outcome == platform::InstallOutcome::Installed ||
                        report.outcome == platform::InstallOutcome::Uninstalled);
    }
    return done ? 0 : 1;
}

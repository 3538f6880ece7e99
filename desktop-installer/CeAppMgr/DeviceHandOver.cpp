#include "desktop-installer/CeAppMgr/DeviceHandOver.h"

#include "desktop-installer/QvLib/QvLibErrors.h"
#include "desktop-installer/QvLib/QvLibRapi.h"
#include "platform/CodePage.h"
#include "platform/DeviceRoot.h"
#include "platform/Module.h"
#include "platform/Processes.h"
#include "platform/installer/DeviceInstallLock.h"
#include "platform/installer/PackageDescription.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace appmgr {
namespace {

struct DeviceFolder {
    std::string devicePath;     // "\" for the root
    std::string hostPath;
};

// The folder nearest to `devicePath` that exists on the device: the folder
// itself, or the one above it in which the device's installer would create
// it ("\Program Files\Vaerlo 4R Mobile", "\Program Files", the root).
DeviceFolder NearestExistingFolder(std::string devicePath)
{
    std::string hostPath;
    while (!devicePath.empty() && platform::ResolveDevicePath(devicePath, hostPath) != platform::kErrorNone) {
        const std::size_t split = devicePath.rfind('\\');
        devicePath.resize(split == std::string::npos ? 0 : split);
    }
    if (devicePath.empty()) return {"\\", platform::DeviceRoot()};
    return {devicePath, hostPath};
}

// The device's installer writes the package's folder and the registry,
// whose hives lie in the device's root folder. On a device it cannot write
// to it fails at once and cannot record why either, so the desktop would
// wait for an answer that never comes: that is found out here, before.
// False with where and why.
bool DeviceWritable(const platform::PackageDescription& package, std::string& problem)
{
    const DeviceFolder places[] = {NearestExistingFolder(package.installFolder), {"\\", platform::DeviceRoot()}};
    for (const DeviceFolder& place : places) {
        if (access(place.hostPath.c_str(), W_OK | X_OK) == 0) continue;
        const std::string why = std::generic_category().message(errno);
        const std::string where =
            place.devicePath == "\\" ? std::string("its root folder") : platform::Cp1252ToUtf8(place.devicePath);
        problem = "the PDA cannot be written (" + where + ": " + why + ")";
        return false;
    }
    return true;
}

// The device's installation lock; false with why not.
bool LockDevice(platform::DeviceInstallLock& lock, std::string& problem)
{
    std::string why;
    switch (lock.Take(why)) {
    case platform::DeviceInstallLock::Result::Taken:
        return true;
    case platform::DeviceInstallLock::Result::Busy:
        problem = "the PDA is busy with another installation";
        return false;
    case platform::DeviceInstallLock::Result::Failed:
        break;
    }
    problem = "the PDA cannot be locked for the installation (" + why + ")";
    return false;
}

} // namespace

std::string HandheldInstallerPath()
{
    const char* configured = std::getenv("VAERLO_CE_INSTALLER");
    if (configured != nullptr && *configured != '\0') return configured;
    const std::string self = platform::ModuleHostFileName();
    return self.substr(0, self.rfind('/') + 1) + "vaerlo-ce-installer";
}

bool HandOverToDevice(const AppManagerRequest& request, const std::string& installerHostPath, std::string& problem)
{
    std::vector<platform::PackageDescription> packages(request.cabFiles.size());
    for (std::size_t i = 0; i < request.cabFiles.size(); ++i) {
        std::string why;
        if (!platform::LoadPackageDescription(request.cabFiles[i], packages[i], why)) {
            problem = "the package " + request.cabFiles[i] + " is damaged (" + why + "); " + request.component +
                      " is not installed.";
            return false;
        }
    }
    uint32_t error = 0;
    qvlib::RapiConnect(error);
    if (error != qvlib::kQvOk) {
        problem = qvlib::ErrorToStr(error) + " " + request.component + " is not installed.";
        return false;
    }
    qvlib::RapiDisconnect();
    for (const platform::PackageDescription& package : packages) {
        if (!DeviceWritable(package, problem)) {
            problem += "; " + request.component + " is not installed.";
            return false;
        }
    }
    // One installation at a time on the device: the lock the wizard handed
    // down (or one taken here) goes on to the device's installer, which
    // installs the packages one after another under it.
    platform::DeviceInstallLock lock;
    if (!LockDevice(lock, problem)) {
        problem += "; " + request.component + " is not installed.";
        return false;
    }
    platform::ProcessStart start;
    start.arguments = {"install"};
    start.arguments.insert(start.arguments.end(), request.cabFiles.begin(), request.cabFiles.end());
    start.environment = {"VAERLO_DEVICE=" + platform::DeviceRoot()};
    start.ownSession = true;
    lock.HandTo(start);
    platform::Process* installer = nullptr;
    if (platform::StartProcess(installerHostPath, start, installer) != platform::kErrorNone) {
        problem = "cannot start the device's installer " + installerHostPath + ": " +
                  std::generic_category().message(errno) + "; " + request.component + " is not installed.";
        return false;
    }
    platform::CloseProcess(installer);          // not waited for: the device reports through "Version"
    return true;
}

} // namespace appmgr

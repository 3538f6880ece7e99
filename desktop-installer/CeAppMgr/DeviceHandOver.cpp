#include "desktop-installer/CeAppMgr/DeviceHandOver.h"

#include "desktop-installer/QvLib/QvLibErrors.h"
#include "desktop-installer/QvLib/QvLibRapi.h"
#include "platform/DeviceRoot.h"
#include "platform/Module.h"
#include "platform/Processes.h"
#include "platform/installer/PackageDescription.h"

#include <cstdlib>

namespace appmgr {

std::string HandheldInstallerPath()
{
    const char* configured = std::getenv("VAERLO_CE_INSTALLER");
    if (configured != nullptr && *configured != '\0') return configured;
    const std::string self = platform::ModuleHostFileName();
    return self.substr(0, self.rfind('/') + 1) + "vaerlo-ce-installer";
}

bool HandOverToDevice(const AppManagerRequest& request, const std::string& installerHostPath, std::string& problem)
{
    for (const std::string& cab : request.cabFiles) {
        platform::PackageDescription package;
        std::string why;
        if (!platform::LoadPackageDescription(cab, package, why)) {
            problem = "the package " + cab + " is damaged (" + why + "); " + request.component + " is not installed.";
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
    for (const std::string& cab : request.cabFiles) {
        platform::ProcessStart start;
        start.arguments = {"install", cab};
        start.environment = {"VAERLO_DEVICE=" + platform::DeviceRoot()};
        start.ownSession = true;
        platform::Process* installer = nullptr;
        if (platform::StartProcess(installerHostPath, start, installer) != platform::kErrorNone) {
            problem = "cannot start the device's installer " + installerHostPath;
            return false;
        }
        platform::CloseProcess(installer);          // not waited for: the device reports through "Version"
    }
    return true;
}

} // namespace appmgr

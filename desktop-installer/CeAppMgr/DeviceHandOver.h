// DeviceHandOver.h: what the desktop's synchronisation software does with a
// package the application manager was given: when the handheld is
// connected, its installer installs the package there.
//
// Here the connected handheld is the device root of the device link
// (qvlib's RapiConnect: the root's "desktop-link" marker), and its installer
// is the handheld installer stand-in, vaerlo-ce-installer, started as
// "vaerlo-ce-installer install <package description>" with VAERLO_DEVICE
// naming that root. It is started detached (a session of its own) and not
// waited for: the application manager returns at once, as the desktop's
// does, and the installer wizard learns the outcome from the device's
// registry ("Version", or the installer's reason "InstallError").
//
// A package whose description the handheld's installer would refuse is
// refused here already, with the reason: the device would have nothing to
// report under a key it cannot read.
//
// So is a device the installer could not write to (a read-only store): its
// installer would fail at once without being able to record why.
#pragma once

#include "desktop-installer/CeAppMgr/AppManagerIni.h"

#include <string>

namespace appmgr {

// The installer stand-in: $VAERLO_CE_INSTALLER when set, else
// "vaerlo-ce-installer" in the folder of this program.
std::string HandheldInstallerPath();

// Starts the installer for each package of the request. False with the
// problem when a package description is damaged, no device is connected or
// the device cannot be written where a package goes (nothing started), or
// an installer could not be started (those before it were).
bool HandOverToDevice(const AppManagerRequest& request, const std::string& installerHostPath, std::string& problem);

} // namespace appmgr

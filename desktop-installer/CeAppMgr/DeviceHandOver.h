// DeviceHandOver.h: what the desktop's synchronisation software does with a
// package the application manager was given: when the handheld is
// connected, its installer installs the package there.
//
// Here the connected handheld is the device root of the device link
// (qvlib's RapiConnect: the root's "desktop-link" marker), and its installer
// is the handheld installer stand-in, vaerlo-ce-installer, started as
// "vaerlo-ce-installer install <package description>..." (every package of
// the request, installed one after another) with VAERLO_DEVICE naming that
// root. It gets the device's installation lock (DeviceInstallLock.h): the
// one the installer wizard handed down, else one taken here; a device
// another installation holds is refused at once. The installer is started
// detached (a session of its own) and not waited for: the application
// manager returns at once, as the desktop's does, and the installer wizard
// learns the outcome from the device's registry ("Version", or the
// installer's reason "InstallError").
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

// Starts the device's installer for the packages of the request. False with
// the problem (nothing started) when a package description is damaged, no
// device is connected, the device cannot be written where a package goes,
// another installation holds it, or the installer cannot be started (the
// system's reason).
bool HandOverToDevice(const AppManagerRequest& request, const std::string& installerHostPath, std::string& problem);

} // namespace appmgr

// HandheldInstaller.h: the handheld's installer, our stand-in.
//
// On the device the system's installer unpacks a package, copies its files,
// writes its registry values and shortcuts, and calls the package's setup
// library around it (SetupLibraryInterface.h). Here a package is a host
// folder with a description (PackageDescription.h); the setup library is a
// shared object loaded with dlopen.
//
// Install, in this order: the description is read and checked whole (a
// refusal copies nothing); the setup library is loaded and Install_Init
// called (non-zero: cancelled, nothing copied); the files are copied into a
// staging folder beside the install folder ("<folder>.installing"); the old
// installation moves aside ("<folder>.previous") and the staging folder
// takes its place; "RootDir" = the install folder is written under
// HKEY_LOCAL_MACHINE\<RegistryKey>; the start menu's shortcuts are written
// ("<n>#"<target>""); Install_Exit is called. Its 0 completes the
// installation (the previous one is deleted); 1 removes the new one again
// (its files, shortcuts and "RootDir") and puts the previous installation
// back when there was one.
//
// A crash at any step leaves a working installation: before the swap the old
// folder is untouched; between the two renames the next run of the
// installer (RecoverInterruptedInstall) moves the previous folder back; a
// complete new folder beside a leftover previous one is kept.
//
// Uninstall: Uninstall_Init (non-zero: cancelled), the install folder, the
// package's shortcuts, "RootDir" and "Version" of its key (and the key when
// that leaves it empty), Uninstall_Exit.
#pragma once

#include "platform/WindowHandle.h"
#include "platform/installer/PackageDescription.h"

#include <string>

namespace platform {

enum class InstallOutcome {
    Installed,
    Uninstalled,
    Refused,          // the description or the setup library is unusable; nothing changed
    Cancelled,        // Install_Init or Uninstall_Init said no; nothing changed
    SetupFailed,      // Install_Exit gave 1; the package was removed again
    Failed,           // copying or writing failed; the previous installation stays
};

struct InstallReport {
    InstallOutcome outcome = InstallOutcome::Failed;
    std::string message;              // UTF-8, for the user
};

InstallReport InstallPackage(const std::string& descriptionHostPath, WindowHandle parentWindow);
InstallReport UninstallPackage(const std::string& descriptionHostPath, WindowHandle parentWindow);

// Puts back an installation that an interrupted install moved aside.
void RecoverInterruptedInstall(const PackageDescription& package);

// Test seam: called after each file copied into the staging folder, with
// its relative device path (a test ends the process there).
using InstallStepHook = void (*)(void* context, const std::string& relativeDevicePath);
void SetInstallStepHook(InstallStepHook hook, void* context);

} // namespace platform

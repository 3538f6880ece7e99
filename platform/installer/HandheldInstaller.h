// HandheldInstaller.h: the handheld's installer, our stand-in.
//
// On the device the system's installer unpacks a package, copies its files,
// writes its registry values and shortcuts, and calls the package's setup
// library around it (SetupLibraryInterface.h). Here a package is a host
// folder with a description (PackageDescription.h); the setup library is a
// shared object loaded with dlopen.
//
// The program folder also holds the owner's files (recorded tracks, the
// logbook, "NMEA Log.txt", settings): an installation replaces or removes
// only the files its package lists; every other file and folder below the
// program folder stays as it is.
//
// Install, in this order: the description is read and checked whole (a
// refusal copies nothing); the setup library is loaded; the free space the
// new files need is checked (none missing, or nothing changes);
// Install_Init (non-zero: cancelled, nothing copied); the files are copied
// into a staging folder beside the install folder ("<folder>.installing");
// then, file by file, an old package file moves aside into
// "<folder>.previous" and the new one takes its place, and the empty
// staging folder goes; "RootDir" = the install folder is written under
// HKEY_LOCAL_MACHINE\<RegistryKey>; the start menu's shortcuts are written
// ("<n>#"<target>""); Install_Exit is called. Its 0 completes the
// installation (the set-aside files are deleted); 1 leaves the device as it
// was: the new files out, the old ones back, "RootDir" and each shortcut as
// they were before (an earlier installation's shortcut stays, one this
// installation made goes).
//
// Package files go where the device already has their folders, in
// whatever letter case it has them (the device's file system does not
// tell "GUI" from "gui"), never into a second folder beside them.
//
// Every outcome other than installed leaves its reason as the string
// "InstallError" under the package's key (a success deletes it): the
// desktop installer, which only sees the device's registry, shows it. The
// reason names the cause: the system's text for a copy, move or write that
// failed ("No space left on device", "Read-only file system"), and what the
// setup library told the user when it failed (its message boxes, which the
// installer reads from the library's standard error).
//
// A crash at any step leaves a working installation: before the swap the old
// files are untouched; during it (staging and previous folder both there)
// the next run of the installer (RecoverInterruptedInstall) puts every old
// file back; after it (no staging folder) the new files stay.
//
// One installation at a time on a device: installing and removing hold the
// device's installation lock from their start to their report (adopting the
// one the starter handed down, DeviceInstallLock.h). While another holds it
// nothing is read or changed, not even "InstallError": the report says the
// device is busy.
//
// Uninstall: the package's files (nothing else), the folders they leave
// empty, the package's shortcuts, "RootDir", "Version" and "InstallError" of
// its key (and the keys that leaves empty), then Uninstall_Exit. The report
// names what stayed in the program folder. A package that is not installed
// is reported as such and nothing is called.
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
    SetupFailed,      // Install_Exit gave 1; the device is as it was before (an earlier installation back)
    Failed,           // no room, copying or writing failed; the previous installation stays
    NotInstalled,     // uninstall of a package that is not on the device; nothing changed
    DeviceBusy,       // another installation holds the device (DeviceInstallLock.h); nothing changed
};

// The registry value (under the package's key) that holds the reason of the
// last installation that did not complete.
inline constexpr char16_t kInstallErrorValueName[] = u"InstallError";

struct InstallReport {
    InstallOutcome outcome = InstallOutcome::Failed;
    std::string message;              // UTF-8, for the user
};

InstallReport InstallPackage(const std::string& descriptionHostPath, WindowHandle parentWindow);
InstallReport UninstallPackage(const std::string& descriptionHostPath, WindowHandle parentWindow);

// Puts back an installation that an interrupted install moved aside. The
// caller holds the device's installation lock (InstallPackage and
// UninstallPackage call it with theirs).
void RecoverInterruptedInstall(const PackageDescription& package);

// Test seam: called after each file copied into the staging folder, with
// its relative device path (a test ends the process there).
using InstallStepHook = void (*)(void* context, const std::string& relativeDevicePath);
void SetInstallStepHook(InstallStepHook hook, void* context);
// Test seam: the free bytes of the file system that holds a host folder
// (null: the real figure).
using FreeSpaceQuery = uint64_t (*)(const std::string& hostFolder);
void SetFreeSpaceQuery(FreeSpaceQuery query);

} // namespace platform

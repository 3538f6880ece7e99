// SetupLibraryInterface.h: the handheld installer's published interface to
// a package's setup library.
//
// The installer loads the setup library named by the package and calls, by
// name, four C functions around installing and removing the package. Each
// returns a 32-bit code. Window handles cross as their 32-bit number; folder
// texts are UTF-16, zero-terminated.
#pragma once

#include <cstdint>

namespace platform {

constexpr const char* kInstallInitName = "Install_Init";
constexpr const char* kInstallExitName = "Install_Exit";
constexpr const char* kUninstallInitName = "Uninstall_Init";
constexpr const char* kUninstallExitName = "Uninstall_Exit";

// Install_Init / Uninstall_Init results.
constexpr int32_t kSetupContinue = 0;
constexpr int32_t kSetupCancel = 1;
// Install_Exit / Uninstall_Exit results.
constexpr int32_t kSetupDone = 0;
constexpr int32_t kSetupUninstall = 1;      // Install_Exit failed: remove the package again

extern "C" {
using InstallInitFunction = int32_t (*)(uint32_t parentWindow, int32_t firstCall, int32_t previouslyInstalled,
                                        const char16_t* installFolder);
using InstallExitFunction = int32_t (*)(uint32_t parentWindow, const char16_t* installFolder,
                                        uint16_t failedFolders, uint16_t failedFiles, uint16_t failedRegistryKeys,
                                        uint16_t failedRegistryValues, uint16_t failedShortcuts);
using UninstallInitFunction = int32_t (*)(uint32_t parentWindow, const char16_t* installFolder);
using UninstallExitFunction = int32_t (*)(uint32_t parentWindow);
}

} // namespace platform

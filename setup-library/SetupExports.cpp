// SetupExports.cpp: the four functions the handheld's installer calls by
// name; the only symbols the shared object exports (exports.map).
#include "platform/SetupLibraryInterface.h"
#include "setup-library/SetupLibrary.h"

extern "C" {

// Nothing to prepare: the installation goes on.
__attribute__((visibility("default"))) int32_t Install_Init(uint32_t, int32_t, int32_t, const char16_t*)
{
    return platform::kSetupContinue;
}

// The folder and the failure counts are not read: the folder is "RootDir".
__attribute__((visibility("default"))) int32_t Install_Exit(uint32_t parentWindow, const char16_t*, uint16_t,
                                                            uint16_t, uint16_t, uint16_t, uint16_t)
{
    return InstallExit(static_cast<platform::WindowHandle>(parentWindow));
}

__attribute__((visibility("default"))) int32_t Uninstall_Init(uint32_t, const char16_t*)
{
    return platform::kSetupContinue;
}

// "Version" and the shortcuts are the installer's to remove.
__attribute__((visibility("default"))) int32_t Uninstall_Exit(uint32_t)
{
    return platform::kSetupDone;
}

}

// The four have exactly the installer's types.
[[maybe_unused]] constexpr platform::InstallInitFunction kInstallInit = &Install_Init;
[[maybe_unused]] constexpr platform::InstallExitFunction kInstallExit = &Install_Exit;
[[maybe_unused]] constexpr platform::UninstallInitFunction kUninstallInit = &Uninstall_Init;
[[maybe_unused]] constexpr platform::UninstallExitFunction kUninstallExit = &Uninstall_Exit;

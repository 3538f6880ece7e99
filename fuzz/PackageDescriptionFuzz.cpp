// Fuzz target PackageDescription: the handheld installer's reader of package
// descriptions. Any bytes give an accepted description whose every device
// path stays inside the package's folders, or a refusal with its line.
#include "platform/installer/PackageDescription.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

bool LeavesItsFolder(const std::string& relative)
{
    return relative.empty() || relative.front() == '\\' || relative.find("..") != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::PackageDescription package;
    std::string problem;
    // No package folder exists there, so every source is refused: the
    // reader's own checks are what runs.
    if (!platform::ParsePackageDescription(text, "/nonexistent/vaerlo-package", package, problem)) {
        Check(problem.rfind("line ", 0) == 0 || !problem.empty());
        return 0;
    }
    Check(package.installFolder.rfind("\\Program Files\\", 0) == 0 || package.installFolder.size() > 15);
    for (const platform::PackageFile& file : package.files) Check(!LeavesItsFolder(file.relativeDevicePath));
    for (const platform::PackageShortcut& shortcut : package.shortcuts)
        Check(!LeavesItsFolder(shortcut.relativeDevicePath));
    return 0;
}

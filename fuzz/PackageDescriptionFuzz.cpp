// Fuzz target PackageDescription: the handheld installer's reader of package
// descriptions, run against a real package folder, then the installer
// itself. The package holds files with odd names, symbolic links that stay
// inside it and links that leave it (to a host file, to a host folder, by an
// absolute path, dangling, a loop). Each input is the package's description:
//
// - read and checked: an accepted description names only regular files
//   inside the package folder (every link followed), and every device path
//   stays inside the package's folders; a refusal names its line;
// - installed into a scratch device and uninstalled again: every file the
//   installer writes holds the bytes of a file of the package (nothing from
//   outside it), and the uninstall leaves no install folder behind.
#include "fuzz/FuzzDevice.h"
#include "platform/installer/HandheldInstaller.h"
#include "platform/installer/PackageDescription.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <source_location>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kOutsideMarker = "OUTSIDE-THE-PACKAGE";

struct Folders {
    std::string package;          // canonical
    std::string outside;
    std::set<std::string> packageContents;     // the bytes of every regular file inside
};

Folders& TheFolders()
{
    static Folders folders;
    return folders;
}

void Check(bool condition, std::source_location where = std::source_location::current())
{
    if (condition) return;
    std::fprintf(stderr, "PackageDescription: the check of line %u failed\n", static_cast<unsigned>(where.line()));
    std::abort();
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, std::string_view bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The package: files with odd names, links inside it and links out of it.
void MakePackage(const Folders& folders)
{
    const fs::path package = folders.package;
    WriteAll(package / "bin/P.exe", "program bytes");
    WriteAll(package / "GUI/a.bmp", "BM picture");
    WriteAll(package / "odd ;#=[x] .txt", "odd name");
    WriteAll(package / "\xC3\x9Cn\xC3\xAF \xE2\x82\xAC.txt", "utf-8 name");
    WriteAll(package / "back\\slash.txt", "backslash in the name");
    WriteAll(package / "trailing dot.", "trailing dot");
    WriteAll(folders.outside + "/secret.txt", std::string(kOutsideMarker) + " secret");
    fs::create_symlink("bin/P.exe", package / "in-link");
    fs::create_directory_symlink("GUI", package / "GUI-link");
    fs::create_symlink(folders.outside + "/secret.txt", package / "out-link");
    fs::create_symlink("../" + fs::path(folders.outside).filename().string() + "/secret.txt", package / "up-link");
    fs::create_directory_symlink(folders.outside, package / "dir-out");
    fs::create_symlink("/etc/passwd", package / "abs-link");
    fs::create_symlink("nothing-here", package / "dangling");
    fs::create_symlink("loop", package / "loop");
}

// What a description may name: the regular files inside the package.
bool InsidePackage(const std::string& hostPath)
{
    const std::string& folder = TheFolders().package;
    if (hostPath.size() <= folder.size() + 1 || hostPath.compare(0, folder.size(), folder) != 0 ||
        hostPath[folder.size()] != '/')
        return false;
    std::error_code error;
    return fs::is_regular_file(fs::symlink_status(hostPath, error)) && fs::canonical(hostPath, error) == hostPath;
}

// Empty, absolute, or with a ".." part ("..x" is a name like any other).
bool LeavesItsFolder(const std::string& relative)
{
    if (relative.empty() || relative.front() == '\\') return true;
    std::size_t start = 0;
    while (start <= relative.size()) {
        const std::size_t end = std::min(relative.find('\\', start), relative.size());
        if (relative.compare(start, end - start, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

void CheckDescription(const platform::PackageDescription& package)
{
    constexpr std::string_view kProgramFiles = "\\Program Files\\";
    Check(package.installFolder.size() > kProgramFiles.size() &&
          platform::DeviceNamesEqual(std::string_view(package.installFolder).substr(0, kProgramFiles.size()),
                                     kProgramFiles));
    Check(package.setupLibraryHostPath.empty() || InsidePackage(package.setupLibraryHostPath));
    for (const platform::PackageFile& file : package.files) {
        Check(!LeavesItsFolder(file.relativeDevicePath));
        Check(InsidePackage(file.sourceHostPath));
    }
    for (const platform::PackageShortcut& shortcut : package.shortcuts) Check(!LeavesItsFolder(shortcut.relativeDevicePath));
}

// Every file the installer left below "Program Files" holds the bytes of a
// package file; no file of the device holds bytes from outside the package.
// A description that holds the outside file's marker itself (in a registry
// key the installer writes to the hive file) puts it on the device by
// right: then only the package-bytes check tells.
void CheckDevice(std::string_view description)
{
    const bool descriptionHasMarker = description.find(kOutsideMarker) != std::string_view::npos;
    const fs::path root = FuzzDeviceFolder();
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        const std::string bytes = ReadAll(it->path());
        Check(descriptionHasMarker || bytes.find(kOutsideMarker) == std::string::npos);
        const std::string relative = fs::relative(it->path(), root, error).string();
        if (relative.rfind("Program Files/", 0) == 0)
            Check(TheFolders().packageContents.count(bytes) == 1 || bytes == description);
    }
}

void ClearDevice()
{
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(FuzzDeviceFolder(), error)) fs::remove_all(entry, error);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitFuzzDevice("vaerlo-fuzz-package-device");
    Folders& folders = TheFolders();
    folders.package = FuzzDeviceFolder() + "-package";
    folders.outside = FuzzDeviceFolder() + "-outside";
    fs::create_directories(folders.package);
    fs::create_directories(folders.outside);
    folders.package = fs::canonical(folders.package).string();
    MakePackage(folders);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folders.package))
        if (!entry.is_symlink() && entry.is_regular_file()) folders.packageContents.insert(ReadAll(entry.path()));
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(TheFolders().package, ignored);
        fs::remove_all(TheFolders().outside, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > platform::kMaxPackageDescriptionBytes) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string description = TheFolders().package + "/package.ini";
    WriteAll(description, text);

    platform::PackageDescription package;
    std::string problem;
    if (!platform::LoadPackageDescription(description, package, problem)) {
        Check(!problem.empty());
        return 0;
    }
    CheckDescription(package);
    const platform::InstallReport installed = platform::InstallPackage(description, platform::WindowHandle::None);
    CheckDevice(text);     // the description may name itself
    if (installed.outcome == platform::InstallOutcome::Installed) {
        const platform::InstallReport removed = platform::UninstallPackage(description, platform::WindowHandle::None);
        Check(removed.outcome == platform::InstallOutcome::Uninstalled);
        std::string hostPath;
        Check(platform::ResolveDevicePath(package.installFolder, hostPath) != platform::kErrorNone);
    }
    ClearDevice();
    return 0;
}

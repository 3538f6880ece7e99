// PackageDescription.h: what the handheld installer stand-in installs.
//
// A package is a folder on the host with a description file (UTF-8, one item
// per line, ';' starts a comment line):
//
//     [Package]
//     Name=Vaerlo 4R Mobile
//     InstallFolder=\Program Files\Vaerlo 4R Mobile     <- device folder
//     RegistryKey=SOFTWARE\Quorvane\Vaerlo\4R Mobile     <- HKLM key of "RootDir"
//     SetupLibrary=VAERLO4RMOBILESETUP.so                <- host file in the package
//     [Files]
//     Vaerlo 4R Mobile.exe=bin/Vaerlo 4R Mobile.exe      <- device file below
//     GUI\img_menu.bmp=GUI/img_menu.bmp                     InstallFolder = host file
//     [Shortcuts]
//     Vaerlo 4 Mobile.lnk=Vaerlo 4R Mobile.exe           <- below the start menu =
//                                                           a file of [Files]
//
// The description is outside input, so it is checked whole before anything
// is copied: the install folder lies below "\Program Files\", every file
// below it and every shortcut below the start menu (no "..", no absolute or
// device-escaping path, the device's name rules), shortcuts end in ".lnk"
// and point at a file of the package, host sources are relative paths that
// name regular files inside the package folder with every symbolic link
// followed (a link to a host file outside is refused), the registry key lies below
// "SOFTWARE\". Unknown sections or keys are refused too: a description
// this reader misunderstands must not half-install.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct PackageFile {
    std::string relativeDevicePath;     // Windows-1252, '\' between parts, below InstallFolder
    std::string sourceHostPath;         // UTF-8, absolute, every link resolved, inside the package
};

struct PackageShortcut {
    std::string relativeDevicePath;     // below the start-menu folder, ends in ".lnk"
    std::string targetRelativePath;     // a file of the package, below InstallFolder
};

struct PackageDescription {
    std::string name;
    std::string installFolder;          // device path, no trailing '\'
    std::string registryKey;            // below HKEY_LOCAL_MACHINE
    std::string setupLibraryHostPath;   // empty: the package has none
    std::vector<PackageFile> files;
    std::vector<PackageShortcut> shortcuts;
};

// Largest description read, and most entries.
constexpr std::size_t kMaxPackageDescriptionBytes = 1024 * 1024;
constexpr std::size_t kMaxPackageEntries = 10000;

// Parses and checks `text`; host sources resolve against packageFolder (a
// host folder, UTF-8). False with a problem such as "line 7: the path leaves
// the package's folders" and `package` unspecified.
bool ParsePackageDescription(std::string_view text, const std::string& packageFolder, PackageDescription& package,
                             std::string& problem);

// Reads the file (at most kMaxPackageDescriptionBytes) and parses it
// against its own folder.
bool LoadPackageDescription(const std::string& descriptionHostPath, PackageDescription& package,
                            std::string& problem);

} // namespace platform

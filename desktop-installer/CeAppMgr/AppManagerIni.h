// AppManagerIni.h: the description file that the desktop's CE application
// manager is started with (the installer passes "CEIniFileName" of its
// setup.ini), read by our stand-in.
//
// An ini file (qvlib::QvIniFile: sections and keys without regard to case)
// beside the installer:
//
//     [CEAppManager]
//     Version=1.0                          <- the only format there is
//     Component=Vaerlo 4R Mobile           <- names the section below
//
//     [Vaerlo 4R Mobile]
//     Description=Vaerlo 4R Mobile for the handheld
//     CabFiles=Vaerlo 4R Mobile/package.ini
//
// CabFiles lists, separated by ',', the packages to install on the device:
// here each is the description of a package for the handheld installer
// stand-in (platform/installer/PackageDescription.h), a path relative to
// the ini file's folder ('/' or '\' between parts).
//
// The file is outside input: a path that is absolute, has an empty, "." or
// ".." part, or does not name a regular file inside the ini file's folder
// is refused, as is a description without packages or with more than
// kMaxCabFiles of them. Nothing is handed over unless the whole file is
// good.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace appmgr {

struct AppManagerRequest {
    std::string component;                  // UTF-8
    std::string description;
    std::vector<std::string> cabFiles;      // host paths (UTF-8), absolute
};

constexpr std::size_t kMaxCabFiles = 16;

// Parses `bytes` as the ini file lying in `iniFolder` (a host folder); false
// with the problem ("CabFiles: the path leaves the package's folder") and
// `request` unspecified.
bool ParseAppManagerIni(std::string_view bytes, const std::string& iniFolder, AppManagerRequest& request,
                        std::string& problem);

// Reads the file and parses it against its own folder.
bool LoadAppManagerIni(const std::string& iniHostPath, AppManagerRequest& request, std::string& problem);

} // namespace appmgr

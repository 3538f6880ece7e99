// TempDeviceRoot.h: a fresh device root in a temporary host folder for as
// long as the object lives; removed with everything in it afterwards, and
// with the installations' folder beside it ("<root>.installer", the device's
// installation lock and the installer's record) when one was made.
#pragma once

#include "platform/DeviceRoot.h"
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

class TempDeviceRoot {
public:
    TempDeviceRoot() { platform::SetDeviceRoot(m_folder.Path()); }
    ~TempDeviceRoot()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder.Path() + ".installer", ignored);
    }
    TempDeviceRoot(const TempDeviceRoot&) = delete;
    TempDeviceRoot& operator=(const TempDeviceRoot&) = delete;

    // Host path (UTF-8) below the root.
    std::string Host(const std::string& relative) const { return m_folder.Path() + "/" + relative; }
    const std::string& Path() const { return m_folder.Path(); }

    // Makes a host file (and its folders) with the given bytes.
    void MakeFile(const std::string& relative, const std::string& bytes) const
    {
        const std::filesystem::path path(Host(relative));
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    void MakeFolder(const std::string& relative) const
    {
        std::filesystem::create_directories(Host(relative));
    }
    std::string ReadFile(const std::string& relative) const
    {
        std::ifstream in(Host(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Exists(const std::string& relative) const
    {
        return std::filesystem::exists(std::filesystem::symlink_status(Host(relative)));
    }

private:
    TempFolder m_folder{"vaerlo-device"};
};

// TempFileSystem.h: a small file system of its own (tmpfs) mounted over a
// host folder for as long as the object lives, for a full or a read-only
// device in tests; taken away at the end. Mounting needs the right to (root,
// or a user namespace that allows it); without it Mounted() is false and a
// test passes the case over, saying so.
#pragma once

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cstdint>
#include <string>

class TempFileSystem {
public:
    TempFileSystem(const std::string& folder, uint64_t bytes) : m_folder(folder)
    {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        m_mounted = mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~TempFileSystem()
    {
        if (m_mounted) umount2(m_folder.c_str(), MNT_DETACH);
    }
    TempFileSystem(const TempFileSystem&) = delete;
    TempFileSystem& operator=(const TempFileSystem&) = delete;

    bool Mounted() const { return m_mounted; }
    bool MakeReadOnly() const { return mount(nullptr, m_folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }
    // Bytes its files and folders take now.
    uint64_t UsedBytes() const
    {
        struct statvfs status {};
        if (statvfs(m_folder.c_str(), &status) != 0) return 0;
        return static_cast<uint64_t>(status.f_blocks - status.f_bfree) * status.f_frsize;
    }
    // A new size, what is stored kept; false when that is less than what is stored.
    bool Resize(uint64_t bytes) const
    {
        const std::string options = "size=" + std::to_string(bytes);
        return mount("tmpfs", m_folder.c_str(), "tmpfs", MS_REMOUNT, options.c_str()) == 0;
    }

private:
    std::string m_folder;
    bool m_mounted = false;
};

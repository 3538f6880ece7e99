// InstallerRecord.h: what the device's installer leaves beside the device
// for the desktop: a record of the last installation it began, and whether
// an installer is still at work.
//
// The desktop's installer wizard learns an installation's outcome from the
// device's registry ("Version", or the reason "InstallError"). A device that
// turns read-only or full after the hand-over takes that way away, and a
// killed installer writes nothing at all: the wizard would wait for an
// answer that never comes. So the installer also keeps a record in a folder
// beside the device root, "<device root>.installer", which lies on the file
// system that holds the root's folder, not on the device's own store:
//
//   running   every installer holds a shared lock (flock) on it while it
//             runs; the kernel lets go when the installer ends, however it
//             ends, so a free lock means that no installer is at work
//   record    the last installation, replaced atomically when it begins and
//             when it ends (a first line "VaerloInstallerRecord=1", then
//             "Installation=" a text unique to the run, "Key=" the package's
//             registry key, "State=" running, installed or failed, "Reason="
//             the failure's cause on one line)
//
// A record that still says "running" while no installer holds the lock
// belongs to an installer that ended without finishing (killed, crashed).
// The folder is made by the first installer; nothing in it is needed for an
// installation, so one that cannot be written only costs the desktop this
// knowledge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view kInstallerRecordFolderSuffix = ".installer";
inline constexpr std::size_t kMaxInstallerRecordBytes = 8192;

// The folder beside a device root (a host path without a trailing '/').
inline std::string InstallerRecordFolder(const std::string& deviceRoot)
{
    return deviceRoot + std::string(kInstallerRecordFolderSuffix);
}

enum class InstallerState : uint8_t { Running, Installed, Failed };

struct InstallerRecord {
    std::string installation;       // unique to one run of the installer
    std::string registryKey;        // the package's key (Windows-1252, as its description names it)
    InstallerState state = InstallerState::Running;
    std::string reason;             // UTF-8, one line; empty: none
};

std::string FormatInstallerRecord(const InstallerRecord& record);
// False for anything FormatInstallerRecord did not write (damaged, cut
// short, too long).
bool ParseInstallerRecord(std::string_view text, InstallerRecord& record);

// The installer's side, for its whole run: takes the lock when made, writes
// the record, lets the lock go when it goes.
class InstallerPresence {
public:
    explicit InstallerPresence(const std::string& deviceRoot);
    ~InstallerPresence();
    InstallerPresence(const InstallerPresence&) = delete;
    InstallerPresence& operator=(const InstallerPresence&) = delete;

    // A text unique to this run: the process id and the start time.
    const std::string& Installation() const { return m_installation; }
    // Replaces the record; false when it cannot be written.
    bool Write(const InstallerRecord& record) const;

private:
    std::string m_folder;
    std::string m_installation;
    int m_lock = -1;
};

// The desktop's side. The record as it stands: false when there is none or
// it cannot be read whole.
bool ReadInstallerRecord(const std::string& deviceRoot, InstallerRecord& record);
// Whether an installer holds the lock now.
bool InstallerAtWork(const std::string& deviceRoot);

} // namespace platform

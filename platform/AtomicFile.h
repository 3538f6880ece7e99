// AtomicFile.h: the one way a file the program writes replaces its old self.
//
// New contents go to a hidden temporary file in the same folder (".<name>.
// XXXXXX"); Commit syncs it, renames it over the name and syncs the folder.
// A crash or power loss at any moment therefore leaves either the old file or
// the new one, never a mixture:
// - without the sync before the rename, the rename could reach the disk
//   before the data and a power loss would leave an empty or partial file;
// - without the folder sync after it, a power loss could forget the new name.
// A temporary file left by a killed process keeps its hidden name and is
// never taken for the real one.
//
// Paths here are host paths (UTF-8); ReplaceDeviceFile takes a device path.
#pragma once

#include "platform/SystemErrors.h"

#include <string>
#include <string_view>

namespace platform {

class AtomicReplacement {
public:
    AtomicReplacement() = default;
    AtomicReplacement(const AtomicReplacement&) = delete;
    AtomicReplacement& operator=(const AtomicReplacement&) = delete;
    ~AtomicReplacement() { Abort(); }

    // Creates the temporary file for `hostPath` (whose folder must exist),
    // with the old file's permissions when there is one.
    SystemError Begin(const std::string& hostPath);
    // The temporary file's descriptor, -1 before Begin or after the end.
    int Descriptor() const { return m_fd; }
    const std::string& TargetPath() const { return m_target; }
    // Sync, rename over the target, sync the folder. On failure the target is
    // untouched and the temporary file removed.
    SystemError Commit();
    // Drops the temporary file; the target is untouched.
    void Abort();

private:
    int m_fd = -1;
    std::string m_target;
    std::string m_temp;
};

// Replaces the file at `hostPath` by `contents`.
SystemError ReplaceHostFile(const std::string& hostPath, std::string_view contents);
// The same for a device path; the folder must exist.
SystemError ReplaceDeviceFile(std::string_view devicePath, std::string_view contents);

// Removes the temporary files that writers killed before their rename left
// in a device folder: files named ".<name>.XXXXXX" (six letters or digits)
// whose <name> ends with `targetSuffix` (compared without case; empty: any
// name). Only while no other writer of that folder can be at work (one
// program instance; the registry's lock held). Returns how many went.
int RemoveStaleReplaceTemps(std::string_view deviceFolder, std::string_view targetSuffix);
// Whether a temporary file's contents are a whole file of its kind.
using WholeFileCheck = bool (*)(std::string_view contents);
// As RemoveStaleReplaceTemps, for files whose writer may be killed between
// its last write and its rename while the name itself is missing or empty
// (a create makes the name empty at its open; a new file's old self may
// have been moved aside just before): a temporary file that `whole` accepts
// is put in place of such a name (synced, renamed, the folder synced), the
// others go; and an empty file whose name ends with `targetSuffix` goes too,
// so that no empty name is left for a reader. Returns how many were put in
// place. The same conditions as RemoveStaleReplaceTemps.
int RecoverStaleReplaceTemps(std::string_view deviceFolder, std::string_view targetSuffix, WholeFileCheck whole);

// Syncs a host folder so that a rename or creation in it survives power loss.
SystemError SyncHostFolder(const std::string& hostFolder);

// Test seam to kill a writer at each step of ReplaceHostFile: after half of
// the contents reached the temporary file, after its sync (before the
// rename), after the rename (before the folder sync).
enum class ReplaceStage { TempHalfWritten, TempSynced, Renamed };
using ReplaceStageHook = void (*)(void* context, ReplaceStage stage, const std::string& hostPath);
void SetReplaceStageHook(ReplaceStageHook hook, void* context);

} // namespace platform

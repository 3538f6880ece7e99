/*
 * Gives the program its file and folder operations on top of the platform calls. Paths go out
 * through Device, and the functions that report errors translate the platform's result with
 * ErrorCodeFromWin32, mostly by way of SetError. Checks for folders rest on IsFolder, which
 * ForceDirectories uses to create only what is absent. Listing rests on Entries, which FindFiles
 * calls for the files and again for the subfolders it descends into. The functions share no state
 * beyond the constant tables.
 */
#include "QvLibC/Base/QvFiles.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvNumberConversions.h"
#include "QvLibC/Base/QvPathNames.h"
#include "platform/FileSearch.h"

#include <string>
#include <vector>

namespace {

struct Win32Row {
    platform::SystemError system;
    int32_t code;
};
// Access denied (5) is not here: its code depends on the kind.
constexpr Win32Row kWin32Rows[] = {
    {platform::kErrorFileNotFound, ErrFileNotFound},
    {platform::kErrorPathNotFound, ErrPathNotFound},
    {platform::kErrorNotEnoughMemory, ErrOutOfMemory},
    {platform::kErrorWriteProtect, ErrWriteProtected},
    {platform::kErrorNotReady, ErrDeviceNotReady},
    {platform::kErrorSharingViolation, ErrSharingViolation},
    {platform::kErrorDiskFull, ErrDiskFull},
    {platform::kErrorInvalidName, ErrPathInvalid},
    {platform::kErrorFileNameTooLong, ErrFileNameTooLong},
    {platform::kErrorIoPending, ErrIoPending},
    {platform::kErrorNoAssociation, ErrNoAssociation},
    {platform::kErrorDdeFailed, ErrDdeFailed},
    {platform::kErrorLibraryNotFound, ErrLibraryNotFound},
    {platform::kErrorCancelled, ErrCancelled},
    {platform::kErrorRequestAborted, ErrCancelled},
};

// Indexed by the value of FileErrorKind, so the order must stay general, read, write.
constexpr int32_t kAccessDeniedByKind[] = {ErrAccessDenied, ErrReadAccessDenied, ErrWriteAccessDenied};

std::string Device(const CStr& path) { return std::string(path.View()); }

// Writes `error` on success too, which clears an older code and lets callers test it right after
// the call.
void SetError(platform::SystemError result, int32_t defaultCode, FileErrorKind kind, int32_t& error)
{
    error = result == platform::kErrorNone ? ErrNone : ErrorCodeFromWin32(result, defaultCode, kind);
}

// A failed query counts as "no folder", so a missing path and a plain file give the same answer.
bool IsFolder(const CStr& path)
{
    uint32_t attributes = 0;
    return platform::GetFileAttributes(Device(path), attributes) == platform::kErrorNone &&
           (attributes & platform::kFileAttributeDirectory) != 0;
}

// Search entries of folderText + mask, in the platform's order.
std::vector<platform::FindEntry> Entries(const CStr& pattern)
{
    // The whole list is gathered before returning, so no search is still running while FindFiles
    // recurses. Any error ends the loop, so a folder without matches gives an empty list.
    std::vector<platform::FindEntry> entries;
    platform::FileSearch search;
    platform::FindEntry entry;
    for (platform::SystemError e = search.First(Device(pattern), entry); e == platform::kErrorNone;
         e = search.Next(entry))
        entries.push_back(entry);
    return entries;
}

} // namespace

int32_t ErrorCodeFromWin32(platform::SystemError systemError, int32_t defaultCode, FileErrorKind kind)
{
    // Handled before the table because one system number maps to three codes. The range check
    // protects the array index from a kind outside the enum.
    if (systemError == platform::kErrorAccessDenied)
        return kind >= FileErrorKind::General && kind <= FileErrorKind::Write
                   ? kAccessDeniedByKind[static_cast<int32_t>(kind)]
                   : defaultCode;
    for (const Win32Row& row : kWin32Rows)
        if (row.system == systemError) return row.code;
    return defaultCode;
}

void ForceDirectories(const CStr& path, int32_t& error)
{
    error = ErrNone;
    const CStr whole = ExcludeTrailingBackslash(path);
    CStr prefix;
    int32_t start = 0;
    // Works from the outermost folder inwards. For "\A\B" the candidates are "" (skipped), "\A"
    // and "\A\B"; then start is 5, past the length of 4, and the loop ends.
    while (start <= whole.Length()) {
        int32_t end = start;
        while (end < whole.Length() && whole[end] != '\\') ++end;
        const CStr candidate = prefix + whole.Mid(start, end - start);
        // The empty candidate before a leading '\' is the root, which exists.
        if (!candidate.IsEmpty() && !IsFolder(candidate)) {
            const platform::SystemError result = platform::CreateFolder(Device(candidate));
            if (result != platform::kErrorNone) {
                SetError(result, ErrDirCreate, FileErrorKind::Write, error);
                // Deeper folders need this one, so there is no point in going on. Folders made
                // before it remain.
                return;
            }
        }
        prefix = candidate + "\\";
        start = end + 1;
    }
}

bool DirectoryExists(const CStr& path) { return IsFolder(path); }

bool FileExists(const CStr& name)
{
    platform::FileSearch search;
    platform::FindEntry entry;
    return search.First(Device(name), entry) == platform::kErrorNone &&
           (entry.attributes & platform::kFileAttributeDirectory) == 0;
}

platform::FileHandle FileCreate(const CStr& name, uint32_t access, uint32_t sharing,
                                platform::FileDisposition disposition, uint32_t attributes, int32_t& error)
{
    platform::FileHandle handle = INVALID_FILE_HANDLE;
    const platform::SystemError result =
        platform::FileOpen(Device(name), access, sharing, disposition, attributes, handle);
    const bool read = (access & platform::kFileAccessRead) != 0;
    const bool write = (access & platform::kFileAccessWrite) != 0;
    // The kind matters only when access is denied: a read-only open then gives
    // ErrReadAccessDenied, a write-only one ErrWriteAccessDenied, and one asking for both
    // ErrAccessDenied.
    const FileErrorKind kind = read && !write ? FileErrorKind::Read : write && !read ? FileErrorKind::Write : FileErrorKind::General;
    SetError(result, ErrFileCreate, kind, error);
    return error == ErrNone ? handle : INVALID_FILE_HANDLE;
}

CStr CreateTempFileName(const CStr& folder, const CStr& prefix, int32_t& error)
{
    std::string name;
    SetError(platform::GetTempFileName(Device(folder), prefix.View(), 0, name), ErrTempFileCreate,
             FileErrorKind::Write, error);
    return error == ErrNone ? CStr(std::string_view(name)) : CStr();
}

CStr GetTempFolder() { return CStr(std::string_view(platform::GetTempPath())); }

void FileDelete(const CStr& name, int32_t& error)
{
    SetError(platform::DeleteFile(Device(name)), ErrFileDelete, FileErrorKind::Write, error);
}

void FileGetTime(const CStr& name, uint64_t* writeTime, int32_t& error)
{
    platform::FileSearch search;
    platform::FindEntry entry;
    // The time comes from the search entry, so the file itself is not opened. On failure
    // `*writeTime` keeps its old value.
    const platform::SystemError result = search.First(Device(name), entry);
    SetError(result, ErrFileGetTime, FileErrorKind::Read, error);
    if (error == ErrNone && writeTime != nullptr) *writeTime = entry.writeTime;
}

CStr MakeUniqueFileName(const CStr& folder, const CStr& base, const CStr& extension)
{
    const CStr folderText = IncludeTrailingBackslash(folder);
    CStr candidate = folderText + base + extension;
    // With "Track.trk" and "Track (1).trk" present, the result is "Track (2).trk". Nothing is
    // created here, so a second call gives the same name unless the caller has made the file in
    // between.
    for (int32_t n = 1; FileExists(candidate); ++n)
        candidate = folderText + base + " (" + IntToStr(n, 10) + ")" + extension;
    return candidate;
}

void FindFiles(const CStr& folder, const CStr& mask, bool recursive, CStringList& list)
{
    const CStr folderText = IncludeTrailingBackslash(folder);
    for (const platform::FindEntry& entry : Entries(folderText + mask)) {
        if (entry.attributes & platform::kFileAttributeDirectory) continue;
        list.Add(folderText + CStr(std::string_view(entry.name)), nullptr);
    }
    if (!recursive) return;
    std::vector<CStr> subfolders;
    // Searched with "*" rather than the mask, since a mask such as "*.trk" would miss the folders
    // that hold matching files.
    for (const platform::FindEntry& entry : Entries(folderText + "*")) {
        const bool folderEntry = (entry.attributes & platform::kFileAttributeDirectory) != 0;
        const bool link = (entry.attributes & platform::kFileAttributeReparsePoint) != 0;
        // "." and ".." name the folder itself and its parent; following them would recurse without
        // end.
        if (!folderEntry || link || entry.name == "." || entry.name == "..") continue;
        subfolders.push_back(folderText + CStr(std::string_view(entry.name)) + "\\");
    }
    // Each subfolder is finished with all its own subfolders before the next: found as A, B, C,
    // their files are added for C, then B, then A.
    for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) FindFiles(*it, mask, true, list);
}

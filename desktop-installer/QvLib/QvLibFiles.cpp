/*
 * Searches folders by mask and deletes, protects, tests and creates files and folders on the host.
 * A search starts with FileFindFirst, which opens the folder and hands over a handle with the
 * first match; FileFindNext continues it, and releasing the handle closes the folder. Most failing
 * system calls go through FailWith, which logs errno and turns it into a runtime layer code.
 */
#include "desktop-installer/QvLib/QvLibFiles.h"

#include "desktop-installer/QvLib/QvLibErrors.h"
#include "platform/Log.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace qvlib {

// Owns the open folder stream and closes it exactly once, which is why copying is forbidden.
class FileSearch {
public:
    FileSearch(DIR* folder, std::string mask) : m_folder(folder), m_mask(std::move(mask)) {}
    ~FileSearch() { closedir(m_folder); }
    FileSearch(const FileSearch&) = delete;
    FileSearch& operator=(const FileSearch&) = delete;

    bool Next(FindRecord& record, uint32_t& error);

private:
    DIR* m_folder;
    std::string m_mask;
};

namespace {

constexpr std::size_t kMaxFindName = 260;

// Changes ASCII letters only and ignores the locale, so the bytes of a UTF-8 name pass through and
// accented letters stay case-sensitive.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// '*' any run, '?' one byte; "*.*" also matches names without a dot, as the
// desktop's search does.
bool MaskMatches(std::string_view mask, std::string_view name)
{
    if (mask == "*.*" || mask == "*") return true;
    std::size_t m = 0, n = 0, starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || AsciiLower(mask[m]) == AsciiLower(name[n]))) {
            ++m;
            ++n;
        } else if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (starMask != std::string_view::npos) {
            // On a mismatch the last star takes one more byte and matching resumes behind it. With
            // *.ini and a.b.ini the first dot matches but i against b fails, so the star grows
            // until it covers a.b and the rest fits.
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

// Call it directly after the failing call: errno is copied first because logging may change it.
uint32_t FailWith(std::string_view operation, const std::string& path)
{
    const int saved = errno;
    platform::LogErrno(operation, path, saved);
    return ErrorFromErrno(saved);
}

} // namespace

void FileSearchDeleter::operator()(FileSearch* search) const { delete search; }

bool FileSearch::Next(FindRecord& record, uint32_t& error)
{
    error = kQvOk;
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart,
        // so it must be cleared before each call.
        errno = 0;
        const dirent* entry = readdir(m_folder);
        if (entry == nullptr) {
            if (errno != 0) error = kQvErrFileIo;
            return false;
        }
        const std::string_view name(entry->d_name);
        if (name.size() > kMaxFindName || !MaskMatches(m_mask, name)) continue;
        struct stat info {};
        // An entry that cannot be examined, for instance because it was deleted meanwhile, is
        // skipped and does not end the search.
        if (fstatat(dirfd(m_folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        record.name = std::string(name);
        record.attributes = 0;
        if (S_ISLNK(info.st_mode)) record.attributes |= kFileAttributeLink;
        else if (S_ISDIR(info.st_mode)) record.attributes |= kFileAttributeFolder;
        if (!S_ISLNK(info.st_mode) && (info.st_mode & S_IWUSR) == 0)
            record.attributes |= kFileAttributeReadOnly;
        return true;
    }
}

std::string GetTempDir()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
    if (folder.back() != '/') folder += '/';
    return folder;
}

bool FileFindFirst(const std::string& path, FileSearchHandle& handle, FindRecord& record,
                   uint32_t& error)
{
    handle.reset();
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string mask = slash == std::string::npos ? path : path.substr(slash + 1);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = errno == ENOENT ? kQvErrPathNotFound : FailWith("open folder", folder);
        return false;
    }
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        error = FailWith("fdopendir", folder);
        // Until fdopendir succeeds the descriptor still belongs to this function; afterwards
        // closedir closes it.
        close(fd);
        return false;
    }
    FileSearchHandle search(new FileSearch(dir, mask));
    if (!search->Next(record, error)) return false;
    handle = std::move(search);
    return true;
}

bool FileFindNext(FileSearch* search, FindRecord& record, uint32_t& error)
{
    if (search == nullptr) {
        error = kQvErrInvalidHandle;
        return false;
    }
    return search->Next(record, error);
}

void FileFindClose(FileSearchHandle& handle) { handle.reset(); }

void FileDelete(const std::string& path, uint32_t& error)
{
    error = unlink(path.c_str()) == 0 ? kQvOk : FailWith("unlink", path);
}

void FileSetReadOnly(const std::string& path, bool readOnly, uint32_t& error)
{
    error = kQvOk;
    // O_NOFOLLOW: a link is refused with ELOOP and has no attribute of its
    // own to change; O_NONBLOCK keeps a FIFO from blocking the open.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ELOOP) error = FailWith("open", path);
        return;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        error = FailWith("fstat", path);
    } else {
        constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
        // Read-only clears all three write bits, but the way back sets just the owner's: 0664
        // becomes 0444 and then 0644.
        const mode_t mode = readOnly ? (info.st_mode & ~kWriteBits) : (info.st_mode | S_IWUSR);
        if ((mode & 07777) != (info.st_mode & 07777) && fchmod(fd, mode & 07777) != 0)
            error = FailWith("fchmod", path);
    }
    close(fd);
}

// Removes an empty folder only; for a filled one rmdir's ENOTEMPTY is not in the table and comes
// back as kQvErrFileIo.
void FolderRemove(const std::string& path, uint32_t& error)
{
    error = rmdir(path.c_str()) == 0 ? kQvOk : FailWith("rmdir", path);
}

bool FolderExists(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// True for folders and for links too, even when a link's target is missing, as lstat looks at the
// entry itself.
bool FileExists(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// The parent must end in a slash, as GetTempDir's result does. mkdtemp fills in the six X in place
// and creates the folder for the owner alone; the returned path has no trailing slash.
std::string MakePrivateFolder(const std::string& parent, const std::string& prefix, uint32_t& error)
{
    std::string pattern = parent + prefix + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        error = FailWith("mkdtemp", pattern);
        return std::string();
    }
    error = kQvOk;
    return pattern;
}

} // namespace qvlib

// QvLibFiles.h: the runtime layer's file functions on host paths (UTF-8).
//
// Symbolic links are never followed by these functions: a search opens its
// folder with O_NOFOLLOW and reports a link as a plain entry (attribute
// kFileAttributeLink, never kFileAttributeFolder, whatever it points at);
// FileDelete removes the link itself; FileSetReadOnly leaves a link (and
// what it points at) alone. So a walk built on them, such as the
// installer's tree removal, never leaves its tree through a link.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qvlib {

constexpr uint32_t kFileAttributeReadOnly = 0x01;
constexpr uint32_t kFileAttributeFolder = 0x10;
constexpr uint32_t kFileAttributeLink = 0x400;

// The find record: attributes and the entry's name (at most 260 bytes; a
// longer host name is skipped by the search).
struct FindRecord {
    uint32_t attributes = 0;
    std::string name;
};

class FileSearch;

// An open search; closing it is FileFindClose (or letting it go).
struct FileSearchDeleter {
    void operator()(FileSearch* search) const;
};
using FileSearchHandle = std::unique_ptr<FileSearch, FileSearchDeleter>;

// The temporary folder ($TMPDIR when absolute, else "/tmp"), ending in '/'.
std::string GetTempDir();

// path: folder "/" mask, the mask with '*' and '?' (without regard to ASCII
// case; "*.*" matches every name, "." and ".." included). Found: the first
// match in `record` and an open handle. Not found: false, error 0 for an
// empty match, the folder's error else.
bool FileFindFirst(const std::string& path, FileSearchHandle& handle, FindRecord& record,
                   uint32_t& error);
bool FileFindNext(FileSearch* search, FindRecord& record, uint32_t& error);
void FileFindClose(FileSearchHandle& handle);

void FileDelete(const std::string& path, uint32_t& error);
void FileSetReadOnly(const std::string& path, bool readOnly, uint32_t& error);
void FolderRemove(const std::string& path, uint32_t& error);
// A real folder (not a link to one).
bool FolderExists(const std::string& path);
bool FileExists(const std::string& path);

// A new folder `parent` + `prefix` + six random characters, mode 0700, made
// atomically (mkdtemp), so no other user can own or foresee it. Empty on
// failure (error set).
std::string MakePrivateFolder(const std::string& parent, const std::string& prefix, uint32_t& error);

} // namespace qvlib

// Files.cpp: sections
//   the table of open files (sharing, replacement state)
//   the fault seam
//   opening and closing
//   reading, writing and the file pointer
//   names: attributes, times, folders, delete, move, temporary names
#include "platform/Files.h"

#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/DeviceRoot.h"
#include "platform/Log.h"
#include "platform/Module.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// ---------------------------------------------------------------- open files

// One open file. The table's lock guards the table and `state`; the file's
// own lock serialises the operations on it (the file pointer, the
// replacement state), so a read that blocks (a pipe, a terminal, a slow
// card) stalls only the users of that one file. Sharing fields (hostPath,
// access, share) never change after the open.
struct OpenFile {
    enum class State { Opening, Open, Closing };
    State state = State::Opening;                   // under g_filesLock

    std::mutex lock;
    bool closed = false;                            // under `lock`: the descriptor is gone
    int fd = -1;
    std::string hostPath;                           // the name as opened (the target)
    uint32_t access = 0;
    uint32_t share = 0;
    std::unique_ptr<AtomicReplacement> replacement; // CreateAlways only
    bool createdName = false;                       // the open made the (empty) name
    // Failures not yet made good: byte ranges a write did not put (a later
    // write covering a range makes it good), a failed end-of-file or flush
    // (a later successful one makes it good). A replacement with any of
    // these left is discarded at close.
    std::vector<std::pair<int64_t, int64_t>> lostWrites;   // [start, end)
    bool setEndFailed = false;
    bool flushFailed = false;

    bool Broken() const { return !lostWrites.empty() || setEndFailed || flushFailed; }
    void WriteLost(int64_t start, int64_t end)
    {
        if (end > start) lostWrites.emplace_back(start, end);
    }
    void WriteDone(int64_t start, int64_t end)
    {
        std::erase_if(lostWrites, [&](const auto& range) { return range.first >= start && range.second <= end; });
    }
};

// Opening, open and closing files by handle. Handles are numbers of our own,
// never reused within a process, so a descriptor number the host hands out
// again cannot meet a record that is still closing. An opening or closing
// file takes part in the sharing rules like an open one.
std::mutex g_filesLock;
std::map<FileHandle, std::shared_ptr<OpenFile>> g_files;
FileHandle g_nextHandle = 0x100;                    // under g_filesLock

bool Conflicts(uint32_t access, uint32_t share, const OpenFile& other)
{
    const bool weDenied = ((access & kFileAccessRead) && !(other.share & kFileShareRead)) ||
                          ((access & kFileAccessWrite) && !(other.share & kFileShareWrite));
    const bool theyDenied = ((other.access & kFileAccessRead) && !(share & kFileShareRead)) ||
                            ((other.access & kFileAccessWrite) && !(share & kFileShareWrite));
    return weDenied || theyDenied;
}

// Caller holds g_filesLock.
bool SharingAllows(const std::string& hostPath, uint32_t access, uint32_t share)
{
    for (const auto& [handle, file] : g_files)
        if (file->hostPath == hostPath && Conflicts(access, share, *file)) return false;
    return true;
}

// Under the table's lock: checks the sharing rules and, when they allow it,
// enters a record in the Opening state for the caller to fill without the
// table's lock. Null: kErrorSharingViolation.
std::shared_ptr<OpenFile> Reserve(std::string hostPath, uint32_t access, uint32_t share, FileHandle& handle)
{
    std::lock_guard<std::mutex> guard(g_filesLock);
    if (!SharingAllows(hostPath, access, share)) return nullptr;
    auto file = std::make_shared<OpenFile>();
    file->hostPath = std::move(hostPath);
    file->access = access;
    file->share = share;
    handle = g_nextHandle++;
    g_files.emplace(handle, file);
    return file;
}

// Ends a reservation: the file is open under `handle`, or (on an error) the
// record goes.
SystemError Settle(FileHandle reserved, SystemError error, FileHandle& handle)
{
    std::lock_guard<std::mutex> guard(g_filesLock);
    if (error != kErrorNone) {
        g_files.erase(reserved);
        return error;
    }
    g_files[reserved]->state = OpenFile::State::Open;
    handle = reserved;
    return kErrorNone;
}

bool IsOpen(const std::string& hostPath)
{
    std::lock_guard<std::mutex> guard(g_filesLock);
    for (const auto& [handle, file] : g_files)
        if (file->hostPath == hostPath) return true;
    return false;
}

// ---------------------------------------------------------------- fault seam

std::atomic<FileFaultHook> g_faultHook{nullptr};
std::atomic<void*> g_faultContext{nullptr};

bool Injected(FileOperation operation, FileHandle handle, uint32_t requested, FileFault& fault)
{
    const FileFaultHook hook = g_faultHook.load();
    return hook != nullptr && hook(g_faultContext.load(), operation, handle, requested, fault);
}

// Runs `body` on the open file of `handle` under the file's own lock; the
// table's lock is held only to find the record, never across the call.
template <typename Body>
SystemError WithFile(FileHandle handle, Body body)
{
    std::shared_ptr<OpenFile> file;
    {
        std::lock_guard<std::mutex> guard(g_filesLock);
        const auto found = g_files.find(handle);
        if (found == g_files.end() || found->second->state != OpenFile::State::Open) return kErrorInvalidHandle;
        file = found->second;
    }
    std::lock_guard<std::mutex> guard(file->lock);
    if (file->closed) return kErrorInvalidHandle;    // closed while this call waited
    return body(*file);
}

// ---------------------------------------------------------------- opening

struct DispositionRow {
    FileDisposition disposition;
    bool mustExist;
    bool mustNotExist;
    bool createsMissing;    // a missing name is made
    int flags;              // O_CREAT / O_TRUNC for the non-replacing dispositions
};
constexpr DispositionRow kDispositions[] = {
    {FileDisposition::CreateNew, false, true, true, O_CREAT | O_EXCL},
    {FileDisposition::CreateAlways, false, false, true, 0},      // through AtomicReplacement
    {FileDisposition::OpenExisting, true, false, false, 0},
    {FileDisposition::OpenAlways, false, false, true, O_CREAT},
    {FileDisposition::TruncateExisting, true, false, false, O_TRUNC},
};

const DispositionRow* FindDisposition(FileDisposition disposition)
{
    for (const DispositionRow& row : kDispositions)
        if (row.disposition == disposition) return &row;
    return nullptr;
}

int AccessFlags(uint32_t access)
{
    const bool read = (access & kFileAccessRead) != 0;
    const bool write = (access & kFileAccessWrite) != 0;
    return read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
}

// The name a replacing open made (empty) goes again when nothing replaces it.
void RemoveCreatedName(const OpenFile& file)
{
    if (!file.createdName) return;
    unlink(file.hostPath.c_str());
    ForgetResolvedDevicePaths();
}

// Opens the temporary file of a replacement; the name itself is made (empty)
// when it did not exist, so that it is taken from the open on.
SystemError OpenReplacement(const std::string& hostPath, bool exists, OpenFile& file)
{
    if (!exists) {
        const int fd = open(hostPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) return FailWithErrno("create", hostPath);
        close(fd);
        file.createdName = true;
    }
    file.replacement = std::make_unique<AtomicReplacement>();
    const SystemError error = file.replacement->Begin(hostPath);
    if (error != kErrorNone) {
        RemoveCreatedName(file);
        return error;
    }
    file.fd = file.replacement->Descriptor();
    return kErrorNone;
}

SystemError OpenPlain(const std::string& hostPath, const DispositionRow& row, uint32_t access,
                      OpenFile& file)
{
    const int fd = open(hostPath.c_str(), AccessFlags(access) | row.flags | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EEXIST ? kErrorFileExists : FailWithErrno("open", hostPath);
    file.fd = fd;
    return kErrorNone;
}

// Drops the new content of a replacement (and the name it made).
void DiscardReplacement(OpenFile& file)
{
    file.replacement->Abort();
    RemoveCreatedName(file);
}

SystemError StatusOf(const std::string& hostPath, struct stat& info)
{
    if (stat(hostPath.c_str(), &info) == 0) return kErrorNone;
    return FailWithErrno("stat", hostPath);
}

} // namespace

SystemError FileOpen(std::string_view devicePath, uint32_t access, uint32_t share,
                     FileDisposition disposition, uint32_t /*attributes*/, FileHandle& handle)
{
    handle = kInvalidFileHandle;
    FileFault fault;
    if (Injected(FileOperation::Open, kInvalidFileHandle, 0, fault) && fault.error != kErrorNone)
        return fault.error;
    const DispositionRow* row = FindDisposition(disposition);
    if (row == nullptr) return kErrorInvalidParameter;
    std::string hostPath;
    bool knownFile = false;
    const SystemError resolved = ResolveDevicePath(devicePath, hostPath, knownFile);
    if (resolved != kErrorNone && resolved != kErrorFileNotFound) return resolved;
    const bool exists = resolved == kErrorNone;
    if (row->mustExist && !exists) return kErrorFileNotFound;
    if (row->mustNotExist && exists) return kErrorFileExists;
    if (exists && !knownFile) {
        struct stat info {};
        if (const SystemError error = StatusOf(hostPath, info); error != kErrorNone) return error;
        if (S_ISDIR(info.st_mode)) return kErrorAccessDenied;
    }

    // Opening a named pipe or a terminal can block: the reservation keeps
    // the sharing rules exact while the table's lock is free.
    FileHandle reserved = kInvalidFileHandle;
    const std::shared_ptr<OpenFile> file = Reserve(std::move(hostPath), access, share, reserved);
    if (file == nullptr) return kErrorSharingViolation;
    const SystemError error = disposition == FileDisposition::CreateAlways
                                  ? OpenReplacement(file->hostPath, exists, *file)
                                  : OpenPlain(file->hostPath, *row, access, *file);
    if (!exists && row->createsMissing) ForgetResolvedDevicePaths();
    return Settle(reserved, error, handle);
}

SystemError FileOpenProgramModule(uint32_t share, FileHandle& handle)
{
    handle = kInvalidFileHandle;
    FileFault fault;
    if (Injected(FileOperation::Open, kInvalidFileHandle, 0, fault) && fault.error != kErrorNone)
        return fault.error;
    const std::string hostPath = ModuleHostFileName();
    FileHandle reserved = kInvalidFileHandle;
    const std::shared_ptr<OpenFile> file = Reserve(hostPath, kFileAccessRead, share, reserved);
    if (file == nullptr) return kErrorSharingViolation;
    file->fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    return Settle(reserved, file->fd < 0 ? FailWithErrno("open", hostPath) : kErrorNone, handle);
}

namespace {

// Closes the descriptor, committing or discarding a replacement; caller
// holds the file's lock.
SystemError CloseFile(FileHandle handle, OpenFile& file)
{
    FileFault fault;
    const bool injected = Injected(FileOperation::Close, handle, 0, fault) && fault.error != kErrorNone;
    if (file.replacement) {
        if (file.Broken() || injected) {
            DiscardReplacement(file);
            return injected ? fault.error : kErrorWriteFault;
        }
        const SystemError error = file.replacement->Commit();
        if (error != kErrorNone) RemoveCreatedName(file);
        return error;
    }
    if (close(file.fd) != 0) return FailWithErrno("close", file.hostPath);
    return injected ? fault.error : kErrorNone;
}

} // namespace

// The record stays in the table (Closing) until the close is done, so the
// sharing rules hold until the name is committed or discarded.
SystemError FileClose(FileHandle handle)
{
    std::shared_ptr<OpenFile> file;
    {
        std::lock_guard<std::mutex> guard(g_filesLock);
        const auto found = g_files.find(handle);
        if (found == g_files.end() || found->second->state != OpenFile::State::Open) return kErrorInvalidHandle;
        found->second->state = OpenFile::State::Closing;
        file = found->second;
    }
    SystemError error = kErrorNone;
    {
        std::lock_guard<std::mutex> guard(file->lock);     // waits for a call in progress on this file
        error = CloseFile(handle, *file);
        file->closed = true;
    }
    std::lock_guard<std::mutex> guard(g_filesLock);
    g_files.erase(handle);
    return error;
}


// ---------------------------------------------------------------- reading, writing

namespace {

// Up to `count` bytes into `buffer`, fewer only at the end: `transfer(out,
// wanted, doneSoFar)` is one read or pread call.
template <typename Transfer>
SystemError ReadFileWith(FileHandle handle, void* buffer, uint32_t count, uint32_t& done, Transfer transfer)
{
    done = 0;
    return WithFile(handle, [&](OpenFile& file) -> SystemError {
        if (!(file.access & kFileAccessRead)) return kErrorAccessDenied;
        FileFault fault;
        uint32_t wanted = count;
        if (Injected(FileOperation::Read, handle, count, fault)) {
            if (fault.error != kErrorNone) return fault.error;
            if (fault.shortCount >= 0 && fault.shortCount < count)
                wanted = static_cast<uint32_t>(fault.shortCount);
        }
        auto* out = static_cast<char*>(buffer);
        while (done < wanted) {
            const ssize_t n = transfer(file.fd, out + done, wanted - done, done);
            if (n < 0) {
                if (errno == EINTR) continue;
                return FailWithErrno("read", file.hostPath);
            }
            if (n == 0) break;                      // end of file
            done += static_cast<uint32_t>(n);
        }
        return kErrorNone;
    });
}

} // namespace

SystemError FileRead(FileHandle handle, void* buffer, uint32_t count, uint32_t& done)
{
    return ReadFileWith(handle, buffer, count, done,
                        [](int fd, char* out, uint32_t wanted, uint32_t) { return read(fd, out, wanted); });
}

SystemError FileReadAt(FileHandle handle, int64_t offset, void* buffer, uint32_t count, uint32_t& done)
{
    done = 0;
    if (offset < 0) return kErrorNegativeSeek;
    if (offset > std::numeric_limits<int64_t>::max() - count) return kErrorInvalidParameter;
    return ReadFileWith(handle, buffer, count, done, [offset](int fd, char* out, uint32_t wanted, uint32_t before) {
        return pread(fd, out, wanted, static_cast<off_t>(offset + before));
    });
}

SystemError FileWrite(FileHandle handle, const void* buffer, uint32_t count, uint32_t& done)
{
    done = 0;
    return WithFile(handle, [&](OpenFile& file) -> SystemError {
        if (!(file.access & kFileAccessWrite)) return kErrorAccessDenied;
        const int64_t start = lseek(file.fd, 0, SEEK_CUR);
        FileFault fault;
        uint32_t wanted = count;
        if (Injected(FileOperation::Write, handle, count, fault)) {
            if (fault.error != kErrorNone) {
                file.WriteLost(start, start + count);
                return fault.error;
            }
            if (fault.shortCount >= 0 && fault.shortCount < count) wanted = static_cast<uint32_t>(fault.shortCount);
        }
        const auto* in = static_cast<const char*>(buffer);
        while (done < wanted) {
            const ssize_t n = write(file.fd, in + done, wanted - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                file.WriteLost(start + done, start + count);
                return FailWithErrno("write", file.hostPath);
            }
            done += static_cast<uint32_t>(n);
        }
        file.WriteDone(start, start + done);
        file.WriteLost(start + done, start + count);      // a short write lost its tail
        return kErrorNone;
    });
}

SystemError FileSeek(FileHandle handle, int64_t offset, SeekOrigin origin, int64_t& position)
{
    return WithFile(handle, [&](OpenFile& file) -> SystemError {
        FileFault fault;
        if (Injected(FileOperation::Seek, handle, 0, fault) && fault.error != kErrorNone)
            return fault.error;
        constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
        const int whence = kWhence[static_cast<int>(origin)];
        // The device refuses a target below 0 and keeps the pointer; compute
        // it first, because lseek's EINVAL would not tell that case apart.
        int64_t base = 0;
        if (whence == SEEK_CUR) base = lseek(file.fd, 0, SEEK_CUR);
        if (whence == SEEK_END) {
            struct stat info {};
            if (fstat(file.fd, &info) != 0) return FailWithErrno("stat", file.hostPath);
            base = info.st_size;
        }
        if (base < 0) return FailWithErrno("seek", file.hostPath);
        if (offset < 0 && base + offset < 0) return kErrorNegativeSeek;
        // Offsets come from file contents: a sum past the largest position
        // is refused rather than computed (signed overflow).
        if (offset > std::numeric_limits<int64_t>::max() - base) return kErrorInvalidParameter;
        const off_t result = lseek(file.fd, static_cast<off_t>(base + offset), SEEK_SET);
        if (result < 0) return FailWithErrno("seek", file.hostPath);
        position = result;
        return kErrorNone;
    });
}

SystemError FileSetEnd(FileHandle handle)
{
    return WithFile(handle, [&](OpenFile& file) -> SystemError {
        if (!(file.access & kFileAccessWrite)) return kErrorAccessDenied;
        FileFault fault;
        if (Injected(FileOperation::SetEnd, handle, 0, fault) && fault.error != kErrorNone) {
            file.setEndFailed = true;
            return fault.error;
        }
        const off_t here = lseek(file.fd, 0, SEEK_CUR);
        if (here < 0 || ftruncate(file.fd, here) != 0) {
            file.setEndFailed = true;
            return FailWithErrno("set end of", file.hostPath);
        }
        file.setEndFailed = false;
        return kErrorNone;
    });
}

SystemError FileGetSize(FileHandle handle, int64_t& size)
{
    return WithFile(handle, [&](OpenFile& file) -> SystemError {
        FileFault fault;
        if (Injected(FileOperation::GetSize, handle, 0, fault) && fault.error != kErrorNone)
            return fault.error;
        struct stat info {};
        if (fstat(file.fd, &info) != 0) return FailWithErrno("stat", file.hostPath);
        size = info.st_size;
        return kErrorNone;
    });
}

SystemError FileFlush(FileHandle handle)
{
    return WithFile(handle, [&](OpenFile& file) -> SystemError {
        FileFault fault;
        if (Injected(FileOperation::Flush, handle, 0, fault) && fault.error != kErrorNone) {
            file.flushFailed = true;
            return fault.error;
        }
        if (fsync(file.fd) != 0) {
            file.flushFailed = true;
            return FailWithErrno("sync", file.hostPath);
        }
        file.flushFailed = false;
        return kErrorNone;
    });
}

void SetFileFaultHook(FileFaultHook hook, void* context)
{
    g_faultContext.store(context);
    g_faultHook.store(hook);
}

// ---------------------------------------------------------------- names

uint64_t FileTimeFromUnix(int64_t seconds, int64_t nanoseconds)
{
    constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
    constexpr int64_t kIntervalsPerSecond = 10000000;   // 100 ns
    return static_cast<uint64_t>((seconds + kSecondsFrom1601To1970) * kIntervalsPerSecond +
                                 nanoseconds / 100);
}

SystemError GetFileAttributes(std::string_view devicePath, uint32_t& attributes)
{
    attributes = 0;
    std::string hostPath;
    if (const SystemError error = ResolveDevicePath(devicePath, hostPath); error != kErrorNone)
        return error;
    struct stat info {};
    if (stat(hostPath.c_str(), &info) != 0) return FailWithErrno("stat", hostPath);
    struct stat link {};
    const bool symbolic = lstat(hostPath.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    const std::size_t slash = hostPath.rfind('/');
    const bool hidden = slash != std::string::npos && hostPath.compare(slash + 1, 1, ".") == 0;
    attributes = S_ISDIR(info.st_mode) ? kFileAttributeDirectory : kFileAttributeArchive;
    if (!(info.st_mode & S_IWUSR)) attributes |= kFileAttributeReadOnly;
    if (hidden) attributes |= kFileAttributeHidden;
    if (symbolic) attributes |= kFileAttributeReparsePoint;
    return kErrorNone;
}

SystemError GetFileWriteTime(std::string_view devicePath, uint64_t& fileTime)
{
    std::string hostPath;
    if (const SystemError error = ResolveDevicePath(devicePath, hostPath); error != kErrorNone)
        return error;
    struct stat info {};
    if (stat(hostPath.c_str(), &info) != 0) return FailWithErrno("stat", hostPath);
    fileTime = FileTimeFromUnix(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    return kErrorNone;
}

SystemError FileGetWriteTime(FileHandle handle, uint64_t& fileTime)
{
    return WithFile(handle, [&](OpenFile& file) -> SystemError {
        struct stat info {};
        if (fstat(file.fd, &info) != 0) return FailWithErrno("stat", file.hostPath);
        fileTime = FileTimeFromUnix(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
        return kErrorNone;
    });
}

SystemError CreateFolder(std::string_view devicePath)
{
    std::string hostPath;
    const SystemError resolved = ResolveDevicePath(devicePath, hostPath);
    if (resolved == kErrorNone) return kErrorAlreadyExists;
    if (resolved != kErrorFileNotFound) return resolved;
    if (mkdir(hostPath.c_str(), 0777) != 0) return FailWithErrno("create folder", hostPath);
    ForgetResolvedDevicePaths();
    return kErrorNone;
}

SystemError RemoveFolder(std::string_view devicePath)
{
    std::string hostPath;
    if (const SystemError error = ResolveDevicePath(devicePath, hostPath); error != kErrorNone)
        return error;
    if (hostPath == DeviceRoot()) return kErrorAccessDenied;
    if (rmdir(hostPath.c_str()) != 0) return FailWithErrno("remove folder", hostPath);
    ForgetResolvedDevicePaths();
    return kErrorNone;
}

SystemError DeleteFile(std::string_view devicePath)
{
    std::string hostPath;
    if (const SystemError error = ResolveDevicePath(devicePath, hostPath); error != kErrorNone)
        return error;
    struct stat info {};
    if (lstat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return kErrorAccessDenied;
    if (IsOpen(hostPath)) return kErrorSharingViolation;
    if (unlink(hostPath.c_str()) != 0) return FailWithErrno("delete", hostPath);
    ForgetResolvedDevicePaths();
    return kErrorNone;
}

SystemError MoveFile(std::string_view from, std::string_view to)
{
    if (FileFault fault; Injected(FileOperation::Move, kInvalidFileHandle, 0, fault) && fault.error != kErrorNone)
        return fault.error;
    std::string fromHost;
    if (const SystemError error = ResolveDevicePath(from, fromHost); error != kErrorNone)
        return error;
    if (fromHost == DeviceRoot()) return kErrorAccessDenied;
    std::string toHost;
    const SystemError resolved = ResolveDevicePath(to, toHost);
    // The same file under another case of its name is a rename, not a clash.
    if (resolved == kErrorNone && toHost != fromHost) return kErrorAlreadyExists;
    if (resolved != kErrorNone && resolved != kErrorFileNotFound) return resolved;
    if (resolved == kErrorNone) {
        const std::size_t slash = toHost.rfind('/');
        std::vector<std::string> parts;
        SplitDevicePath(to, parts);
        toHost = toHost.substr(0, slash + 1) + Cp1252ToUtf8(parts.back());
    }
    if (IsOpen(fromHost)) return kErrorSharingViolation;
    if (rename(fromHost.c_str(), toHost.c_str()) != 0) return FailWithErrno("rename", fromHost);
    ForgetResolvedDevicePaths();
    return kErrorNone;
}

std::string GetTempPath()
{
    const SystemError error = CreateFolder("\\Temp");
    if (error != kErrorNone && error != kErrorAlreadyExists)
        Log(LogLevel::Warning, "cannot create the device's temporary folder \\Temp");
    return "\\Temp\\";
}

SystemError GetTempFileName(std::string_view folder, std::string_view prefix, uint32_t unique,
                            std::string& devicePath)
{
    devicePath.clear();
    uint32_t attributes = 0;
    const SystemError folderError = GetFileAttributes(folder, attributes);
    if (folderError != kErrorNone || !(attributes & kFileAttributeDirectory)) return kErrorDirectory;
    std::string base(folder);
    if (base.empty() || (base.back() != '\\' && base.back() != '/')) base += '\\';
    base += prefix.substr(0, 3);
    const auto nameFor = [&](uint32_t number) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", number);   // hexadecimal digits only: locale-free
        return base + hex + ".tmp";
    };
    if (unique != 0) {
        devicePath = nameFor(unique & 0xFFFF);
        return kErrorNone;
    }
    // Numbers 1..0xFFFF from a per-process start, as the device tries them.
    static std::atomic<uint32_t> next{static_cast<uint32_t>(getpid())};
    for (uint32_t attempt = 0; attempt < 0xFFFF; ++attempt) {
        const uint32_t number = next.fetch_add(1) % 0xFFFF + 1;
        const std::string candidate = nameFor(number);
        FileHandle handle = kInvalidFileHandle;
        const SystemError error =
            FileOpen(candidate, kFileAccessWrite, 0, FileDisposition::CreateNew, kFileAttributeNormal, handle);
        if (error == kErrorFileExists) continue;
        if (error != kErrorNone) return error;
        FileClose(handle);
        devicePath = candidate;
        return kErrorNone;
    }
    return kErrorFileExists;
}

} // namespace platform

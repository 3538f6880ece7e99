// Registry.cpp: sections
//   the store: two hives, their files, the open handles
//   loading a hive (and setting a damaged one aside)
//   changing a hive under the file lock
//   subkey paths
//   the operations
#include "platform/Registry.h"

#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/DeviceRoot.h"
#include "platform/Log.h"
#include "platform/ReadHostFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// ---------------------------------------------------------------- the store

// What tells a replaced hive file from the one in memory: every save makes a
// new file (new inode), and the times and size catch an inode number reused.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct Hive {
    std::string_view fileName;
    std::string_view title;
    RegistryNode root;
    FileIdentity loaded;
    bool current = false;       // `root` mirrors `loaded`
    bool held = false;          // changed in a batch, not yet saved
};

enum HiveIndex { kMachineHive = 0, kUserHive = 1 };

struct OpenKey {
    int hive = kMachineHive;
    std::vector<std::u16string> path;
    uint32_t access = 0;
};

struct Store {
    std::recursive_mutex lock;
    uint64_t generation = 0;
    Hive hives[2] = {{kMachineHiveFileName, "HKEY_LOCAL_MACHINE", {}, {}, false},
                     {kUserHiveFileName, "HKEY_CURRENT_USER", {}, {}, false}};
    std::map<RegistryKey, OpenKey> keys;
    RegistryKey nextHandle = 1;
    int batchDepth = 0;
    std::vector<std::pair<uint64_t, std::string>> setAside;     // device root generation, new path
};

Store& TheStore()
{
    static Store store;
    return store;
}

std::atomic<RegistrySaveHook> g_saveHook{nullptr};
std::atomic<void*> g_saveContext{nullptr};
std::atomic<std::size_t> g_hiveFileLimit{kMaxHiveFileBytes};

std::string HivePath(const Hive& hive) { return DeviceRoot() + "/" + std::string(hive.fileName); }

int64_t Nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; }

FileIdentity IdentityOf(const std::string& path)
{
    FileIdentity identity;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return identity;
    identity.exists = true;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.size = info.st_size;
    identity.modifiedNs = Nanoseconds(info.st_mtim);
    identity.changedNs = Nanoseconds(info.st_ctim);
    return identity;
}

// The caller holds the store's lock.
void ForgetIfRootChanged(Store& store)
{
    const uint64_t generation = DeviceRootGeneration();
    if (store.generation == generation) return;
    store.generation = generation;
    for (Hive& hive : store.hives) {
        hive.root = RegistryNode();
        hive.current = false;
        hive.held = false;
    }
}

// ---------------------------------------------------------------- loading

// Renames a damaged hive file to "<name>.damaged-N" (the first free N), so
// that it is kept for a person to look at and never overwritten; false when
// it was replaced meanwhile or could not be renamed.
bool SetAside(const std::string& path, const FileIdentity& damaged, const std::string& problem)
{
    if (!(IdentityOf(path) == damaged)) return false;        // replaced meanwhile: nothing to set aside
    for (int n = 1; n < 10000; ++n) {
        const std::string aside = path + ".damaged-" + std::to_string(n);
        struct stat info {};
        if (lstat(aside.c_str(), &info) == 0) continue;
        if (rename(path.c_str(), aside.c_str()) != 0) {
            LogErrno("set aside damaged hive", path, errno);
            return false;
        }
        ForgetResolvedDevicePaths();
        SyncHostFolder(DeviceRoot());
        TheStore().setAside.emplace_back(DeviceRootGeneration(), aside);
        Log(LogLevel::Error, "registry hive " + path + " is damaged (" + problem + "); kept as " + aside +
                                 "; the hive goes on with its well-formed keys");
        return true;
    }
    return false;
}

// Holds the registry's file lock for as long as it lives.
class FileLock {
public:
    FileLock()
    {
        const std::string path = DeviceRoot() + "/" + std::string(kRegistryLockFileName);
        m_fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (m_fd < 0 && errno == ENOENT) {
            m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            ForgetResolvedDevicePaths();        // a new name at the root
        }
        if (m_fd < 0) {
            m_error = FailWithErrno("open registry lock", path);
            return;
        }
        while (flock(m_fd, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            m_error = FailWithErrno("lock registry", path);
            return;
        }
    }
    ~FileLock()
    {
        if (m_fd >= 0) close(m_fd);     // releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    SystemError Error() const { return m_error; }

private:
    int m_fd = -1;
    SystemError m_error = kErrorNone;
};

enum class FileLockHeld { No, Yes };

SystemError Save(const Hive& hive);

// Brings the hive in memory up to its file. The caller holds the store's lock
// and says whether it holds the file lock (flock locks of two descriptors
// exclude each other even within one process).
SystemError Refresh(Hive& hive, FileLockHeld held = FileLockHeld::No)
{
    const std::string path = HivePath(hive);
    const FileIdentity identity = IdentityOf(path);
    if (hive.current && identity == hive.loaded) return kErrorNone;
    if (!identity.exists) {
        hive.root = RegistryNode();
        hive.loaded = identity;
        hive.current = true;
        return kErrorNone;
    }
    std::string text;       // past kMaxHiveFileBytes: the reader reports it as damage
    if (const SystemError error = ReadHostFile(path, kMaxHiveFileBytes, text); error != kErrorNone) return error;
    RegistryNode root;
    std::string problem;
    if (ParseRegistryHive(text, root, problem)) {
        hive.root = std::move(root);
        hive.loaded = identity;
        hive.current = true;
        return kErrorNone;
    }
    // The damaged file is kept aside; what is well formed in it goes on in a
    // new file, so that one bad line never resets every setting.
    RecoverRegistryHive(text, root);
    std::optional<FileLock> lock;
    if (held == FileLockHeld::No) lock.emplace();
    if (!SetAside(path, identity, problem)) {
        hive.current = false;       // replaced meanwhile, or kept in place: read again next time
        return kErrorBadDatabase;
    }
    hive.root = std::move(root);
    hive.current = true;
    if (Save(hive) != kErrorNone)
        Log(LogLevel::Warning, "registry hive " + path + ": the well-formed keys could not be saved yet");
    hive.loaded = IdentityOf(path);
    return kErrorNone;
}

// ---------------------------------------------------------------- changing

// Writes the hive's file. One that the reader would take for damage (and
// set aside with every key in it at the next load) is not written.
SystemError Save(const Hive& hive)
{
    const std::string text = FormatRegistryHive(hive.root, hive.title);
    if (text.size() > g_hiveFileLimit.load()) {
        Log(LogLevel::Warning, "registry hive " + HivePath(hive) + " would grow past its largest size; change refused");
        return kErrorDiskFull;
    }
    return ReplaceHostFile(HivePath(hive), text);
}

// Saves the hive in memory (the test hook may fail it first). The caller
// holds the file lock.
SystemError SaveChanged(Hive& hive)
{
    SystemError error = kErrorNone;
    const RegistrySaveHook hook = g_saveHook.load();
    if (hook == nullptr || !hook(g_saveContext.load(), error) || error == kErrorNone) error = Save(hive);
    hive.held = false;
    if (error != kErrorNone) {
        hive.current = false;       // memory is ahead of the file: read it again next time
        return error;
    }
    hive.loaded = IdentityOf(HivePath(hive));
    return kErrorNone;
}

// Applies `change` to the newest hive under the file lock and saves it (in
// a batch: marks it for the batch's end). `change` returns kErrorNone to
// save, anything else to leave the hive as it was (it must then not have
// changed anything).
SystemError Modify(Hive& hive, const std::function<SystemError(RegistryNode&)>& change)
{
    FileLock lock;
    if (lock.Error() != kErrorNone) return lock.Error();
    if (const SystemError error = Refresh(hive, FileLockHeld::Yes); error != kErrorNone) return error;
    if (const SystemError error = change(hive.root); error != kErrorNone) return error;
    if (TheStore().batchDepth > 0) {
        hive.held = true;
        return kErrorNone;
    }
    return SaveChanged(hive);
}

// ---------------------------------------------------------------- paths

SystemError SplitSubkey(std::u16string_view subkey, std::vector<std::u16string>& names)
{
    names.clear();
    if (subkey.empty()) return kErrorNone;
    if (subkey.front() == u'\\') return kErrorBadPathName;
    if (subkey.back() == u'\\') subkey.remove_suffix(1);    // one trailing '\' is allowed
    std::size_t start = 0;
    while (start <= subkey.size()) {
        std::size_t end = subkey.find(u'\\', start);
        if (end == std::u16string_view::npos) end = subkey.size();
        const std::u16string_view name = subkey.substr(start, end - start);
        if (name.empty()) return kErrorBadPathName;
        if (name.size() > kMaxKeyNameLength || names.size() >= kMaxKeyDepth) return kErrorInvalidParameter;
        names.emplace_back(name);
        start = end + 1;
    }
    return kErrorNone;
}

RegistryNode* FindNode(RegistryNode& root, const std::vector<std::u16string>& path)
{
    RegistryNode* node = &root;
    for (const std::u16string& name : path) {
        node = node->FindSubkey(name);
        if (node == nullptr) return nullptr;
    }
    return node;
}

// The open key of a handle (roots included). The caller holds the store's lock.
SystemError Lookup(Store& store, RegistryKey handle, OpenKey& key)
{
    if (handle == kRegistryMachineRoot || handle == kRegistryUserRoot) {
        key = {handle == kRegistryMachineRoot ? kMachineHive : kUserHive, {}, kKeyAllAccess};
        return kErrorNone;
    }
    const auto found = store.keys.find(handle);
    if (found == store.keys.end()) return kErrorInvalidHandle;
    key = found->second;
    return kErrorNone;
}

RegistryKey NewHandle(Store& store, OpenKey key)
{
    const RegistryKey handle = store.nextHandle++;
    store.keys.emplace(handle, std::move(key));
    return handle;
}

// Runs `body` with the store locked, the handle's open key and its hive up to
// date, and the key's node (kErrorKeyDeleted when it is gone).
template <typename Body>
SystemError WithKey(RegistryKey handle, Body body)
{
    Store& store = TheStore();
    std::lock_guard<std::recursive_mutex> guard(store.lock);
    ForgetIfRootChanged(store);
    OpenKey key;
    if (const SystemError error = Lookup(store, handle, key); error != kErrorNone) return error;
    Hive& hive = store.hives[key.hive];
    if (const SystemError error = Refresh(hive); error != kErrorNone) return error;
    RegistryNode* node = FindNode(hive.root, key.path);
    if (node == nullptr) return kErrorKeyDeleted;
    return body(store, hive, key, *node);
}

std::vector<std::u16string> Joined(const std::vector<std::u16string>& a, const std::vector<std::u16string>& b)
{
    std::vector<std::u16string> path = a;
    path.insert(path.end(), b.begin(), b.end());
    return path;
}

bool CanWrite(const OpenKey& key) { return (key.access & (kKeySetValue | kKeyCreateSubKey)) != 0; }

} // namespace

// ---------------------------------------------------------------- operations

SystemError RegistryCreateKey(RegistryKey parent, std::u16string_view subkey, RegistryKey& key)
{
    key = 0;
    std::vector<std::u16string> names;
    if (const SystemError error = SplitSubkey(subkey, names); error != kErrorNone) return error;
    return WithKey(parent, [&](Store& store, Hive& hive, const OpenKey& open, RegistryNode&) -> SystemError {
        std::vector<std::u16string> path = Joined(open.path, names);
        if (path.size() > kMaxKeyDepth) return kErrorInvalidParameter;
        if (FindNode(hive.root, path) == nullptr) {
            if (!(open.access & kKeyCreateSubKey)) return kErrorAccessDenied;
            const SystemError error = Modify(hive, [&](RegistryNode& root) -> SystemError {
                RegistryNode* node = FindNode(root, open.path);
                if (node == nullptr) return kErrorKeyDeleted;
                for (const std::u16string& name : names) node = &node->AddSubkey(name);
                return kErrorNone;
            });
            if (error != kErrorNone) return error;
        }
        key = NewHandle(store, {open.hive, std::move(path), kKeyAllAccess});
        return kErrorNone;
    });
}

SystemError RegistryOpenKey(RegistryKey parent, std::u16string_view subkey, uint32_t access,
                            RegistryKey& key)
{
    key = 0;
    std::vector<std::u16string> names;
    if (const SystemError error = SplitSubkey(subkey, names); error != kErrorNone) return error;
    return WithKey(parent, [&](Store& store, Hive& hive, const OpenKey& open, RegistryNode&) -> SystemError {
        std::vector<std::u16string> path = Joined(open.path, names);
        if (FindNode(hive.root, path) == nullptr) return kErrorFileNotFound;
        key = NewHandle(store, {open.hive, std::move(path), access});
        return kErrorNone;
    });
}

SystemError RegistryCloseKey(RegistryKey key)
{
    if (key == kRegistryMachineRoot || key == kRegistryUserRoot) return kErrorNone;
    Store& store = TheStore();
    std::lock_guard<std::recursive_mutex> guard(store.lock);
    return store.keys.erase(key) == 1 ? kErrorNone : kErrorInvalidHandle;
}

SystemError RegistrySetValue(RegistryKey key, std::u16string_view name, uint32_t type,
                             const void* data, uint32_t size)
{
    if (name.size() > kMaxValueNameLength || size > kMaxValueBytes || (data == nullptr && size != 0))
        return kErrorInvalidParameter;
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> copy(bytes, bytes + size);
    return WithKey(key, [&](Store&, Hive& hive, const OpenKey& open, RegistryNode& node) -> SystemError {
        if (!(open.access & kKeySetValue)) return kErrorAccessDenied;
        // The same value again: nothing to save.
        const RegistryValue* current = node.FindValue(name);
        if (current != nullptr && current->type == type && current->data == copy) return kErrorNone;
        return Modify(hive, [&](RegistryNode& root) -> SystemError {
            RegistryNode* target = FindNode(root, open.path);
            if (target == nullptr) return kErrorKeyDeleted;
            target->SetValue(name, type, std::move(copy));
            return kErrorNone;
        });
    });
}

SystemError RegistryQueryValue(RegistryKey key, std::u16string_view name, uint32_t* type,
                               void* data, uint32_t& size)
{
    return WithKey(key, [&](Store&, Hive&, const OpenKey&, RegistryNode& node) -> SystemError {
        const RegistryValue* value = node.FindValue(name);
        if (value == nullptr) return kErrorFileNotFound;
        if (type != nullptr) *type = value->type;
        const auto needed = static_cast<uint32_t>(value->data.size());
        if (data != nullptr) {
            if (size < needed) {
                size = needed;
                return kErrorMoreData;
            }
            if (needed > 0) std::memcpy(data, value->data.data(), needed);
        }
        size = needed;
        return kErrorNone;
    });
}

SystemError RegistryDeleteValue(RegistryKey key, std::u16string_view name)
{
    return WithKey(key, [&](Store&, Hive& hive, const OpenKey& open, RegistryNode& node) -> SystemError {
        if (!(open.access & kKeySetValue)) return kErrorAccessDenied;
        if (node.FindValue(name) == nullptr) return kErrorFileNotFound;
        return Modify(hive, [&](RegistryNode& root) -> SystemError {
            RegistryNode* fresh = FindNode(root, open.path);
            if (fresh == nullptr) return kErrorKeyDeleted;
            return fresh->DeleteValue(name) ? kErrorNone : kErrorFileNotFound;
        });
    });
}

SystemError RegistryQueryKeyInfo(RegistryKey key, RegistryKeyInfo& info)
{
    info = {};
    return WithKey(key, [&](Store&, Hive&, const OpenKey&, RegistryNode& node) -> SystemError {
        info.subkeyCount = static_cast<uint32_t>(node.Subkeys().size());
        info.valueCount = static_cast<uint32_t>(node.Values().size());
        for (const auto& subkey : node.Subkeys())
            info.longestSubkeyName = std::max(info.longestSubkeyName, static_cast<uint32_t>(subkey->Name().size()));
        for (const RegistryValue& value : node.Values()) {
            info.longestValueName = std::max(info.longestValueName, static_cast<uint32_t>(value.name.size()));
            info.longestValueData = std::max(info.longestValueData, static_cast<uint32_t>(value.data.size()));
        }
        return kErrorNone;
    });
}

SystemError RegistryEnumValue(RegistryKey key, uint32_t index, std::u16string& name, uint32_t* type)
{
    return WithKey(key, [&](Store&, Hive&, const OpenKey&, RegistryNode& node) -> SystemError {
        if (index >= node.Values().size()) return kErrorNoMoreItems;
        name = node.Values()[index].name;
        if (type != nullptr) *type = node.Values()[index].type;
        return kErrorNone;
    });
}

SystemError RegistryEnumKey(RegistryKey key, uint32_t index, std::u16string& name)
{
    return WithKey(key, [&](Store&, Hive&, const OpenKey&, RegistryNode& node) -> SystemError {
        if (index >= node.Subkeys().size()) return kErrorNoMoreItems;
        name = node.Subkeys()[index]->Name();
        return kErrorNone;
    });
}

SystemError RegistryDeleteKey(RegistryKey parent, std::u16string_view subkey)
{
    std::vector<std::u16string> names;
    if (const SystemError error = SplitSubkey(subkey, names); error != kErrorNone) return error;
    if (names.empty()) return kErrorInvalidParameter;
    return WithKey(parent, [&](Store&, Hive& hive, const OpenKey& open, RegistryNode&) -> SystemError {
        if (!CanWrite(open)) return kErrorAccessDenied;
        const std::vector<std::u16string> path = Joined(open.path, names);
        const RegistryNode* target = FindNode(hive.root, path);
        if (target == nullptr) return kErrorFileNotFound;
        if (!target->Subkeys().empty()) return kErrorAccessDenied;
        return Modify(hive, [&](RegistryNode& root) -> SystemError {
            std::vector<std::u16string> parentPath = path;
            parentPath.pop_back();
            RegistryNode* node = FindNode(root, parentPath);
            const RegistryNode* fresh = node == nullptr ? nullptr : node->FindSubkey(path.back());
            if (fresh == nullptr) return kErrorFileNotFound;
            if (!fresh->Subkeys().empty()) return kErrorAccessDenied;
            node->DeleteSubkey(path.back());
            return kErrorNone;
        });
    });
}

void RegistryForgetCache()
{
    Store& store = TheStore();
    std::lock_guard<std::recursive_mutex> guard(store.lock);
    for (Hive& hive : store.hives) {
        hive.root = RegistryNode();
        hive.current = false;
    }
    store.setAside.clear();             // a new process has set nothing aside yet
}

std::vector<std::string> RegistryHivesSetAside()
{
    Store& store = TheStore();
    std::lock_guard<std::recursive_mutex> guard(store.lock);
    std::vector<std::string> paths;
    for (const auto& [generation, path] : store.setAside)
        if (generation == DeviceRootGeneration()) paths.push_back(path);
    return paths;
}

void RegistryRemoveStaleTempFiles()
{
    Store& store = TheStore();
    std::lock_guard<std::recursive_mutex> guard(store.lock);
    FileLock lock;
    if (lock.Error() != kErrorNone) return;
    for (const Hive& hive : store.hives) RemoveStaleReplaceTemps("\\", hive.fileName);
}

void RegistryBeginBatch()
{
    Store& store = TheStore();
    std::lock_guard<std::recursive_mutex> guard(store.lock);
    ++store.batchDepth;
}

SystemError RegistryEndBatch()
{
    Store& store = TheStore();
    std::lock_guard<std::recursive_mutex> guard(store.lock);
    if (store.batchDepth == 0 || --store.batchDepth > 0) return kErrorNone;
    SystemError first = kErrorNone;
    for (Hive& hive : store.hives) {
        if (!hive.held) continue;
        FileLock lock;
        SystemError error = lock.Error();
        if (error == kErrorNone) {
            error = SaveChanged(hive);
        } else {
            hive.held = false;
            hive.current = false;
        }
        if (first == kErrorNone) first = error;
    }
    return first;
}

void SetRegistrySaveHook(RegistrySaveHook hook, void* context)
{
    g_saveContext.store(context);
    g_saveHook.store(hook);
}

void SetRegistryHiveFileLimit(std::size_t bytes)
{
    g_hiveFileLimit.store(bytes == 0 ? kMaxHiveFileBytes : std::min(bytes, kMaxHiveFileBytes));
}

} // namespace platform

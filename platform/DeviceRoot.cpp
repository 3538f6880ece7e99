#include "platform/DeviceRoot.h"

#include "platform/CodePage.h"
#include "platform/DevicePathCache.h"
#include "platform/DirHandle.h"
#include "platform/Log.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr std::size_t kMaxPathBytes = 259;     // the device's MAX_PATH less the terminator
constexpr std::size_t kMaxPartBytes = 255;
// The bytes no name may hold beside the control characters: a table, since
// every part of every path is checked.
constexpr std::array<bool, 256> kForbiddenInName = [] {
    std::array<bool, 256> forbidden{};
    for (const char c : std::string_view("<>:\"|?*")) forbidden[static_cast<unsigned char>(c)] = true;
    return forbidden;
}();

std::mutex g_rootLock;
std::string g_root;                             // empty until first use
std::atomic<uint64_t> g_generation{1};

std::string DefaultRoot()
{
    if (const char* device = std::getenv("VAERLO_DEVICE"); device != nullptr && *device != '\0')
        return device;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/')
        return std::string(data) + "/vaerlo4r/device";
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.local/share/vaerlo4r/device";
}

std::string Absolute(std::string path)
{
    if (!path.empty() && path.front() == '/') return path;
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer) == nullptr) return path;
    return std::string(buffer) + "/" + path;
}

std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// mkdir -p of the root; failures are logged and show up at the first access.
void CreateRootFolder(const std::string& root)
{
    for (std::size_t slash = root.find('/', 1);; slash = root.find('/', slash + 1)) {
        const std::string prefix = root.substr(0, slash);
        if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
            LogErrno("create device root", prefix, errno);
            return;
        }
        if (slash == std::string::npos) return;
    }
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

SystemError CheckPart(std::string_view part, bool allowWildcards)
{
    if (part.size() > kMaxPartBytes) return kErrorFileNameTooLong;
    if (part == "..") return kErrorInvalidName;     // would leave the root or climb above a folder
    for (const char c : part) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20) return kErrorInvalidName;
        if (allowWildcards && (c == '*' || c == '?')) continue;
        if (kForbiddenInName[byte]) return kErrorInvalidName;
    }
    return kErrorNone;
}

// Never destroyed: other threads may resolve paths while the process ends.
DevicePathCache& ResolvedPaths()
{
    static DevicePathCache* cache = new DevicePathCache();
    return *cache;
}

} // namespace

std::string DefaultDeviceRoot() { return WithoutTrailingSlashes(Absolute(DefaultRoot())); }

std::string DeviceRoot()
{
    std::lock_guard<std::mutex> guard(g_rootLock);
    if (g_root.empty()) {
        g_root = DefaultDeviceRoot();
        CreateRootFolder(g_root);
    }
    return g_root;
}

void SetDeviceRoot(std::string_view hostFolder)
{
    std::lock_guard<std::mutex> guard(g_rootLock);
    g_root = WithoutTrailingSlashes(Absolute(std::string(hostFolder)));
    CreateRootFolder(g_root);
    g_generation.fetch_add(1);
}

uint64_t DeviceRootGeneration() { return g_generation.load(); }

bool DeviceNamesEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Cp1252ToUpper(static_cast<unsigned char>(a[i])) !=
            Cp1252ToUpper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

SystemError SplitDevicePath(std::string_view devicePath, std::vector<std::string>& parts,
                            bool allowWildcards)
{
    parts.clear();
    if (devicePath.size() > kMaxPathBytes) return kErrorFileNameTooLong;
    std::size_t start = 0;
    while (start <= devicePath.size()) {
        std::size_t end = start;
        while (end < devicePath.size() && !IsSeparator(devicePath[end])) ++end;
        const std::string_view part = devicePath.substr(start, end - start);
        const bool last = end >= devicePath.size();
        if (!part.empty() && part != ".") {
            const SystemError error = CheckPart(part, allowWildcards && last);
            if (error != kErrorNone) return error;
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    return kErrorNone;
}

void ForgetResolvedDevicePaths() { ResolvedPaths().ForgetEverything(); }

void NoticeOutsideDeviceChange() { ResolvedPaths().NoticeOutsideChange(); }

void SetDeviceChangeClock(int64_t (*clock)()) { ResolvedPaths().SetClock(clock); }

bool FindHostEntry(const std::string& hostFolder, std::string_view name, std::string& hostPath)
{
    const std::string exact = hostFolder + "/" + Cp1252ToUtf8(name);
    struct stat info {};
    if (lstat(exact.c_str(), &info) == 0) {
        hostPath = exact;
        return true;
    }
    DirHandle dir(opendir(hostFolder.c_str()));
    if (!dir) return false;
    std::string best;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view hostName = entry->d_name;
        if (hostName == "." || hostName == "..") continue;
        if (!DeviceNamesEqual(Utf8ToCp1252(hostName), name)) continue;
        if (best.empty() || hostName < best) best = hostName;
    }
    if (best.empty()) return false;
    hostPath = hostFolder + "/" + best;
    return true;
}

SystemError ResolveDevicePath(std::string_view devicePath, std::string& hostPath)
{
    bool knownFile = false;
    return ResolveDevicePath(devicePath, hostPath, knownFile);
}

SystemError ResolveDevicePath(std::string_view devicePath, std::string& hostPath, bool& knownFile)
{
    knownFile = false;
    // Kept by each thread between calls: the tile worker resolves a path for
    // every tile, and this way the parts cost no allocation of their own.
    thread_local std::vector<std::string> parts;
    const SystemError error = SplitDevicePath(devicePath, parts);
    if (error != kErrorNone) return error;
    // The generation before the root (which the cache reads when the
    // generation moved): a root set in between shows as a new generation
    // at the next call, and the cache starts afresh.
    return ResolvedPaths().Resolve(DeviceRootGeneration(), parts, hostPath, knownFile);
}

} // namespace platform

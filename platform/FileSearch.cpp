/*
 * Lists the entries of a device folder that match a search mask. First resolves the folder,
 * filters and sorts its host names, and stores a finished entry for each match; Next then hands
 * these out one by one. The folder is read only in First, so later changes on the host do not show
 * up in a running search.
 */
#include "platform/FileSearch.h"

#include "platform/CodePage.h"
#include "platform/DeviceRoot.h"
#include "platform/DirHandle.h"
#include "platform/Files.h"
#include "platform/Log.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace platform {
namespace {

bool SameLetter(char a, char b)
{
    return Cp1252ToUpper(static_cast<unsigned char>(a)) == Cp1252ToUpper(static_cast<unsigned char>(b));
}

FindEntry EntryOf(const std::string& hostFolder, const std::string& hostName)
{
    const std::string hostPath = hostFolder + "/" + hostName;
    FindEntry entry;
    entry.name = Utf8ToCp1252(hostName);
    struct stat link {};
    struct stat info {};
    // Asked separately because stat follows links: the other attributes, size and time describe
    // the link's target.
    const bool symbolic = lstat(hostPath.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    if (stat(hostPath.c_str(), &info) != 0) info = link;     // a dangling link lists as itself
    const bool folder = S_ISDIR(info.st_mode);
    entry.attributes = folder ? kFileAttributeDirectory : kFileAttributeArchive;
    if (!(info.st_mode & S_IWUSR)) entry.attributes |= kFileAttributeReadOnly;
    if (hostName.front() == '.') entry.attributes |= kFileAttributeHidden;
    if (symbolic) entry.attributes |= kFileAttributeReparsePoint;
    entry.size = folder ? 0 : info.st_size;
    entry.writeTime = FileTimeFromUnix(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    return entry;
}

} // namespace

bool MatchesMask(std::string_view name, std::string_view mask)
{
    // "*.*" also finds names without a dot, such as "README".
    if (mask == "*.*") mask = "*";
    // Greedy match with one backtrack point: the last '*' seen. Linear in
    // name length times mask length at worst, never exponential.
    std::size_t n = 0;
    std::size_t m = 0;
    std::size_t starMask = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        // Tested before the letters, so a '*' in the mask is always a wildcard.
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && (mask[m] == '?' || SameLetter(mask[m], name[n]))) {
            ++m;
            ++n;
        } else if (starMask != std::string_view::npos) {
            // Lets the last '*' take one more letter and retries. Mask "*ab" on "aab": 'b' fails
            // against the second 'a', so m returns to 1 and n to 1, and "ab" then matches.
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

SystemError FileSearch::First(std::string_view mask, FindEntry& entry)
{
    // Cleared first, so after a failed First, Next reports kErrorNoMoreFiles instead of old
    // results.
    m_entries.clear();
    m_next = 0;
    std::vector<std::string> parts;
    if (const SystemError error = SplitDevicePath(mask, parts, true); error != kErrorNone) return error;
    if (parts.empty()) return kErrorFileNotFound;     // the root itself is no entry
    const std::string pattern = parts.back();
    std::string folderPath;
    // "\Storage Card\*.txt" gives "\Storage Card"; a bare "*" leaves the path empty, which
    // resolves to the root.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) folderPath += "\\" + parts[i];
    std::string hostFolder;
    // A missing last folder comes back as kErrorFileNotFound, which here would read as "no match".
    if (const SystemError error = ResolveDevicePath(folderPath, hostFolder); error != kErrorNone)
        return kErrorPathNotFound;
    DirHandle dir(opendir(hostFolder.c_str()));
    if (!dir) {
        // Saved before logging, which may change errno.
        const int saved = errno;
        LogErrno("list folder", hostFolder, saved);
        return saved == ENOTDIR ? kErrorPathNotFound : SystemErrorFromErrno(saved);
    }
    std::vector<std::string> names;
    while (const dirent* item = readdir(dir.get())) {
        const std::string hostName = item->d_name;
        if (hostName == "." || hostName == "..") continue;
        if (MatchesMask(Utf8ToCp1252(hostName), pattern)) names.push_back(hostName);
    }
    // readdir returns names in no particular order; sorting by bytes makes results repeatable.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) m_entries.push_back(EntryOf(hostFolder, name));
    if (m_entries.empty()) return kErrorFileNotFound;
    return Next(entry);
}

SystemError FileSearch::Next(FindEntry& entry)
{
    if (m_next >= m_entries.size()) return kErrorNoMoreFiles;
    entry = m_entries[m_next++];
    return kErrorNone;
}

} // namespace platform

/*
 * Turns an installer ini into a checked request: a component name, its description and the
 * canonical host paths of its package files. Both entry points, one given the bytes and one given
 * a path, end in Interpret, which reads the manager section first and then the section named by
 * its Component value. Each CabFiles entry is trimmed, checked as text, then resolved on disk
 * against the ini's folder. The first failure stops the work with false and a sentence in
 * `problem`; the request may by then be partly filled, so use it only after true.
 */
#include "desktop-installer/CeAppMgr/AppManagerIni.h"

#include "desktop-installer/QvLib/QvLibErrors.h"
#include "desktop-installer/QvLib/QvLibIniFile.h"

#include <filesystem>
#include <memory>
#include <system_error>

namespace appmgr {
namespace {

constexpr std::string_view kManagerSection = "CEAppManager";
constexpr std::string_view kFormatVersion = "1.0";

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Empty parts are kept, so "a,,b" gives "a", "" and "b", and an empty text gives one empty part.
// The parts are views into `text`, whose characters must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t end = text.find(separator);
        parts.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return parts;
        text.remove_prefix(end + 1);
    }
}

// The relative path with '/' between parts; false when it is absolute or
// has an empty, "." or ".." part.
bool NormaliseRelativePath(std::string_view text, std::string& relative)
{
    std::string path(text);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    // A leading '/' needs this test before the join in ResolveInside, because an absolute
    // right-hand path would replace the base folder.
    if (path.empty() || path.front() == '/') return false;
    for (const std::string_view part : Split(path, '/')) {
        // Doubled and trailing separators also fail here: "sub\app.cab" becomes "sub/app.cab", but
        // "sub/" splits into "sub" and "".
        if (part.empty() || part == "." || part == "..") return false;
        for (const char c : part) {
            // The cast keeps bytes from 0x80 up, negative where char is signed, from counting as
            // control characters.
            if (static_cast<unsigned char>(c) < 0x20) return false;
        }
    }
    relative = std::move(path);
    return true;
}

// A regular file inside `folder` (links resolved, the result must stay
// inside): its canonical path, and an empty text; else what is wrong with
// it ("is missing from <folder>", "is no package file inside <folder>").
std::string ResolveInside(const std::string& folder, const std::string& relative, std::string& hostPath)
{
    const std::string notInside = "is no package file inside " + folder;
    std::error_code error;
    const std::filesystem::path base = std::filesystem::canonical(folder, error);
    if (error) return notInside;
    const std::filesystem::path target = std::filesystem::canonical(base / relative, error);
    if (error == std::errc::no_such_file_or_directory) return "is missing from " + folder;
    if (error || !std::filesystem::is_regular_file(target, error)) return notInside;
    // The closing '/' makes the match end at a folder boundary: with base "/pkg", the target
    // "/pkg-old/a.cab" does not pass.
    const std::string prefix = base.string() + "/";
    if (target.string().compare(0, prefix.size(), prefix) != 0) return notInside;
    hostPath = target.string();
    return std::string();
}

bool Interpret(const qvlib::QvIniFile& ini, const std::string& iniFolder, AppManagerRequest& request,
               std::string& problem)
{
    if (ini.ReadString(kManagerSection, "Version", "") != kFormatVersion) {
        problem = "[CEAppManager] Version is not 1.0";
        return false;
    }
    request.component = ini.ReadString(kManagerSection, "Component", "");
    if (request.component.empty()) {
        problem = "[CEAppManager] names no Component";
        return false;
    }
    request.description = ini.ReadString(request.component, "Description", "");
    const std::string cabFiles = ini.ReadString(request.component, "CabFiles", "");
    // Drops paths left by an earlier use of the same request, which would otherwise count towards
    // the limit.
    request.cabFiles.clear();
    for (const std::string_view entry : Split(cabFiles, ',')) {
        const std::string_view item = Trim(entry);
        // Blank entries are skipped before the limit is tested, so "a.cab, ,b.cab," counts as two
        // packages.
        if (item.empty()) continue;
        if (request.cabFiles.size() == kMaxCabFiles) {
            problem = "CabFiles: more than " + std::to_string(kMaxCabFiles) + " packages";
            return false;
        }
        std::string relative;
        std::string hostPath;
        const std::string wrong = NormaliseRelativePath(item, relative) ? ResolveInside(iniFolder, relative, hostPath)
                                                                        : "is no package file inside " + iniFolder;
        if (!wrong.empty()) {
            problem = "CabFiles: \"" + std::string(item) + "\" " + wrong;
            return false;
        }
        request.cabFiles.push_back(std::move(hostPath));
    }
    if (request.cabFiles.empty()) {
        problem = "[" + request.component + "] names no CabFiles";
        return false;
    }
    return true;
}

} // namespace

bool ParseAppManagerIni(std::string_view bytes, const std::string& iniFolder, AppManagerRequest& request,
                        std::string& problem)
{
    return Interpret(*qvlib::QvIniFile::Parse(bytes), iniFolder, request, problem);
}

bool LoadAppManagerIni(const std::string& iniHostPath, AppManagerRequest& request, std::string& problem)
{
    uint32_t error = 0;
    const std::unique_ptr<qvlib::QvIniFile> ini = qvlib::QvIniFile::Open(iniHostPath, error);
    if (ini == nullptr) {
        problem = iniHostPath + ": " + qvlib::ErrorToStr(error);
        return false;
    }
    // A bare file name such as "setup.ini" has an empty parent path, so "." stands in to give
    // ResolveInside a folder it can canonicalise.
    const std::filesystem::path folder = std::filesystem::path(iniHostPath).parent_path();
    return Interpret(*ini, folder.empty() ? std::string(".") : folder.string(), request, problem);
}

} // namespace appmgr

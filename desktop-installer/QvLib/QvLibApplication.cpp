/*
 * Keeps one process-wide state of program facts and settles the interface language at start-up.
 * InitApplication builds the program information first, because the program's name decides the
 * settings path. That file supplies the night-screen switch and the saved language; only when no
 * usable language is found is one chosen and written back. Saving edits the existing text line by
 * line and then swaps the file in whole. The other functions pass exceptions to the log and locate
 * the application manager.
 */
#include "desktop-installer/QvLib/QvLibApplication.h"

#include "desktop-installer/QvLib/QvLibIniFile.h"
#include "desktop-installer/QvLib/QvLibNightScreen.h"
#include "desktop-installer/QvLib/QvLibLanguages.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/Module.h"
#include "platform/ReadHostFile.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace qvlib {
namespace {

constexpr std::string_view kSettingsSection = "International";
constexpr std::string_view kSettingsLanguageKey = "Language";
// Larger than any settings file this program writes.
constexpr std::size_t kMaxSettingsBytes = 1024 * 1024;
constexpr std::string_view kDisplaySection = "Display";
constexpr std::string_view kNightScreenKey = "NightScreen";

// Owns the program information. GetProgInfo hands out a bare pointer to it, which dies at
// QvLibFinalize or at the next InitApplication.
struct RuntimeState {
    bool initialized = false;
    std::string libraryFileName;
    std::unique_ptr<ProgInfo> progInfo;
};
// The local static is built on first use, so callers do not depend on the order in which static
// objects are initialised.
RuntimeState& State()
{
    static RuntimeState state;
    return state;
}

// The language the host's locale variables name, English else.
int HostLanguage()
{
    struct Prefix {
        std::string_view code;
        int id;
    };
    static constexpr Prefix kPrefixes[] = {{"nl", kLanguageDutch}, {"de", kLanguageGerman}};
    // The first variable that is set and not empty decides alone: with LC_ALL=C and LANG=de_DE the
    // answer is English, because the function returns before it looks at LANG.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0') continue;
        for (const Prefix& prefix : kPrefixes) {
            if (std::string_view(value).substr(0, 2) == prefix.code) return prefix.id;
        }
        return kLanguageEnglish;
    }
    return kLanguageEnglish;
}

// Creates the levels from the top, as mkdir makes only one at a time: /home/u/.config is tried as
// /home, /home/u and then the whole path. The search starts at index 1 so that a leading slash
// yields no empty name. EEXIST counts as success; on failure errno is still mkdir's, which the
// caller logs.
bool MakeFolders(const std::string& folder)
{
    for (std::size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

// The settings file's text with `key` of `section` set to `value`: the
// line of that key is replaced (or added at the top of its section, or the
// section added at the end); every other line stays as it was.
std::string WithIniValue(std::string_view text, std::string_view section, std::string_view key, std::string_view value)
{
    const auto trimmed = [](std::string_view line) {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r' || line.back() == '\n'))
            line.remove_suffix(1);
        return line;
    };
    const auto sameName = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    };
    std::string entry(key);
    entry.append("=").append(value).append("\n");
    std::string result;
    bool inSection = false;
    bool written = false;
    std::size_t sectionEnd = std::string::npos;      // where the section's new key goes
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
        text.remove_prefix(line.size());
        const std::string_view name = trimmed(line);
        if (!name.empty() && name.front() == '[' && name.back() == ']') {
            inSection = sameName(name.substr(1, name.size() - 2), section);
            result.append(line);
            if (!line.empty() && line.back() != '\n') result.append("\n");
            // Points just behind the header, so a missing key lands at the top of its section. If
            // the section occurs twice without the key, the last header wins.
            if (inSection && !written) sectionEnd = result.size();
            continue;
        }
        const std::size_t equals = name.find('=');
        // Only the first match is replaced; a later duplicate of the key is copied unchanged.
        if (inSection && !written && equals != std::string_view::npos && sameName(trimmed(name.substr(0, equals)), key)) {
            result.append(entry);
            written = true;
            continue;
        }
        result.append(line);
    }
    if (written) return result;
    if (sectionEnd != std::string::npos) return result.insert(sectionEnd, entry);
    // A last line without a newline gets one first, or x=1 would run into the new header as
    // x=1[International].
    if (!result.empty() && result.back() != '\n') result.append("\n");
    result.append("[").append(section).append("]\n").append(entry);
    return result;
}

// Writes the language into the settings file, keeping every other section
// and key (the update service's settings live there too).
void SaveLanguage(const std::string& path, int id)
{
    const std::string folder = path.substr(0, path.rfind('/'));
    if (!MakeFolders(folder)) {
        platform::LogErrno("mkdir", folder, errno);
        return;
    }
    std::string old;
    const platform::SystemError readError = platform::ReadHostFile(path, kMaxSettingsBytes, old);
    // A missing file is no obstacle: the settings are then started new. Other read errors stop the
    // save.
    if ((readError != platform::kErrorNone && readError != platform::kErrorFileNotFound) || old.size() > kMaxSettingsBytes) {
        platform::Log(platform::LogLevel::Warning, "settings file " + path + " unreadable; the language is not saved");
        return;         // never replace what cannot be read whole
    }
    const std::string text = WithIniValue(old, kSettingsSection, kSettingsLanguageKey, LanguageToStrEnglish(id));
    platform::AtomicReplacement file;
    if (file.Begin(path) != platform::kErrorNone) return;
    // A short write counts as a failure too, since committing it would replace the settings with a
    // cut-off text.
    if (write(file.Descriptor(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        platform::LogErrno("write", path, errno);
        return;      // the replacement is dropped; the old file stays
    }
    file.Commit();
}

std::string ExecutableName(const std::string& hostPath)
{
    const std::size_t slash = hostPath.rfind('/');
    return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

// Keeps the slash so that a file name can be appended directly: /opt/v/setup gives /opt/v/, and a
// bare name gives ./ for the current folder.
std::string ExecutableFolder(const std::string& hostPath)
{
    const std::size_t slash = hostPath.rfind('/');
    return slash == std::string::npos ? std::string("./") : hostPath.substr(0, slash + 1);
}

} // namespace

void QvLibInitialize(const std::string& libraryFileName)
{
    State().initialized = true;
    State().libraryFileName = libraryFileName;
}

// Drops the program information as well, so GetProgInfo returns null again afterwards.
void QvLibFinalize()
{
    State().progInfo.reset();
    State().initialized = false;
}

bool QvLibInitialized() { return State().initialized; }

std::string ProgramSettingsPath(const std::string& programName)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // Only an absolute value is taken; a relative one would make the settings file depend on the
    // current folder.
    if (config != nullptr && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home != nullptr ? home : "") + "/.config";
    }
    return base + "/vaerlo4r/" + programName + ".ini";
}

bool InitApplication(const InitApplicationParams& params)
{
    const std::string executable = platform::ModuleHostFileName();
    auto info = std::make_unique<ProgInfo>();
    info->folder = ExecutableFolder(executable);
    info->name = ExecutableName(executable);
    info->version = static_cast<uint32_t>((params.versionWords[0] & 0xFF) << 24 |
                                          (params.versionWords[1] & 0xFF) << 16 |
                                          (params.versionWords[2] & 0xFF) << 8 |
                                          (params.versionWords[3] & 0xFF));
    // Stored before the language is settled, so the information stays available even when the
    // start is cancelled.
    State().progInfo = std::move(info);

    const std::string settingsPath = ProgramSettingsPath(State().progInfo->name);
    uint32_t error = 0;
    const std::unique_ptr<QvIniFile> settings = QvIniFile::Open(settingsPath, error);
    int saved = 0;
    if (settings != nullptr)
        saved = LanguageFromStrEnglish(settings->ReadString(kSettingsSection, kSettingsLanguageKey, ""));
    // Comes before the language choice so that the mode is already set when chooseLanguage runs.
    // Without a settings file it is set to off.
    GetNightScreen()->SetNightModeActive(settings != nullptr &&
                                         settings->ReadBool(kDisplaySection, kNightScreenKey, false));
    // A saved language that is not among the offered ones is treated like none, and the choice
    // below runs.
    if (saved != 0 && InLanguages(saved, GetAvailableLanguages())) {
        SetCurrentLanguage(saved);
        return true;
    }
    int chosen = HostLanguage();
    bool cancelled = false;
    // Without a callback the host's language is taken and saved unasked.
    if (params.chooseLanguage) params.chooseLanguage(chosen, cancelled);
    if (cancelled) return false;
    // Checks the callback's answer as well as the host's language, so one that is not offered is
    // neither applied nor saved.
    if (!InLanguages(chosen, GetAvailableLanguages())) chosen = kLanguageEnglish;
    SetCurrentLanguage(chosen);
    // A failed save does not stop the start: the language still holds for this run.
    SaveLanguage(settingsPath, chosen);
    return true;
}

const ProgInfo* GetProgInfo() { return State().progInfo.get(); }

void ReportApplicationException(uint64_t threadId, const std::string& className,
                                const std::string& message)
{
    platform::Log(platform::LogLevel::Error,
                  "unhandled exception in thread " + std::to_string(threadId) + ": " + className +
                      ": " + message);
}

void ReportRaisedException(const std::string& className, const std::string& message)
{
    platform::Log(platform::LogLevel::Error, "exception raised: " + className + ": " + message);
}

bool GetCEAppMgrPath(std::string& path)
{
    const char* configured = std::getenv("VAERLO_CEAPPMGR");
    if (configured != nullptr && *configured != '\0') {
        path = configured;
    } else {
        path = ExecutableFolder(platform::ModuleHostFileName()) + "CeAppMgr";
    }
    // A folder can carry the execute permission too, hence the test for a regular file. stat
    // follows links, so a link to a runnable file counts.
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

} // namespace qvlib

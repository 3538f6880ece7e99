// PackageDescription.cpp: the package description's reader and checks.
#include "platform/installer/PackageDescription.h"

#include "platform/CodePage.h"
#include "platform/DeviceRoot.h"
#include "platform/ReadHostFile.h"

#include <filesystem>
#include <sys/stat.h>

namespace platform {

namespace {

enum class Section { None, Package, Files, Shortcuts };

struct SectionName {
    std::string_view name;
    Section section;
};
// Headings are compared exactly, letter case included: "[files]" is an unknown section.
constexpr SectionName kSections[] = {
    {"[Package]", Section::Package},
    {"[Files]", Section::Files},
    {"[Shortcuts]", Section::Shortcuts},
};

// The '\r' is taken off at the end only, which lets a description with CRLF line ends read like
// one with plain line breaks.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return DeviceNamesEqual(a, b);
}

// The length test keeps the subtraction from wrapping round when the text is shorter than the
// suffix.
bool EndsWithNoCase(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// A device path below some folder: relative, the device's name rules, no
// "..", at least one part. Normalised to '\' between parts.
bool NormaliseRelativeDevicePath(std::string_view utf8, std::string& devicePath)
{
    const std::string text = Utf8ToCp1252(utf8);
    // A leading separator would make the path absolute, so it is refused before the text is split
    // into parts.
    if (text.empty() || text.front() == '\\' || text.front() == '/') return false;
    std::vector<std::string> parts;
    if (SplitDevicePath(text, parts) != kErrorNone || parts.empty()) return false;
    // Rebuilt from its parts so that paths can be compared as whole strings later: GUI and
    // Data.bin become "GUI\Data.bin", with no separator in front.
    devicePath.clear();
    for (const std::string& part : parts) {
        if (!devicePath.empty()) devicePath += '\\';
        devicePath += part;
    }
    return true;
}

// "\Program Files\<folder>[\...]".
bool NormaliseInstallFolder(std::string_view utf8, std::string& devicePath)
{
    std::vector<std::string> parts;
    if (SplitDevicePath(Utf8ToCp1252(utf8), parts) != kErrorNone) return false;
    // Two parts are the least: "\Program Files" alone is refused, so a package cannot claim the
    // folder that all programs share.
    if (parts.size() < 2 || !EqualsNoCase(parts[0], "Program Files")) return false;
    devicePath.clear();
    for (const std::string& part : parts) devicePath += "\\" + part;
    return true;
}

bool NormaliseRegistryKey(std::string_view text, std::string& key)
{
    // text.back() needs a text that is not empty; Parser::Line sees to that by refusing empty
    // values. The 255 are bytes of the UTF-8 text, counted before the conversion.
    if (text.size() > 255 || text.find("\\\\") != std::string_view::npos || text.back() == '\\') return false;
    // "SOFTWARE\" has 9 characters, so a longer text names something below it.
    if (text.size() <= 9 || !EqualsNoCase(text.substr(0, 9), "SOFTWARE\\")) return false;
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20) return false;
    key = Utf8ToCp1252(text);
    return true;
}

// `inner` is `folder` or lies below it (both canonical, absolute).
bool IsWithin(const std::filesystem::path& inner, const std::filesystem::path& folder)
{
    // Compared part by part, not as text: "/pkg-old/a" begins with the text "/pkg" but does not
    // lie below that folder.
    auto innerPart = inner.begin();
    for (auto folderPart = folder.begin(); folderPart != folder.end(); ++folderPart, ++innerPart) {
        if (folderPart->empty()) continue;     // the empty last part of a folder ending in '/'
        if (innerPart == inner.end() || *innerPart != *folderPart) return false;
    }
    return true;
}

// A regular file inside the package folder, named by a relative path
// without "..". The check is made on the path with every symbolic link
// followed, so a link in the package cannot name a host file outside it;
// hostPath is that resolved, absolute path. False with why, naming the
// file as the description does ("Sounds/GPS lost.wav is missing from the
// package").
bool ResolveSource(std::string_view relative, const std::string& packageFolder, std::string& hostPath,
                   std::string& why)
{
    const std::string name(relative);
    const std::filesystem::path path(relative);
    bool plain = !relative.empty() && !path.is_absolute();
    // A path ending in '/' has an empty last part, so "Sounds/" is refused here along with "..".
    for (const auto& part : path) plain = plain && part != ".." && !part.empty();
    if (!plain) {
        why = name + " is no path inside the package";
        return false;
    }
    std::error_code error;
    // The folder is resolved as well, since the two paths are compared below: a package reached
    // through a symbolic link would otherwise seem to lie elsewhere than its own files.
    const std::filesystem::path folder = std::filesystem::canonical(packageFolder, error);
    if (error) {
        why = "the package's folder cannot be read (" + error.message() + ")";
        return false;
    }
    const std::filesystem::path source = std::filesystem::canonical(folder / path, error);
    if (error == std::errc::no_such_file_or_directory) {
        why = name + " is missing from the package";
        return false;
    }
    if (error) {
        why = name + " cannot be read (" + error.message() + ")";
        return false;
    }
    // The path "." passes the checks above and resolves to the package folder itself, hence the
    // first test.
    if (source == folder || !IsWithin(source, folder)) {
        why = name + " leads outside the package";
        return false;
    }
    struct stat status {};
    if (stat(source.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        why = name + " is not a regular file";
        return false;
    }
    hostPath = source.string();
    return true;
}

// Takes the description line by line and fills the caller's package as it goes. Each line is
// checked alone; what depends on several entries waits for Finish, because the sections may come
// in any order. The order of calls is SetLine before each Line, stopping at the first false, then
// Finish once. The folder and the package are held by reference and must outlive the parser.
class Parser {
public:
    Parser(const std::string& packageFolder, PackageDescription& package) : m_folder(packageFolder), m_package(package) {}

    bool Line(std::string_view line)
    {
        line = Trim(line);
        // A ';' starts a comment only at the front of a line; later in a line it belongs to the
        // key or value.
        if (line.empty() || line.front() == ';') return true;
        if (line.front() == '[') return SectionLine(line);
        // The first '=' divides the line, so a value may contain more of them: "a=b=c" gives the
        // key "a" and the value "b=c".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) return Fail("neither a section nor a key=value line");
        const std::string_view key = Trim(line.substr(0, equals));
        const std::string_view value = Trim(line.substr(equals + 1));
        if (key.empty() || value.empty()) return Fail("an empty key or value");
        // Counts the entries of all sections together, [Package] included; the entry that reaches
        // kMaxPackageEntries is still accepted.
        if (++m_entries > kMaxPackageEntries) return Fail("too many entries");
        switch (m_section) {
        case Section::Package: return PackageValue(key, value);
        case Section::Files: return FileEntry(key, value);
        case Section::Shortcuts: return ShortcutEntry(key, value);
        case Section::None: break;
        }
        return Fail("an entry before the first section");
    }

    bool Finish()
    {
        // SetupLibrary is not asked for here: a package without one is accepted, and its
        // setupLibraryHostPath stays as it was reset.
        if (m_package.name.empty() || m_package.installFolder.empty() || m_package.registryKey.empty())
            return Fail("[Package] needs Name, InstallFolder and RegistryKey");
        // A package without a file would install nothing and be reported
        // installed: it is a damaged one.
        if (m_package.files.empty()) return Fail("[Files] lists no file");
        // Checked only now because [Shortcuts] may stand before [Files]. Letter case does not
        // count, so the target "gui\app.exe" finds the file "GUI\App.exe".
        for (const PackageShortcut& shortcut : m_package.shortcuts) {
            bool found = false;
            for (const PackageFile& file : m_package.files)
                found = found || EqualsNoCase(file.relativeDevicePath, shortcut.targetRelativePath);
            if (!found) return Fail("the shortcut " + shortcut.relativeDevicePath + " points at no file of the package");
        }
        return true;
    }

    void SetLine(std::size_t number) { m_line = number; }
    const std::string& Problem() const { return m_problem; }

private:
    // A heading may come again: its section is simply resumed, and further files or shortcuts are
    // added to those already read.
    bool SectionLine(std::string_view line)
    {
        for (const SectionName& entry : kSections) {
            if (line == entry.name) {
                m_section = entry.section;
                return true;
            }
        }
        return Fail("an unknown section");
    }

    // Keys are matched with their letter case. A key given twice is no error; the later value
    // replaces the earlier one.
    bool PackageValue(std::string_view key, std::string_view value)
    {
        if (key == "Name") {
            m_package.name = Utf8ToCp1252(value);
            return true;
        }
        if (key == "InstallFolder")
            return NormaliseInstallFolder(value, m_package.installFolder) ||
                   Fail("the install folder is not a folder below \\Program Files\\");
        if (key == "RegistryKey")
            return NormaliseRegistryKey(value, m_package.registryKey) || Fail("the registry key is not below SOFTWARE\\");
        if (key == "SetupLibrary") {
            std::string why;
            return ResolveSource(value, m_folder, m_package.setupLibraryHostPath, why) ||
                   Fail("the setup library " + why);
        }
        return Fail("an unknown key of [Package]");
    }

    // The key is the path on the device, the value the source inside the package. The file joins
    // the list after both have passed, so the list holds no half-checked entry.
    bool FileEntry(std::string_view key, std::string_view value)
    {
        PackageFile file;
        if (!NormaliseRelativeDevicePath(key, file.relativeDevicePath))
            return Fail("the path leaves the package's folders");
        if (std::string why; !ResolveSource(value, m_folder, file.sourceHostPath, why)) return Fail("the file " + why);
        m_package.files.push_back(std::move(file));
        return true;
    }

    // Both sides are device paths: the key is the link below the start menu, the value a file's
    // path in the program folder. The value is not looked up in the package folder; Finish matches
    // it against the listed files.
    bool ShortcutEntry(std::string_view key, std::string_view value)
    {
        PackageShortcut shortcut;
        if (!NormaliseRelativeDevicePath(key, shortcut.relativeDevicePath) ||
            !EndsWithNoCase(shortcut.relativeDevicePath, ".lnk"))
            return Fail("the shortcut is not a .lnk file below the start menu");
        if (!NormaliseRelativeDevicePath(value, shortcut.targetRelativePath))
            return Fail("the shortcut's target leaves the package's folders");
        m_package.shortcuts.push_back(std::move(shortcut));
        return true;
    }

    // Returns false so that a check can record its reason and give up in one expression, as in
    // "return check || Fail(...)".
    bool Fail(const std::string& what)
    {
        m_problem = "line " + std::to_string(m_line) + ": " + what;
        return false;
    }

    const std::string& m_folder;
    PackageDescription& m_package;
    Section m_section = Section::None;
    // The line last announced through SetLine. What Finish refuses is reported with it too, so a
    // missing key carries the number of the last line.
    std::size_t m_line = 0;
    std::size_t m_entries = 0;
    std::string m_problem;
};

} // namespace

// The package is reset first and filled during the reading, so after a false it may hold the
// entries before the faulty line; use it only after true.
bool ParsePackageDescription(std::string_view text, const std::string& packageFolder, PackageDescription& package,
                             std::string& problem)
{
    package = PackageDescription{};
    if (text.size() > kMaxPackageDescriptionBytes) {
        problem = "the description is larger than 1 MiB";
        return false;
    }
    Parser parser(packageFolder, package);
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // Without a further line break end is npos and substr takes the rest, so a last line
        // without one is read as well.
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        parser.SetLine(++number);
        // The zero byte is looked for before the parser sees the line. The parser then has no
        // problem recorded, and the empty text is how the next statement tells this case from a
        // refusal by Line.
        if (line.find('\0') != std::string_view::npos || !parser.Line(line)) {
            problem = parser.Problem().empty() ? "line " + std::to_string(number) + ": a zero byte" : parser.Problem();
            return false;
        }
    }
    parser.SetLine(number);
    if (!parser.Finish()) {
        problem = parser.Problem();
        return false;
    }
    return true;
}

bool LoadPackageDescription(const std::string& descriptionHostPath, PackageDescription& package, std::string& problem)
{
    std::string bytes;
    if (ReadHostFile(descriptionHostPath, kMaxPackageDescriptionBytes, bytes) != kErrorNone) {
        problem = "cannot read " + descriptionHostPath;
        return false;
    }
    const std::string folder = std::filesystem::path(descriptionHostPath).parent_path().string();
    // Sources are looked up from the description's own folder. A bare file name such as "app.txt"
    // has no parent path, and "." stands for the working directory it was read from.
    return ParsePackageDescription(bytes, folder.empty() ? std::string(".") : folder, package, problem);
}

} // namespace platform

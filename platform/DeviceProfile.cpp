/*
 * Converts between the profile text at the device root and a DeviceProfile, and answers device
 * searches from that profile. Tables tie each screen and system key to a struct member, and the
 * reader and the writer both walk them, so the two agree on key names. Reading feeds a
 * ProfileParser one line at a time; it remembers the current section, stores what it can use over
 * the defaults and collects a message for what it can't. Saving runs the other way and then parses
 * its own output again, so a rule changed in the parser also changes which profiles can be saved.
 * No profile is cached between calls.
 */
#include "platform/DeviceProfile.h"

#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/DeviceRoot.h"
#include "platform/FileSearch.h"
#include "platform/Log.h"
#include "platform/ReadHostFile.h"

#include <charconv>

namespace platform {
namespace {

constexpr std::size_t kMaxProfileBytes = 64 * 1024;     // a profile is a few lines
// Counts the closing ':' too, so at most 15 characters can stand before it.
constexpr std::size_t kMaxDeviceName = 16;

enum class Section { None, Screen, StorageCards, SerialPorts, System, Unknown };

struct SectionRow {
    std::string_view name;
    Section section;
};
constexpr SectionRow kSections[] = {
    {"Screen", Section::Screen},
    {"Storage cards", Section::StorageCards},
    {"Serial ports", Section::SerialPorts},
    {"System", Section::System},
};

// The pointer to member lets one loop read a number into the right field and another write it out.
// A new screen key needs only a field and a row in the table.
struct ScreenKeyRow {
    std::string_view key;
    int32_t DeviceProfile::*field;
    int32_t maximum;
};
constexpr ScreenKeyRow kScreenKeys[] = {
    {"Width", &DeviceProfile::screenWidth, 16384},
    {"Height", &DeviceProfile::screenHeight, 16384},
    {"DotsPerInch", &DeviceProfile::dotsPerInch, 4096},
};

struct SystemNumberRow {
    std::string_view key;
    uint32_t SystemDescription::*field;
    uint32_t maximum;
};
// A maximum of 4294967295 is the full range of uint32_t, so for those rows the conversion itself
// refuses larger numbers and the comparison never does.
constexpr SystemNumberRow kSystemNumbers[] = {
    {"ProcessorLevel", &SystemDescription::processorLevel, 65535},
    {"ProcessorRevision", &SystemDescription::processorRevision, 65535},
    {"ProcessorCount", &SystemDescription::processorCount, 1024},
    {"TotalPhysicalMemory", &SystemDescription::totalPhysicalMemory, 4294967295u},
    {"PlatformId", &SystemDescription::platformId, 4294967295u},
    {"MajorVersion", &SystemDescription::majorVersion, 4294967295u},
    {"MinorVersion", &SystemDescription::minorVersion, 4294967295u},
    {"BuildNumber", &SystemDescription::buildNumber, 4294967295u},
};

struct SystemTextRow {
    std::string_view key;
    std::string SystemDescription::*field;
};
constexpr SystemTextRow kSystemTexts[] = {
    {"ProcessorArchitecture", &SystemDescription::processorArchitecture},
    {"ProcessorName", &SystemDescription::processorName},
};
// Measured after conversion to Windows-1252, so it limits the stored bytes and not the UTF-8 bytes
// in the file.
constexpr std::size_t kMaxSystemText = 63;

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // The '\r' is cut only at the end, which lets a file with CRLF line ends read like one with
    // plain '\n'.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The line without a comment: ';' or '#' at its start or after a blank.
std::string_view WithoutComment(std::string_view line)
{
    for (std::size_t i = 0; i < line.size(); ++i) {
        const bool marker = line[i] == ';' || line[i] == '#';
        // In "Width = 480 ; pixels" the ';' follows a blank and the rest is cut, while "a;b" stays
        // whole. Testing i == 0 first keeps line[i - 1] inside the view.
        if (marker && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
    }
    return line;
}

Section FindSection(std::string_view name)
{
    for (const SectionRow& row : kSections)
        if (DeviceNamesEqual(row.name, name)) return row.section;
    // Unknown differs from None: keys below an unknown heading are passed over silently, whereas
    // keys before the first heading are each reported.
    return Section::Unknown;
}

bool IsDeviceName(std::string_view name)
{
    if (name.size() < 2 || name.size() > kMaxDeviceName || name.back() != ':') return false;
    // The cast matters where char is signed: an accented Windows-1252 letter would be negative,
    // compare below ' ' and be refused.
    for (const char c : name.substr(0, name.size() - 1))
        if (static_cast<unsigned char>(c) <= ' ' || c == ':' || c == '\\' || c == '/') return false;
    return true;
}

// Serves one text: lines must come in file order because each item belongs to the last heading
// seen, and Result moves the profile out, so it is called once, at the end. The problem list is
// held by reference and must outlive the parser.
class ProfileParser {
public:
    explicit ProfileParser(std::vector<std::string>& problems) : m_problems(problems) {}

    void Line(std::string_view raw)
    {
        // Counted before blank and comment lines are dropped, so the reported number matches the
        // line in the file.
        ++m_number;
        const std::string_view line = Trimmed(WithoutComment(raw));
        if (line.empty()) return;
        if (line.front() == '[') {
            if (line.back() != ']') return Problem("a section name needs its closing ']'");
            // A line that begins with '[' and ends with ']' has at least two characters, so size()
            // - 2 can't wrap; "[]" gives an empty name and an unknown section.
            m_section = FindSection(Trimmed(line.substr(1, line.size() - 2)));
            if (m_section == Section::Unknown) Problem("unknown section");
            // Only the first such heading clears the list; a second one adds to it. A heading with
            // no folders below it leaves no cards at all, which is how an empty list is saved and
            // read back.
            if (m_section == Section::StorageCards && !m_cardsSeen) {
                m_profile.storageCards.clear();     // the section replaces the default list
                m_cardsSeen = true;
            }
            return;
        }
        // The first '=' divides the line, so a value may contain more of them: "COM1: = /dev/a=b"
        // gives the value "/dev/a=b".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) return Problem("expected 'key = value'");
        Item(Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1)));
    }

    DeviceProfile Result() { return std::move(m_profile); }

private:
    void Item(std::string_view key, std::string_view value)
    {
        switch (m_section) {
        case Section::Screen: return ScreenItem(key, value);
        case Section::StorageCards: return CardItem(key, value);
        case Section::SerialPorts: return PortItem(key, value);
        case Section::System: return SystemItem(key, value);
        case Section::None: return Problem("a key outside any section");
        case Section::Unknown: return;      // already reported at the section
        }
    }

    void ScreenItem(std::string_view key, std::string_view value)
    {
        for (const ScreenKeyRow& row : kScreenKeys) {
            if (!DeviceNamesEqual(row.key, key)) continue;
            int32_t number = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
            // The end test refuses trailing text: "480px" converts to 480 but stops at 'p'. A
            // refused value leaves the field as it was, and when a key is repeated the last usable
            // value stays.
            if (error != std::errc() || end != value.data() + value.size() || number < 1 ||
                number > row.maximum)
                return Problem("expected a whole number from 1 to " + std::to_string(row.maximum));
            m_profile.*row.field = number;
            return;
        }
        Problem("unknown screen key");
    }

    void CardItem(std::string_view key, std::string_view value)
    {
        if (!DeviceNamesEqual(key, "Folder")) return Problem("expected 'Folder = <name>'");
        const std::string name = Utf8ToCp1252(value);
        std::vector<std::string> parts;
        // Splitting drops empty parts, so "Storage Card\" still counts as one folder, while "a\b"
        // gives two parts and an empty value none; both are refused.
        if (SplitDevicePath(name, parts) != kErrorNone || parts.size() != 1)
            return Problem("a storage card is one top-level folder name");
        // A blank at either end of the name ("a \\" gives "a ") would be cut
        // from the value when the written profile is read again. What is left
        // must still be a folder name (". \\" leaves ".", ".. \\" leaves "..").
        const std::string card(Trimmed(parts.front()));
        std::vector<std::string> cardParts;
        if (SplitDevicePath(card, cardParts) != kErrorNone || cardParts.size() != 1 || cardParts.front() != card)
            return Problem("a storage card is one top-level folder name");
        m_profile.storageCards.push_back(card);
    }

    void PortItem(std::string_view key, std::string_view value)
    {
        // Here the key is data, the device's own name, so it is converted to Windows-1252; the
        // value is a host path and stays UTF-8.
        const std::string name = Utf8ToCp1252(key);
        if (!IsDeviceName(name)) return Problem("a device name ends with ':' (COM1:)");
        if (value.empty() || value.front() != '/') return Problem("the host device is an absolute path");
        m_profile.serialPorts.push_back({name, std::string(value)});
    }

    void SystemItem(std::string_view key, std::string_view value)
    {
        for (const SystemNumberRow& row : kSystemNumbers) {
            if (!DeviceNamesEqual(row.key, key)) continue;
            uint32_t number = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
            // Unlike the screen numbers, 0 is accepted. Conversion to an unsigned type takes no
            // minus sign, so "-1" fails, and 4294967296 fails as out of range.
            if (error != std::errc() || end != value.data() + value.size() || value.empty() || number > row.maximum)
                return Problem("expected a whole number from 0 to " + std::to_string(row.maximum));
            m_profile.system.*row.field = number;
            return;
        }
        for (const SystemTextRow& row : kSystemTexts) {
            if (!DeviceNamesEqual(row.key, key)) continue;
            const std::string text = Utf8ToCp1252(value);
            if (text.empty() || text.size() > kMaxSystemText)
                return Problem("expected a text of 1 to " + std::to_string(kMaxSystemText) + " characters");
            m_profile.system.*row.field = text;
            return;
        }
        Problem("unknown system key");
    }

    // Returns void so that a caller can report and leave in one statement, as in "return
    // Problem(...)".
    void Problem(const std::string& what)
    {
        m_problems.push_back("line " + std::to_string(m_number) + ": " + what);
    }

    std::vector<std::string>& m_problems;
    DeviceProfile m_profile;
    Section m_section = Section::None;
    bool m_cardsSeen = false;
    int m_number = 0;
};

std::string ProfilePath() { return DeviceRoot() + "/" + std::string(kDeviceProfileFileName); }

// "key = value\n"; a value that starts with a comment marker is written
// right after the '=', where the reader takes it as part of the value.
std::string ItemLine(std::string_view key, std::string_view value)
{
    const bool startsWithMarker = !value.empty() && (value.front() == ';' || value.front() == '#');
    return std::string(key) + (startsWithMarker ? " =" : " = ") + std::string(value) + "\n";
}

} // namespace

DeviceProfile ParseDeviceProfile(std::string_view text, std::vector<std::string>& problems)
{
    ProfileParser parser(problems);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // Without a final '\n', end is npos and substr takes the whole rest, so the last line
        // still counts. A text that ends in '\n' leaves nothing behind and adds no extra line.
        parser.Line(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return parser.Result();
}

DeviceProfile LoadDeviceProfile()
{
    const std::string path = ProfilePath();
    std::string text;
    // Any read error yields the defaults, with no message logged here.
    if (ReadHostFile(path, kMaxProfileBytes, text) != kErrorNone) return DeviceProfile{};
    // An oversized text is dropped whole; none of its lines is applied.
    if (text.size() > kMaxProfileBytes) {
        Log(LogLevel::Warning, path + ": larger than a device profile can be; defaults used");
        return DeviceProfile{};
    }
    std::vector<std::string> problems;
    DeviceProfile profile = ParseDeviceProfile(text, problems);
    for (const std::string& problem : problems) Log(LogLevel::Warning, path + ": " + problem + "; skipped");
    return profile;
}

std::string FormatDeviceProfile(const DeviceProfile& profile)
{
    std::string text = "# Vaerlo 4R Mobile emulated handheld\n[Screen]\n";
    for (const ScreenKeyRow& row : kScreenKeys) text += ItemLine(row.key, std::to_string(profile.*row.field));
    text += "\n[Storage cards]\n";
    // Names are held in Windows-1252 but the file is UTF-8, so this conversion mirrors the one the
    // parser makes.
    for (const std::string& card : profile.storageCards) text += ItemLine("Folder", Cp1252ToUtf8(card));
    text += "\n[Serial ports]\n";
    for (const SerialPortMapping& port : profile.serialPorts)
        text += ItemLine(Cp1252ToUtf8(port.deviceName), port.hostDevice);
    text += "\n[System]\n";
    for (const SystemTextRow& row : kSystemTexts)
        text += ItemLine(row.key, Cp1252ToUtf8(profile.system.*row.field));
    for (const SystemNumberRow& row : kSystemNumbers)
        text += ItemLine(row.key, std::to_string(profile.system.*row.field));
    return text;
}

SystemError SaveDeviceProfile(const DeviceProfile& profile)
{
    // Only a text that reads back as this very profile is written, so a
    // saved profile never loses or changes a value at the next load.
    const std::string text = FormatDeviceProfile(profile);
    std::vector<std::string> problems;
    // A screen width of 0, for example, is written as "Width = 0", which the parser refuses; the
    // copy read back keeps 480, differs from the profile, and the save is turned down before the
    // file is touched.
    if (!(ParseDeviceProfile(text, problems) == profile) || !problems.empty()) {
        Log(LogLevel::Warning, ProfilePath() + ": not saved; a value would not read back as it stands");
        return kErrorInvalidParameter;
    }
    return ReplaceHostFile(ProfilePath(), text);
}

std::vector<std::string> FindDevices(std::string_view mask)
{
    std::vector<std::string> names;
    // The loop binds to a member of the returned temporary, which keeps that whole profile alive
    // until the loop ends.
    for (const SerialPortMapping& port : LoadDeviceProfile().serialPorts)
        if (MatchesMask(port.deviceName, mask)) names.push_back(port.deviceName);
    return names;
}

} // namespace platform

/*
 * Reads an ini file whole into memory, splits it into a flat list of section, key and value
 * entries in file order, and answers typed lookups from that list. Open does the file access and
 * its checks, then hands the bytes to Parse, which needs no file. The readers go through Find, a
 * linear scan, and fall back to the caller's default when the key is missing or, for booleans and
 * dates, when its text does not fit. Dates end in EncodeDateTime, which also checks the ranges.
 */
#include "desktop-installer/QvLib/QvLibIniFile.h"

#include "desktop-installer/QvLib/QvLibErrors.h"
#include "platform/CodePage.h"
#include "platform/Utf8.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvlib {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Only the back is trimmed of a carriage return, which is what a CR LF line keeps once Parse has
// cut it at the line feed. The result is a view into the caller's bytes and lives no longer than
// they do.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Bytes outside A to Z, including those of non-ASCII letters, pass unchanged, so matching does not
// depend on the process's locale.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

// Valid UTF-8 passes; every undecodable byte becomes U+FFFD.
std::string CleanUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // The decoder moves i past what it read, so the loop header has no step of its own.
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        char32_t cp = 0;
        if (platform::DecodeUtf8(text, i, cp)) {
            out.append(text.substr(start, i - start));
        } else {
            platform::AppendUtf8(out, U'\uFFFD');
            // Guarantees progress: if a failed decode left i where it was, the loop would
            // otherwise never end.
            if (i == start) ++i;
        }
    }
    return out;
}

// The whole text has to be digits, with an optional minus sign: "1x" stops before the x and fails,
// as does " 1". Negative results are left to the range checks of EncodeDateTime.
bool ParseNumber(std::string_view text, int& value)
{
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

std::unique_ptr<QvIniFile> QvIniFile::Open(const std::string& hostPath, uint32_t& error)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe, and
    // O_NOCTTY keeps a terminal device from becoming the controlling terminal. Both matter because
    // the file type is only known after the open.
    const int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = ErrorFromErrno(errno);
        return nullptr;
    }
    std::string bytes;
    struct stat info {};
    error = kQvOk;
    // Checked on the open descriptor rather than on the path, so the answer concerns the very file
    // that is read below. Folders, pipes and devices end here.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = kQvErrFileIo;
    } else {
        char block[16384];
        for (;;) {
            const ssize_t got = read(fd, block, sizeof block);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) { error = kQvErrFileIo; break; }
            if (got == 0) break;
            // Tested before the append, against the bytes really read, so the buffer never exceeds
            // the limit even if the file grows meanwhile. A file of exactly 1048576 bytes is still
            // accepted.
            if (bytes.size() + static_cast<std::size_t>(got) > kMaxIniFileBytes) {
                error = kQvErrFileTooLarge;
                break;
            }
            bytes.append(block, static_cast<std::size_t>(got));
        }
    }
    close(fd);
    if (error != kQvOk) return nullptr;
    return Parse(bytes);
}

std::unique_ptr<QvIniFile> QvIniFile::Parse(std::string_view bytes)
{
    auto ini = std::make_unique<QvIniFile>();
    const bool utf8 = bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom;
    if (utf8) bytes.remove_prefix(kUtf8Bom.size());
    // Keys that come before the first section line are stored under the empty section name.
    std::string section;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::string_view line = Trim(bytes.substr(0, end));
        // Without a final line feed the rest of the text is the last line, and consuming all of it
        // ends the loop.
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // Text after the bracket is ignored. A line with no closing bracket is dropped and the
            // previous section stays in force for the keys that follow.
            if (close != std::string_view::npos) section = std::string(Trim(line.substr(1, close - 1)));
            continue;
        }
        // The first equals sign splits the line, so "Url=a=b" gives the key "Url" and the value
        // "a=b".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view value = Trim(line.substr(equals + 1));
        // Only the value is converted; section and key keep the file's own bytes. Duplicates are
        // stored as well, and the order of the list decides which one Find returns.
        ini->m_entries.push_back({section, std::string(Trim(line.substr(0, equals))),
                                  utf8 ? CleanUtf8(value) : platform::Cp1252ToUtf8(value)});
    }
    return ini;
}

// The pointer refers into m_entries, so it holds only as long as the object lives and its list is
// unchanged.
const QvIniFile::Entry* QvIniFile::Find(std::string_view section, std::string_view key) const
{
    for (const Entry& entry : m_entries) {
        if (EqualNoCase(entry.section, section) && EqualNoCase(entry.key, key)) return &entry;
    }
    return nullptr;
}

bool QvIniFile::HasKey(std::string_view section, std::string_view key) const
{
    return Find(section, key) != nullptr;
}

std::string QvIniFile::ReadString(std::string_view section, std::string_view key,
                                  std::string_view defaultValue) const
{
    const Entry* entry = Find(section, key);
    // A key that is present with nothing after the equals sign gives an empty string, not the
    // default.
    return entry != nullptr ? entry->value : std::string(defaultValue);
}

bool QvIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const
{
    const Entry* entry = Find(section, key);
    if (entry == nullptr) return defaultValue;
    for (std::string_view yes : {"1", "true", "yes"}) {
        if (EqualNoCase(entry->value, yes)) return true;
    }
    for (std::string_view no : {"0", "false", "no"}) {
        if (EqualNoCase(entry->value, no)) return false;
    }
    return defaultValue;
}

double QvIniFile::ReadDateTime(std::string_view section, std::string_view key,
                               double defaultValue) const
{
    const Entry* entry = Find(section, key);
    if (entry == nullptr) return defaultValue;
    // "2009-03-17" (10) or "2009-03-17 14:05" (16) or "2009-03-17 14:05:09" (19)
    const std::string_view text = entry->value;
    // The length check comes first because the fixed positions read below, up to index 18, rely on
    // it.
    if (text.size() != 10 && text.size() != 16 && text.size() != 19) return defaultValue;
    if (text[4] != '-' || text[7] != '-') return defaultValue;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ParseNumber(text.substr(0, 4), year) || !ParseNumber(text.substr(5, 2), month) ||
        !ParseNumber(text.substr(8, 2), day))
        return defaultValue;
    // Runs for both longer forms; the seconds of the 19-character form are checked separately
    // afterwards.
    if (text.size() >= 16) {
        if (text[10] != ' ' || text[13] != ':' || !ParseNumber(text.substr(11, 2), hour) ||
            !ParseNumber(text.substr(14, 2), minute))
            return defaultValue;
    }
    if (text.size() == 19 && (text[16] != ':' || !ParseNumber(text.substr(17, 2), second)))
        return defaultValue;
    double days = 0;
    return EncodeDateTime(year, month, day, hour, minute, second, days) ? days : defaultValue;
}

bool EncodeDateTime(int year, int month, int day, int hour, int minute, int second, double& days)
{
    static constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month has to be checked before it indexes the table below. A year of at least 1 also
    // keeps the later divisions free of negative operands.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    // By this rule 2000 is a leap year and 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int monthDays = kDaysInMonth[month - 1] + ((month == 2 && leap) ? 1 : 0);
    if (day > monthDays || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 59)
        return false;
    // Days from 0001-01-01 by the proleptic Gregorian calendar (civil-from-days
    // inverse, H. Hinnant's "days_from_civil"), then moved to 1899-12-30.
    const int y = month <= 2 ? year - 1 : year;
    const int era = y / 400;
    const int yoe = y - era * 400;
    // Days since 1 March, from 0. For 2009-03-17 the month term is 0, so doy is 16; era is 5, yoe
    // is 9 and doe is 3285 + 2 + 16 = 3303.
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era always has 146097 days. The example goes on as 5 * 146097 + 3303 - 719468 =
    // 14320 days after 1970-01-01.
    const long daysFromEpoch1970 = static_cast<long>(era) * 146097 + doe - 719468;
    constexpr long kDays1899To1970 = 25569;
    // The time of day is the fraction: 2009-03-17 14:05:09 gives 14320 + 25569 = 39889 whole days
    // plus 50709 / 86400, about 39889.587.
    days = static_cast<double>(daysFromEpoch1970 + kDays1899To1970) +
           (hour * 3600 + minute * 60 + second) / 86400.0;
    return true;
}

} // namespace qvlib

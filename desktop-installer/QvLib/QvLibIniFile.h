// QvLibIniFile.h: the runtime layer's ini object (the package description
// "setup.ini" and the program's own settings).
//
// Format: "[Section]" lines, "Key=Value" lines, ';' or '#' comment lines,
// CR LF or LF line ends. Sections and keys match without regard to ASCII
// case; the first "Key=" of a section wins, and a section that appears twice
// is searched in both, in file order, as the Windows profile reader does.
// Lines that are neither are skipped. Spaces around keys and values are
// trimmed. Values are Windows-1252 bytes, as the packaging tools on Windows
// write them, and come out as UTF-8; a file starting with the UTF-8 byte
// order mark is read as UTF-8 (its invalid bytes read as U+FFFD).
//
// Bounds: files above kMaxIniFileBytes are refused (kQvErrFileTooLarge);
// any byte sequence below that parses without error.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qvlib {

class QvIniFile {
public:
    static constexpr std::size_t kMaxIniFileBytes = 1u << 20;

    // Reads a host file (UTF-8 path). Errors: kQvErrFileNotFound,
    // kQvErrAccessDenied, kQvErrFileTooLarge, kQvErrFileIo; null then.
    static std::unique_ptr<QvIniFile> Open(const std::string& hostPath, uint32_t& error);
    static std::unique_ptr<QvIniFile> Parse(std::string_view bytes);

    bool HasKey(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // "1", "true", "yes" and "0", "false", "no" (any case); anything else
    // gives the default.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
    // Days since 1899-12-30 00:00 (the desktop's date-time). Accepted:
    // "YYYY-MM-DD", optionally followed by " hh:mm" or " hh:mm:ss"; anything
    // else (or a date that does not exist) gives the default.
    double ReadDateTime(std::string_view section, std::string_view key, double defaultValue) const;

private:
    struct Entry {
        std::string section;
        std::string key;
        std::string value;      // UTF-8
    };
    const Entry* Find(std::string_view section, std::string_view key) const;

    std::vector<Entry> m_entries;
};

// Days since 1899-12-30 of a civil date and time; false for a date that does
// not exist (month 13, 31 April, 29 February of a common year).
bool EncodeDateTime(int year, int month, int day, int hour, int minute, int second, double& days);

} // namespace qvlib

// TempFolder.h: a private folder below the system's temporary folder
// ($TMPDIR, else /tmp) for a test, a fuzz target or a benchmark. mkdtemp
// makes it, so no other run shares it; it goes, with everything in it, when
// the object goes (a fuzz target's static one at exit). Path() is empty when
// none could be made (a full or read-only temporary folder): a test then
// fails on its first file; OrAbort() is for the runs that cannot go on.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

class TempFolder {
public:
    // "<temp>/<name>-XXXXXX".
    explicit TempFolder(std::string_view name)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / name).string() + "-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) m_path = std::move(pattern);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string Path(std::string_view relative) const { return m_path + "/" + std::string(relative); }
    const TempFolder& OrAbort() const
    {
        if (m_path.empty()) std::abort();
        return *this;
    }

private:
    std::string m_path;
};

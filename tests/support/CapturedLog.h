// CapturedLog.h: the platform log's lines while the object lives, instead
// of on standard error, for tests that check what the program said.
#pragma once

#include "platform/Log.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class CapturedLog {
public:
    CapturedLog() { platform::SetLogSink(&Store, this); }
    ~CapturedLog() { platform::SetLogSink(nullptr, nullptr); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::vector<std::string> Lines() const
    {
        std::lock_guard guard(m_lock);
        return m_lines;
    }
    // The lines that hold `part`.
    std::vector<std::string> LinesWith(std::string_view part) const
    {
        std::vector<std::string> found;
        for (const std::string& line : Lines())
            if (line.find(part) != std::string::npos) found.push_back(line);
        return found;
    }
    // The lines at Warning or Error (what a user's log shows) that hold `part`.
    std::vector<std::string> WarningsWith(std::string_view part) const
    {
        std::lock_guard guard(m_lock);
        std::vector<std::string> found;
        for (std::size_t i = 0; i < m_lines.size(); ++i)
            if (m_levels[i] != platform::LogLevel::Debug && m_lines[i].find(part) != std::string::npos)
                found.push_back(m_lines[i]);
        return found;
    }

private:
    static void Store(void* context, platform::LogLevel level, std::string_view message)
    {
        auto* self = static_cast<CapturedLog*>(context);
        std::lock_guard guard(self->m_lock);
        self->m_lines.emplace_back(message);
        self->m_levels.push_back(level);
    }

    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
    std::vector<platform::LogLevel> m_levels;   // of m_lines, one each
};

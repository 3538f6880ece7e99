// ForegroundRequests.h: collects the foreground requests (SingleInstance.h)
// that reach this process while it owns a named mutex, for as long as the
// object lives.
#pragma once

#include "platform/SingleInstance.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class ForegroundRequests {
public:
    ForegroundRequests() { platform::SetForegroundRequestHandler(&Record, this); }
    ~ForegroundRequests() { platform::SetForegroundRequestHandler(nullptr, nullptr); }
    ForegroundRequests(const ForegroundRequests&) = delete;
    ForegroundRequests& operator=(const ForegroundRequests&) = delete;

    // Waits until `count` requests have come (the listener thread delivers
    // them); what has come when the wait ends.
    std::vector<std::string> WaitFor(std::size_t count)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_arrived.wait_for(guard, std::chrono::seconds(30), [&] { return m_texts.size() >= count; });
        return m_texts;
    }
    std::vector<std::string> Now()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_texts;
    }

private:
    static void Record(void* context, std::string_view text)
    {
        auto* self = static_cast<ForegroundRequests*>(context);
        std::lock_guard<std::mutex> guard(self->m_lock);
        self->m_texts.emplace_back(text);
        self->m_arrived.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::vector<std::string> m_texts;
};

// RecordingIdleInhibit.h: a fake keeper of the screen that records what the
// platform asks of it ("inhibit", "allow"), installed for the scope of the
// object.
#pragma once

#include "platform/IdleInhibit.h"

#include <string>
#include <vector>

class RecordingIdleInhibit final : public platform::IdleInhibitBackend {
public:
    RecordingIdleInhibit() { platform::SetIdleInhibitBackend(this); }
    ~RecordingIdleInhibit() override
    {
        platform::DropScreenAwakeHolds();
        platform::SetIdleInhibitBackend(nullptr);
    }
    RecordingIdleInhibit(const RecordingIdleInhibit&) = delete;
    RecordingIdleInhibit& operator=(const RecordingIdleInhibit&) = delete;

    void Inhibit() override { calls.emplace_back("inhibit"); }
    void Allow() override { calls.emplace_back("allow"); }

    std::vector<std::string> calls;
};

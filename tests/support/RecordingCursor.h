// RecordingCursor.h: a fake pointer that records every shape the platform
// shows ("wait", "arrow"), installed for the scope of the object.
#pragma once

#include "platform/Cursor.h"

#include <string>
#include <vector>

class RecordingCursor final : public platform::CursorBackend {
public:
    RecordingCursor() { platform::SetCursorBackend(this); }
    ~RecordingCursor() override { platform::SetCursorBackend(nullptr); }
    RecordingCursor(const RecordingCursor&) = delete;
    RecordingCursor& operator=(const RecordingCursor&) = delete;

    void Show(platform::CursorShape shape) override
    {
        shown.emplace_back(shape == platform::CursorShape::Wait ? "wait" : "arrow");
    }

    std::vector<std::string> shown;
};

// CapturedMessageBoxes.h: the message boxes the headless presenter wrote to
// standard error while the object lived (see platform/MessageBox.h for the
// record format).
#pragma once

#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using CapturedMessageBox = platform::MessageBoxRecord;

// Parses the headless presenter's records out of captured standard error;
// lines outside records are ignored.
inline std::vector<CapturedMessageBox> ParseMessageBoxes(const std::string& output)
{
    return platform::ParseMessageBoxRecords(output);
}

class CapturedMessageBoxes {
public:
    CapturedMessageBoxes() { testing::internal::CaptureStderr(); }
    ~CapturedMessageBoxes()
    {
        if (!m_taken) testing::internal::GetCapturedStderr();
    }
    CapturedMessageBoxes(const CapturedMessageBoxes&) = delete;
    CapturedMessageBoxes& operator=(const CapturedMessageBoxes&) = delete;

    // Ends the capture; call once.
    std::vector<CapturedMessageBox> Take()
    {
        m_taken = true;
        return ParseMessageBoxes(testing::internal::GetCapturedStderr());
    }

private:
    bool m_taken = false;
};

// CapturedMessageBoxes.h: the message boxes the headless presenter wrote to
// standard error while the object lived (see platform/MessageBox.h for the
// record format).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct CapturedMessageBox {
    std::string caption;
    std::string style;       // "0x00000010"
    std::string text;        // UTF-8
};

// Parses the headless presenter's records out of captured standard error;
// lines outside records are ignored.
inline std::vector<CapturedMessageBox> ParseMessageBoxes(const std::string& output)
{
    std::vector<CapturedMessageBox> boxes;
    const std::string header = "MessageBox \"";
    const std::string trailer = "\nEndMessageBox\n";
    std::size_t at = 0;
    while ((at = output.find(header, at)) != std::string::npos) {
        const std::size_t captionEnd = output.find("\" style ", at + header.size());
        const std::size_t lineEnd = output.find('\n', at);
        const std::size_t end = output.find(trailer, lineEnd);
        if (captionEnd == std::string::npos || lineEnd == std::string::npos || end == std::string::npos) break;
        CapturedMessageBox box;
        box.caption = output.substr(at + header.size(), captionEnd - at - header.size());
        box.style = output.substr(captionEnd + 8, lineEnd - captionEnd - 8);
        box.text = output.substr(lineEnd + 1, end - lineEnd - 1);
        boxes.push_back(box);
        at = end + trailer.size();
    }
    return boxes;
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

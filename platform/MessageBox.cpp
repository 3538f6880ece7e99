#include "platform/MessageBox.h"

#include "platform/CodePage.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

namespace platform {
namespace {

std::atomic<MessageBoxPresenter> g_presenter{nullptr};
std::atomic<void*> g_presenterContext{nullptr};

constexpr int kStandardError = 2;

// One write(2) per record, retried on short writes, so boxes of different
// threads never interleave inside a record. stdio is not used: the box may be
// shown after a fault, when a stdio lock may be held by the abandoned frame.
void WriteWhole(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(kStandardError, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return;                         // nowhere left to report to
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

char HexDigit(uint32_t value)
{
    return "0123456789abcdef"[value & 0xF];
}

std::string StyleText(uint32_t style)
{
    std::string text = "0x";
    for (int shift = 28; shift >= 0; shift -= 4) text += HexDigit(style >> shift);
    return text;
}

} // namespace

int32_t WriteMessageBoxRecord(WindowHandle, std::string_view text, std::string_view caption, uint32_t style)
{
    std::string record = "MessageBox \"" + Cp1252ToUtf8(caption) + "\" style " + StyleText(style) + "\n";
    record += Cp1252ToUtf8(text);
    record += "\nEndMessageBox\n";
    WriteWhole(record);
    return kMessageBoxAnswerOk;
}

std::vector<MessageBoxRecord> ParseMessageBoxRecords(std::string_view output)
{
    constexpr std::string_view kHeader = "MessageBox \"";
    constexpr std::string_view kStyle = "\" style ";
    constexpr std::string_view kTrailer = "\nEndMessageBox\n";
    std::vector<MessageBoxRecord> records;
    for (std::size_t at = output.find(kHeader); at != std::string_view::npos; at = output.find(kHeader, at)) {
        const std::size_t lineEnd = output.find('\n', at);
        if (lineEnd == std::string_view::npos) break;
        const std::string_view header = output.substr(at, lineEnd - at);
        const std::size_t styleAt = header.rfind(kStyle);
        if (styleAt == std::string_view::npos || styleAt < kHeader.size()) {
            at = lineEnd;                               // not a record's first line
            continue;
        }
        const std::size_t end = output.find(kTrailer, lineEnd + 1);     // an empty text still has its own line
        if (end == std::string_view::npos) break;
        records.push_back({std::string(header.substr(kHeader.size(), styleAt - kHeader.size())),
                           std::string(header.substr(styleAt + kStyle.size())),
                           std::string(output.substr(lineEnd + 1, end - lineEnd - 1))});
        at = end + kTrailer.size();
    }
    return records;
}

int32_t ShowMessageBox(WindowHandle owner, std::string_view text, std::string_view caption,
                       uint32_t style)
{
    const MessageBoxPresenter presenter = g_presenter.load(std::memory_order_acquire);
    if (presenter == nullptr) return WriteMessageBoxRecord(owner, text, caption, style);
    return presenter(g_presenterContext.load(std::memory_order_acquire), owner, text, caption, style);
}

void SetMessageBoxPresenter(MessageBoxPresenter presenter, void* context)
{
    g_presenterContext.store(context, std::memory_order_release);
    g_presenter.store(presenter, std::memory_order_release);
}

} // namespace platform

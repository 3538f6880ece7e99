#include "platform/MessageBox.h"

#include "platform/CodePage.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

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

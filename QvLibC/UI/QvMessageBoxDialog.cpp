/*
 * Answers the platform's message boxes with the toolkit's modal dialog where one can be shown, and
 * with a written record otherwise. ShowMessageBoxesAsDialogs notes the calling thread and the
 * display choice, then installs PresentBoxAsDialog. For each box that function checks thread,
 * toolkit and display, starts a display if allowed, and has BoxDialogAnswer translate the style
 * and run the dialog.
 */
#include "QvLibC/UI/QvMessageBoxDialog.h"

#include "QvLibC/Base/QvApplication.h"
#include "QvLibC/Base/QvScreenMetrics.h"
#include "QvLibC/UI/QvMessageDialog.h"
#include "QvLibC/UI/QvWindow.h"
#include "platform/Display.h"
#include "platform/MessageBox.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace {

// Buttons by the low 4 bits of the style; other values show OK.
constexpr uint32_t kBoxButtons[] = {
    kMessageButtonOK,                                              // 0 OK
    kMessageButtonOK | kMessageButtonCancel,                       // 1 OK, Cancel
    kMessageButtonAbort | kMessageButtonRetry | kMessageButtonIgnore,  // 2
    kMessageButtonYes | kMessageButtonNo | kMessageButtonCancel,   // 3
    kMessageButtonYes | kMessageButtonNo,                          // 4
    kMessageButtonRetry | kMessageButtonCancel,                    // 5
};

// Icons by bits 4 to 7 of the style; no icon for 0 and unknown values.
constexpr int32_t kBoxNoIcon = -1;
// The index is the box's icon number and the value the dialog's; the two differ, as exclamation is
// 3 here but kMessageIconWarning is 0.
constexpr int32_t kBoxIcons[] = {
    kBoxNoIcon,                    // 0x00
    kMessageIconError,          // 0x10 stop
    kMessageIconConfirmation,   // 0x20 question
    kMessageIconWarning,        // 0x30 exclamation
    kMessageIconInformation,    // 0x40 information
};

struct BoxPresenterState {
    std::atomic<MessageBoxWindows> windows{MessageBoxWindows::RunningDisplay};
    std::thread::id thread;                    // written before the presenter is installed
};
BoxPresenterState g_boxPresenter;

bool BoxCanShowADialogHere()
{
    // The thread comes first, so the toolkit's globals below are read only on the thread that
    // installed the presenter.
    if (std::this_thread::get_id() != g_boxPresenter.thread) return false;
    if (GlobalScreenMetrics == nullptr || WindowRegistry == nullptr) return false;
    // A missing application object does not prevent a dialog; only a requested exit does.
    return GlobalApplication == nullptr || !GlobalApplication->ExitRequested;
}

int32_t BoxDialogAnswer(std::string_view text, std::string_view caption, uint32_t style)
{
    const uint32_t buttonsIndex = style & platform::kMessageBoxButtonsMask;
    const uint32_t iconIndex = (style & platform::kMessageBoxIconMask) >> 4;
    // Style 0x34 gives button index 4, Yes and No, and icon index 3, the warning; a button index
    // of 6 or more falls back to OK.
    const uint32_t buttons = buttonsIndex < std::size(kBoxButtons) ? kBoxButtons[buttonsIndex] : kMessageButtonOK;
    const int32_t icon = iconIndex < std::size(kBoxIcons) ? kBoxIcons[iconIndex] : kBoxNoIcon;
    CMessageDialog dialog(ActiveWindow, CStr(caption), CStr(text), icon, buttons, CStr(""));
    return dialog.ShowModal();
}

int32_t PresentBoxAsDialog(void*, platform::WindowHandle owner, std::string_view text, std::string_view caption,
                           uint32_t style)
{
    // The owner handle goes only into the record; the dialog takes ActiveWindow as its owner.
    if (!BoxCanShowADialogHere()) return platform::WriteMessageBoxRecord(owner, text, caption, style);
    const MessageBoxWindows windows = g_boxPresenter.windows.load();
    bool startedForTheBox = false;
    if (platform::CurrentDisplayKind() != platform::DisplayKind::Sdl && windows != MessageBoxWindows::AnyDisplay) {
        // The tests run in order, so a display is started only if the mode allows it and the host
        // offers SDL; if any fails, the box becomes a record.
        startedForTheBox = windows == MessageBoxWindows::StartDisplay &&
                           platform::ChooseDisplayKind() == platform::DisplayKind::Sdl &&
                           platform::StartDisplay(platform::DisplayKind::Sdl);
        if (!startedForTheBox) return platform::WriteMessageBoxRecord(owner, text, caption, style);
    }
    const int32_t answer = BoxDialogAnswer(text, caption, style);
    // Only a display started for this box is stopped, and only after BoxDialogAnswer has returned
    // and its dialog is destroyed.
    if (startedForTheBox) platform::StopDisplay();
    return answer;
}

} // namespace

void ShowMessageBoxesAsDialogs(MessageBoxWindows windows)
{
    // Thread and mode are stored before the presenter is installed, since a box may arrive as soon
    // as it is.
    g_boxPresenter.thread = std::this_thread::get_id();
    g_boxPresenter.windows = windows;
    platform::SetMessageBoxPresenter(&PresentBoxAsDialog, nullptr);
}

void ShowMessageBoxesAsRecords()
{
    // The stored thread and mode can stay, as the next ShowMessageBoxesAsDialogs overwrites both.
    platform::SetMessageBoxPresenter(nullptr, nullptr);
}

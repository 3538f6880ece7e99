// QvWindow.h: the forms: each CWindow is the root of a control tree and owns
// one top-level window of the toolkit's window class "CWindows", whose
// procedure repaints the tree into the shared back buffer, routes pen and
// key input (hit test, capture, focus, tap-and-hold, double taps) and
// relays screen rotation. ShowModal runs the program's message loop.
//
// Toolkit globals:
//   WindowRegistry      every existing form, in creation order
//   ActiveWindow        the form the system last activated, or null
//   CapturedControl     the control that got the last pen-down and gets the
//                       pen moves and the pen-up, or null
//   LastClickedControl  the control of the last completed click (double taps)
// Deleting a control clears each of them that refers to it.
//
// Forms close themselves with Close (hidden at once, deleted when message
// kMessageDeferredDelete reaches the form's window) or are deleted by the
// caller of ShowModal. Every show and every rotation runs Relayout.
// Modal results: 1 OK, 2 Cancel (also close and an application quit),
// 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No, 8 All, 9 No to all, 10 Yes to all.
// User-interface thread only.
#pragma once

#include "QvLibC/Base/QvPtrList.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/UI/QvControl.h"

#include <cstdint>
#include <memory>

class CFont;
class CLabel;
class CWindow;

constexpr uint32_t kMessageDeferredDelete = 0x2900;
constexpr const char* kWindowClassName = "CWindows";

constexpr int32_t kModalNone = 0;
constexpr int32_t kModalOK = 1;
constexpr int32_t kModalCancel = 2;

// function(context, form).
struct CWindowEvent {
    using Function = void (*)(void* context, CWindow* form);
    Function function = nullptr;
    void* context = nullptr;
};

using CWindowList = CPtrList<CWindow>;

extern CWindowList* WindowRegistry;
extern CWindow* ActiveWindow;
extern CControl* CapturedControl;
extern CControl* LastClickedControl;

// Start-up slot after the colour scheme: the empty registry and its teardown
// (which frees the list, not the forms).
void InitWindowRegistry();

// Clears every toolkit reference to a control that is being deleted.
void ForgetControlEverywhere(CControl* control);

class CWindow : public CControl {
public:
    // Bounds (0, 0, screen width, screen height), hidden; registers the
    // class "CWindows" once; the window is owned by the owner's window.
    CWindow(const CStr& caption, CWindow* owner);
    ~CWindow() override;

    void Paint(CBmp32* target) override;
    CControl* GetOwnerForm() override { return this; }
    platform::WindowHandle GetWindowHandle() override { return m_window; }
    void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
    void SetVisible(bool visible) override;

    virtual void OnHide();
    virtual void OnShow();
    // The message dispatch of the class's window procedure.
    virtual intptr_t WindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    virtual void OnClose();
    // 0 portrait, 1 landscape, 2 square. The base sets the title's margin.
    virtual void Relayout(int32_t orientation);
    virtual void SetCaption(const CStr& text);

    // Hides the form and deletes it once the current handler returned (at
    // once while the application is terminating).
    void Close();
    // Shows the form and runs the message loop until ModalResult is set.
    int32_t ShowModal();

    bool Active = false;
    CWindow* Owner = nullptr;
    CControl* FocusedControl = nullptr;
    bool FullScreen = true;
    bool InModalLoop = false;
    CWindowEvent OnHideEvent;
    CWindowEvent OnShowEvent;
    int32_t ModalResult = kModalNone;
    platform::ColourRef BackgroundColour = 0xFFFFFF;
    platform::ColourRef FrameColour = 0;

    const CStr& Caption() const { return m_caption; }
    CLabel* TitleLabel() const { return m_titleLabel; }
    CFont* TitleFont() const { return m_font.get(); }

private:
    void Repaint();
    void HandlePenDown(platform::PixelPoint p);
    void HandlePenMove(platform::PixelPoint p);
    void HandlePenUp(platform::PixelPoint p);
    void HandleMouseWheel(platform::PixelPoint screenPoint, int32_t delta);
    void HandleDoubleTap(platform::PixelPoint p);
    void HandleRotation();
    CControl* KeyTarget() { return FocusedControl != nullptr ? FocusedControl : this; }
    void PlaceTitle();

    std::unique_ptr<CFont> m_font;
    CLabel* m_titleLabel = nullptr;        // a child: deleted with the tree
    CStr m_caption;
    platform::WindowHandle m_window = platform::WindowHandle::None;
    // A deferred delete that arrived while this form's own modal loop ran:
    // posted again when the loop ends.
    bool m_deleteAfterModalLoop = false;
};

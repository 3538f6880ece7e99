// Sections: toolkit globals; the window procedure; construction; placement
// and visibility; painting; message dispatch; pen input; rotation; close
// and the modal loop.
#include "QvLibC/UI/QvWindow.h"

#include "QvLibC/Base/QvApplication.h"
#include "QvLibC/Base/QvExceptionManager.h"
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvScreenMetrics.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/UI/QvFont.h"
#include "QvLibC/UI/QvLabel.h"
#include "QvLibC/UI/QvScreenScale.h"
#include "platform/Screen.h"
#include "platform/WindowSystem.h"

#include <algorithm>
#include <vector>

using platform::PixelPoint;
using platform::PixelRect;
using platform::WindowHandle;

// ---- toolkit globals ----------------------------------------------------------------

CWindowList* WindowRegistry = nullptr;
CWindow* ActiveWindow = nullptr;
CControl* CapturedControl = nullptr;
CControl* LastClickedControl = nullptr;

namespace {

// Pointers that a handler may delete under the window procedure's feet: a
// watch is nulled when its control is deleted.
std::vector<CControl**> g_watches;

// Holds the address of a pointer variable, not of the control, so that ForgetControlEverywhere can
// write null through it. The variable must be declared before the watch and outlive it. After a
// call that may delete the control, the caller tests its own variable. Watches nest when a handler
// runs a modal loop that dispatches further messages.
class ControlWatch {
public:
    explicit ControlWatch(CControl*& watched) : m_watched(&watched) { g_watches.push_back(m_watched); }
    ~ControlWatch() { g_watches.erase(std::find(g_watches.begin(), g_watches.end(), m_watched)); }
    ControlWatch(const ControlWatch&) = delete;
    ControlWatch& operator=(const ControlWatch&) = delete;

private:
    CControl** m_watched;
};

// The screen the forms were last laid out for: a rotation relays out every
// form once, however many windows receive the rotation message.
struct LaidOutFor {
    int32_t width = 0, height = 0, dpi = 0;
    bool operator==(const LaidOutFor&) const = default;
};
// Written by InitWindowRegistry and again by HandleRotation when the screen really changed.
LaidOutFor g_laidOutFor;

LaidOutFor CurrentScreen()
{
    if (GlobalScreenMetrics == nullptr) return LaidOutFor{};
    return LaidOutFor{GlobalScreenMetrics->ScreenWidth, GlobalScreenMetrics->ScreenHeight, GlobalScreenMetrics->DpiY};
}

void ReleaseWindowRegistry()
{
    // The pointer is nulled as well because ~CWindow and ForgetControlEverywhere test it, and
    // forms may be deleted after the registry is gone.
    delete WindowRegistry;
    WindowRegistry = nullptr;
}

bool Terminating()
{
    // Without an application object the answer is false; Close then posts the deletion instead of
    // deleting at once.
    return GlobalApplication != nullptr && GlobalApplication->ExitRequested;
}

void MarkTerminating(int32_t exitCode)
{
    // Callers test Terminating first, so an exit code given earlier is not replaced.
    if (GlobalApplication != nullptr) GlobalApplication->Terminate(exitCode);
}

platform::ScreenMetrics ScreenSize()
{
    if (GlobalScreenMetrics != nullptr)
        return platform::ScreenMetrics{GlobalScreenMetrics->ScreenWidth, GlobalScreenMetrics->ScreenHeight,
                                       GlobalScreenMetrics->DpiY};
    return platform::GetScreenMetrics();
}

int32_t CurrentOrientation()
{
    return GlobalScreenMetrics != nullptr ? GlobalScreenMetrics->Orientation : kOrientationPortrait;
}

// The title label's pen-move handler: drags a form that is not full screen.
void DragByTitle(CControl* formControl, CControl* label, int32_t x, int32_t y)
{
    auto* form = static_cast<CWindow*>(formControl);
    if (form == nullptr || form->FullScreen || !label->Pressed) return;
    // The point is relative to the label, which moves with the form. With PenDownX 40 and x 45 the
    // form moves 5 to the right, which puts the grabbed spot of the title back under the pen, so
    // steps do not add up.
    form->SetBounds(form->Left() + x - label->PenDownX, form->Top() + y - label->PenDownY, form->Width(),
                    form->Height());
}

intptr_t FormWindowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // The user data is zero while CreateWindow runs and again once ~CWindow has cleared it;
    // messages at those times get the default handling. The form is not used after WindowMessage,
    // since a deferred delete may have freed it there. The result stays 0 unless that call returns
    // normally.
    auto* form = reinterpret_cast<CWindow*>(platform::GetWindowUserData(window));
    if (form == nullptr) return platform::DefaultWindowProcedure(window, message, wParam, lParam);
    intptr_t result = 0;
    CallGuarded([&] { result = form->WindowMessage(message, wParam, lParam); });
    return result;
}

} // namespace

void InitWindowRegistry()
{
    RegisterExitProcedure(&ReleaseWindowRegistry);
    WindowRegistry = new CWindowList();
    // Records the start-up screen, so a rotation message that brings no new size or DPI lays
    // nothing out. The screen metrics must exist by now, or zeros are recorded.
    g_laidOutFor = CurrentScreen();
}

void ForgetControlEverywhere(CControl* control)
{
    // Addresses are only compared and the control is never read, so this works while it is being
    // destroyed.
    if (CapturedControl == control) CapturedControl = nullptr;
    if (LastClickedControl == control) LastClickedControl = nullptr;
    if (ActiveWindow == control) ActiveWindow = nullptr;
    if (WindowRegistry != nullptr)
        for (CWindow* form : *WindowRegistry)
            if (form->FocusedControl == control) form->FocusedControl = nullptr;
    for (CControl** watch : g_watches)
        if (*watch == control) *watch = nullptr;
}

// ---- construction --------------------------------------------------------------------

CWindow::CWindow(const CStr& caption, CWindow* owner) : CControl(nullptr), Owner(owner), m_caption(caption)
{
    const platform::ScreenMetrics screen = ScreenSize();
    // Stored directly: SetBounds and SetVisible would act on a window and a title label that do
    // not exist yet.
    StoreBounds(0, 0, screen.width, screen.height);
    StoreVisible(false);
    if (!platform::IsWindowClassRegistered(kWindowClassName))
        platform::RegisterWindowClass(kWindowClassName, platform::kClassStyleDoubleClicks, &FormWindowProcedure);
    platform::WindowCreation creation;
    creation.className = kWindowClassName;
    creation.title = std::string_view(caption.Text(), static_cast<std::size_t>(caption.Length()));
    creation.style = platform::kWindowStylePopup;
    creation.width = screen.width;
    creation.height = screen.height;
    creation.parent = owner != nullptr ? owner->m_window : WindowHandle::None;
    m_window = platform::CreateWindow(creation);
    // From here on messages reach WindowMessage; those sent during CreateWindow went to the
    // default procedure.
    platform::SetWindowUserData(m_window, reinterpret_cast<intptr_t>(this));
    // Made before the title label, which is given a plain pointer to it.
    m_font = std::make_unique<CFont>(CStr("Arial"), 9, kFontBold);
    m_titleLabel = new CLabel(this, caption, m_font.get());
    m_titleLabel->BackgroundColour = 0xC56A31;
    m_titleLabel->TextColour = 0xFFFFFF;
    m_titleLabel->OnPenMove = &DragByTitle;
    m_titleLabel->SetBounds(0, 0, Width(), ScaleY(17));
    if (WindowRegistry != nullptr) WindowRegistry->Add(this);
}

CWindow::~CWindow()
{
    // Leaves the registry first: ForgetControlEverywhere reads FocusedControl of the registered
    // forms, and this form's children are deleted in ~CControl, when that field no longer exists.
    // The index is negative for a form created while there was no registry.
    if (WindowRegistry != nullptr) {
        const int32_t index = WindowRegistry->IndexOf(this);
        if (index >= 0) WindowRegistry->Extract(index);
    }
    if (ActiveWindow == this) ActiveWindow = nullptr;
    // Cleared before DestroyWindow, whose messages would otherwise be dispatched to a
    // half-destroyed form.
    platform::SetWindowUserData(m_window, 0);
    platform::DestroyWindow(m_window);
    m_window = WindowHandle::None;
    m_font.reset();                                    // the tree (title label too) goes in ~CControl
}

// ---- placement and visibility ----------------------------------------------------------

void CWindow::PlaceTitle()
{
    // Both layouts end at the same height, where Paint draws the line below the title. At a scale
    // of 1 the full-screen title covers rows 0 to 16 and the framed one rows 1 to 16, leaving one
    // pixel for the frame at the top and sides.
    if (FullScreen) m_titleLabel->SetBounds(0, 0, Width(), ScaleY(17));
    else m_titleLabel->SetBounds(ScaleX(1), ScaleY(1), Width() - ScaleX(2), ScaleY(16));
}

void CWindow::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height)
{
    if (left == Left() && top == Top() && width == Width() && height == Height()) return;
    StoreBounds(left, top, width, height);
    platform::MoveWindow(m_window, PixelRect{left, top, left + width, top + height});
    platform::InvalidateWindowRect(m_window, nullptr);
    const platform::ScreenMetrics screen = ScreenSize();
    // Derived from the bounds at each change: on a 240 by 320 screen a form of that size at (0, 0)
    // is full screen, and at (1, 0) it is not. PlaceTitle comes after it because it reads
    // FullScreen and the stored width.
    FullScreen = left == 0 && top == 0 && width == screen.width && height == screen.height;
    PlaceTitle();
}

void CWindow::SetVisible(bool visible)
{
    if (m_window == WindowHandle::None || visible == Visible()) return;
    if (visible) {
        StoreVisible(true);
        // Reset before OnShow, so a result that the show handler sets is kept and ends ShowModal's
        // loop at once.
        ModalResult = kModalNone;
        // Laid out before the window appears, so the first paint already fits the current
        // orientation.
        Relayout(CurrentOrientation());
        platform::ShowWindow(m_window, platform::ShowCommand::Show);
        Invalidate();
        OnShow();
    } else {
        StoreVisible(false);
        // The handler runs while the window is still on the screen, though Visible() already says
        // false.
        OnHide();
        platform::ShowWindow(m_window, platform::ShowCommand::Hide);
    }
}

void CWindow::OnHide()
{
    if (OnHideEvent.function != nullptr) OnHideEvent.function(OnHideEvent.context, this);
}

void CWindow::OnShow()
{
    if (OnShowEvent.function != nullptr) OnShowEvent.function(OnShowEvent.context, this);
}

void CWindow::OnClose() {}

void CWindow::Relayout(int32_t)
{
    m_titleLabel->TextMargin = ScaleX(5);
    m_titleLabel->Invalidate();
    Invalidate();
}

void CWindow::SetCaption(const CStr& text)
{
    // The lengths are compared first because std::equal reads as many characters of the old
    // caption as the new one has.
    if (text.Length() == m_caption.Length() &&
        std::equal(text.Text(), text.Text() + text.Length(), m_caption.Text()))
        return;
    m_caption = text;
    m_titleLabel->Text = text;
    m_titleLabel->Invalidate();
    platform::SetWindowTitle(m_window, std::string_view(text.Text(), static_cast<std::size_t>(text.Length())));
}

// ---- painting ----------------------------------------------------------------------------

void CWindow::Paint(CBmp32* target)
{
    platform::DeviceContext* dc = target->DC();
    if (dc == nullptr) return;
    const int32_t penWidth = ScaleY(1);
    if (FullScreen) {
        dc->FillRect(PixelRect{0, 0, Width(), Height()}, BackgroundColour);
    } else {
        const platform::Pen previousPen = dc->SetPen(platform::Pen{platform::PenStyle::Solid, penWidth, FrameColour});
        const platform::Brush previousBrush = dc->SetBrush(platform::Brush{platform::BrushStyle::Solid, BackgroundColour});
        // The pen is centred on the rectangle's edge. A pen of 3 gives an inset of 1, so the left
        // edge covers pixels 0 to 2 and is not cut off at the window border.
        const int32_t inset = penWidth / 2;
        dc->DrawRectangle(PixelRect{inset, inset, Width() - inset, Height() - inset});
        // The back buffer's device context is shared by the controls and forms painted into it, so
        // the former brush and pen are put back.
        dc->SetBrush(previousBrush);
        dc->SetPen(previousPen);
    }
    if (m_titleLabel->Visible()) {
        const platform::Pen previousPen = dc->SetPen(platform::Pen{platform::PenStyle::Solid, penWidth, FrameColour});
        // Half a pen below the title's bottom, so a thick line starts at the title's edge instead
        // of covering its last rows.
        const int32_t y = ScaleY(17) + penWidth / 2;
        dc->MoveTo(PixelPoint{0, y});
        dc->LineTo(PixelPoint{Width(), y});
        dc->SetPen(previousPen);
    }
}

void CWindow::Repaint()
{
    PixelRect rect;
    platform::DeviceContext* windowDC = platform::BeginPaint(m_window, rect);
    CBmp32* back = GlobalScreenMetrics != nullptr ? GlobalScreenMetrics->BackBuffer : nullptr;
    if (windowDC != nullptr && back != nullptr && back->DC() != nullptr && !rect.IsEmpty()) {
        PaintTree(rect, back, 0, 0);
        // Back to window coordinates without clipping, whatever the controls' painting set, so
        // that the whole update rectangle is copied.
        back->DC()->SetOrigin(PixelPoint{0, 0});
        back->DC()->SetClipRect(std::nullopt);
        const CRectI same{rect.left, rect.top, rect.right, rect.bottom};
        back->BlitRectToDC(*windowDC, same, same);
    }
    // Runs even when nothing was painted: without it the area stays invalid and the paint message
    // keeps coming.
    platform::EndPaint(m_window);
}

// ---- message dispatch ---------------------------------------------------------------------

intptr_t CWindow::WindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    const PixelPoint p = platform::PointFromParam(lParam);
    switch (message) {
    case platform::kMessageDestroy:
    case platform::kMessageSize: return 0;
    case platform::kMessageActivate:
        // The device's full-screen request (task bar and input-panel button
        // hidden) has nothing to hide here.
        if ((wParam & 0xFFFF) != 0) {
            Active = true;
            ActiveWindow = this;
        } else {
            // Another form's activation may have come first and set ActiveWindow; that one must be
            // kept.
            if (ActiveWindow == this) ActiveWindow = nullptr;
            Active = false;
        }
        return 0;
    case platform::kMessagePaint: Repaint(); return 0;
    case platform::kMessageClose:
        // Closing the window quits the program. The form is not deleted here; a running modal loop
        // sees Terminating and ends with kModalCancel.
        if (!Terminating()) MarkTerminating(0);
        return 0;
    case platform::kMessageSettingChange:
        if (wParam == platform::kSettingScreenRotated) HandleRotation();
        return 0;
    case platform::kMessageKeyDown:
        platform::RemoveQueuedMessages(m_window, platform::kMessageKeyDown);   // auto-repeat: one event
        KeyTarget()->KeyDown(static_cast<uint16_t>(wParam & 0xFFFF));
        return 0;
    case platform::kMessageKeyUp: {
        CControl* target = KeyTarget();
        // KeyPress may delete the target, or the whole form with it. The watch then nulls the
        // local pointer and KeyUp is skipped.
        ControlWatch watch(target);
        target->KeyPress(static_cast<uint16_t>(wParam & 0xFFFF));
        if (target != nullptr) target->KeyUp(static_cast<uint16_t>(wParam & 0xFFFF));
        return 0;
    }
    case platform::kMessagePenMove: HandlePenMove(p); return 0;
    case platform::kMessagePenDown: HandlePenDown(p); return 0;
    case platform::kMessagePenUp:
        // HandlePenUp uses CapturedControl without a test, so a pen-up with no captured control
        // must stop here.
        if (CapturedControl != nullptr) HandlePenUp(p);
        return 0;
    case platform::kMessagePenDoubleTap: HandleDoubleTap(p); return 0;
    // The high word is signed: 0xFF88 becomes -120.
    case platform::kMessageMouseWheel: HandleMouseWheel(p, static_cast<int16_t>((wParam >> 16) & 0xFFFF)); return 0;
    case kMessageDeferredDelete:
        if (InModalLoop) {
            m_deleteAfterModalLoop = true;            // its own loop still runs on this object
            return 0;
        }
        // No member may be touched after this.
        delete this;
        return 0;
    default: return platform::DefaultWindowProcedure(m_window, message, wParam, lParam);
    }
}

// ---- pen input ---------------------------------------------------------------------------

void CWindow::HandlePenDown(PixelPoint p)
{
    CControl* hit = nullptr;
    if (!HitTest(p.x, p.y, hit) || hit == nullptr || !hit->Enabled) return;
    ControlWatch watch(hit);
    // Computed while hit certainly exists; the handlers below may delete it.
    const PixelPoint q = hit->ToLocal(p);
    // The old control loses the focus first, then the new one gets it, and FocusedControl changes
    // last: during LostFocus and GotFocus it does not name hit yet. hit belongs to this form's
    // tree, so deleting the form nulls it too, and the tests after the handlers also protect the
    // access to FocusedControl.
    if (hit->Focusable && hit != FocusedControl) {
        if (CControl* old = FocusedControl) {
            if (old->Focused) {
                old->Focused = false;
                old->Invalidate();
            }
            old->LostFocus();
        }
        if (hit == nullptr) return;
        if (!hit->Focused) {
            hit->Focused = true;
            hit->Invalidate();
        }
        hit->GotFocus();
        if (hit == nullptr) return;
        FocusedControl = hit;
    }
    // A control without a query handler always allows the gesture; with one, a result of 0 skips
    // it. A recognised gesture replaces the pen-down: no PenDown call and no capture follow.
    if (hit->TapAndHoldEnabled &&
        (hit->OnTapAndHoldQuery == nullptr || hit->OnTapAndHoldQuery(hit->GetOwnerForm(), hit, p.x, p.y) != 0)) {
        if (platform::RecogniseTapAndHold(m_window, p) == platform::kGestureContextMenu) {
            if (hit != nullptr) hit->TapAndHold(q.x, q.y);
            return;
        }
    }
    if (hit == nullptr) return;
    hit->PenDown(q.x, q.y);
    platform::ReleaseCapture();
    if (hit == nullptr) return;                        // the handler deleted it
    // Set after PenDown returned, so the handler does not yet see hit as the captured control.
    CapturedControl = hit;
    const WindowHandle window = hit->GetWindowHandle();
    // Lets moves and the pen-up arrive even when the pen leaves the window.
    if (window != WindowHandle::None) platform::SetCapture(window);
}

void CWindow::HandlePenMove(PixelPoint p)
{
    if (CapturedControl != nullptr) {
        // The captured control gets moves from outside its bounds too, so the local point may be
        // negative or beyond its size.
        const PixelPoint q = CapturedControl->ToLocal(p);
        CapturedControl->PenMove(q.x, q.y);
        return;
    }
    CControl* hit = nullptr;
    if (!HitTest(p.x, p.y, hit) || hit == nullptr || !hit->Enabled) return;
    const PixelPoint q = hit->ToLocal(p);
    // Moves arrive without a pen-down as well, which is why DragByTitle tests Pressed.
    hit->PenMove(q.x, q.y);
}

void CWindow::HandlePenUp(PixelPoint p)
{
    CControl* captured = CapturedControl;
    ControlWatch watch(captured);
    // Read before PenUp, which may delete the control.
    const PixelPoint o = captured->GetOrigin();
    const PixelPoint q{p.x - o.x, p.y - o.y};
    captured->PenUp(q.x, q.y);
    // A click needs a control that survived PenUp, still holds the capture and contains the point.
    // Close and ShowModal clear CapturedControl, so a PenUp handler that calls either gets no
    // Click. Releasing at x = -1 after dragging out gives none either.
    if (captured != nullptr && CapturedControl == captured && q.x >= 0 && q.x <= captured->Width() && q.y >= 0 &&
        q.y <= captured->Height()) {
        captured->Click(q.x, q.y);
        // Recorded after the handler, and not for a control that the handler deleted.
        if (captured != nullptr) LastClickedControl = captured;
    }
    // Uses no member, because the form itself may be gone by now.
    platform::ReleaseCapture();
    CapturedControl = nullptr;
}

void CWindow::HandleDoubleTap(PixelPoint p)
{
    CControl* hit = nullptr;
    if (!HitTest(p.x, p.y, hit) || hit == nullptr || !hit->Enabled) return;
    // The double-tap message comes in place of the second pen-down. A control that takes no double
    // clicks, or was not the last one clicked, is therefore handled as an ordinary pen-down, or
    // quick taps would be lost. DoubleClick sets no capture, so no Click follows it.
    if (hit->DoubleClickEnabled && hit == LastClickedControl) {
        const PixelPoint q = hit->ToLocal(p);
        hit->DoubleClick(q.x, q.y);
        return;
    }
    HandlePenDown(p);
}

// The wheel's point comes in screen coordinates.
void CWindow::HandleMouseWheel(PixelPoint screenPoint, int32_t delta)
{
    const platform::PixelRect window = platform::GetWindowRect(m_window);
    // With the window at (20, 30), a wheel at (50, 70) becomes (30, 40).
    const PixelPoint p{screenPoint.x - window.left, screenPoint.y - window.top};
    CControl* hit = nullptr;
    if (!HitTest(p.x, p.y, hit) || hit == nullptr || !hit->Enabled) return;
    const PixelPoint q = hit->ToLocal(p);
    hit->MouseWheel(q.x, q.y, delta);
}

// ---- rotation ----------------------------------------------------------------------------

void CWindow::HandleRotation()
{
    if (GlobalScreenMetrics == nullptr || WindowRegistry == nullptr) return;
    // Must come before CurrentScreen, which reads these metrics.
    GlobalScreenMetrics->Update();
    const LaidOutFor now = CurrentScreen();
    if (now == g_laidOutFor) return;               // another window's message did it already
    g_laidOutFor = now;
    const int32_t orientation = GlobalScreenMetrics->Orientation;
    // Copied because a Relayout may create forms and so change the registry. A form added
    // meanwhile is laid out when it is shown.
    std::vector<CWindow*> forms(WindowRegistry->begin(), WindowRegistry->end());
    for (CWindow* form : forms) form->Relayout(orientation);
}

// ---- close and the modal loop ---------------------------------------------------------------

void CWindow::Close()
{
    SetVisible(false);
    platform::ReleaseCapture();
    CapturedControl = nullptr;
    OnClose();
    // While terminating, the modal loops end and might never dispatch a posted message, so the
    // form goes at once. In both cases the caller must treat it as gone.
    if (Terminating()) {
        delete this;
        return;
    }
    // Posted, so that the handlers still on the stack finish on a living form. Close itself leaves
    // ModalResult alone.
    platform::PostMessage(m_window, kMessageDeferredDelete, 0, 0);
}

int32_t CWindow::ShowModal()
{
    InModalLoop = true;
    // The control whose handler opened this form must not keep the pen; its pending click is
    // dropped too.
    platform::ReleaseCapture();
    CapturedControl = nullptr;
    // Runs on a normal return and on an exception alike.
    struct Finally {
        CWindow& form;
        ~Finally()
        {
            if (form.Owner != nullptr) {
                // The owner is brought forward and enabled before this form is hidden; otherwise
                // the system could activate some other window while the owner is disabled.
                platform::SetForegroundWindow(form.Owner->m_window);
                platform::EnableWindow(form.Owner->m_window, true);
            }
            form.SetVisible(false);
            form.InModalLoop = false;
            if (form.m_deleteAfterModalLoop) {
                form.m_deleteAfterModalLoop = false;
                // Posted after InModalLoop was cleared, or WindowMessage would only set the flag
                // again.
                platform::PostMessage(form.m_window, kMessageDeferredDelete, 0, 0);
            }
        }
    } finally{*this};
    // The form must be hidden on entry: for a visible one SetVisible returns early and an old
    // ModalResult is not reset.
    SetVisible(true);
    if (Owner != nullptr) platform::EnableWindow(Owner->m_window, false);
    while (ModalResult == kModalNone) {
        platform::Message message;
        if (platform::GetMessage(message)) {
            // Dispatches messages for other windows too, so repaints and rotation go on.
            platform::DispatchMessage(message);
        } else {
            // The quit message is consumed here and outer modal loops will not see it; the
            // application's exit flag passes it on to them.
            if (!Terminating()) MarkTerminating(static_cast<int32_t>(message.wParam));
            ModalResult = kModalCancel;
        }
        // Overrides a result set by the handler just run: a quit counts as Cancel even after OK.
        if (Terminating()) ModalResult = kModalCancel;
    }
    OnClose();
    return ModalResult;
}

// QvControl.h: the base of every owner-drawn element: a rectangle placed in
// its parent's coordinates, with a list of child controls (paint order:
// first child first, last on top). The controls of one form make a tree
// whose root is the form (CWindow).
//
// Coordinates: integer pixels, y down. Left and top are relative to the
// parent's top-left corner; event coordinates handed to a control are its
// own (control coordinates); the window procedure's are the form window's.
// Colours are 0x00BBGGRR.
//
// Painting: the form walks the tree (PaintTree) into the shared back buffer
// (the screen metrics' CBmp32). Each control's Paint draws through the back
// buffer's device context, whose origin is then the control's top-left and
// whose clip is the control's visible part (within every ancestor and the
// update region). The rasteriser ignores origin and clip: a control drawing
// through it adds GetOrigin itself.
//
// Events: each kind has a virtual operation; the base updates the state the
// table of the class says and calls the handler stored for it (a plain
// function pointer; first argument the owner form, null outside a form).
//
// Deleting a control deletes its children (last first), leaves its parent,
// and clears every toolkit reference to it (the captured, last clicked and
// focused control), so nothing is left pointing at it in mid-gesture.
// User-interface thread only.
#pragma once

#include "QvLibC/Base/QvPtrList.h"
#include "platform/DrawingTypes.h"
#include "platform/WindowHandle.h"

#include <cstdint>

class CBmp32;
class CControl;

using CControlList = CPtrList<CControl>;

// Handlers: owner form, control, then the event's arguments.
using CControlNotify = void (*)(CControl* form, CControl* control);
using CControlPointEvent = void (*)(CControl* form, CControl* control, int32_t x, int32_t y);
using CControlPaintEvent = void (*)(CControl* form, CControl* control, CBmp32* target);
using CControlKeyEvent = void (*)(CControl* form, CControl* control, uint16_t key);
// x, y in window coordinates; non-zero: try to recognise a tap-and-hold.
using CControlTapAndHoldQuery = int32_t (*)(CControl* form, CControl* control, int32_t x, int32_t y);

class CControl {
public:
    explicit CControl(CControl* parent);
    virtual ~CControl();
    CControl(const CControl&) = delete;
    CControl& operator=(const CControl&) = delete;

    // ---- events (each calls its handler when set) ----
    virtual void GotFocus();
    virtual void LostFocus();
    virtual void DoubleClick(int32_t x, int32_t y);
    // Press count + 1, pressed, pen-down point = (x, y).
    virtual void PenDown(int32_t x, int32_t y);
    virtual void PenMove(int32_t x, int32_t y);
    // Not pressed, press count 0.
    virtual void PenUp(int32_t x, int32_t y);
    virtual void Click(int32_t x, int32_t y);
    virtual void KeyDown(uint16_t key);
    virtual void KeyPress(uint16_t key);
    virtual void KeyUp(uint16_t key);
    // The base draws nothing.
    virtual void Paint(CBmp32* target);
    virtual void TapAndHold(int32_t x, int32_t y);
    // A turn of a desktop's mouse wheel over the control (delta 120 a
    // notch, positive away from the user). The base hands it on to the
    // parent, in the parent's coordinates, so that the control that uses
    // it gets it also over its children; the form drops it.
    virtual void MouseWheel(int32_t x, int32_t y, int32_t delta);

    // ---- the tree ----
    // The parent's; forms return themselves; null outside a form.
    virtual CControl* GetOwnerForm();
    // (x, y) in this control's coordinates; both edges inclusive (a control
    // 10 pixels wide is hit at x = 10). On a hit `found` is this control or
    // the topmost descendant under the point. Hidden or not hit-testable:
    // false, `found` unchanged.
    virtual bool HitTest(int32_t x, int32_t y, CControl*& found);
    virtual void AddChild(CControl* child);
    // The first occurrence.
    virtual void RemoveChild(CControl* child);
    virtual CControl* GetParent() const { return m_parent; }
    // The form's window; None outside a form.
    virtual platform::WindowHandle GetWindowHandle();
    // Nothing when unchanged; else invalidates the old and the new area.
    virtual void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
    virtual void SetParent(CControl* parent);
    // Nothing when unchanged; invalidates the area it leaves or takes.
    virtual void SetVisible(bool visible);

    // Marks the control's rectangle on its window for repaint (visible
    // controls in a window only).
    void Invalidate();
    // This control's top-left in its form's window.
    platform::PixelPoint GetOrigin() const;
    platform::PixelPoint ToLocal(platform::PixelPoint windowPoint) const;
    // Detaches every child (last first), deleting those the list owns.
    void RemoveAllChildren();
    // Paints this control and its subtree: clip in window coordinates,
    // (ox, oy) this control's absolute top-left.
    void PaintTree(const platform::PixelRect& clip, CBmp32* target, int32_t ox, int32_t oy);

    int32_t Left() const { return m_left; }
    int32_t Top() const { return m_top; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    bool Visible() const { return m_visible; }
    const CControlList& Children() const { return m_children; }

    // ---- state the owners set directly ----
    int32_t UserValue = 0;
    bool DoubleClickEnabled = false;
    bool Pressed = false;
    int32_t PressCount = 0;
    bool TapAndHoldEnabled = false;
    bool Transparent = false;
    bool Enabled = true;
    bool Focused = false;
    bool KeyIsDown = false;
    bool Focusable = false;
    bool ChildrenHitTestable = true;
    int32_t PenDownX = -1;
    int32_t PenDownY = -1;
    bool HitTestable = true;

    CControlNotify OnGotFocus = nullptr;
    CControlNotify OnLostFocus = nullptr;
    CControlPointEvent OnClick = nullptr;
    CControlPointEvent OnDoubleClick = nullptr;
    CControlPointEvent OnPenDown = nullptr;
    CControlPointEvent OnPenMove = nullptr;
    CControlPointEvent OnPenUp = nullptr;
    CControlPaintEvent OnPaint = nullptr;
    CControlKeyEvent OnKeyDown = nullptr;
    CControlKeyEvent OnKeyPress = nullptr;
    CControlKeyEvent OnKeyUp = nullptr;
    CControlTapAndHoldQuery OnTapAndHoldQuery = nullptr;
    CControlPointEvent OnTapAndHold = nullptr;

protected:
    // For forms: bounds set before they have a window.
    void StoreBounds(int32_t left, int32_t top, int32_t width, int32_t height);
    void StoreVisible(bool visible) { m_visible = visible; }
    // The rectangle Invalidate marks (window coordinates).
    platform::PixelRect InvalidRect() const;

private:
    CControlList m_children;
    CControl* m_parent = nullptr;
    int32_t m_left = 0;
    int32_t m_top = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_visible = true;
};

// Free functions over a null-terminated list of controls (flags: 0 or 1;
// an int, since a variadic function cannot take a bool before its list).
void SetControlsHeight(int32_t height, ...);
void SetControlsHitTestable(int32_t hitTestable, ...);
void SetControlsTransparent(int32_t transparent, ...);
void ShowControls(int32_t show, ...);

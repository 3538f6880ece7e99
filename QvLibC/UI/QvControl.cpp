/*
 * Keeps controls in a tree and carries events, hit tests, painting and repaint requests through
 * it. Questions about the form, the window or the absolute position climb the parent links, while
 * hit tests and painting go down the child lists, shifting by each child's left and top. Event
 * methods update the control's state and then call the stored handler. Changes of bounds,
 * visibility or parent only mark areas on the window; PaintTree does the drawing.
 */
#include "QvLibC/UI/QvControl.h"

#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/UI/QvWindow.h"
#include "platform/WindowSystem.h"

#include <cstdarg>

using platform::PixelPoint;
using platform::PixelRect;

CControl::CControl(CControl* parent)
{
    if (parent != nullptr) parent->AddChild(this);
}

CControl::~CControl()
{
    ForgetControlEverywhere(this);
    while (m_children.Count() > 0) {
        const int32_t before = m_children.Count();
        CControl* child = m_children[before - 1];
        delete child;                                    // leaves this list itself
        // A child leaves through its own m_parent, so one whose m_parent points elsewhere would
        // stay listed and be deleted again on the next turn.
        if (m_children.Count() == before) m_children.Extract(before - 1);   // a child that stayed: drop it
    }
    if (m_parent != nullptr) m_parent->RemoveChild(this);
}

// ---- events ----------------------------------------------------------------------

void CControl::GotFocus()
{
    if (OnGotFocus != nullptr) OnGotFocus(GetOwnerForm(), this);
}

void CControl::LostFocus()
{
    if (OnLostFocus != nullptr) OnLostFocus(GetOwnerForm(), this);
}

void CControl::DoubleClick(int32_t x, int32_t y)
{
    if (OnDoubleClick != nullptr) OnDoubleClick(GetOwnerForm(), this, x, y);
}

void CControl::PenDown(int32_t x, int32_t y)
{
    // State is set before the handler runs, so the handler already sees it. An override that skips
    // the base leaves Pressed stale, and CCheckList::PenMove, for one, depends on it.
    ++PressCount;
    Pressed = true;
    PenDownX = x;
    PenDownY = y;
    if (OnPenDown != nullptr) OnPenDown(GetOwnerForm(), this, x, y);
}

void CControl::PenMove(int32_t x, int32_t y)
{
    if (OnPenMove != nullptr) OnPenMove(GetOwnerForm(), this, x, y);
}

void CControl::PenUp(int32_t x, int32_t y)
{
    Pressed = false;
    PressCount = 0;
    if (OnPenUp != nullptr) OnPenUp(GetOwnerForm(), this, x, y);
}

void CControl::MouseWheel(int32_t x, int32_t y, int32_t delta)
{
    // For a control at (10, 40), the point (5, 5) becomes (15, 45) in the parent.
    if (m_parent != nullptr) m_parent->MouseWheel(x + m_left, y + m_top, delta);
}

void CControl::Click(int32_t x, int32_t y)
{
    if (OnClick != nullptr) OnClick(GetOwnerForm(), this, x, y);
}

void CControl::KeyDown(uint16_t key)
{
    KeyIsDown = true;
    if (OnKeyDown != nullptr) OnKeyDown(GetOwnerForm(), this, key);
}

void CControl::KeyPress(uint16_t key)
{
    if (OnKeyPress != nullptr) OnKeyPress(GetOwnerForm(), this, key);
}

void CControl::KeyUp(uint16_t key)
{
    KeyIsDown = false;
    if (OnKeyUp != nullptr) OnKeyUp(GetOwnerForm(), this, key);
}

void CControl::Paint(CBmp32* target)
{
    if (OnPaint != nullptr) OnPaint(GetOwnerForm(), this, target);
}

void CControl::TapAndHold(int32_t x, int32_t y)
{
    if (OnTapAndHold != nullptr) OnTapAndHold(GetOwnerForm(), this, x, y);
}

// ---- the tree --------------------------------------------------------------------

CControl* CControl::GetOwnerForm()
{
    // The climb ends at the first ancestor whose override answers with itself, or at a root
    // without a parent, which gives null.
    return m_parent != nullptr ? m_parent->GetOwnerForm() : nullptr;
}

bool CControl::HitTest(int32_t x, int32_t y, CControl*& found)
{
    // Children are asked only after this test passes, so a part of a child that overhangs its
    // parent cannot be hit.
    if (!m_visible || !HitTestable || x < 0 || x > m_width || y < 0 || y > m_height) return false;
    // Set before the children are asked: a child that is missed leaves found alone, so this
    // control stays the answer. The loop runs from the last child because that one is painted on
    // top.
    found = this;
    if (!ChildrenHitTestable) return true;
    for (int32_t i = m_children.Count() - 1; i >= 0; --i) {
        CControl* child = m_children[i];
        if (child->HitTest(x - child->m_left, y - child->m_top, found)) break;
    }
    return true;
}

void CControl::AddChild(CControl* child)
{
    // The child is not taken out of an earlier parent's list; SetParent does that and is the way
    // to move a control.
    m_children.Add(child);
    child->m_parent = this;
    child->Invalidate();
}

void CControl::RemoveChild(CControl* child)
{
    const int32_t index = m_children.IndexOf(child);
    if (index >= 0) m_children.Extract(index);
    child->m_parent = nullptr;
    // The parent marks its own area, since the detached child no longer has a path to the window.
    Invalidate();
}

platform::WindowHandle CControl::GetWindowHandle()
{
    return m_parent != nullptr ? m_parent->GetWindowHandle() : platform::WindowHandle::None;
}

void CControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height)
{
    if (left == m_left && top == m_top && width == m_width && height == m_height) return;
    // Invalidate reads the stored bounds, so the old area has to be marked before StoreBounds
    // overwrites them.
    Invalidate();
    StoreBounds(left, top, width, height);
    Invalidate();
}

void CControl::SetParent(CControl* parent)
{
    if (parent == m_parent) return;
    if (m_parent != nullptr) m_parent->RemoveChild(this);
    if (parent != nullptr) parent->AddChild(this);
}

void CControl::SetVisible(bool visible)
{
    if (visible == m_visible) return;
    // Invalidate ignores hidden controls, so the area is marked while the flag is still true when
    // hiding, and after it becomes true when showing.
    if (m_visible) Invalidate();
    m_visible = visible;
    if (m_visible) Invalidate();
}

void CControl::StoreBounds(int32_t left, int32_t top, int32_t width, int32_t height)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
}

PixelRect CControl::InvalidRect() const
{
    const PixelPoint o = GetOrigin();
    return PixelRect{o.x, o.y, o.x + m_width, o.y + m_height};
}

void CControl::Invalidate()
{
    if (!m_visible) return;
    const platform::WindowHandle window = GetWindowHandle();
    if (window == platform::WindowHandle::None) return;
    const PixelRect rect = InvalidRect();
    platform::InvalidateWindowRect(window, &rect);
}

PixelPoint CControl::GetOrigin() const
{
    // The root's own left and top are left out, because window coordinates begin at its corner. A
    // panel at (10, 20) holding a button at (5, 5) puts the button at (15, 25).
    if (m_parent == nullptr) return PixelPoint{0, 0};
    const PixelPoint parent = m_parent->GetOrigin();
    return PixelPoint{parent.x + m_left, parent.y + m_top};
}

PixelPoint CControl::ToLocal(PixelPoint windowPoint) const
{
    const PixelPoint o = GetOrigin();
    return PixelPoint{windowPoint.x - o.x, windowPoint.y - o.y};
}

void CControl::RemoveAllChildren()
{
    for (int32_t i = m_children.Count() - 1; i >= 0; --i) {
        CControl* child = m_children.Extract(i);
        // The link is cleared before any delete, so the child's destructor does not call back into
        // RemoveChild on this list.
        child->m_parent = nullptr;
        if (m_children.OwnsItems()) delete child;
    }
    Invalidate();
}

void CControl::PaintTree(const PixelRect& clip, CBmp32* target, int32_t ox, int32_t oy)
{
    if (!m_visible) return;
    // The clip shrinks on the way down: inside a clip ending at x = 100, a child from 80 to 130
    // gets 80 to 100. An empty result skips the whole subtree.
    const PixelRect mine = platform::IntersectPixelRects(PixelRect{ox, oy, ox + m_width, oy + m_height}, clip);
    if (mine.IsEmpty()) return;
    if (platform::DeviceContext* dc = target->DC()) {
        // Origin and clip are set anew for each control and not restored afterwards, so a control
        // must finish its own drawing in Paint, before its children change them.
        dc->SetOrigin(PixelPoint{ox, oy});
        dc->SetClipRect(mine);
    }
    Paint(target);
    for (int32_t i = 0; i < m_children.Count(); ++i) {
        CControl* child = m_children[i];
        child->PaintTree(mine, target, ox + child->m_left, oy + child->m_top);
    }
}

// ---- lists of controls ---------------------------------------------------------------

namespace {

// Arguments are read as CControl pointers until a null one, so the list must end with a null
// pointer; a bare 0 is an int and may be narrower. After the call the caller may only use va_end
// on its list.
template <typename Action>
void ForEachListed(va_list list, Action action)
{
    while (CControl* control = va_arg(list, CControl*)) action(*control);
}

} // namespace

void SetControlsHeight(int32_t height, ...)
{
    va_list list;
    va_start(list, height);
    // Going through the virtual SetBounds lets controls such as CCheckList lay themselves out for
    // the new height.
    ForEachListed(list, [&](CControl& c) { c.SetBounds(c.Left(), c.Top(), c.Width(), height); });
    va_end(list);
}

void SetControlsHitTestable(int32_t hitTestable, ...)
{
    va_list list;
    va_start(list, hitTestable);
    ForEachListed(list, [&](CControl& c) { c.HitTestable = hitTestable != 0; });
    va_end(list);
}

void SetControlsTransparent(int32_t transparent, ...)
{
    va_list list;
    va_start(list, transparent);
    ForEachListed(list, [&](CControl& c) {
        // Transparent is a plain field without a setter, so the repaint has to be requested here.
        c.Transparent = transparent != 0;
        if (c.Visible()) c.Invalidate();
    });
    va_end(list);
}

void ShowControls(int32_t show, ...)
{
    va_list list;
    va_start(list, show);
    // SetVisible ignores controls already in the wanted state, so those are not repainted.
    ForEachListed(list, [&](CControl& c) { c.SetVisible(show != 0); });
    va_end(list);
}

// CControl: hit testing, hidden subtrees, invalidation, painting clipped to
// the parent, and deletion in the middle of a gesture.
#include "QvLibC/UI/QvControl.h"

#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/UI/QvWindow.h"
#include "platform/Display.h"
#include "platform/WindowSystem.h"
#include "tests/UI/ToolkitFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::PixelPoint;

TEST(CControl, HitTestEdgesAndSubtrees)
{
    CControl root(nullptr);
    root.SetBounds(0, 0, 100, 50);
    auto* panel = new CControl(&root);
    panel->SetBounds(10, 10, 40, 20);
    auto* inner = new CControl(panel);
    inner->SetBounds(5, 5, 10, 10);
    auto* overlapping = new CControl(panel);           // added last: on top of `inner`
    overlapping->SetBounds(10, 5, 10, 10);
    struct Row {
        const char* name;
        int32_t x, y;
        bool hit;
        CControl* found;
    };
    const Row kRows[] = {
        {"right_edge_inclusive", 100, 25, true, &root},
        {"left_of_root", -1, 25, false, nullptr},
        {"bottom_edge_inclusive", 50, 50, true, &root},
        {"below_root", 50, 51, false, nullptr},
        {"panel", 12, 12, true, panel},
        {"inner_right_edge", 25, 20, true, overlapping},   // x = 15 in inner is also overlapping's x = 5
        {"inner_only", 16, 16, true, inner},
        {"topmost_child_wins", 22, 20, true, overlapping},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        CControl* found = nullptr;
        EXPECT_EQ(root.HitTest(row.x, row.y, found), row.hit);
        EXPECT_EQ(found, row.found);
    }
    // A hidden control hides its subtree; children not hit-testable stop
    // the search at the panel; a control that is not hit-testable lets the
    // pen through.
    CControl* found = nullptr;
    overlapping->SetVisible(false);
    ASSERT_TRUE(root.HitTest(28, 20, found));
    EXPECT_EQ(found, panel);
    panel->ChildrenHitTestable = false;
    ASSERT_TRUE(root.HitTest(16, 16, found));
    EXPECT_EQ(found, panel);
    panel->HitTestable = false;
    ASSERT_TRUE(root.HitTest(16, 16, found));
    EXPECT_EQ(found, &root);
    panel->SetVisible(false);
    panel->HitTestable = true;
    ASSERT_TRUE(root.HitTest(16, 16, found));
    EXPECT_EQ(found, &root);
}

TEST(CControl, OwnerFormAndInvalidateOutsideAWindow)
{
    CControl root(nullptr);
    auto* child = new CControl(&root);
    child->OnClick = [](CControl* form, CControl*, int32_t, int32_t) { EXPECT_EQ(form, nullptr); };
    child->Click(0, 0);
    EXPECT_EQ(child->GetOwnerForm(), nullptr);
    child->Invalidate();                                // no window: nothing
}

class Form : public CWindow {
public:
    Form() : CWindow(CStr("Form"), nullptr) {}
    void Relayout(int32_t orientation) override
    {
        CWindow::Relayout(orientation);
        SetBounds(0, 0, GlobalScreenMetrics->ScreenWidth, GlobalScreenMetrics->ScreenHeight);
    }
};

// A control filling itself with one colour.
class Swatch : public CControl {
public:
    Swatch(CControl* parent, platform::ColourRef colour) : CControl(parent), m_colour(colour) {}
    void Paint(CBmp32* target) override
    {
        target->DC()->FillRect(platform::PixelRect{0, 0, Width(), Height()}, m_colour);
        CControl::Paint(target);
    }

private:
    platform::ColourRef m_colour;
};

TEST(CControl, UnchangedBoundsOrVisibilityDoNotInvalidate)
{
    ScopedToolkit toolkit;
    Form form;
    auto* control = new CControl(&form);
    control->SetBounds(10, 30, 20, 20);
    form.SetVisible(true);
    PumpQueuedMessages();
    const platform::WindowHandle window = form.GetWindowHandle();
    ASSERT_TRUE(platform::GetUpdateRect(window).IsEmpty());
    control->SetBounds(10, 30, 20, 20);
    control->SetVisible(true);
    EXPECT_TRUE(platform::GetUpdateRect(window).IsEmpty());
    control->SetBounds(12, 30, 20, 20);                 // old and new area
    const platform::PixelRect update = platform::GetUpdateRect(window);
    EXPECT_EQ(update.left, 10);
    EXPECT_EQ(update.right, 32);
    EXPECT_EQ(update.top, 30);
    EXPECT_EQ(update.bottom, 50);
}

TEST(CControl, ChildrenNeverPaintOutsideTheirParent)
{
    ScopedToolkit toolkit;
    Form form;
    form.TitleLabel()->SetVisible(false);
    auto* parent = new Swatch(&form, platform::MakeColourRef(0, 0, 255));
    parent->SetBounds(100, 100, 50, 50);
    auto* child = new Swatch(parent, platform::MakeColourRef(255, 0, 0));
    child->SetBounds(30, -20, 60, 40);                  // sticks out above and to the right
    form.SetVisible(true);
    PumpQueuedMessages();
    const platform::Surface& screen = platform::ScreenSurface();
    auto pixel = [&](int32_t x, int32_t y) { return reinterpret_cast<const uint32_t*>(screen.Row(y))[x] & 0xFFFFFF; };
    EXPECT_EQ(pixel(140, 110), 0xFF0000u);              // child inside the parent
    EXPECT_EQ(pixel(110, 110), 0x0000FFu);              // parent
    EXPECT_EQ(pixel(140, 90), 0xFFFFFFu);               // above the parent: the form's white
    EXPECT_EQ(pixel(160, 110), 0xFFFFFFu);              // right of the parent
}

// Takes the wheel itself; its children hand theirs on to it.
class WheelTaker : public CControl {
public:
    using CControl::CControl;
    void MouseWheel(int32_t x, int32_t y, int32_t delta) override { turns.push_back({x, y, delta}); }
    struct Turn {
        int32_t x, y, delta;
        bool operator==(const Turn&) const = default;
    };
    std::vector<Turn> turns;
};

TEST(CControl, WheelReachesTheControlUnderThePointerThroughItsChildren)
{
    ScopedToolkit toolkit;
    Form form;
    auto* taker = new WheelTaker(&form);
    taker->SetBounds(20, 60, 100, 100);
    auto* child = new CControl(taker);
    child->SetBounds(10, 10, 20, 20);
    form.SetVisible(true);
    PumpQueuedMessages();
    const platform::PixelRect window = platform::GetWindowRect(form.GetWindowHandle());
    auto at = [&](int32_t x, int32_t y) { return PixelPoint{window.left + x, window.top + y}; };
    platform::InjectWheel(at(70, 110), 120, 0);             // on the taker
    platform::InjectWheel(at(35, 75), -120, 10);            // on its child: handed on in the taker's coordinates
    platform::InjectWheel(at(5, 5), 120, 20);               // beside it: the form drops it
    PumpQueuedMessages();
    taker->Enabled = false;
    platform::InjectWheel(at(70, 110), 120, 30);            // a disabled control gets none
    PumpQueuedMessages();
    EXPECT_EQ(taker->turns, (std::vector<WheelTaker::Turn>{{50, 50, 120}, {15, 15, -120}}));
}

TEST(CControl, DeletingControlsMidGestureLeavesNothingDangling)
{
    ScopedToolkit toolkit;
    Form form;
    auto* victim = new CControl(&form);
    victim->SetBounds(20, 60, 50, 50);
    victim->Focusable = true;
    // Deleted by its own pen-down handler: the window procedure must not
    // capture it afterwards.
    victim->OnPenDown = [](CControl*, CControl* self, int32_t, int32_t) { delete self; };
    form.SetVisible(true);
    PumpQueuedMessages();
    platform::InjectPen(platform::PenAction::Down, PixelPoint{30, 70}, 0);
    platform::InjectPen(platform::PenAction::Move, PixelPoint{31, 70}, 10);
    platform::InjectPen(platform::PenAction::Up, PixelPoint{31, 70}, 20);
    PumpQueuedMessages();
    EXPECT_EQ(CapturedControl, nullptr);
    EXPECT_EQ(form.FocusedControl, nullptr);
    EXPECT_EQ(form.Children().Count(), 1);              // the title label

    // Captured, last clicked and focused, then deleted between messages.
    auto* second = new CControl(&form);
    second->SetBounds(20, 60, 50, 50);
    second->Focusable = true;
    platform::InjectPen(platform::PenAction::Down, PixelPoint{30, 70}, 1000);
    platform::InjectPen(platform::PenAction::Up, PixelPoint{30, 70}, 1010);
    platform::InjectPen(platform::PenAction::Down, PixelPoint{30, 70}, 2000);
    PumpQueuedMessages();
    EXPECT_EQ(CapturedControl, second);
    EXPECT_EQ(LastClickedControl, second);
    EXPECT_EQ(form.FocusedControl, second);
    delete second;
    EXPECT_EQ(CapturedControl, nullptr);
    EXPECT_EQ(LastClickedControl, nullptr);
    EXPECT_EQ(form.FocusedControl, nullptr);
    platform::InjectPen(platform::PenAction::Move, PixelPoint{40, 70}, 2010);
    platform::InjectPen(platform::PenAction::Up, PixelPoint{40, 70}, 2020);
    PumpQueuedMessages();
}

TEST(CControl, DeletingTheActiveFormClearsActiveWindow)
{
    ScopedToolkit toolkit;
    auto* form = new Form();
    form->SetVisible(true);
    PumpQueuedMessages();
    EXPECT_EQ(ActiveWindow, form);
    delete form;
    EXPECT_EQ(ActiveWindow, nullptr);
}

} // namespace

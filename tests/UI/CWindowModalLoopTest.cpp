// CWindow's window procedure and modal loop, driven by scripted input on the
// headless display: each row shows a form with one control, injects its
// events once the form is shown, and checks what the control received and
// what ShowModal returned.
#include "QvLibC/UI/QvWindow.h"

#include "QvLibC/Base/QvApplication.h"
#include "platform/Display.h"
#include "platform/WindowSystem.h"
#include "tests/UI/ToolkitFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::PenAction;
using platform::PixelPoint;

constexpr uint32_t kEndScript = platform::kMessageUser + 1;   // ends the loop with OK
// What the handlers and the form's destructor report, in order. It is shared by the tests in this
// file, so those that compare it clear it first.
std::string g_log;

// Puts one blank between entries and none in front, so a whole run can be compared with a single
// string such as "PenDown PenUp Click".
void Log(const std::string& entry)
{
    if (!g_log.empty()) g_log += ' ';
    g_log += entry;
}

// A form that can be ended by a posted message, counts its layouts and logs its own deletion.
class ScriptForm : public CWindow {
public:
    explicit ScriptForm(CWindow* owner = nullptr) : CWindow(CStr("Script"), owner) {}
    // Shows when the form is deleted in relation to the other entries. It also fires for forms
    // that are local to a test, at the end of their scope.
    ~ScriptForm() override { Log("Deleted"); }
    intptr_t WindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        // Ending by message keeps the order: kEndScript is posted after the script's input, so the
        // result is set only once the loop reaches it. It is not passed on to CWindow.
        if (message == kEndScript) {
            ModalResult = kModalOK;
            return 0;
        }
        return CWindow::WindowMessage(message, wParam, lParam);
    }
    void Relayout(int32_t orientation) override
    {
        // Counted here, on entry, and then handed on, so the form is still laid out as any other
        // CWindow.
        ++Relayouts;
        LastOrientation = orientation;
        CWindow::Relayout(orientation);
    }
    int32_t Relayouts = 0;
    int32_t LastOrientation = -1;
};

// The control under test: 100 x 60 at (40, 100) of the screen.
constexpr PixelPoint kInside{60, 120};
// Right of the control's edge at x = 140 and below its edge at y = 160, but still on the 480 x 640
// screen.
constexpr PixelPoint kOutside{300, 400};

// Adds a plain CControl that logs each pen event under its own name. Which of them arrive for the
// same taps depends on DoubleClickEnabled and TapAndHoldEnabled, which the caller sets. The form
// is its parent, and the tests do not delete it themselves.
CControl* MakeButton(CWindow& form)
{
    auto* button = new CControl(&form);
    button->SetBounds(40, 100, 100, 60);
    button->OnPenDown = [](CControl*, CControl*, int32_t, int32_t) { Log("PenDown"); };
    button->OnPenMove = [](CControl*, CControl*, int32_t, int32_t) { Log("PenMove"); };
    button->OnPenUp = [](CControl*, CControl*, int32_t, int32_t) { Log("PenUp"); };
    button->OnClick = [](CControl*, CControl*, int32_t, int32_t) { Log("Click"); };
    button->OnDoubleClick = [](CControl*, CControl*, int32_t, int32_t) { Log("DoubleClick"); };
    button->OnTapAndHold = [](CControl*, CControl*, int32_t, int32_t) { Log("TapAndHold"); };
    return button;
}

// The key handlers sit on the form, not on the control. The key is logged in decimal, so 0x26
// appears as KeyDown38.
void KeyHandlers(CControl& form)
{
    form.OnKeyDown = [](CControl*, CControl*, uint16_t key) { Log("KeyDown" + std::to_string(key)); };
    form.OnKeyPress = [](CControl*, CControl*, uint16_t key) { Log("KeyPress" + std::to_string(key)); };
    form.OnKeyUp = [](CControl*, CControl*, uint16_t key) { Log("KeyUp" + std::to_string(key)); };
}

// One scripted event. Only the fields that belong to its kind are read: pen, point and time for
// Pen, key for the two key kinds, none for the others.
struct Step {
    enum Kind { Pen, KeyDown, KeyUp, Close, Quit, End } kind;
    PenAction pen = PenAction::Down;
    PixelPoint point{};
    uint32_t time = 0;
    uint16_t key = 0;
};

Step Pen(PenAction action, PixelPoint point, uint32_t time) { return Step{Step::Pen, action, point, time, 0}; }
Step Key(Step::Kind kind, uint16_t key) { return Step{kind, PenAction::Down, {}, 0, key}; }
Step Do(Step::Kind kind) { return Step{kind}; }

// One script and its outcome. The log holds only what is reported up to the return of ShowModal;
// the form's deletion is checked apart from it.
struct ScriptRow {
    const char* name;
    bool doubleClicks;
    bool tapAndHold;
    std::vector<Step> steps;
    const char* log;
    int32_t result;
};

// Injects the whole script in one go, without waiting between steps. The times are stamps handed
// over with the pen events, so a hold of 800 costs the test no real time.
void Play(const std::vector<Step>& steps, ScriptForm& form)
{
    for (const Step& step : steps) {
        switch (step.kind) {
        case Step::Pen: platform::InjectPen(step.pen, step.point, step.time); break;
        case Step::KeyDown: platform::InjectKey(platform::KeyAction::Down, step.key, 0); break;
        case Step::KeyUp: platform::InjectKey(platform::KeyAction::Up, step.key, 0); break;
        case Step::Close: platform::InjectCloseRequest(); break;
        case Step::Quit: platform::PostQuitMessage(7); break;
        // Addressed to the form's own window, so it arrives in ScriptForm::WindowMessage.
        case Step::End: platform::PostMessage(form.GetWindowHandle(), kEndScript, 0, 0); break;
        }
    }
}

TEST(CWindowModalLoop, ScriptedInput)
{
    // The pen rows come in pairs on either side of a limit. A second tap at 150 makes a double
    // click, one at 900 does not. Held until 800 with a move of one pixel each way, the pen gives
    // TapAndHold and nothing else; moved 30 px, it gives an ordinary click even at 900, since (90,
    // 120) is still on the control. The row with Close needs no End step, because the close
    // request itself ends the loop.
    const std::vector<ScriptRow> rows = {
        {"tap_clicks", false, false,
         {Pen(PenAction::Down, kInside, 0), Pen(PenAction::Up, kInside, 50), Do(Step::End)},
         "PenDown PenUp Click", kModalOK},
        {"pen_up_outside_gives_no_click", false, false,
         {Pen(PenAction::Down, kInside, 0), Pen(PenAction::Move, kOutside, 20), Pen(PenAction::Up, kOutside, 40),
          Do(Step::End)},
         "PenDown PenMove PenUp", kModalOK},
        {"moving_back_in_clicks", false, false,
         {Pen(PenAction::Down, kInside, 0), Pen(PenAction::Move, kOutside, 20), Pen(PenAction::Move, kInside, 30),
          Pen(PenAction::Up, kInside, 40), Do(Step::End)},
         "PenDown PenMove PenMove PenUp Click", kModalOK},
        {"moves_without_pen_down_are_dropped", false, false,
         {Pen(PenAction::Move, kInside, 0), Pen(PenAction::Up, kInside, 10), Do(Step::End)}, "", kModalOK},
        {"double_tap_without_double_click_is_two_taps", false, false,
         {Pen(PenAction::Down, kInside, 0), Pen(PenAction::Up, kInside, 50), Pen(PenAction::Down, kInside, 150),
          Pen(PenAction::Up, kInside, 200), Do(Step::End)},
         "PenDown PenUp Click PenDown PenUp Click", kModalOK},
        {"double_tap_with_double_click", true, false,
         {Pen(PenAction::Down, kInside, 0), Pen(PenAction::Up, kInside, 50), Pen(PenAction::Down, kInside, 150),
          Pen(PenAction::Up, kInside, 200), Do(Step::End)},
         "PenDown PenUp Click DoubleClick", kModalOK},
        {"slow_second_tap_is_no_double_tap", true, false,
         {Pen(PenAction::Down, kInside, 0), Pen(PenAction::Up, kInside, 50), Pen(PenAction::Down, kInside, 900),
          Pen(PenAction::Up, kInside, 950), Do(Step::End)},
         "PenDown PenUp Click PenDown PenUp Click", kModalOK},
        {"tap_and_hold_gives_only_tap_and_hold", false, true,
         {Pen(PenAction::Down, kInside, 0), Pen(PenAction::Move, PixelPoint{61, 121}, 200),
          Pen(PenAction::Up, kInside, 800), Do(Step::End)},
         "TapAndHold", kModalOK},
        {"quick_tap_on_tap_and_hold_control_clicks", false, true,
         {Pen(PenAction::Down, kInside, 0), Pen(PenAction::Up, kInside, 100), Do(Step::End)},
         "PenDown PenUp Click", kModalOK},
        {"moving_away_is_no_tap_and_hold", false, true,
         {Pen(PenAction::Down, kInside, 0), Pen(PenAction::Move, PixelPoint{90, 120}, 100),
          Pen(PenAction::Up, PixelPoint{90, 120}, 900), Do(Step::End)},
         "PenDown PenMove PenUp Click", kModalOK},
        {"key_repeats_coalesce_press_before_up", false, false,
         {Key(Step::KeyDown, 0x26), Key(Step::KeyDown, 0x26), Key(Step::KeyDown, 0x26), Key(Step::KeyUp, 0x26),
          Do(Step::End)},
         "KeyDown38 KeyPress38 KeyUp38", kModalOK},
        {"close_gives_cancel", false, false, {Do(Step::Close)}, "", kModalCancel},
    };
    for (const ScriptRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A new toolkit for each row keeps the previous row's taps from counting towards a double
        // tap, as the scripts all start again at time 0. It is declared outside the block and so
        // outlives the form.
        ScopedToolkit toolkit;
        g_log.clear();
        {
            ScriptForm form;
            KeyHandlers(form);
            CControl* button = MakeButton(form);
            button->DoubleClickEnabled = row.doubleClicks;
            button->TapAndHoldEnabled = row.tapAndHold;
            // The event is a function with a context pointer. The lambda captures nothing, so the
            // steps travel through the void pointer; the const removed for that is put back
            // inside, and Play only reads them.
            form.OnShowEvent = {[](void* steps, CWindow* shown) {
                                    Play(*static_cast<const std::vector<Step>*>(steps), *static_cast<ScriptForm*>(shown));
                                },
                                const_cast<std::vector<Step>*>(&row.steps)};
            // The form's show event plays the script from within this call, so the events are
            // handled by the modal loop itself.
            EXPECT_EQ(form.ShowModal(), row.result);
            EXPECT_EQ(g_log, row.log);
            // ShowModal hides the form when it ends but leaves its window in existence.
            EXPECT_FALSE(platform::IsWindowVisible(form.GetWindowHandle()));
            EXPECT_TRUE(platform::IsWindow(form.GetWindowHandle()));     // the caller deletes it
            // Emptied before the block closes, so that the deletion is the one entry left to
            // compare.
            g_log.clear();
        }
        EXPECT_EQ(g_log, "Deleted");
    }
}

TEST(CWindowModalLoop, QuitEndsEveryNestedLoopAndRecordsTheExitCodeOnce)
{
    ScopedToolkit toolkit;
    g_log.clear();
    ScriptForm outer;
    // Owned by the outer form and declared after it, so it is also destroyed first.
    ScriptForm inner(&outer);
    struct Context {
        ScriptForm* outer;
        ScriptForm* inner;
        int32_t innerResult = -1;
    } context{&outer, &inner};
    // The outer form's button opens the inner form modally; once it is
    // shown, quit is posted twice with different codes.
    CControl* button = MakeButton(outer);
    // The click handler has no captures and reaches the two forms through this pointer. It points
    // to a local of this test, so it is good only while the test runs.
    static Context* s_context = nullptr;
    s_context = &context;
    // Runs the inner loop inside the outer form's click, so two modal loops are active at once.
    // InnerDone is logged only after the inner ShowModal has returned.
    button->OnClick = [](CControl*, CControl*, int32_t, int32_t) {
        s_context->innerResult = s_context->inner->ShowModal();
        Log("InnerDone");
    };
    // The quit arrives in the inner loop while the outer one is waiting in its click handler. Both
    // have to return kModalCancel for the test to get past the outer ShowModal.
    inner.OnShowEvent = {[](void*, CWindow*) { platform::PostQuitMessage(7); },
                         nullptr};
    outer.OnShowEvent = {[](void*, CWindow*) {
                             platform::InjectPen(PenAction::Down, kInside, 0);
                             platform::InjectPen(PenAction::Up, kInside, 10);
                         },
                         nullptr};
    EXPECT_EQ(outer.ShowModal(), kModalCancel);
    EXPECT_EQ(context.innerResult, kModalCancel);
    // No Click entry appears, because the handler from MakeButton was replaced by the one that
    // opens the inner form.
    EXPECT_EQ(g_log, "PenDown PenUp InnerDone");
    EXPECT_TRUE(GlobalApplication->ExitRequested);
    EXPECT_EQ(GlobalApplication->ExitCode, 7);
    EXPECT_TRUE(platform::IsWindowEnabled(outer.GetWindowHandle()));     // the owner is enabled again
    // A later quit does not change the recorded code.
    platform::PostQuitMessage(9);
    EXPECT_EQ(outer.ShowModal(), kModalCancel);
    EXPECT_EQ(GlobalApplication->ExitCode, 7);
    g_log.clear();
}

TEST(CWindowModalLoop, CloseInsideAClickHandlerDeletesAfterTheHandler)
{
    ScopedToolkit toolkit;
    g_log.clear();
    // On the heap because Close leads to the form's deletion. The test has no delete of its own
    // and must not use the pointer after the second pump.
    auto* form = new ScriptForm();
    CControl* button = MakeButton(*form);
    button->OnClick = [](CControl* owner, CControl*, int32_t, int32_t) {
        auto* closing = static_cast<CWindow*>(owner);
        // Hides the form but does not delete it yet, so the handler can still ask for its window
        // handle on the next line. A deletion inside this call would pull the form away from under
        // its own click.
        closing->Close();
        EXPECT_FALSE(platform::IsWindowVisible(closing->GetWindowHandle()));     // hidden at once
        Log("HandlerDone");
    };
    form->SetVisible(true);
    PumpQueuedMessages();
    platform::InjectPen(PenAction::Down, kInside, 0);
    platform::InjectPen(PenAction::Up, kInside, 10);
    PumpQueuedMessages();
    // HandlerDone before Deleted is the point of the test: the form goes only after its handler
    // has returned.
    EXPECT_EQ(g_log, "PenDown PenUp HandlerDone Deleted");
    // The button went with its form, so either of these globals would be left pointing to a
    // deleted control if it were not reset.
    EXPECT_EQ(CapturedControl, nullptr);
    EXPECT_EQ(LastClickedControl, nullptr);
}

TEST(CWindowModalLoop, RotationRelaysOutEveryFormOnce)
{
    ScopedToolkit toolkit;
    ScriptForm shown;
    // Never shown, yet it has to be laid out on a turn like the visible one, so that it fits the
    // screen when it is opened later.
    ScriptForm hidden;
    shown.SetVisible(true);
    PumpQueuedMessages();
    // Showing a form may lay it out too, so the checks compare differences from here and not the
    // counts themselves.
    const int32_t shownBefore = shown.Relayouts;
    const int32_t hiddenBefore = hidden.Relayouts;
    platform::RotateScreen();                      // 480 x 640 -> 640 x 480
    PumpQueuedMessages();
    EXPECT_EQ(shown.Relayouts - shownBefore, 1);
    EXPECT_EQ(hidden.Relayouts - hiddenBefore, 1);
    EXPECT_EQ(shown.LastOrientation, kOrientationLandscape);
    // The turn also has to reach the shared metrics and the back buffer, which would otherwise
    // keep the old width of 480.
    EXPECT_EQ(GlobalScreenMetrics->ScreenWidth, 640);
    EXPECT_EQ(GlobalScreenMetrics->BackBuffer->Width(), 640);
    platform::RotateScreen();
    PumpQueuedMessages();
    // One more layout for the second turn, two since the count was taken, and the form is back in
    // portrait.
    EXPECT_EQ(shown.Relayouts - shownBefore, 2);
    EXPECT_EQ(shown.LastOrientation, kOrientationPortrait);
}

TEST(CWindowModalLoop, ActivationFollowsShowAndHide)
{
    ScopedToolkit toolkit;
    ScriptForm first;
    // The owner given here decides where activation goes once this form is hidden.
    ScriptForm second(&first);
    first.SetVisible(true);
    // Checked without pumping messages: the active window changes within SetVisible itself.
    EXPECT_EQ(ActiveWindow, &first);
    second.SetVisible(true);
    EXPECT_EQ(ActiveWindow, &second);
    EXPECT_FALSE(first.Active);
    second.SetVisible(false);                      // back to its owner
    EXPECT_EQ(ActiveWindow, &first);
    EXPECT_TRUE(first.Active);
}

} // namespace

namespace {

TEST(CWindowTitle, DraggingMovesOnlyAFormThatIsNotFullScreen)
{
    // Same shape as the other small-screen tests, so the pixel positions below hold at 96 dpi.
    ScopedToolkit toolkit({240, 320, 96});
    ScriptForm form;
    form.SetVisible(true);
    PumpQueuedMessages();
    // Full screen: the title does not drag.
    platform::InjectPen(PenAction::Down, {50, 8}, 0);
    // The pen moves 20 px each way with the title held, and the form still has to stay at 0.
    platform::InjectPen(PenAction::Move, {70, 28}, 10);
    platform::InjectPen(PenAction::Up, {70, 28}, 20);
    PumpQueuedMessages();
    EXPECT_EQ(form.Left(), 0);
    EXPECT_TRUE(form.FullScreen);
    // Giving the form bounds smaller than the screen takes it out of full-screen mode, which makes
    // the title draggable.
    form.SetBounds(20, 40, 160, 120);
    EXPECT_FALSE(form.FullScreen);
    EXPECT_EQ(form.TitleLabel()->Left(), 1);               // inside the frame: x(1), y(1)
    // The title lies at (1, 1) in the form, so at (21, 41) on the screen.
    platform::InjectPen(PenAction::Down, {50, 45}, 5000);
    // The form moves by as much as the pen does: 10 px each way, from (20, 40) to (30, 50). The
    // stamps start at 5000, far from the first drag's 0 to 20, so the two cannot pass for a double
    // tap.
    platform::InjectPen(PenAction::Move, {60, 55}, 5010);
    platform::InjectPen(PenAction::Up, {60, 55}, 5020);
    PumpQueuedMessages();
    EXPECT_EQ(form.Left(), 30);
    EXPECT_EQ(form.Top(), 50);
    // The platform's window has to have moved as well, not just the position kept in the form.
    const platform::PixelRect placed = platform::GetWindowRect(form.GetWindowHandle());
    EXPECT_EQ(placed.left, 30);
    EXPECT_EQ(placed.top, 50);
}

} // namespace

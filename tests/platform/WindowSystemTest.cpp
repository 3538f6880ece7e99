// The window system: paint after posted messages, composition in z-order,
// pen routing (capture, disabled windows, no hovering), keys to the
// foreground, and the screen metrics read once per profile version.
#include "platform/WindowSystem.h"

#include "platform/DeviceProfile.h"
#include "platform/Display.h"
#include "platform/Screen.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform;

// One message as the window procedure received it, kept so that tests can check order, target and
// parameters after pumping.
struct Seen {
    WindowHandle window;
    uint32_t message;
    intptr_t lParam;
    uintptr_t wParam;
};
// Global because the window procedure is a plain function without access to the fixture. It
// outlives each test, so SetUp empties it.
std::vector<Seen> g_seen;

// Paints the whole update rectangle in the colour kept as the window's user data.
intptr_t PaintingProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // Recorded before any handling, so messages passed on to the default procedure are listed as
    // well.
    g_seen.push_back({window, message, lParam, wParam});
    if (message == kMessagePaint) {
        PixelRect rect;
        // BeginPaint may return no context, in which case nothing is filled, but EndPaint is still
        // called to close the paint.
        if (DeviceContext* dc = BeginPaint(window, rect)) dc->FillRect(rect, static_cast<ColourRef>(GetWindowUserData(window)));
        EndPaint(window);
        return 0;
    }
    return DefaultWindowProcedure(window, message, wParam, lParam);
}

class WindowSystemTest : public ::testing::Test {
protected:
    // Saves a small 40 x 30 screen profile before any window exists, so the tests can use
    // coordinates that are easy to follow. Pumping and then clearing removes messages left from
    // earlier work, so each test starts with an empty record.
    void SetUp() override
    {
        DeviceProfile profile;
        profile.screenWidth = 40;
        profile.screenHeight = 30;
        profile.dotsPerInch = 96;
        ASSERT_EQ(SaveDeviceProfile(profile), kErrorNone);
        RegisterWindowClass("WsTest", kClassStyleDoubleClicks, &PaintingProcedure);
        PumpQueuedMessages();
        g_seen.clear();
    }
    void TearDown() override
    {
        // Windows go before their class is unregistered. The list also holds windows a test has
        // already destroyed, so DestroyWindow can be given a handle that is no longer live.
        for (WindowHandle window : m_windows) DestroyWindow(window);
        UnregisterWindowClass("WsTest");
        PumpQueuedMessages();
    }
    // Creates a popup from screen edges, so {10, 10, 30, 20} is a window 20 wide and 10 high at
    // (10, 10). It still has to be shown, and TearDown destroys it.
    WindowHandle Make(PixelRect rect, ColourRef colour, WindowHandle owner = WindowHandle::None)
    {
        WindowCreation creation;
        creation.className = "WsTest";
        creation.style = kWindowStylePopup;
        creation.x = rect.left;
        creation.y = rect.top;
        creation.width = rect.Width();
        creation.height = rect.Height();
        creation.parent = owner;
        const WindowHandle window = CreateWindow(creation);
        // PaintingProcedure reads the colour from here, so it has to be set before the window's
        // first paint.
        SetWindowUserData(window, static_cast<intptr_t>(colour));
        m_windows.push_back(window);
        return window;
    }
    static uint32_t ScreenAt(int32_t x, int32_t y)
    {
        // Drops the top byte, so comparisons see the colour alone in the order 0xRRGGBB.
        return reinterpret_cast<const uint32_t*>(ScreenSurface().Row(y))[x] & 0xFFFFFFu;
    }
    // Lists the windows that got the given message, in order of arrival. Inside the fixture this
    // name hides the struct Seen, which is why loops over the record use auto.
    std::vector<uint32_t> Seen(uint32_t message)
    {
        std::vector<uint32_t> windows;
        for (const auto& s : g_seen)
            if (s.message == message) windows.push_back(static_cast<uint32_t>(s.window));
        return windows;
    }

    // As a member it exists before SetUp saves the profile and lasts until TearDown has finished.
    TempDeviceRoot m_device;
    std::vector<WindowHandle> m_windows;
};

TEST_F(WindowSystemTest, PaintComesAfterPostedMessagesAndComposesInZOrder)
{
    const WindowHandle back = Make({0, 0, 40, 30}, MakeColourRef(255, 0, 0));
    const WindowHandle front = Make({10, 10, 30, 20}, MakeColourRef(0, 0, 255));
    ShowWindow(back, ShowCommand::Show);
    ShowWindow(front, ShowCommand::Show);
    PostMessage(back, kMessageUser, 0, 0);
    PumpQueuedMessages();
    // The activations were sent at once; the post came before both paints.
    std::vector<uint32_t> order;
    for (const auto& s : g_seen)
        if (s.message != kMessageActivate) order.push_back(s.message);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], kMessageUser);
    EXPECT_EQ(order[1], kMessagePaint);
    EXPECT_EQ(order[2], kMessagePaint);
    EXPECT_EQ(ScreenAt(5, 5), 0xFF0000u);
    EXPECT_EQ(ScreenAt(15, 15), 0x0000FFu);        // the window on top
    EXPECT_EQ(GetForegroundWindow(), front);
    ShowWindow(front, ShowCommand::Hide);
    // There is no pumping between hiding and reading, so the back window cannot have painted
    // again.
    EXPECT_EQ(ScreenAt(15, 15), 0xFF0000u);         // uncovered at once from the back window's pixels
    EXPECT_EQ(GetForegroundWindow(), back);
}

TEST_F(WindowSystemTest, PenRoutingCaptureDisabledAndNoHovering)
{
    const WindowHandle back = Make({0, 0, 40, 30}, 0);
    const WindowHandle front = Make({10, 10, 30, 20}, 0);
    ShowWindow(back, ShowCommand::Show);
    ShowWindow(front, ShowCommand::Show);
    PumpQueuedMessages();
    // Drops the activations and first paints, so the indexes below count pen messages alone.
    g_seen.clear();
    InjectPen(PenAction::Move, {15, 15}, 0);                  // no pen down: dropped
    InjectPen(PenAction::Down, {15, 15}, 0);                  // front, at (5, 5) in it
    InjectPen(PenAction::Up, {15, 15}, 10);
    // The front window still lies under the pen, so the next press reaching the back one shows
    // that capture comes before position. The long gaps between presses keep them from counting as
    // double taps.
    SetCapture(back);
    InjectPen(PenAction::Down, {15, 15}, 2000);               // captured by the back window
    InjectPen(PenAction::Up, {15, 15}, 2010);
    ReleaseCapture();
    // The back window also covers this point, so the total of four messages shows that a press on
    // a disabled window is not passed to the one beneath.
    EnableWindow(front, false);
    InjectPen(PenAction::Down, {15, 15}, 4000);               // a disabled window gets nothing
    InjectPen(PenAction::Up, {15, 15}, 4010);
    EnableWindow(front, true);
    PumpQueuedMessages();
    // A down and an up for the front window, then the same for the back one. The move and the last
    // press leave no trace.
    ASSERT_EQ(g_seen.size(), 4u);
    EXPECT_EQ(g_seen[0].window, front);
    EXPECT_EQ(g_seen[0].message, kMessagePenDown);
    EXPECT_EQ(PointFromParam(g_seen[0].lParam).x, 5);
    EXPECT_EQ(PointFromParam(g_seen[0].lParam).y, 5);
    EXPECT_EQ(g_seen[2].window, back);
    // Positions are relative to the receiving window: (15, 15) is (5, 5) in the front window,
    // whose corner is at (10, 10), but stays 15 in the back one at the origin.
    EXPECT_EQ(PointFromParam(g_seen[2].lParam).x, 15);
}

TEST_F(WindowSystemTest, WheelGoesToTheWindowUnderThePointerInScreenCoordinates)
{
    const WindowHandle back = Make({0, 0, 40, 30}, 0);
    const WindowHandle front = Make({10, 10, 30, 20}, 0);
    ShowWindow(back, ShowCommand::Show);
    ShowWindow(front, ShowCommand::Show);
    PumpQueuedMessages();
    g_seen.clear();
    InjectWheel({15, 15}, kWheelDelta, 0);                    // the front window
    InjectWheel({2, 25}, -2 * kWheelDelta, 10);               // the back window, turned towards the user
    EnableWindow(front, false);
    InjectWheel({15, 15}, kWheelDelta, 20);                   // a disabled window gets nothing
    EnableWindow(front, true);
    InjectWheel({45, 5}, kWheelDelta, 30);                    // off the screen: nobody
    PumpQueuedMessages();
    const std::vector<uint32_t> wheels = Seen(kMessageMouseWheel);
    // Fatal, because the entries are indexed below, and so are the turns collected from the same
    // messages.
    ASSERT_EQ(wheels.size(), 2u);
    EXPECT_EQ(wheels[0], static_cast<uint32_t>(front));
    EXPECT_EQ(wheels[1], static_cast<uint32_t>(back));
    std::vector<std::pair<int32_t, PixelPoint>> turns;
    // The turn sits in the high 16 bits of wParam, and the cast to int16_t brings its sign back:
    // 0xFF10 becomes -240.
    for (const auto& s : g_seen)
        if (s.message == kMessageMouseWheel) turns.emplace_back(int16_t(s.wParam >> 16), PointFromParam(s.lParam));
    EXPECT_EQ(turns[0].first, 120);
    EXPECT_EQ(turns[0].second.x, 15) << "screen coordinates";
    EXPECT_EQ(turns[1].first, -240);
    EXPECT_EQ(turns[1].second.y, 25);
}

TEST_F(WindowSystemTest, DoubleTapNeedsTheClassStyleTimeAndPlace)
{
    const WindowHandle window = Make({0, 0, 40, 30}, 0);
    ShowWindow(window, ShowCommand::Show);
    PumpQueuedMessages();
    g_seen.clear();
    // The second tap is 2 and 1 pixels away after 300 ms and pairs with the first. The third comes
    // 100 ms later in the same place but cannot pair with a tap already used. The fourth is 18
    // pixels off, and the fifth comes 700 ms after it.
    const struct {
        PixelPoint at;
        uint32_t time;
    } taps[] = {{{10, 10}, 0}, {{12, 11}, 300}, {{12, 11}, 400}, {{30, 20}, 500}, {{30, 20}, 1200}};
    for (const auto& tap : taps) {
        InjectPen(PenAction::Down, tap.at, tap.time);
        InjectPen(PenAction::Up, tap.at, tap.time + 20);
    }
    PumpQueuedMessages();
    // down, double (near and soon), down (a third tap starts anew), down
    // (too far), down (too late).
    EXPECT_EQ(Seen(kMessagePenDoubleTap).size(), 1u);
    // The double tap takes the place of a down message, so five presses give four of these and one
    // double.
    EXPECT_EQ(Seen(kMessagePenDown).size(), 4u);
}

TEST_F(WindowSystemTest, KeysGoToTheForegroundAndDestroyedWindowsGetNothing)
{
    const WindowHandle window = Make({0, 0, 40, 30}, 0);
    ShowWindow(window, ShowCommand::Show);
    PumpQueuedMessages();
    g_seen.clear();
    InjectKey(KeyAction::Down, kKeyUp, 0);
    InjectKey(KeyAction::Up, kKeyUp, 5);
    InjectPen(PenAction::Down, {1, 1}, 0);
    // Must come before any pumping, so that the two keys and the pen press are still queued when
    // their window goes. The pen release after it finds no window at all.
    DestroyWindow(window);
    InjectPen(PenAction::Up, {1, 1}, 10);
    PumpQueuedMessages();
    EXPECT_TRUE(g_seen.empty());                              // queued messages of a destroyed window are dropped
    EXPECT_EQ(GetForegroundWindow(), WindowHandle::None);
}

TEST_F(WindowSystemTest, ScreenMetricsFollowTheProfileAndRotation)
{
    EXPECT_EQ(GetScreenMetrics().width, 40);
    DeviceProfile profile;
    profile.screenWidth = 320;
    profile.screenHeight = 240;
    profile.dotsPerInch = 96;
    // Saving again in mid-test is what makes the metrics change; the 40 read above must not be
    // kept.
    ASSERT_EQ(SaveDeviceProfile(profile), kErrorNone);        // a new file: read again
    EXPECT_EQ(GetScreenMetrics().width, 320);
    SetScreenRotated(true);
    EXPECT_EQ(GetScreenMetrics().width, 240);
    EXPECT_EQ(GetScreenMetrics().height, 320);
    // Turned back before the surface is checked, and so that the rotation does not carry over into
    // later tests.
    SetScreenRotated(false);
    EXPECT_EQ(ScreenSurface().Width(), 320);
}

} // namespace

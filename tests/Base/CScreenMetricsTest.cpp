// Screen metrics: reference size and orientation for each screen shape, the
// back buffer made and resized through the graphics library's factory (a
// recording stand-in here), a rotation, and start-up without a factory.
#include "QvLibC/Base/QvScreenMetrics.h"

#include "platform/DeviceProfile.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The graphics library's bitmap, as far as this test needs one.
class CBmp32 {
public:
    // A bitmap that was created but never sized keeps -1, a size no screen in these tests has.
    int32_t width = -1;
    int32_t height = -1;
};

namespace {

// Logs the factory calls in order. It is shared by the tests in this file, so SetUp clears it
// before each one.
std::vector<std::string> g_calls;

CBmp32* CreateBuffer()
{
    g_calls.push_back("create");
    return new CBmp32();
}

void ResizeBuffer(CBmp32* buffer, int32_t width, int32_t height)
{
    g_calls.push_back("size " + std::to_string(width) + "x" + std::to_string(height));
    buffer->width = width;
    buffer->height = height;
}

void DeleteBuffer(CBmp32* buffer)
{
    g_calls.push_back("delete");
    delete buffer;
}

// Saves a profile with this screen; CScreenMetrics sees the change only at its next Update. The
// device root meant to hold the profile must exist before the call.
void UseScreen(int32_t width, int32_t height, int32_t dpi)
{
    platform::DeviceProfile profile;
    profile.screenWidth = width;
    profile.screenHeight = height;
    profile.dotsPerInch = dpi;
    ASSERT_EQ(platform::SaveDeviceProfile(profile), platform::kErrorNone);
}

class CScreenMetricsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_calls.clear();
        // The factory is global state. TearDown empties it again so that no later test calls these
        // functions by accident.
        SetBackBufferFactory({&CreateBuffer, &ResizeBuffer, &DeleteBuffer});
    }
    void TearDown() override { SetBackBufferFactory({}); }

    // As a member it is constructed before SetUp and the test body, so UseScreen already has a
    // root to save into.
    TempDeviceRoot m_device;
};

TEST_F(CScreenMetricsTest, ReferenceSizeAndOrientationFollowTheScreenShape)
{
    struct Row {
        const char* name;
        int32_t width, height;
        int32_t referenceWidth, referenceHeight, orientation;
    };
    // The shorter side always maps to 240. The longer one maps to 320 as soon as the sides differ
    // at all, so 480 x 481 gives 240 x 320 and is not scaled in proportion; equal sides give 240 x
    // 240.
    constexpr Row kRows[] = {
        {"portrait_qvga", 240, 320, 240, 320, kOrientationPortrait},
        {"landscape_qvga", 320, 240, 320, 240, kOrientationLandscape},
        {"square", 480, 480, 240, 240, kOrientationSquare},
        {"portrait_vga", 480, 640, 240, 320, kOrientationPortrait},
        {"one_pixel_taller", 480, 481, 240, 320, kOrientationPortrait},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        UseScreen(row.width, row.height, 96);
        CScreenMetrics metrics;
        metrics.Update();
        EXPECT_EQ(metrics.ScreenWidth, row.width);
        EXPECT_EQ(metrics.ScreenHeight, row.height);
        EXPECT_EQ(metrics.DpiY, 96);
        EXPECT_EQ(metrics.ReferenceWidth, row.referenceWidth);
        EXPECT_EQ(metrics.ReferenceHeight, row.referenceHeight);
        EXPECT_EQ(metrics.Orientation, row.orientation);
    }
}

TEST_F(CScreenMetricsTest, StartUpMakesTheBackBufferAndARotationResizesIt)
{
    {
        // The inner block ends the library's life before the last checks: its destructor must
        // delete the back buffer and reset GlobalScreenMetrics to null.
        ScopedLibrary library;                 // its own device root, where the screen is set
        UseScreen(240, 320, 96);
        // Called by hand, after UseScreen, so that the first back buffer already has the size
        // chosen here.
        InitScreenMetrics();
        ASSERT_NE(GlobalScreenMetrics, nullptr);
        CBmp32* buffer = GlobalScreenMetrics->BackBuffer;
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->width, 240);
        EXPECT_EQ(buffer->height, 320);

        UseScreen(320, 240, 96);              // the device turned
        GlobalScreenMetrics->Update();
        EXPECT_EQ(GlobalScreenMetrics->BackBuffer, buffer);     // the same bitmap, resized
        EXPECT_EQ(buffer->width, 320);
        EXPECT_EQ(buffer->height, 240);
        EXPECT_EQ(GlobalScreenMetrics->ReferenceWidth, 320);
        EXPECT_EQ(GlobalScreenMetrics->ReferenceHeight, 240);
        EXPECT_EQ(GlobalScreenMetrics->Orientation, kOrientationLandscape);
    }
    EXPECT_EQ(GlobalScreenMetrics, nullptr);
    // The full log proves one create and one delete: the rotation added a resize and no second
    // bitmap.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"create", "size 240x320", "size 320x240", "delete"}));
}

TEST_F(CScreenMetricsTest, WithoutTheGraphicsLibraryThereIsNoBackBuffer)
{
    // Must come before the library is built, because the slot passed to it below runs
    // InitScreenMetrics during start-up, and SetUp has already installed a factory.
    SetBackBufferFactory({});
    ScopedLibrary library({{StartupSlot::InitScreenMetrics, {&InitScreenMetrics}}});
    ASSERT_NE(GlobalScreenMetrics, nullptr);
    EXPECT_EQ(GlobalScreenMetrics->BackBuffer, nullptr);
    // No UseScreen call precedes this, so the size and DPI come from an unmodified profile.
    EXPECT_EQ(GlobalScreenMetrics->ScreenWidth, 480);       // the profile's default handheld
    EXPECT_EQ(GlobalScreenMetrics->ScreenHeight, 640);
    EXPECT_EQ(GlobalScreenMetrics->DpiY, 192);
    // A 240 x 320 design fills the 480 x 640 screen at twice the size.
    EXPECT_EQ(100 * GlobalScreenMetrics->ScreenWidth / GlobalScreenMetrics->ReferenceWidth, 200);
    EXPECT_TRUE(g_calls.empty());
}

} // namespace

// Keeping the screen awake: the first hold inhibits, the last one's end
// allows; a drop (the crash path) allows at once and the holds that outlive
// it change nothing.
#include "platform/IdleInhibit.h"

#include "tests/support/RecordingIdleInhibit.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Nested scopes fix the order in which the holds end: the second ends first and must record
// nothing, since the first is still alive.
TEST(IdleInhibit, TheFirstHoldInhibitsAndTheLastOneAllows)
{
    RecordingIdleInhibit keeper;
    EXPECT_FALSE(platform::ScreenHeldAwake());
    {
        const platform::ScreenAwakeHold first;
        EXPECT_EQ(keeper.calls, Calls{"inhibit"});
        {
            const platform::ScreenAwakeHold second;
            EXPECT_EQ(keeper.calls, Calls{"inhibit"}) << "already held";
        }
        EXPECT_EQ(keeper.calls, Calls{"inhibit"}) << "the first still holds";
        EXPECT_TRUE(platform::ScreenHeldAwake());
    }
    EXPECT_EQ(keeper.calls, (Calls{"inhibit", "allow"}));
    EXPECT_FALSE(platform::ScreenHeldAwake());
}

TEST(IdleInhibit, AHoldEndsWhenAnExceptionLeavesItsScope)
{
    RecordingIdleInhibit keeper;
    EXPECT_THROW(
        {
            const platform::ScreenAwakeHold hold;
            throw std::runtime_error("device failed");
        },
        std::runtime_error);
    // Unwinding destroys the hold before the exception is caught, so the allow is already recorded
    // here.
    EXPECT_EQ(keeper.calls, (Calls{"inhibit", "allow"}));
}

TEST(IdleInhibit, ADropAllowsAtOnceAndOutlivingHoldsChangeNothing)
{
    RecordingIdleInhibit keeper;
    // Kept on the heap so that the test can end this hold after the drop instead of at a closing
    // brace.
    auto hold = std::make_unique<platform::ScreenAwakeHold>();
    platform::DropScreenAwakeHolds();
    EXPECT_EQ(keeper.calls, (Calls{"inhibit", "allow"}));
    EXPECT_FALSE(platform::ScreenHeldAwake());
    hold.reset();
    EXPECT_EQ(keeper.calls, (Calls{"inhibit", "allow"})) << "no second allow";
    platform::DropScreenAwakeHolds();
    EXPECT_EQ(keeper.calls, (Calls{"inhibit", "allow"})) << "nothing held: nothing to drop";
    {
        // The outliving hold's end must not have upset the bookkeeping: a fresh hold after a drop
        // counts as a first one again, giving one more inhibit and allow.
        const platform::ScreenAwakeHold again;
    }
    EXPECT_EQ(keeper.calls, (Calls{"inhibit", "allow", "inhibit", "allow"}));
}

TEST(IdleInhibit, HeadlessHasNoScreenSaverToHoldOff)
{
    // Without a RecordingIdleInhibit, the hold is still counted but no display's screen saver is
    // held off, so the two queries differ.
    const platform::ScreenAwakeHold hold;
    EXPECT_TRUE(platform::ScreenHeldAwake());
    EXPECT_FALSE(platform::DisplayScreenSaverHeldOff());
}

} // namespace

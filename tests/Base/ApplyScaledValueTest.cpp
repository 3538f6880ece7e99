// ApplyScaledValue: the event the callback sees, the cancel answer, and a
// binding without a callback.
#include "QvLibC/Base/QvScaledValue.h"

#include "QvLibC/Base/QvErrors.h"

#include <gtest/gtest.h>

namespace {

// Checks ApplyScaledValue through a recording callback. The binding's context points at a Seen
// object, where Record counts the calls and keeps a copy of the event for the test to inspect. The
// test sets the cancel answer in the same object before a call.
struct Seen {
    int calls = 0;
    void* context = nullptr;
    ScaledValueEvent event;
    bool cancel = false;
};

// The event is copied before the answer is written into it, so the copy shows the Cancel value
// that the callback was given.
void Record(void* context, ScaledValueEvent* event)
{
    auto& seen = *static_cast<Seen*>(context);
    ++seen.calls;
    seen.context = context;
    seen.event = *event;
    event->Cancel = seen.cancel;
}

TEST(ApplyScaledValue, ReportsValueTimesScalePlusOffset)
{
    Seen seen;
    int payload = 0;
    ScaledValueBinding binding;
    binding.Callback = &Record;
    binding.Context = &seen;
    binding.Offset = 25.0f;
    binding.Reserved = 0xDEAD;
    binding.Tag = 7;
    binding.Scale = 50.0f;
    binding.Extra = 9;
    // Starts at a value that is not expected, so a call that leaves the result unwritten fails the
    // test.
    int32_t result = -1;
    ApplyScaledValue(binding, 0.25f, &payload, result);
    EXPECT_EQ(result, ErrNone);
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.context, &seen);
    EXPECT_EQ(seen.event.Tag, 7u);
    EXPECT_EQ(seen.event.Value, 0.25f);
    // 0.25 * 50 + 25 = 37.5.
    EXPECT_EQ(seen.event.ScaledValue, 37.5f);
    EXPECT_EQ(seen.event.Extra, 9u);
    EXPECT_EQ(seen.event.Data, &payload);
    EXPECT_FALSE(seen.event.Cancel);

    seen.cancel = true;
    ApplyScaledValue(binding, 1.0f, nullptr, result);
    EXPECT_EQ(result, ErrCancelled);
    EXPECT_EQ(seen.event.ScaledValue, 75.0f);
}

TEST(ApplyScaledValue, NullCallbackReportsNothing)
{
    ScaledValueBinding binding;
    binding.Scale = 50.0f;
    int32_t result = -1;
    ApplyScaledValue(binding, 0.25f, nullptr, result);
    EXPECT_EQ(result, ErrNone);
}

} // namespace

// The pointer's shape: a guard shows its shape and restores the previous one
// on every way out; guards that end out of order leave the newest living
// guard's shape; an unchanged shape is not shown again.
#include "platform/Cursor.h"

#include "tests/support/RecordingCursor.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using platform::CursorShape;
using Shown = std::vector<std::string>;

TEST(Cursor, AWaitCursorRestoresTheArrowOnEveryWayOut)
{
    RecordingCursor pointer;
    struct Row {
        const char* name;
        void (*leave)();
    };
    const Row rows[] = {
        {"return", [] {}},
        {"exception", [] { throw std::runtime_error("port failed"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        pointer.shown.clear();
        try {
            const platform::WaitCursor wait;
            EXPECT_EQ(platform::CurrentCursorShape(), CursorShape::Wait);
            row.leave();
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(platform::CurrentCursorShape(), CursorShape::Arrow);
        EXPECT_EQ(pointer.shown, (Shown{"wait", "arrow"}));
    }
}

TEST(Cursor, NestedGuardsShowTheirShapeOnceAndRestoreInTurn)
{
    RecordingCursor pointer;
    {
        const platform::WaitCursor outer;
        {
            const platform::WaitCursor inner;
            {
                const platform::ScopedCursor arrow(CursorShape::Arrow);
                EXPECT_EQ(platform::CurrentCursorShape(), CursorShape::Arrow);
            }
            EXPECT_EQ(platform::CurrentCursorShape(), CursorShape::Wait);
        }
        EXPECT_EQ(platform::CurrentCursorShape(), CursorShape::Wait);
    }
    EXPECT_EQ(pointer.shown, (Shown{"wait", "arrow", "wait", "arrow"}));
}

TEST(Cursor, GuardsEndingOutOfOrderLeaveNoStaleWaitCursor)
{
    // A window's first show keeps the wait cursor while it starts the GPS,
    // which keeps its own until the GPS reports it runs, after the show.
    RecordingCursor pointer;
    auto shown = std::make_unique<platform::WaitCursor>();
    auto starting = std::make_unique<platform::WaitCursor>();
    shown.reset();
    EXPECT_EQ(platform::CurrentCursorShape(), CursorShape::Wait) << "the start still waits";
    starting.reset();
    EXPECT_EQ(platform::CurrentCursorShape(), CursorShape::Arrow);
    EXPECT_EQ(pointer.shown, (Shown{"wait", "arrow"}));
}

} // namespace

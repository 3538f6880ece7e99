// A host call's failure line while a caller reports the streak itself: at
// Debug inside the caller's scope (nested scopes too), on the calling thread
// only, and at Warning again once the scope has ended.
#include "platform/QuietHostFailures.h"

#include "platform/Log.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <thread>

namespace {

TEST(QuietHostFailuresTest, AFailureLineIsAWarningOnlyOutsideTheScopeOfItsThread)
{
    struct Row {
        const char* name;
        int scopes;            // alive on the test thread
        bool otherThread;      // the failure is logged on another thread
        bool warning;
    };
    const Row rows[] = {
        {"no_scope", 0, false, true},
        {"inside_a_scope", 1, false, false},
        {"inside_nested_scopes", 2, false, false},
        {"another_thread_is_not_quieted", 1, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CapturedLog log;
        {
            std::optional<platform::QuietHostFailures> outer;
            std::optional<platform::QuietHostFailures> inner;
            if (row.scopes > 0) outer.emplace();
            if (row.scopes > 1) inner.emplace();
            if (row.otherThread) std::thread([] { platform::LogErrno("write", "/card/Track.trk", ENOSPC); }).join();
            else platform::LogErrno("write", "/card/Track.trk", ENOSPC);
            inner.reset();
            EXPECT_EQ(platform::QuietHostFailures::Active(), row.scopes > 0) << "the outer scope still lives";
        }
        EXPECT_EQ(log.LinesWith("ENOSPC").size(), 1U) << "always there for a debug log";
        EXPECT_EQ(log.WarningsWith("ENOSPC").size(), row.warning ? 1U : 0U);
        platform::LogErrno("write", "/card/Track.trk", EROFS);
        EXPECT_EQ(log.WarningsWith("EROFS").size(), 1U) << "the scope ended";
    }
}

} // namespace

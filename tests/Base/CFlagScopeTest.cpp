// CFlagScope: the flag is set inside the scope and has the value it had
// before once the scope ends, also when a throw ends it and when scopes
// nest.
#include "QvLibC/Base/QvFlagScope.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(CFlagScope, SetsTheFlagForTheScopeAndClearsItAfterwards)
{
    bool flag = false;
    {
        const CFlagScope scope(flag);
        EXPECT_TRUE(flag);
    }
    EXPECT_FALSE(flag);
}

TEST(CFlagScope, ANestedScopeLeavesTheOuterScopesFlagSet)
{
    bool flag = false;
    {
        const CFlagScope outer(flag);
        {
            const CFlagScope inner(flag);
            EXPECT_TRUE(flag);
        }
        EXPECT_TRUE(flag) << "the outer scope still runs";
    }
    EXPECT_FALSE(flag);
}

TEST(CFlagScope, AThrowPutsBackTheValueItFound)
{
    for (const bool before : {false, true}) {
        bool flag = before;
        EXPECT_THROW(
            {
                const CFlagScope scope(flag);
                throw std::runtime_error("out of the scope");
            },
            std::runtime_error);
        EXPECT_EQ(flag, before);
    }
}

} // namespace

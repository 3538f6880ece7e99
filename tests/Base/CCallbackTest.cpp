// CCallback: a bound member function or lambda is called on its own object
// with the arguments and gives its result; an empty one does nothing; two
// are equal when bound to the same object through the same member.
#include "QvLibC/Base/QvCallback.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Serves as the target the callbacks are bound to. Record appends the text followed by the number,
// so the list tells which object was called and in what order. Twice adds a changeable offset,
// which shows whether a callback works on the live object. Forget takes the same parameters as
// Record, so callbacks to both have one type and can be compared.
class Recorder {
public:
    void Record(int32_t value, const std::string& text) { seen.push_back(text + std::to_string(value)); }
    int32_t Twice(int32_t value) const { return 2 * value + offset; }
    void Forget(int32_t, const std::string&) { seen.clear(); }

    std::vector<std::string> seen;
    int32_t offset = 0;
};

TEST(CCallback, ABoundMemberIsCalledOnItsObject)
{
    Recorder first;
    Recorder second;
    const auto callFirst = CCallback<void(int32_t, const std::string&)>::Bind<&Recorder::Record>(first);
    const auto callSecond = CCallback<void(int32_t, const std::string&)>::Bind<&Recorder::Record>(second);
    // The calls alternate between the objects: 1 and 3 must reach first and 2 must reach second,
    // so a target shared by both callbacks would mix the lists.
    callFirst(1, "a");
    callSecond(2, "b");
    callFirst(3, "c");
    EXPECT_EQ(first.seen, (std::vector<std::string>{"a1", "c3"}));
    EXPECT_EQ(second.seen, (std::vector<std::string>{"b2"}));
}

TEST(CCallback, GivesTheResultOfAConstMemberOfAConstObject)
{
    Recorder recorder;
    recorder.offset = 1;
    const Recorder& constant = recorder;
    const auto twice = CCallback<int32_t(int32_t)>::Bind<&Recorder::Twice>(constant);
    EXPECT_TRUE(twice);
    // 2 * 20 + 1 is 41; with the offset raised to 2 below, the same callback gives 42.
    EXPECT_EQ(twice(20), 41);
    recorder.offset = 2;                               // bound to the object, not a copy
    EXPECT_EQ(twice(20), 42);
}

TEST(CCallback, ALambdaKeepsItsCapturedLocals)
{
    int32_t calls = 0;
    int32_t last = 0;
    // The captures are references, so both counters have to outlive every call made through the
    // callback.
    auto handler = [&calls, &last](int32_t value) {
        ++calls;
        last = value;
    };
    const auto callback = CCallback<void(int32_t)>::To(handler);
    callback(7);
    callback(9);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(last, 9);
}

TEST(CCallback, AnEmptyCallbackDoesNothingAndGivesADefaultResult)
{
    const CCallback<void(int32_t)> none;
    EXPECT_FALSE(none);
    none(1);
    const CCallback<int32_t(int32_t)> noResult;
    // A callback with a result type has to return something even when empty: 0 for int32_t here,
    // false for bool below.
    EXPECT_EQ(noResult(5), 0);
    CCallback<bool()> replaced = {};
    EXPECT_FALSE(replaced());
}

TEST(CCallback, EqualOnlyForTheSameObjectAndMember)
{
    using Listener = CCallback<void(int32_t, const std::string&)>;
    Recorder first;
    Recorder second;
    EXPECT_EQ(Listener::Bind<&Recorder::Record>(first), Listener::Bind<&Recorder::Record>(first));
    EXPECT_NE(Listener::Bind<&Recorder::Record>(first), Listener::Bind<&Recorder::Record>(second));
    EXPECT_NE(Listener::Bind<&Recorder::Record>(first), Listener::Bind<&Recorder::Forget>(first));
    EXPECT_NE(Listener::Bind<&Recorder::Record>(first), Listener());
    EXPECT_EQ(Listener(), Listener());
}

} // namespace

// The main window's message order on its own: one message at a time, the
// communication warning first, one waiting message of a kind, "once" until
// forgotten, a question the skipper asks shown at once, and a show that
// runs its own loop, in which the order is asked again.
#include "handheld/wnd/MessageOrder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Message = CMessageOrder::Message;
using Shown = CMessageOrder::Shown;

// The shows of a test, in the order they ran.
class Shows {
public:
    CMessageOrder::Show Modal(const std::string& name, std::function<void()> whileOpen = {})
    {
        return [this, name, whileOpen] {
            m_log.push_back(name);
            if (whileOpen) whileOpen();
            return Shown::Answered;
        };
    }
    CMessageOrder::Show Left(const std::string& name, Shown shown)
    {
        return [this, name, shown] {
            m_log.push_back(name);
            return shown;
        };
    }
    const std::vector<std::string>& Log() const { return m_log; }

private:
    std::vector<std::string> m_log;
};

TEST(CMessageOrder, TheCommunicationWarningGoesFirstAndTheOthersInTheOrderTheyCame)
{
    CMessageOrder order;
    Shows shows;
    order.Post(Message::TrackNotWritten, shows.Modal("track"));
    order.Post(Message::SettingsNotSaved, shows.Modal("settings"));
    order.Post(Message::CommunicationStopped, shows.Modal("communication"));
    order.Post(Message::TrackNotWritten, shows.Modal("track, newer"));
    EXPECT_TRUE(order.Waits(Message::TrackNotWritten));
    order.TellWaiting();
    EXPECT_EQ(shows.Log(), (std::vector<std::string>{"communication", "track, newer", "settings"}));
    EXPECT_FALSE(order.AnyOpen());
    EXPECT_FALSE(order.Waits(Message::TrackNotWritten));
}

// The box's loop runs the scheduler, which asks the order again: nothing
// opens on top of the box, what came meanwhile is told after it.
TEST(CMessageOrder, WhatComesWhileAMessageIsOpenWaitsForItsAnswer)
{
    CMessageOrder order;
    Shows shows;
    std::vector<bool> openInside;
    order.Post(Message::TrackNotWritten, shows.Modal("track", [&] {
        openInside.push_back(order.Open() == Message::TrackNotWritten);
        order.Post(Message::SettingsNotSaved, shows.Modal("settings"));
        order.TellNow(Message::ChartSetList, shows.Modal("chart sets"));
        order.TellWaiting();
    }));
    order.TellWaiting();
    EXPECT_EQ(openInside, std::vector<bool>{true});
    EXPECT_EQ(shows.Log(), (std::vector<std::string>{"track", "settings", "chart sets"}));
}

TEST(CMessageOrder, AQuestionWithoutAModalLoopHoldsTheOthersUntilItCloses)
{
    CMessageOrder order;
    Shows shows;
    order.TellNow(Message::NoPosition, shows.Left("question", Shown::StaysOpen));
    ASSERT_EQ(order.Open(), Message::NoPosition);
    order.Post(Message::SettingsNotSaved, shows.Modal("settings"));
    order.TellWaiting();
    EXPECT_EQ(shows.Log(), std::vector<std::string>{"question"});
    order.Closed(Message::NoPosition);
    EXPECT_FALSE(order.AnyOpen());
    order.TellWaiting();
    EXPECT_EQ(shows.Log(), (std::vector<std::string>{"question", "settings"}));
}

TEST(CMessageOrder, AMessageToldOnceIsPostedAgainOnlyOnceItsKindIsForgotten)
{
    CMessageOrder order;
    Shows shows;
    EXPECT_TRUE(order.PostOnce(Message::TrackNotWritten, shows.Modal("first streak")));
    EXPECT_FALSE(order.PostOnce(Message::TrackNotWritten, shows.Modal("same, waiting"))) << "waits already";
    order.TellWaiting();
    EXPECT_TRUE(order.Told(Message::TrackNotWritten));
    EXPECT_FALSE(order.PostOnce(Message::TrackNotWritten, shows.Modal("same streak")));
    order.Forget(Message::TrackNotWritten);
    EXPECT_TRUE(order.PostOnce(Message::TrackNotWritten, shows.Modal("second streak")));
    order.TellWaiting();
    EXPECT_EQ(shows.Log(), (std::vector<std::string>{"first streak", "second streak"}));
}

// A waiting question whose matter passed (the GPS sends again) is not told,
// and does not count as told.
TEST(CMessageOrder, AMessageNotShownIsNotTold)
{
    CMessageOrder order;
    Shows shows;
    EXPECT_TRUE(order.PostOnce(Message::SettingsDamaged, shows.Left("passed", Shown::NotShown)));
    order.TellWaiting();
    EXPECT_FALSE(order.Told(Message::SettingsDamaged));
    EXPECT_FALSE(order.AnyOpen());
    order.Post(Message::NoPosition, shows.Modal("withdrawn"));
    order.Withdraw(Message::NoPosition);
    order.TellWaiting();
    EXPECT_EQ(shows.Log(), std::vector<std::string>{"passed"});
}

// The GPS menu's stop question is shown over an open question without a
// modal loop (the skipper asked for it); what comes meanwhile waits.
TEST(CMessageOrder, AQuestionTheSkipperAsksIsShownAtOnce)
{
    CMessageOrder order;
    Shows shows;
    order.TellNow(Message::NoPosition, shows.Left("no position", Shown::StaysOpen));
    bool stopQuestionOnTop = false;
    order.ShowNow(Message::StopQuestion, [&] {
        stopQuestionOnTop = order.Open() == Message::StopQuestion;
        order.Closed(Message::NoPosition);    // data came back meanwhile
        order.TellNow(Message::SettingsNotSaved, shows.Modal("settings"));
    });
    EXPECT_TRUE(stopQuestionOnTop);
    EXPECT_FALSE(order.AnyOpen());
    EXPECT_EQ(shows.Log(), std::vector<std::string>{"no position"});
    order.TellWaiting();
    EXPECT_EQ(shows.Log(), (std::vector<std::string>{"no position", "settings"}));
}

TEST(CMessageOrder, AShowThatThrowsLeavesNothingOpen)
{
    CMessageOrder order;
    order.Post(Message::ChartsRefused, [] () -> Shown { throw std::runtime_error("the box's loop ended"); });
    EXPECT_THROW(order.TellWaiting(), std::runtime_error);
    EXPECT_FALSE(order.AnyOpen());
}

}  // namespace

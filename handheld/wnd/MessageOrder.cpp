/*
 * Holds messages back while another is open and tells them one by one. Post stores a message with
 * its show function in m_waiting; TellWaiting takes entries out through Next and passes them to
 * TellOne, which keeps the message in m_open while its show runs. TellNow skips the queue when
 * nothing is open. A show that ends as StaysOpen needs a later Closed, then another TellWaiting to
 * go on.
 */
#include "handheld/wnd/MessageOrder.h"

#include <algorithm>
#include <utility>

class CMessageOrder::OpenScope {
public:
    OpenScope(CMessageOrder& order, Message message) : m_order(order), m_message(message)
    {
        m_order.m_open.push_back(message);
    }
    ~OpenScope()
    {
        if (!m_kept) m_order.Closed(m_message);
    }
    OpenScope(const OpenScope&) = delete;
    OpenScope& operator=(const OpenScope&) = delete;
    // The message stays open after the scope (until Closed).
    void Keep() { m_kept = true; }

private:
    CMessageOrder& m_order;
    const Message m_message;
    bool m_kept = false;
};

bool CMessageOrder::Waits(Message message) const
{
    return std::any_of(m_waiting.begin(), m_waiting.end(),
                       [message](const Waiting& waiting) { return waiting.message == message; });
}

bool CMessageOrder::IsOpen(Message message) const
{
    return std::find(m_open.begin(), m_open.end(), message) != m_open.end();
}

std::optional<CMessageOrder::Message> CMessageOrder::Open() const
{
    if (m_open.empty()) return std::nullopt;
    return m_open.back();
}

void CMessageOrder::Post(Message message, Show show)
{
    for (Waiting& waiting : m_waiting) {
        if (waiting.message != message) continue;
        waiting.show = std::move(show);
        return;
    }
    m_waiting.push_back({message, std::move(show)});
}

bool CMessageOrder::PostOnce(Message message, Show show)
{
    if (Told(message) || Waits(message)) return false;
    Post(message, std::move(show));
    return true;
}

void CMessageOrder::Withdraw(Message message)
{
    std::erase_if(m_waiting, [message](const Waiting& waiting) { return waiting.message == message; });
}

void CMessageOrder::TellWaiting()
{
    // A show runs its own loop, in which the scheduler asks again: the
    // open message keeps that from opening another on top of it.
    while (!AnyOpen() && !m_waiting.empty()) {
        const auto next = Next();
        // Moved out and erased before the show runs, because a show may post or withdraw and so
        // invalidate the iterator.
        Waiting waiting = std::move(*next);
        m_waiting.erase(next);
        TellOne(std::move(waiting));
    }
}

void CMessageOrder::TellNow(Message message, Show show)
{
    if (AnyOpen()) {
        Post(message, std::move(show));
        return;
    }
    // A waiting one of the same kind would otherwise be told again later.
    Withdraw(message);
    TellOne({message, std::move(show)});
}

void CMessageOrder::ShowNow(Message message, const std::function<void()>& show)
{
    const OpenScope open(*this, message);
    show();
}

void CMessageOrder::Closed(Message message)
{
    // Searched from the top: of {StopQuestion, TrackWaiting, StopQuestion} the last entry goes.
    // next(open).base() is the forward iterator to the element found; a message that is not open
    // changes nothing.
    const auto open = std::find(m_open.rbegin(), m_open.rend(), message);
    if (open != m_open.rend()) m_open.erase(std::next(open).base());
}

std::vector<CMessageOrder::Waiting>::iterator CMessageOrder::Next()
{
    const auto first = std::find_if(m_waiting.begin(), m_waiting.end(), [](const Waiting& waiting) {
        return waiting.message == Message::CommunicationStopped;
    });
    return first != m_waiting.end() ? first : m_waiting.begin();
}

void CMessageOrder::TellOne(Waiting waiting)
{
    // Set before the show, so a PostOnce of this kind from inside it is refused. NotShown puts the
    // earlier value back.
    const bool toldBefore = std::exchange(m_told[Index(waiting.message)], true);
    OpenScope open(*this, waiting.message);
    switch (waiting.show()) {
    case Shown::Answered: break;
    case Shown::StaysOpen: open.Keep(); break;
    case Shown::NotShown: m_told[Index(waiting.message)] = toldBefore; break;
    }
}

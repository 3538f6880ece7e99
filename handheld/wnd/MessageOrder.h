// MessageOrder.h: one message at a time on the main window at sea. Every
// message the main window opens goes through one CMessageOrder: the
// warning boxes (the communication has stopped, storage that fails), the
// no-position question, the chart set list a storage card opens and the
// GPS menu's stop question. It keeps the messages that wait, the open one
// and their order; the main window owns it and gives each message its own
// way to show itself.
//
// A message that comes while another is open waits. Waiting messages are
// told one after the other, the communication warning first (its answer
// decides the others), the rest in the order they came; one of a kind
// waits at most (a newer one replaces it). A message told "once" is not
// posted again until its kind is forgotten (a new streak of the same
// failure). A question the skipper asked for is shown at once, and what
// comes meanwhile waits until it is answered.
//
// Nothing here knows the window: a show is a function, so the order can be
// tested on its own. User-interface thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class CMessageOrder {
public:
    enum class Message : int32_t {
        CommunicationStopped,   // the "communication has stopped" warning
        NoPosition,             // the no-position question (without a modal loop)
        SettingsNotSaved,       // storage that fails
        TrackNotWritten,
        ChartsRefused,
        SettingsDamaged,
        ChartSetList,           // the chart set list after a storage card came or went
        StopQuestion,           // the GPS menu's "stop the communication?"
        TrackWaiting,           // what the track's status icon says when tapped
        Count
    };
    // How a show ended: answered (a modal message returned), left open (a
    // message without a modal loop: Closed tells its end), or not shown
    // (its matter passed while it waited).
    enum class Shown { Answered, StaysOpen, NotShown };
    using Show = std::function<Shown()>;

    CMessageOrder() = default;
    CMessageOrder(const CMessageOrder&) = delete;
    CMessageOrder& operator=(const CMessageOrder&) = delete;

    // ---- what waits and what is open
    bool Waits(Message message) const;
    bool IsOpen(Message message) const;
    bool AnyOpen() const { return !m_open.empty(); }
    // The message on top, if any.
    std::optional<Message> Open() const;
    // Shown since the kind was last forgotten.
    bool Told(Message message) const { return m_told[Index(message)]; }

    // ---- posting and telling
    // Waits to be told (a waiting one of the same kind is replaced in its place).
    void Post(Message message, Show show);
    // As Post, unless the kind waits already or was told since Forget:
    // false then (nothing new to tell).
    bool PostOnce(Message message, Show show);
    // The waiting one goes without being shown.
    void Withdraw(Message message);
    // The kind may be told once more (PostOnce).
    void Forget(Message message) { m_told[Index(message)] = false; }
    // Tells the waiting messages in their order while none is open.
    void TellWaiting();
    // Posted ahead of the others and told at once when none is open (then
    // the others that wait follow); else it waits.
    void TellNow(Message message, Show show);
    // A question the skipper asked for: shown at once even over an open
    // message (the show runs its own modal loop); what comes meanwhile waits.
    void ShowNow(Message message, const std::function<void()>& show);
    // A message shown without a modal loop has closed.
    void Closed(Message message);

private:
    struct Waiting {
        Message message;
        Show show;
    };
    static size_t Index(Message message) { return static_cast<size_t>(message); }
    // The next waiting message to tell (the communication warning first).
    std::vector<Waiting>::iterator Next();
    void TellOne(Waiting waiting);
    // Marks the message open while it lives; a show that throws closes it.
    class OpenScope;

    std::vector<Waiting> m_waiting;          // in the order they came
    std::vector<Message> m_open;             // open messages, the top last
    std::array<bool, static_cast<size_t>(Message::Count)> m_told{};
};

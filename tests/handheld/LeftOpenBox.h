// LeftOpenBox.h: a skipper who reads a warning box and leaves it open for a
// while, the message dialogs on the screen, and the boxes shown over a window.
#pragma once

#include "QvLibC/UI/QvMessageDialog.h"
#include "QvLibC/UI/QvWindow.h"
#include "platform/MessageBox.h"
#include "tests/UI/DialogBench.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The message dialogs on the screen.
inline int VisibleMessageDialogs()
{
    int count = 0;
    for (int32_t i = 0; i < WindowRegistry->Count(); ++i) {
        const auto* dialog = dynamic_cast<const CMessageDialog*>((*WindowRegistry)[i]);
        count += dialog != nullptr && dialog->Visible() ? 1 : 0;
    }
    return count;
}

// The box with `text` as the window toolkit shows it (a message dialog in
// its modal loop), in which `whileOpen` runs once a posted step for `steps`
// steps before OK is tapped (`tap` queues a tap on a control). Every other
// box is only recorded (standard error) and answered OK; the texts of those
// that came while the box was open are kept.
class LeftOpenBox {
public:
    LeftOpenBox(std::function<void(const CControl&)> tap, std::string text, int steps,
                std::function<void()> whileOpen)
        : m_tap(std::move(tap)), m_text(std::move(text)), m_steps(steps), m_whileOpen(std::move(whileOpen))
    {
        platform::SetMessageBoxPresenter(&Present, this);
    }
    ~LeftOpenBox() { platform::SetMessageBoxPresenter(nullptr, nullptr); }
    LeftOpenBox(const LeftOpenBox&) = delete;
    LeftOpenBox& operator=(const LeftOpenBox&) = delete;

    int Shown() const { return m_shown; }
    bool Open() const { return m_open; }
    const std::string& Caption() const { return m_caption; }
    // Other boxes shown while this one was open, on top of it.
    const std::vector<std::string>& OnTop() const { return m_onTop; }

private:
    static int32_t Present(void* context, platform::WindowHandle owner, std::string_view text,
                           std::string_view caption, uint32_t style)
    {
        auto* self = static_cast<LeftOpenBox*>(context);
        if (text != self->m_text) {
            if (self->m_open) self->m_onTop.emplace_back(text);
            return platform::WriteMessageBoxRecord(owner, text, caption, style);
        }
        ++self->m_shown;
        self->m_caption = caption;
        CMessageDialog dialog(ActiveWindow, CStr(caption), CStr(text), kMessageIconWarning, kMessageButtonOK, CStr(""));
        DialogScript script;
        for (int step = 0; step < self->m_steps; ++step) script.Then(self->m_whileOpen);
        script.Then([&] {
            // A tap would reach whatever covers the box (a question's button).
            if (VisibleMessageDialogs() == 1) self->m_tap(*dialog.Buttons().front());
        });
        script.Then([&] {
            if (dialog.ModalResult != kModalNone) return;
            ADD_FAILURE() << "the box's OK cannot be tapped: something covers it";
            dialog.ModalResult = kModalOK;
        });
        script.Start();
        self->m_open = true;
        const int32_t answer = dialog.ShowModal();
        self->m_open = false;
        return answer;
    }

    const std::function<void(const CControl&)> m_tap;
    const std::string m_text;
    const int m_steps;
    const std::function<void()> m_whileOpen;
    int m_shown = 0;
    bool m_open = false;
    std::string m_caption;
    std::vector<std::string> m_onTop;
};

// Every box the program shows while it lives, answered OK at once (and
// written as the headless presenter writes it), with whether a window of
// type `Under` was visible on the screen when it opened.
template <class Under>
class BoxesOver {
public:
    BoxesOver() { platform::SetMessageBoxPresenter(&Present, this); }
    ~BoxesOver() { platform::SetMessageBoxPresenter(nullptr, nullptr); }
    BoxesOver(const BoxesOver&) = delete;
    BoxesOver& operator=(const BoxesOver&) = delete;

    struct Box {
        std::string text;
        bool over;      // shown while an `Under` was visible
    };
    const std::vector<Box>& Boxes() const { return m_boxes; }

private:
    static int32_t Present(void* context, platform::WindowHandle owner, std::string_view text,
                           std::string_view caption, uint32_t style)
    {
        bool over = false;
        for (int32_t i = 0; i < WindowRegistry->Count(); ++i) {
            const auto* window = dynamic_cast<const Under*>((*WindowRegistry)[i]);
            over = over || (window != nullptr && window->Visible());
        }
        static_cast<BoxesOver*>(context)->m_boxes.push_back({std::string(text), over});
        return platform::WriteMessageBoxRecord(owner, text, caption, style);
    }

    std::vector<Box> m_boxes;
};

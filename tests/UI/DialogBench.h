// DialogBench.h: a toolkit on a headless screen of a chosen shape for the
// dialog tests, with the interface pictures of resources/GUI (or none, to
// see the text captions that replace them), pen taps injected through the
// display, and the composed screen's pixels.
#pragma once

#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/UI/QvGUIFolder.h"
#include "platform/Display.h"
#include "platform/Surface.h"
#include "platform/WindowSystem.h"
#include "tests/UI/ToolkitFixture.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

enum class GUIPictures { Installed, Missing };

// Steps that run one after the other from the message loop, each after
// the input the one before injected has been handled, so a script can
// answer forms that open inside a modal run (pen input goes to the window
// visible under the pen when it is injected). A hidden window of its own
// receives the steps.
class DialogScript : public CWindow {
public:
    DialogScript() : CWindow(CStr("Script"), nullptr) {}
    void Then(std::function<void()> step) { m_steps.push_back(std::move(step)); }
    // Posts the first step; call before the modal run.
    void Start() { platform::PostMessage(GetWindowHandle(), kStep, 0, 0); }
    intptr_t WindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        if (message != kStep) return CWindow::WindowMessage(message, wParam, lParam);
        if (m_steps.empty()) return 0;
        std::function<void()> step = std::move(m_steps.front());
        m_steps.pop_front();
        step();
        if (!m_steps.empty()) platform::PostMessage(GetWindowHandle(), kStep, 0, 0);
        return 0;
    }

private:
    static constexpr uint32_t kStep = platform::kMessageUser + 0x51;
    std::deque<std::function<void()>> m_steps;
};

class DialogBench {
public:
    explicit DialogBench(ScreenShape shape, GUIPictures pictures = GUIPictures::Installed) : m_toolkit(shape)
    {
        if (pictures == GUIPictures::Installed)
            std::filesystem::create_directory_symlink(std::string(QV_SOURCE_DIR) + "/resources/GUI",
                                                      m_toolkit.Device().Host("GUI"));
        GUIFolder = CStr("\\GUI\\");
    }
    ~DialogBench()
    {
        SetLanguage(LanguageEnglish);
        SetAvailableLanguages(1);
        GUIFolder = CStr("");
    }
    DialogBench(const DialogBench&) = delete;
    DialogBench& operator=(const DialogBench&) = delete;

    // Queued only: a modal loop started afterwards plays them.
    void QueueTap(platform::PixelPoint at)
    {
        platform::InjectPen(platform::PenAction::Down, at, NextTime());
        platform::InjectPen(platform::PenAction::Up, at, NextTime());
    }
    void Tap(platform::PixelPoint at)
    {
        QueueTap(at);
        PumpQueuedMessages();
    }
    // The centre of a control on the screen.
    static platform::PixelPoint CentreOf(const CControl& control)
    {
        const platform::PixelPoint o = control.GetOrigin();
        const platform::PixelRect window = platform::GetWindowRect(const_cast<CControl&>(control).GetWindowHandle());
        return {window.left + o.x + control.Width() / 2, window.top + o.y + control.Height() / 2};
    }
    // 0x00RRGGBB of the composed screen.
    static uint32_t ScreenPixel(int32_t x, int32_t y)
    {
        return reinterpret_cast<const uint32_t*>(platform::ScreenSurface().Row(y))[x] & 0xFFFFFFu;
    }
    const ScopedToolkit& Toolkit() const { return m_toolkit; }

private:
    uint32_t NextTime() { return m_time += 1000; }

    ScopedToolkit m_toolkit;
    uint32_t m_time = 0;
};

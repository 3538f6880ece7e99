// UIBench.cpp: the window toolkit's cost of a frame and of doing nothing.
//   BM_FullRepaint   a 480 x 640 form of 48 labels invalidated and repainted
//                    through the message loop: the tree painted into the back
//                    buffer, copied to the window, composed onto the screen
//                    and presented (headless: the presenting is a no-op).
//   BM_MemcpyFrame   memcpy of one 480 x 640 x 32-bit frame: the reference.
//   BM_IdleWindow    the form open and the user-interface thread asleep in
//                    its message wait for 2 s (SDL when the host has a
//                    display, else headless): processor time from
//                    /proc/self/stat as a share of the wall time.
// Frames per second are the items-per-second counter of BM_FullRepaint.
#include "tests/UI/ToolkitFixture.h"

#include "QvLibC/UI/QvFont.h"
#include "QvLibC/UI/QvLabel.h"
#include "platform/Display.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int32_t kColumns = 3;
constexpr int32_t kRows = 16;

class LabelGrid : public CWindow {
public:
    LabelGrid() : CWindow(CStr("Labels"), nullptr), m_font(CStr("Tahoma"), 8, 0)
    {
        for (int32_t i = 0; i < kColumns * kRows; ++i) {
            auto* label = new CLabel(this, CStr(("Label " + std::to_string(i)).c_str()), &m_font);
            label->Alignment = i % 9;
            label->BackgroundColour = 0x00F0E0D0u + static_cast<uint32_t>(i * 3);
        }
    }
    void Relayout(int32_t orientation) override
    {
        CWindow::Relayout(orientation);
        const int32_t width = GlobalScreenMetrics->ScreenWidth / kColumns;
        const int32_t height = (GlobalScreenMetrics->ScreenHeight - 40) / kRows;
        int32_t i = 0;
        for (CControl* child : Children()) {
            if (child == TitleLabel()) continue;
            child->SetBounds(i % kColumns * width, 40 + i / kColumns * height, width - 2, height - 2);
            ++i;
        }
    }

private:
    CFont m_font;
};

void BM_FullRepaint(benchmark::State& state)
{
    ScopedToolkit toolkit({480, 640, 192});
    LabelGrid form;
    form.SetVisible(true);
    PumpQueuedMessages();
    for (auto _ : state) {
        form.Invalidate();
        PumpQueuedMessages();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * 480 * 640 * 4);
}

void BM_MemcpyFrame(benchmark::State& state)
{
    std::vector<uint32_t> from(480 * 640, 0x336699u), to(480 * 640);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * 480 * 640 * 4);
}

// utime + stime of this process, in clock ticks.
int64_t ProcessorTicks()
{
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    int64_t user = 0, system = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) user = std::stoll(field);
        if (index == 15) {
            system = std::stoll(field);
            break;
        }
    }
    return user + system;
}

void BM_IdleWindow(benchmark::State& state)
{
    ScopedToolkit toolkit({480, 640, 192});
    const bool sdl = platform::ChooseDisplayKind() == platform::DisplayKind::Sdl &&
                     platform::StartDisplay(platform::DisplayKind::Sdl);
    {
        LabelGrid form;
        form.SetVisible(true);
        PumpQueuedMessages();
        for (auto _ : state) {
            const int64_t before = ProcessorTicks();
            const auto start = std::chrono::steady_clock::now();
            const platform::WindowHandle window = form.GetWindowHandle();
            std::thread waker([window] {
                std::this_thread::sleep_for(std::chrono::seconds(2));
                platform::PostMessage(window, platform::kMessageUser, 0, 0);
            });
            platform::Message message;
            while (platform::GetMessage(message) && message.message != platform::kMessageUser)
                platform::DispatchMessage(message);
            waker.join();
            const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const double cpu = static_cast<double>(ProcessorTicks() - before) / static_cast<double>(sysconf(_SC_CLK_TCK));
            state.counters["cpu_percent"] = 100.0 * cpu / wall;
            state.counters["sdl"] = sdl ? 1 : 0;
        }
    }
    platform::StopDisplay();
}

} // namespace

BENCHMARK(BM_MemcpyFrame);
BENCHMARK(BM_FullRepaint);
BENCHMARK(BM_MemcpyFrame);
BENCHMARK(BM_IdleWindow)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();

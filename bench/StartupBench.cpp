// StartupBench.cpp: the program's start on a demo device, one process a run,
// beside a minimal program that decodes the chart's picture and shows it.
//
//   QvStartupBench [--runs N]     (bench/startup-bench.sh prepares the device)
//
// Each run starts this executable twice more, in turn in either order:
//   --child program     the handheld program itself (its libraries
//                       registered as its own main does, then WinMain), on
//                       $VAERLO_DEVICE, until the first composed frame that
//                       shows the chart: the main window is on the screen,
//                       the tile manager has loaded every tile the view asked
//                       for and every message that brought has been handled.
//                       The disclaimer is answered at once (written as the
//                       record on standard error), so no person's wait is in
//                       the figure.
//   --child reference   decodes the demo chart's picture (PNG, libpng) and
//                       shows a 480 x 640 part of it: SDL's window surface on
//                       a display (the plain software surface the program
//                       uses too), a copy into a frame in memory headless.
// Each child reports the time from its main to that frame (wall and
// processor) and its resident memory then; the parent prints both and the
// program's ratio to the reference, run by run and as medians. The display is
// the program's choice (VAERLO_DISPLAY, else SDL when DISPLAY is set).
//
//   QvStartupBench --idle         the program (the device's simulator should
//                                 be off) left alone for 10 s after its first
//                                 chart frame: processor time and wake-ups
//                                 (voluntary context switches) of each thread.
#include "handheld/wnd/AppStart.h"
#include "handheld/wnd/MainWindow.h"
#include "handheld/wnd/NavigationProgram.h"
#include "handheld/wnd/ProgramLibraries.h"

#include "QvLibC/Base/QvCriticalSection.h"
#include "QvLibC/MXJ2/QvTileManager.h"
#include "QvLibC/UI/QvMessageBoxDialog.h"
#include "platform/Display.h"
#include "platform/MessageQueue.h"
#include "platform/Png.h"

#include <SDL.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int32_t kFrameWidth = 480;
constexpr int32_t kFrameHeight = 640;
constexpr const char* kResultTag = "startup-result";
constexpr int kIdleSeconds = 10;

SteadyClock::time_point g_mainStarted;
bool g_stayIdle = false;

// ---- what a child reports ------------------------------------------------------------------

double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long StatusKilobytes(const std::string& statusPath, const char* field)
{
    std::ifstream status(statusPath);
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
    return -1;
}

// "startup-result <wall s> <processor s> <RSS KiB>" on standard output.
void ReportFrame()
{
    const double wall = std::chrono::duration<double>(SteadyClock::now() - g_mainStarted).count();
    std::printf("%s %.4f %.4f %ld\n", kResultTag, wall, ProcessorSeconds(),
                StatusKilobytes("/proc/self/status", "VmRSS:"));
    std::fflush(stdout);
}

// ---- the program child -------------------------------------------------------------------------

// The view has asked for its tiles, all of them are loaded, and the
// messages that brought them (and the paints they caused) are handled.
bool FirstChartFrameComposed(CMainWindow& window)
{
    CTileManager& tiles = window.TileManager();
    {
        CCriticalSectionLock lock(tiles.Lock());
        if (tiles.Busy() || tiles.InUseCount() == 0) return false;
    }
    platform::Message waiting;
    return !platform::PeekMessage(waiting, platform::PeekRemove::No);
}

// Takes RunMainWindow's place: the same window on the same display, ended
// (the process with it) once the first chart frame is on the screen, or
// after the idle time.
void RunUntilFirstChartFrame(const CStr& programName)
{
    const bool sdl = platform::ChooseDisplayKind() == platform::DisplayKind::Sdl &&
                     platform::StartDisplay(platform::DisplayKind::Sdl);
    ShowMessageBoxesAsRecords();
    auto program = std::make_unique<CNavigationProgram>(programName);
    CMainWindow& window = program->MainWindow();
    window.SetVisible(true);
    for (;;) {
        platform::Message message;
        while (platform::PeekMessage(message, platform::PeekRemove::Yes)) platform::DispatchMessage(message);
        if (FirstChartFrameComposed(window)) break;
        if (!platform::GetMessage(message)) break;
        platform::DispatchMessage(message);
    }
    ReportFrame();
    if (g_stayIdle) {
        // The parent watches from outside and ends the process.
        for (platform::Message message; platform::GetMessage(message);) platform::DispatchMessage(message);
    }
    if (sdl) platform::StopDisplay();
    _exit(0);      // the start is measured, not the end
}

int RunProgramChild()
{
    RegisterProgramLibraries();
    SetMainWindowRunner(&RunUntilFirstChartFrame);
    return WinMain();
}

// ---- the reference child -----------------------------------------------------------------------

int RunReferenceChild()
{
    platform::PngImage image;
    std::string problem;
    if (platform::ReadPng(QV_SOURCE_DIR "/tests/fixtures/demo-charts/wadden.png", image, problem) != platform::kErrorNone)
        return 2;
    const int32_t left = (image.width - kFrameWidth) / 2;
    const int32_t top = (image.height - kFrameHeight) / 2;
    const uint32_t* first = image.pixels.data() + static_cast<size_t>(top) * image.width + left;
    if (platform::ChooseDisplayKind() == platform::DisplayKind::Headless) {
        std::vector<uint32_t> frame(static_cast<size_t>(kFrameWidth) * kFrameHeight);
        for (int32_t y = 0; y < kFrameHeight; ++y)
            std::memcpy(&frame[static_cast<size_t>(y) * kFrameWidth], first + static_cast<size_t>(y) * image.width,
                        kFrameWidth * sizeof(uint32_t));
        ReportFrame();
        return frame[0] == 1 ? 1 : 0;
    }
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 2;
    SDL_Window* window = SDL_CreateWindow("reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kFrameWidth,
                                          kFrameHeight, 0);
    SDL_Surface* target = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
    if (target == nullptr) return 2;
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(first), kFrameWidth, kFrameHeight,
                                                             32, image.width * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_BlitSurface(source, nullptr, target, nullptr);
    SDL_UpdateWindowSurface(window);
    ReportFrame();
    _exit(0);
}

// ---- the parent --------------------------------------------------------------------------------

struct Frame {
    double wall = 0.0;
    double processor = 0.0;
    long rssKilobytes = 0;
};

struct Child {
    pid_t pid = -1;
    int output = -1;       // the child's standard output
};

Child Start(const std::string& self, const char* kind, bool idle)
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> words{self, "--child", kind};
    if (idle) words.emplace_back("--idle");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    Child child;
    if (posix_spawn(&child.pid, self.c_str(), &actions, nullptr, argv.data(), environ) != 0) std::abort();
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    child.output = pipeEnds[0];
    return child;
}

// The child's result line; false when it ended or stayed silent for two minutes.
bool ReadFrame(Child& child, Frame& frame)
{
    std::string text;
    char buffer[512];
    for (;;) {
        pollfd wait{child.output, POLLIN, 0};
        if (poll(&wait, 1, 120000) <= 0) return false;
        const ssize_t got = read(child.output, buffer, sizeof buffer);
        if (got <= 0) return false;
        text.append(buffer, static_cast<size_t>(got));
        const size_t tag = text.find(kResultTag);
        if (tag == std::string::npos || text.find('\n', tag) == std::string::npos) continue;
        std::istringstream line(text.substr(tag + std::strlen(kResultTag)));
        line >> frame.wall >> frame.processor >> frame.rssKilobytes;
        return true;
    }
}

void End(Child& child)
{
    kill(child.pid, SIGKILL);
    waitpid(child.pid, nullptr, 0);
    close(child.output);
}

bool RunChild(const std::string& self, const char* kind, Frame& frame)
{
    Child child = Start(self, kind, false);
    const bool read = ReadFrame(child, frame);
    End(child);
    return read;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

int RunComparison(const std::string& self, int runs)
{
    std::printf("display: %s; %d runs, program and reference in turn\n",
                platform::ChooseDisplayKind() == platform::DisplayKind::Sdl ? "SDL" : "headless", runs);
    std::printf("%4s %22s %22s %12s %12s\n", "run", "program s (cpu) MiB", "reference s (cpu) MiB", "wall ratio",
                "cpu ratio");
    std::vector<double> wallRatios, cpuRatios, programWall, programCpu, referenceWall, rss;
    for (int run = 0; run < runs; ++run) {
        Frame program, reference;
        const bool programFirst = run % 2 == 0;
        bool ok = programFirst ? RunChild(self, "program", program) : RunChild(self, "reference", reference);
        ok = ok && (programFirst ? RunChild(self, "reference", reference) : RunChild(self, "program", program));
        if (!ok) {
            std::fprintf(stderr, "run %d: a child gave no frame (is VAERLO_DEVICE a prepared demo device?)\n", run);
            return 1;
        }
        wallRatios.push_back(program.wall / reference.wall);
        cpuRatios.push_back(program.processor / reference.processor);
        programWall.push_back(program.wall);
        programCpu.push_back(program.processor);
        referenceWall.push_back(reference.wall);
        rss.push_back(static_cast<double>(program.rssKilobytes) / 1024.0);
        std::printf("%4d %8.3f (%5.3f) %5.1f %8.3f (%5.3f) %5.1f %12.2f %12.2f\n", run, program.wall,
                    program.processor, program.rssKilobytes / 1024.0, reference.wall, reference.processor,
                    reference.rssKilobytes / 1024.0, wallRatios.back(), cpuRatios.back());
    }
    std::printf("median: program %.3f s wall, %.3f s cpu, %.1f MiB; reference %.3f s wall; "
                "ratio to the reference %.2f wall, %.2f cpu\n",
                Median(programWall), Median(programCpu), Median(rss), Median(referenceWall), Median(wallRatios),
                Median(cpuRatios));
    return 0;
}

// ---- idle --------------------------------------------------------------------------------------

struct ThreadCounts {
    std::string name;
    long switches = 0;      // voluntary: each is a sleep the thread woke from
};

std::map<std::string, ThreadCounts> ThreadSwitches(pid_t pid)
{
    std::map<std::string, ThreadCounts> threads;
    const std::string taskFolder = "/proc/" + std::to_string(pid) + "/task";
    std::unique_ptr<DIR, int (*)(DIR*)> tasks(opendir(taskFolder.c_str()), &closedir);
    if (!tasks) return threads;
    while (const dirent* entry = readdir(tasks.get())) {
        if (entry->d_name[0] == '.') continue;
        const std::string task = taskFolder + "/" + entry->d_name;
        ThreadCounts counts;
        std::ifstream comm(task + "/comm");
        std::getline(comm, counts.name);
        counts.switches = StatusKilobytes(task + "/status", "voluntary_ctxt_switches:");
        threads[entry->d_name] = counts;
    }
    return threads;
}

double ChildProcessorSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14 || index == 15) ticks += std::strtol(field.c_str(), nullptr, 10);
        if (index == 15) break;
    }
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int RunIdle(const std::string& self)
{
    Child child = Start(self, "program", true);
    Frame frame;
    if (!ReadFrame(child, frame)) {
        std::fprintf(stderr, "the program gave no frame\n");
        End(child);
        return 1;
    }
    // Let the start's own work (the last paints, the first timer ticks) settle.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto before = ThreadSwitches(child.pid);
    const double cpuBefore = ChildProcessorSeconds(child.pid);
    const auto started = SteadyClock::now();
    std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - started).count();
    const double cpu = ChildProcessorSeconds(child.pid) - cpuBefore;
    const auto after = ThreadSwitches(child.pid);
    End(child);
    std::printf("idle %.1f s after the first chart frame: %.2f %% of a core\n", seconds, 100.0 * cpu / seconds);
    long total = 0;
    for (const auto& [tid, counts] : after) {
        const auto earlier = before.find(tid);
        const long woke = counts.switches - (earlier != before.end() ? earlier->second.switches : 0);
        total += woke;
        std::printf("  thread %-8s %-20s %6ld wake-ups (%.1f a second)\n", tid.c_str(), counts.name.c_str(), woke,
                    woke / seconds);
    }
    std::printf("  all threads %ld wake-ups (%.1f a second)\n", total, total / seconds);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    g_mainStarted = SteadyClock::now();
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        g_stayIdle = argc >= 4 && std::strcmp(argv[3], "--idle") == 0;
        return std::strcmp(argv[2], "program") == 0 ? RunProgramChild() : RunReferenceChild();
    }
    const std::string self = "/proc/self/exe";
    char resolved[4096];
    const ssize_t length = readlink(self.c_str(), resolved, sizeof resolved - 1);
    if (length <= 0) return 1;
    const std::string executable(resolved, static_cast<size_t>(length));
    if (argc >= 2 && std::strcmp(argv[1], "--idle") == 0) return RunIdle(executable);
    int runs = 5;
    if (argc >= 3 && std::strcmp(argv[1], "--runs") == 0) runs = std::max(1, std::atoi(argv[2]));
    return RunComparison(executable, runs);
}

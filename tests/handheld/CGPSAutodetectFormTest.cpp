// The GPS autodetect dialog: the candidates it gives the detector (every
// port from the highest down, rates from 4800 up), a search over
// pseudo-terminal ports fed with real receiver output (GPSD's regression
// logs, tests/fixtures/nmea/receivers), Apply only after a find, Cancel
// mid-search, the progress bar's whole percent and its repaint, and the
// layout on a screen twice the reference size. The dialog runs on a fake
// clock whose every sleep of the detector (between two looks at its ports)
// lets each receiver answer (PtyInstrument), so what a listening pass hears
// does not hang on how soon any thread runs on a busy machine. Listen times
// are tenths of a second of that clock, not the dialog's 3 s.
#include "handheld/wnd/GPSAutodetectForm.h"

#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvLabel.h"
#include "QvLibC/UI/QvProgressBar.h"
#include "platform/Cursor.h"
#include "platform/WindowSystem.h"
#include "tests/NavMsg/support/PtyInstrument.h"
#include "tests/UI/DialogBench.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/RecordingCursor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The form with the port list and each port's settable rates given by the
// test, for devices a pseudo-terminal cannot stand for (every pty takes
// every rate).
class FakePortsAutodetectForm : public CGPSAutodetectForm {
public:
    explicit FakePortsAutodetectForm(std::map<int32_t, std::vector<int32_t>> ports)
        : CGPSAutodetectForm(GetLanguageString(kGPSAutodetectCaption), nullptr, nullptr), m_ports(std::move(ports))
    {
        SetListenTime(0.05F);
    }

protected:
    void ListSerialPorts(std::vector<int32_t>& portNumbers) override
    {
        portNumbers.clear();
        for (const auto& [port, rates] : m_ports) portNumbers.push_back(port);
    }
    void ListSettableBaudRates(int32_t portNumber, std::vector<int32_t>& baudRates) override
    {
        cursorWhileListing.push_back(platform::CurrentCursorShape());
        baudRates = m_ports.at(portNumber);
    }

public:
    std::vector<platform::CursorShape> cursorWhileListing;

private:
    std::map<int32_t, std::vector<int32_t>> m_ports;
};

// One second of a receiver's output: the log's first sentences up to the
// second RMC or GGA time stamp, comment lines skipped, each ended by CR LF.
// The test's receiver sends it at every look of the detector.
std::string AutodetectFirstSecondOf(const char* logName)
{
    std::string path(QV_SOURCE_DIR);
    path.append("/tests/fixtures/nmea/receivers/").append(logName);
    std::ifstream log(path);
    std::string line;
    std::string burst;
    int sentences = 0;
    while (std::getline(log, line) && sentences < 6) {
        if (line.empty() || line[0] == '#') continue;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        burst += line;
        burst += "\r\n";
        ++sentences;
    }
    return burst;
}

struct AutodetectRect {
    int32_t left, top, width, height;
    bool operator==(const AutodetectRect&) const = default;
};

AutodetectRect AutodetectBoundsOf(const CControl& control)
{
    return {control.Left(), control.Top(), control.Width(), control.Height()};
}

class CGPSAutodetectFormTest : public ::testing::Test {
protected:
    CGPSAutodetectFormTest() { m_clock.SetSleepHook([this] { OnDetectorSleep(); }); }
    ~CGPSAutodetectFormTest() override { m_clock.SetSleepHook({}); }

    // A receiver at a pty registered as `deviceName` ("COM1:"); plugged in
    // before the search starts.
    PtyInstrument& Plug(const std::string& deviceName, std::unique_ptr<PtyInstrument> receiver)
    {
        EXPECT_TRUE(receiver->Ok());
        receiver->pty.Register(deviceName);
        m_receivers.push_back(std::move(receiver));
        return *m_receivers.back();
    }

    // Installed before the toolkit, which reads the frequency of its counter.
    FakeTimeSource m_clock;
    // Read by the detector's thread while a search runs.
    std::vector<std::unique_ptr<PtyInstrument>> m_receivers;
    // While set, the detector's sleeps wait, so that the user's Cancel
    // reaches a running search however late the test runs.
    std::atomic<bool> m_holdDetector{false};
    DialogBench m_bench{ScreenShape{240, 320, 96}, GUIPictures::Missing};

private:
    void OnDetectorSleep()
    {
        WaitForPeer([&] { return !m_holdDetector; });
        for (auto& receiver : m_receivers) receiver->Answer();
    }
};

struct CandidateRow {
    const char* name;
    std::map<int32_t, std::vector<int32_t>> ports;
    std::vector<CNMEADetectorCandidate> candidates;
};

TEST_F(CGPSAutodetectFormTest, CandidatesEveryPortFromTheHighestDownAtRatesFrom4800Up)
{
    const CandidateRow rows[] = {
        {"ports of 2400 and 4800 give one each, at 4800",
         {{1, {2400, 4800}}, {2, {2400, 4800}}},
         {{2, 4800, 8, 0, 0, 0}, {1, 4800, 8, 0, 0, 0}}},
        {"every rate from 4800 in the port's order",
         {{3, {1200, 4800, 9600, 115200}}},
         {{3, 4800, 8, 0, 0, 0}, {3, 9600, 8, 0, 0, 0}, {3, 115200, 8, 0, 0, 0}}},
        {"only slow rates", {{1, {1200, 2400}}}, {}},
        {"no port", {}, {}},
    };
    for (const CandidateRow& row : rows) {
        SCOPED_TRACE(row.name);
        FakePortsAutodetectForm form(row.ports);
        form.SetVisible(true);
        EXPECT_EQ(form.Detector().Candidates(), row.candidates);
        EXPECT_FALSE(form.ApplyButton()->Enabled);
        if (row.candidates.empty()) {
            EXPECT_FALSE(form.Detector().IsRunning());
            EXPECT_EQ(form.StatusLabel()->Text, "No GPS found.");
            continue;
        }
        EXPECT_EQ(form.StatusLabel()->Text, "Detecting...");
        // None of these ports exists: every candidate fails to open at once.
        ASSERT_TRUE(PumpUntil([&] { return !form.Detector().IsRunning(); }, 10000));
        EXPECT_EQ(form.StatusLabel()->Text, "No GPS found.");
        EXPECT_FALSE(form.ApplyButton()->Enabled);
        EXPECT_EQ(form.Result(), (CNMEADetectorCandidate{0, 0, 0, 0, 0, 0}));
    }
}

TEST_F(CGPSAutodetectFormTest, ThePortsRatesAreReadUnderTheWaitCursor)
{
    RecordingCursor pointer;
    FakePortsAutodetectForm form({{1, {4800}}, {2, {4800, 9600}}});
    form.SetVisible(true);
    EXPECT_EQ(form.cursorWhileListing,
              (std::vector<platform::CursorShape>{platform::CursorShape::Wait, platform::CursorShape::Wait}));
    EXPECT_EQ(platform::CurrentCursorShape(), platform::CursorShape::Arrow);
    EXPECT_EQ(pointer.shown, (std::vector<std::string>{"wait", "arrow"}));
    ASSERT_TRUE(PumpUntil([&] { return !form.Detector().IsRunning(); }, 10000));
}

// COM1's receiver speaks as soon as it finds its rate, COM5's half a second
// later; the detector takes the first proof it hears. Both ports are real ptys.
TEST_F(CGPSAutodetectFormTest, TwoReceiversOnCOM1AndCOM5FindCOM1AndApplyClosesWithOne)
{
    Plug("COM1:", std::make_unique<PtyInstrument>(AutodetectFirstSecondOf("garmin17n.log"), 4800));
    Plug("COM5:", std::make_unique<PtyInstrument>(AutodetectFirstSecondOf("bu353s4.log"), 4800, 500));
    CGPSAutodetectForm form(GetLanguageString(kGPSAutodetectCaption), nullptr, nullptr);
    form.SetListenTime(0.3F);
    form.SetVisible(true);
    ASSERT_EQ(form.Detector().Candidates().front().PortNumber, 5) << "the highest port first";
    ASSERT_TRUE(PumpUntil([&] { return !form.Detector().IsRunning(); }, 20000));

    EXPECT_EQ(form.StatusLabel()->Text, "GPS found at COM1, 4800 baud.");
    EXPECT_EQ(form.Result(), (CNMEADetectorCandidate{1, 4800, 8, 0, 0, 0}));
    EXPECT_EQ(form.ProgressBar()->Position, 100);
    ASSERT_TRUE(form.ApplyButton()->Enabled);
    m_bench.QueueTap(DialogBench::CentreOf(*form.ApplyButton()));
    EXPECT_EQ(form.ShowModal(), kModalOK);
}

TEST_F(CGPSAutodetectFormTest, CancelWhileDetectingClosesWithTwoAndLeavesNoThread)
{
    const std::string line = Plug("COM1:", std::make_unique<PtyInstrument>("", 0)).pty.SlavePath();   // says nothing
    const int threadsBefore = ProcessThreadCount();
    const int descriptorsBefore = DescriptorsOn(line);
    {
        CGPSAutodetectForm form(GetLanguageString(kGPSAutodetectCaption), nullptr, nullptr);
        form.SetListenTime(30.0F);
        m_holdDetector = true;
        form.SetVisible(true);
        ASSERT_TRUE(PumpUntil([&] { return DescriptorsOn(line) > descriptorsBefore; }, 5000));

        m_bench.Tap(DialogBench::CentreOf(*form.ApplyButton()));
        EXPECT_EQ(form.ModalResult, kModalNone) << "Apply is disabled while detecting";

        m_bench.QueueTap(DialogBench::CentreOf(*form.CancelButton()));
        EXPECT_EQ(form.ShowModal(), kModalCancel);
        EXPECT_TRUE(form.Detector().StoppedByUser());
        m_holdDetector = false;
        // The stopped search ends by itself, at its next look and not after
        // the 30 s; its late end changes nothing.
        ASSERT_TRUE(PumpUntil([&] { return !form.Detector().IsRunning(); }, 5000));
        EXPECT_EQ(form.StatusLabel()->Text, "Detecting...");
        EXPECT_FALSE(form.ApplyButton()->Enabled);
    }
    EXPECT_EQ(DescriptorsOn(line), descriptorsBefore);
    EXPECT_TRUE(PumpUntil([&] { return ProcessThreadCount() <= threadsBefore; }, 2000))
        << ProcessThreadCount() << " threads, " << threadsBefore << " before";
}

TEST_F(CGPSAutodetectFormTest, ProgressShowsTheWholePercentAndPaintsOnlyWhenItMoves)
{
    FakePortsAutodetectForm form({});
    form.SetVisible(true);
    PumpQueuedMessages();
    const platform::WindowHandle window = form.GetWindowHandle();
    CNMEADetector& detector = form.Detector();

    detector.SetProgress(99.7F);
    form.OnDetectorProgress(&detector);
    EXPECT_EQ(form.ProgressBar()->Position, 99);
    EXPECT_TRUE(platform::GetUpdateRect(window).IsEmpty()) << "painted before returning";

    // Something else waits to be painted: the same whole percent must not paint it.
    form.StatusLabel()->Invalidate();
    detector.SetProgress(99.9F);
    form.OnDetectorProgress(&detector);
    EXPECT_EQ(form.ProgressBar()->Position, 99);
    EXPECT_FALSE(platform::GetUpdateRect(window).IsEmpty());

    detector.SetProgress(100.0F);
    form.OnDetectorProgress(&detector);
    EXPECT_EQ(form.ProgressBar()->Position, 100);
    EXPECT_TRUE(platform::GetUpdateRect(window).IsEmpty());
}

struct AutodetectLayoutRow {
    ScreenShape screen;
    AutodetectRect form, status, bar, apply, cancel;
};

TEST(CGPSAutodetectFormLayout, RectanglesDoubleOnAScreenTwiceTheReference)
{
    const AutodetectLayoutRow rows[] = {
        {{240, 320, 96}, {10, 110, 220, 100}, {5, 25, 210, 20}, {5, 50, 210, 6}, {5, 65, 102, 30},
         {113, 65, 102, 30}},
        // The button width is halved after scaling: (440 - 30) / 2 = 205,
        // a pixel more than twice (220 - 15) / 2.
        {{480, 640, 192}, {20, 220, 440, 200}, {10, 50, 420, 40}, {10, 100, 420, 12}, {10, 130, 205, 60},
         {225, 130, 205, 60}},
    };
    for (const AutodetectLayoutRow& row : rows) {
        SCOPED_TRACE(row.screen.width);
        DialogBench bench{row.screen, GUIPictures::Missing};
        FakePortsAutodetectForm form({});
        form.SetVisible(true);
        EXPECT_EQ(AutodetectBoundsOf(form), row.form);
        EXPECT_EQ(AutodetectBoundsOf(*form.StatusLabel()), row.status);
        EXPECT_EQ(AutodetectBoundsOf(*form.ProgressBar()), row.bar);
        EXPECT_EQ(AutodetectBoundsOf(*form.ApplyButton()), row.apply);
        EXPECT_EQ(AutodetectBoundsOf(*form.CancelButton()), row.cancel);
        EXPECT_EQ(form.TitleLabel()->TextMargin, row.form.left / 2);
    }
}

}  // namespace

// CNMEADetectorTest.cpp: the serial auto-detection over pseudo-terminals.
// The test plays the instruments at the masters, on the detector's clock: a
// fake one whose every sleep of the worker (between two looks at its ports)
// lets each instrument answer. An instrument looks at the line speed the
// port under test set on its pty (termios belongs to the terminal, so the
// test's own slave descriptor shows it) and talks only at the speed it is
// meant to, and only until the port has read what it said; so what a
// listening pass hears does not hang on how soon any thread runs on a busy
// machine. Listen times are a few tenths of a second of the fake clock.
#include "QvLibC/NavMsg/QvNMEADetector.h"
#include "tests/NavMsg/NMEATestSupport.h"
#include "tests/NavMsg/support/PseudoTerminal.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kDetectorRates[] = {4800, 9600, 19200};   // 38400 is a new pty's own speed
constexpr float kDetectorListenSeconds = 0.3F;
// How long the instrument waits for the port under test to read what it
// sent, and the worker for the owner: a bound for a broken run, never
// reached by a working one.
constexpr auto kPeerTimeLimit = std::chrono::seconds(10);

speed_t SpeedCode(uint32_t rate)
{
    switch (rate) {
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    default: return B0;
    }
}

// Descriptors of this process open on `path`.
int DescriptorsOn(const std::string& path)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error).string() == path) ++count;
    }
    return count;
}

int ThreadCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// An instrument on one pty: sends `text` while the port under test holds
// the line open at `talkRate` (0: never talks), and records every speed it
// saw. It answers in Answer, which the worker's sleeps call.
class DetectorInstrument {
public:
    DetectorInstrument(std::string text, uint32_t talkRate) : m_text(std::move(text)), m_talkRate(talkRate)
    {
        if (!pty.Ok()) return;
        m_slave = open(pty.SlavePath().c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
        m_ownDescriptors = DescriptorsOn(pty.SlavePath());
    }
    ~DetectorInstrument()
    {
        if (m_slave >= 0) close(m_slave);
    }
    DetectorInstrument(const DetectorInstrument&) = delete;
    DetectorInstrument& operator=(const DetectorInstrument&) = delete;

    PseudoTerminal pty;

    bool Ok() const { return pty.Ok() && m_slave >= 0; }

    // On the worker's thread, in its sleep: the ports are opened and closed
    // on that thread too, so the line stays as the instrument finds it.
    void Answer()
    {
        termios settings{};
        if (tcgetattr(m_slave, &settings) != 0) return;
        const speed_t speed = cfgetispeed(&settings);
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_seen.insert(speed);
        }
        if (m_talkRate == 0 || speed != SpeedCode(m_talkRate) || !PortHoldsTheLine()) return;
        pty.Send(m_text);
        EXPECT_TRUE(WaitUntilTaken()) << "the port under test did not read what " << pty.SlavePath() << " sent";
    }
    bool Saw(uint32_t rate)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_seen.count(SpeedCode(rate)) != 0;
    }

private:
    // The port under test has the slave open besides the pty's and our own descriptor.
    bool PortHoldsTheLine() const { return DescriptorsOn(pty.SlavePath()) > m_ownDescriptors; }

    // Until the port's reader has emptied the terminal's input queue. A poll
    // on our slave descriptor first moves what the master wrote into that
    // queue (the terminal hands bytes on from a work queue), so an empty
    // queue means read, not still under way.
    bool WaitUntilTaken() const
    {
        const auto deadline = std::chrono::steady_clock::now() + kPeerTimeLimit;
        for (;;) {
            pollfd entry{m_slave, POLLIN, 0};
            poll(&entry, 1, 0);
            int queued = 0;
            if (ioctl(m_slave, FIONREAD, &queued) != 0) return false;
            if (queued == 0) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::string m_text;
    uint32_t m_talkRate;
    int m_slave = -1;
    int m_ownDescriptors = 0;
    std::mutex m_lock;
    std::set<speed_t> m_seen;
};

using Instruments = std::vector<std::unique_ptr<DetectorInstrument>>;

class CNMEADetectorTest : public ::testing::Test {
protected:
    CNMEADetectorTest()
    {
        clock.SetSleepHook([this] { OnWorkerSleep(); });
    }

    // The instruments on ports 1, 2, ... (replacing any earlier ones), three
    // rates each, from the highest port down as the autodetect dialog lists
    // them.
    void Prepare(Instruments made)
    {
        std::lock_guard<std::mutex> guard(instrumentsLock);
        instruments = std::move(made);
        for (int32_t port = static_cast<int32_t>(instruments.size()); port >= 1; --port) {
            DetectorInstrument& instrument = *instruments[static_cast<std::size_t>(port - 1)];
            ASSERT_TRUE(instrument.Ok());
            instrument.pty.Register("COM" + std::to_string(port) + ":");
            for (uint32_t rate : kDetectorRates) detector.InsertCandidate({port, rate, 8, 0, 0, 0});
        }
        detector.SetListenTime(kDetectorListenSeconds);
        detector.SetProgressCallback(CNMEADetector::Callback::Bind<&CNMEADetectorTest::OnProgress>(*this));
        detector.SetFinishedCallback(CountFinished());
    }
    bool RunToEnd() { return PumpUntil([&] { return finished > 0; }, 20000); }

    void OnProgress(CNMEADetector* detector)
    {
        progress.push_back(detector->Progress());
        ++progressReports;
    }
    void OnFinished(CNMEADetector*) { ++finished; }
    CNMEADetector::Callback CountFinished()
    {
        return CNMEADetector::Callback::Bind<&CNMEADetectorTest::OnFinished>(*this);
    }

    void ExpectProgressFromZeroToHundred()
    {
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.front(), 0.0F);
        EXPECT_EQ(progress.back(), 100.0F);
        for (float p : progress) {
            EXPECT_GE(p, 0.0F);
            EXPECT_LE(p, 100.0F);
        }
    }

    // Declared before the detector, so that its worker has stopped before
    // the instruments it talks to go.
    FakeTimeSource clock;
    ScopedLibrary library;
    std::mutex instrumentsLock;
    Instruments instruments;        // read by the test only while no scan runs
    // While set, the worker's sleeps wait for the user's stop, so that the
    // stop reaches a running scan however late the test runs.
    std::atomic<bool> holdUntilStopped{false};
    CNMEADetector detector;
    std::vector<float> progress;
    std::atomic<int> progressReports{0};
    int finished = 0;

private:
    // The worker, between two looks at its ports. The owner reads the
    // progress only when a report reaches it, so the worker first waits for
    // the start report (0 %) to have arrived; then every instrument answers.
    void OnWorkerSleep()
    {
        if (holdUntilStopped) WaitOnWorker([&] { return detector.StoppedByUser(); });
        WaitOnWorker([&] { return progressReports > 0; });
        std::lock_guard<std::mutex> guard(instrumentsLock);
        for (auto& instrument : instruments) instrument->Answer();
    }
    static void WaitOnWorker(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + kPeerTimeLimit;
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

Instruments MakeInstruments(std::initializer_list<std::pair<std::string, uint32_t>> talks)
{
    Instruments made;
    for (const auto& [text, rate] : talks) made.push_back(std::make_unique<DetectorInstrument>(text, rate));
    return made;
}

TEST_F(CNMEADetectorTest, GGAAtTheSecondRateEndsTheScanWithThatCandidate)
{
    Prepare(MakeInstruments({{"", 0}, {WithChecksum("$GPGGA,195719,5310.8115,N,00525.7025,E,1,00,1.10,-2,M,,M,,"), 9600}}));
    detector.AddSentence(NMEAFormatterId("GGA"));
    detector.AddSentence(NMEAFormatterId("RMC"));
    detector.Start();
    EXPECT_TRUE(detector.IsRunning());
    ASSERT_TRUE(RunToEnd());
    EXPECT_FALSE(detector.IsRunning());
    EXPECT_EQ(finished, 1);
    const std::vector<CNMEADetectorCandidate> results = detector.Results();
    ASSERT_EQ(results.size(), 1U);
    EXPECT_EQ(results[0], (CNMEADetectorCandidate{2, 9600, 8, 0, 0, 0}));
    // Both ports were opened together in each pass, and the third rate never.
    EXPECT_TRUE(instruments[0]->Saw(9600));
    EXPECT_FALSE(instruments[0]->Saw(19200));
    EXPECT_FALSE(instruments[1]->Saw(19200));
    ExpectProgressFromZeroToHundred();
}

TEST_F(CNMEADetectorTest, SilentPortsTryEveryCandidateAndFindNothing)
{
    Prepare(MakeInstruments({{"", 0}, {"", 0}}));
    detector.AddSentence(NMEAFormatterId("GGA"));
    detector.Start();
    ASSERT_TRUE(RunToEnd());
    for (auto& instrument : instruments)
        for (uint32_t rate : kDetectorRates) EXPECT_TRUE(instrument->Saw(rate)) << rate;
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(detector.Results().empty());
    ExpectProgressFromZeroToHundred();
}

TEST_F(CNMEADetectorTest, ChecksumErrorsQueriesAndProprietarySentencesNeverCount)
{
    std::string bad = WithChecksum("$GPGGA,195719,5310.8115,N,00525.7025,E,1,00,1.10,-2,M,,M,,");
    bad[bad.size() - 3] = bad[bad.size() - 3] == '0' ? '1' : '0';
    const std::string noise = bad + WithChecksum("$GPECQ,GGA") + WithChecksum("$PGRMZ,246,f,3");
    Prepare(MakeInstruments({{noise, 4800}}));   // empty sentence set: any standard sentence would count
    detector.Start();
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(detector.Results().empty());

    // The same port with one good standard sentence among the noise.
    detector.ClearCandidates();
    Prepare(MakeInstruments({{noise + WithChecksum("$HEHDT,274.07,T"), 4800}}));
    finished = 0;
    detector.Start();
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(detector.Results().size(), 1U);
    EXPECT_EQ(detector.Results()[0].BaudRate, 4800U);
}

TEST_F(CNMEADetectorTest, StartWithoutCandidatesOrWhileRunning)
{
    detector.SetFinishedCallback(CountFinished());
    detector.Start();
    EXPECT_FALSE(detector.IsRunning());
    PumpQueuedMessages();
    EXPECT_EQ(finished, 0);

    Prepare(MakeInstruments({{"", 0}}));
    detector.Start();
    detector.Start();                            // ignored
    detector.SetListenTime(10.0F);               // ignored while running
    EXPECT_EQ(detector.ListenTime(), kDetectorListenSeconds);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(finished, 1);
}

TEST_F(CNMEADetectorTest, StopByUserEndsTheScanWithoutResultsAndTheNextStartClearsTheMark)
{
    Prepare(MakeInstruments({{"", 0}}));
    detector.SetListenTime(30.0F);
    detector.StopByUser();                       // not running: nothing
    EXPECT_FALSE(detector.StoppedByUser());
    holdUntilStopped = true;
    detector.Start();
    detector.StopByUser();
    EXPECT_TRUE(detector.StoppedByUser());
    ASSERT_TRUE(RunToEnd());                     // at the next look, not after the 30 s
    holdUntilStopped = false;
    EXPECT_EQ(finished, 1) << "the end is still reported";
    EXPECT_TRUE(detector.Results().empty());
    EXPECT_NE(progress.back(), 100.0F) << "a stopped scan does not report its end as 100 %";

    detector.SetListenTime(kDetectorListenSeconds);
    finished = 0;
    detector.Start();
    EXPECT_FALSE(detector.StoppedByUser());
    ASSERT_TRUE(RunToEnd());
    EXPECT_FALSE(detector.StoppedByUser());
}

// On the real clock: the worker is still listening when the detector goes.
TEST(CNMEADetector, DestroyedMidScanClosesItsPortsAndJoinsItsThreads)
{
    ScopedLibrary library;
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Ok());
    pty.Register("COM1:");
    const int threadsBefore = ThreadCount();
    const int descriptorsBefore = DescriptorsOn(pty.SlavePath());
    int finishedCalls = 0;
    {
        CNMEADetector detector;
        detector.InsertCandidate({1, 4800, 8, 0, 0, 0});
        detector.SetListenTime(30.0F);
        auto countFinished = [&finishedCalls](CNMEADetector*) { ++finishedCalls; };
        detector.SetFinishedCallback(CNMEADetector::Callback::To(countFinished));
        detector.Start();
        ASSERT_TRUE(PumpUntil([&] { return DescriptorsOn(pty.SlavePath()) > descriptorsBefore; }, 5000));
    }                                            // destroyed while listening
    EXPECT_EQ(DescriptorsOn(pty.SlavePath()), descriptorsBefore);
    // Joined threads leave the task list at once; allow the kernel a moment.
    EXPECT_TRUE(PumpUntil([&] { return ThreadCount() <= threadsBefore; }, 2000)) << ThreadCount();
    PumpQueuedMessages();
    EXPECT_EQ(finishedCalls, 0);
}

}  // namespace

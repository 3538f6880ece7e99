// CNMEADetectorTest.cpp: the serial auto-detection over pseudo-terminals.
// The test plays the instruments at the masters; an instrument thread looks
// at the line speed the port under test set on its pty (termios belongs to
// the terminal, so the test's own slave descriptor shows it) and talks only
// at the speed it is meant to. Listen times are a few tenths of a second.
#include "QvLibC/NavMsg/QvNMEADetector.h"
#include "tests/NavMsg/NMEATestSupport.h"
#include "tests/NavMsg/support/PseudoTerminal.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <termios.h>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kDetectorRates[] = {4800, 9600, 19200};   // 38400 is a new pty's own speed
constexpr float kDetectorListenSeconds = 0.3F;

speed_t SpeedCode(uint32_t rate)
{
    switch (rate) {
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    default: return B0;
    }
}

// An instrument on one pty: repeats `text` while the port under test has
// set `talkRate` (0: never talks), and records every speed it saw.
class DetectorInstrument {
public:
    DetectorInstrument(std::string text, uint32_t talkRate) : m_text(std::move(text)), m_talkRate(talkRate) {}
    ~DetectorInstrument() { Stop(); }
    DetectorInstrument(const DetectorInstrument&) = delete;
    DetectorInstrument& operator=(const DetectorInstrument&) = delete;

    PseudoTerminal pty;

    void Run(int slaveFd)
    {
        m_thread = std::thread([this, slaveFd] {
            while (!m_stop) {
                termios settings{};
                if (tcgetattr(slaveFd, &settings) == 0) {
                    const speed_t speed = cfgetispeed(&settings);
                    {
                        std::lock_guard<std::mutex> guard(m_lock);
                        m_seen.insert(speed);
                    }
                    if (m_talkRate != 0 && speed == SpeedCode(m_talkRate)) pty.Send(m_text);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }
    bool Saw(uint32_t rate)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_seen.count(SpeedCode(rate)) != 0;
    }

private:
    std::string m_text;
    uint32_t m_talkRate;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_lock;
    std::set<speed_t> m_seen;
};

// The pty's slave as seen by the test: a descriptor of its own.
int OpenSlave(const PseudoTerminal& pty) { return open(pty.SlavePath().c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC); }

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

class CNMEADetectorTest : public ::testing::Test {
protected:
    // Ports 1 and 2, three rates each, from the highest port down as the
    // autodetect dialog lists them.
    void Prepare(std::vector<std::unique_ptr<DetectorInstrument>>& instruments)
    {
        for (int32_t port = static_cast<int32_t>(instruments.size()); port >= 1; --port) {
            DetectorInstrument& instrument = *instruments[static_cast<std::size_t>(port - 1)];
            ASSERT_TRUE(instrument.pty.Ok());
            instrument.pty.Register("COM" + std::to_string(port) + ":");
            const int slave = OpenSlave(instrument.pty);
            ASSERT_GE(slave, 0);
            m_slaves.push_back(slave);
            instrument.Run(slave);
            for (uint32_t rate : kDetectorRates) detector.InsertCandidate({port, rate, 8, 0, 0, 0});
        }
        detector.SetListenTime(kDetectorListenSeconds);
        detector.SetProgressCallback(CNMEADetector::Callback::Bind<&CNMEADetectorTest::OnProgress>(*this));
        detector.SetFinishedCallback(CountFinished());
    }
    ~CNMEADetectorTest() override
    {
        for (int slave : m_slaves) close(slave);
    }
    bool RunToEnd() { return PumpUntil([&] { return finished > 0; }, 20000); }

    void OnProgress(CNMEADetector* detector) { progress.push_back(detector->Progress()); }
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

    ScopedLibrary library;
    CNMEADetector detector;
    std::vector<float> progress;
    int finished = 0;

private:
    std::vector<int> m_slaves;
};

TEST_F(CNMEADetectorTest, GGAAtTheSecondRateEndsTheScanWithThatCandidate)
{
    std::vector<std::unique_ptr<DetectorInstrument>> instruments;
    instruments.push_back(std::make_unique<DetectorInstrument>("", 0));
    instruments.push_back(std::make_unique<DetectorInstrument>(
        WithChecksum("$GPGGA,195719,5310.8115,N,00525.7025,E,1,00,1.10,-2,M,,M,,"), 9600));
    Prepare(instruments);
    detector.AddSentence(NMEAFormatterId("GGA"));
    detector.AddSentence(NMEAFormatterId("RMC"));
    detector.Start();
    EXPECT_TRUE(detector.IsRunning());
    ASSERT_TRUE(RunToEnd());
    for (auto& instrument : instruments) instrument->Stop();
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
    std::vector<std::unique_ptr<DetectorInstrument>> instruments;
    instruments.push_back(std::make_unique<DetectorInstrument>("", 0));
    instruments.push_back(std::make_unique<DetectorInstrument>("", 0));
    Prepare(instruments);
    detector.AddSentence(NMEAFormatterId("GGA"));
    detector.Start();
    ASSERT_TRUE(RunToEnd());
    for (auto& instrument : instruments) {
        instrument->Stop();
        for (uint32_t rate : kDetectorRates) EXPECT_TRUE(instrument->Saw(rate)) << rate;
    }
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(detector.Results().empty());
    ExpectProgressFromZeroToHundred();
}

TEST_F(CNMEADetectorTest, ChecksumErrorsQueriesAndProprietarySentencesNeverCount)
{
    std::string bad = WithChecksum("$GPGGA,195719,5310.8115,N,00525.7025,E,1,00,1.10,-2,M,,M,,");
    bad[bad.size() - 3] = bad[bad.size() - 3] == '0' ? '1' : '0';
    const std::string noise = bad + WithChecksum("$GPECQ,GGA") + WithChecksum("$PGRMZ,246,f,3");
    std::vector<std::unique_ptr<DetectorInstrument>> instruments;
    instruments.push_back(std::make_unique<DetectorInstrument>(noise, 4800));
    Prepare(instruments);                        // empty sentence set: any standard sentence would count
    detector.Start();
    ASSERT_TRUE(RunToEnd());
    instruments[0]->Stop();
    EXPECT_TRUE(detector.Results().empty());

    // The same port with one good standard sentence among the noise.
    instruments.clear();
    instruments.push_back(std::make_unique<DetectorInstrument>(noise + WithChecksum("$HEHDT,274.07,T"), 4800));
    detector.ClearCandidates();
    Prepare(instruments);
    finished = 0;
    detector.Start();
    ASSERT_TRUE(RunToEnd());
    instruments[0]->Stop();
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

    std::vector<std::unique_ptr<DetectorInstrument>> instruments;
    instruments.push_back(std::make_unique<DetectorInstrument>("", 0));
    Prepare(instruments);
    detector.Start();
    detector.Start();                            // ignored
    detector.SetListenTime(10.0F);               // ignored while running
    EXPECT_EQ(detector.ListenTime(), kDetectorListenSeconds);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(finished, 1);
}

TEST_F(CNMEADetectorTest, StopByUserEndsTheScanWithoutResultsAndTheNextStartClearsTheMark)
{
    std::vector<std::unique_ptr<DetectorInstrument>> instruments;
    instruments.push_back(std::make_unique<DetectorInstrument>("", 0));
    Prepare(instruments);
    detector.SetListenTime(30.0F);
    detector.StopByUser();                       // not running: nothing
    EXPECT_FALSE(detector.StoppedByUser());
    detector.Start();
    detector.StopByUser();
    EXPECT_TRUE(detector.StoppedByUser());
    ASSERT_TRUE(RunToEnd());                     // within a poll, not after 30 s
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

TEST(CNMEADetector, DestroyedMidScanClosesItsPortsAndJoinsItsThreads)
{
    ScopedLibrary library;
    DetectorInstrument instrument("", 0);
    ASSERT_TRUE(instrument.pty.Ok());
    instrument.pty.Register("COM1:");
    const int threadsBefore = ThreadCount();
    const int descriptorsBefore = DescriptorsOn(instrument.pty.SlavePath());
    int finishedCalls = 0;
    {
        CNMEADetector detector;
        detector.InsertCandidate({1, 4800, 8, 0, 0, 0});
        detector.SetListenTime(30.0F);
        auto countFinished = [&finishedCalls](CNMEADetector*) { ++finishedCalls; };
        detector.SetFinishedCallback(CNMEADetector::Callback::To(countFinished));
        detector.Start();
        ASSERT_TRUE(PumpUntil([&] { return DescriptorsOn(instrument.pty.SlavePath()) > descriptorsBefore; }, 5000));
    }                                            // destroyed while listening
    EXPECT_EQ(DescriptorsOn(instrument.pty.SlavePath()), descriptorsBefore);
    // Joined threads leave the task list at once; allow the kernel a moment.
    EXPECT_TRUE(PumpUntil([&] { return ThreadCount() <= threadsBefore; }, 2000)) << ThreadCount();
    PumpQueuedMessages();
    EXPECT_EQ(finishedCalls, 0);
}

}  // namespace

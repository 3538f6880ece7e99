// CNMEADetectorTest.cpp: the serial auto-detection over pseudo-terminals.
// The test plays the instruments at the masters (PtyInstrument), on the
// detector's clock: a fake one whose every sleep of the worker (between two
// looks at its ports) lets each instrument answer, so what a listening pass
// hears does not hang on how soon any thread runs on a busy machine. Listen
// times are a few tenths of a second of the fake clock.
#include "QvLibC/NavMsg/QvNMEADetector.h"
#include "tests/NavMsg/NMEATestSupport.h"
#include "tests/NavMsg/support/PseudoTerminal.h"
#include "tests/NavMsg/support/PtyInstrument.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kDetectorRates[] = {4800, 9600, 19200};   // 38400 is a new pty's own speed
constexpr float kDetectorListenSeconds = 0.3F;

using Instruments = std::vector<std::unique_ptr<PtyInstrument>>;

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
            PtyInstrument& instrument = *instruments[static_cast<std::size_t>(port - 1)];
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
        if (holdUntilStopped) WaitForPeer([&] { return detector.StoppedByUser(); });
        WaitForPeer([&] { return progressReports > 0; });
        std::lock_guard<std::mutex> guard(instrumentsLock);
        for (auto& instrument : instruments) instrument->Answer();
    }
};

Instruments MakeInstruments(std::initializer_list<std::pair<std::string, uint32_t>> talks)
{
    Instruments made;
    for (const auto& [text, rate] : talks) made.push_back(std::make_unique<PtyInstrument>(text, rate));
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
    const int threadsBefore = ProcessThreadCount();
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
    EXPECT_TRUE(PumpUntil([&] { return ProcessThreadCount() <= threadsBefore; }, 2000)) << ProcessThreadCount();
    PumpQueuedMessages();
    EXPECT_EQ(finishedCalls, 0);
}

}  // namespace

// OwnShipBench.cpp: the whole own-ship pipeline in sentences per second on
// one core: received bytes -> the port's delivery -> NMEA receiver ->
// protocol (the alarm list's monitor callback) -> the open devices (GPS,
// compass, speed log, echo sounder, wind sensor, AIS receiver) -> the own
// ship's update with its NMEA output through the data output.
//
// Input: the public receiver and instrument logs of tests/fixtures/nmea
// (comment lines dropped), concatenated and repeated to about a million
// sentences, fed in blocks of 256 bytes as the serial port hands them over.
// The own ship updates once per 512 bytes: a 4800-baud line carries about
// 480 bytes a second and the update runs once a second, so this updates at
// least as often as a real line would (and sends its output every time).
//
// Reference, measured in the same iteration on the same bytes: the sentence
// layer alone (receiver, protocol, every sentence parsed by its parser; the
// figure of NMEABench's BM_NMEA_ReceiverProtocolParsers). "vs_sentence_layer"
// is the pipeline's time over the reference's; times are the thread's
// processor time. A second case leaves the updates out, to show what they
// cost.
#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvStartupSlots.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAProtocol.h"
#include "QvLibC/NavMsg/QvGPSClock.h"
#include "QvLibC/NavMsg/QvNMEASimulatorPort.h"
#include "QvLibC/NavMsg/QvNavMsgAISReceiver.h"
#include "QvLibC/NavMsg/QvNavMsgCompass.h"
#include "QvLibC/NavMsg/QvNavMsgDataOutput.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "QvLibC/NavMsg/QvNavMsgPort.h"
#include "QvLibC/NavMsg/QvNavMsgSounder.h"
#include "QvLibC/NavMsg/QvNavMsgSpeedLog.h"
#include "QvLibC/NavMsg/QvNavMsgWindSensor.h"
#include "platform/DeviceRoot.h"
#include "bench/PublicNMEACorpus.h"
#include "tests/NavMsg/support/NMEAParseAll.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr size_t kOwnShipTargetSentences = 1'000'000;
constexpr size_t kOwnShipBlockBytes = 256;
constexpr size_t kOwnShipBlocksPerUpdate = 2;

// Seconds of this thread's processor time: the machine may be shared, and
// what the pipeline costs is its own time on its core.
double OwnShipThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

const std::string& OwnShipCorpus()
{
    static const std::string corpus = MakePublicNMEACorpus(kOwnShipTargetSentences);
    return corpus;
}

struct OwnShipBenchLibrary {
    OwnShipBenchLibrary()
    {
        platform::SetDeviceRoot(folder.OrAbort().Path());
        RegisterGeodesyStartup();
        RegisterNavMsgStartup();
        LibraryInitialize();
        RegisterNMEAProtocol();
        RegisterNMEASimulator();
    }
    ~OwnShipBenchLibrary()
    {
        LibraryFinalize();
    }
    TempFolder folder{"vaerlo-bench-ownship"};
};

// A serial line in memory: the benchmark delivers the received blocks
// itself, and what the outputs write is dropped.
class OwnShipBenchPort final : public CNavMsgPort {
public:
    explicit OwnShipBenchPort(CNavMsgDeviceManager* manager)
        : CNavMsgPort(manager, kNavMsgPortClassSerial, "BENCH1:", "BENCH1:", 1, true)
    {
    }
    void Open(int32_t& error) override { error = 0; }
    void Close() override {}
    void WriteBytes(const uint8_t*, int32_t length, int32_t) override { written += static_cast<size_t>(length); }

    size_t written = 0;
};

struct OwnShipPipeline {
    OwnShipPipeline() : port(&manager), boat(nullptr, &manager, {})
    {
        for (CNavMsgDevice* device : {static_cast<CNavMsgDevice*>(boat.GPS()), static_cast<CNavMsgDevice*>(boat.Compass()),
                                      static_cast<CNavMsgDevice*>(boat.SpeedLog()), static_cast<CNavMsgDevice*>(boat.Sounder()),
                                      static_cast<CNavMsgDevice*>(boat.WindSensor()),
                                      static_cast<CNavMsgDevice*>(boat.AISReceiver()),
                                      static_cast<CNavMsgDevice*>(boat.DataOutput())}) {
            int32_t error = 0;
            device->SetPort(&port, error);
            if (error != 0) std::abort();
            device->SetEnabled(true);
        }
        boat.Start();
        if (boat.GetState() != CNavBoat::Running) std::abort();
    }
    ~OwnShipPipeline() { boat.Stop(); }

    // Every byte of `text`, and (with `updates`) the own ship's update every
    // kOwnShipBlocksPerUpdate blocks; returns the updates run.
    size_t Run(const std::string& text, bool updates)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
        size_t done = 0;
        size_t blocks = 0;
        for (size_t at = 0; at < text.size(); at += kOwnShipBlockBytes) {
            const size_t n = std::min(kOwnShipBlockBytes, text.size() - at);
            port.Deliver(bytes + at, static_cast<int32_t>(n), static_cast<int64_t>(at));
            if (!updates || ++blocks % kOwnShipBlocksPerUpdate != 0) continue;
            // A second of counter ticks and a little more: the output runs every update.
            tick.tick += CHighResolutionClock::Frequency + 1;
            tick.time += 1.0 / 86400.0;
            uint32_t changes = 0;
            boat.Update(tick, 0.0F, changes);
            ++done;
        }
        return done;
    }

    CNavMsgDeviceManager manager;
    OwnShipBenchPort port;
    CNavBoat boat;
    CNavSchedulerChannel tick{0, 46000.5, {1.0F, 1.0F, 1.0F}, 1.0F};
};

// The reference: receiver, protocol and every sentence's parser.
struct OwnShipSentenceLayer {
    OwnShipSentenceLayer() : protocol(nullptr)
    {
        protocol.MonitorCallback = CNavMsgPacketObserver::Bind<&OwnShipSentenceLayer::OnSentence>(*this);
    }
    void OnSentence(CNavMsgProtocol*, const CNMEAPacket* packet) { valid += NMEAParseAll(*packet); }
    void Run(const std::string& text)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
        for (size_t at = 0; at < text.size(); at += kOwnShipBlockBytes)
            protocol.Receiver()->Receive(bytes + at, static_cast<int32_t>(std::min(kOwnShipBlockBytes, text.size() - at)),
                                         static_cast<int64_t>(at));
    }
    CNMEAProtocol protocol;
    int64_t valid = 0;
};

// One case: the pipeline with or without the own ship's updates, the
// sentence layer measured after it in every iteration.
void RunOwnShipCase(benchmark::State& state, bool updates)
{
    OwnShipBenchLibrary library;
    const std::string& text = OwnShipCorpus();
    const size_t perPass = CountSentenceStarts(text);
    OwnShipPipeline pipeline;
    OwnShipSentenceLayer reference;
    double pipelineSeconds = 0;
    double referenceSeconds = 0;
    size_t updateCount = 0;
    for (auto _ : state) {
        const double t0 = OwnShipThreadSeconds();
        updateCount += pipeline.Run(text, updates);
        const double t1 = OwnShipThreadSeconds();
        state.PauseTiming();
        const double r0 = OwnShipThreadSeconds();
        reference.Run(text);
        const double r1 = OwnShipThreadSeconds();
        state.ResumeTiming();
        pipelineSeconds += t1 - t0;
        referenceSeconds += r1 - r0;
    }
    benchmark::DoNotOptimize(reference.valid);
    const auto sentences = static_cast<double>(perPass * static_cast<size_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["sentences_per_s"] = pipelineSeconds > 0 ? sentences / pipelineSeconds : 0;
    state.counters["sentence_layer_per_s"] = referenceSeconds > 0 ? sentences / referenceSeconds : 0;
    state.counters["vs_sentence_layer"] = referenceSeconds > 0 ? pipelineSeconds / referenceSeconds : 0;
    state.counters["updates"] = static_cast<double>(updateCount);
    state.counters["output_bytes"] = static_cast<double>(pipeline.port.written);
}

// The whole pipeline: bytes to the own ship's update and output.
void BM_OwnShip_BytesToUpdate(benchmark::State& state) { RunOwnShipCase(state, true); }
BENCHMARK(BM_OwnShip_BytesToUpdate)->Unit(benchmark::kMillisecond)->Iterations(5);

// Bytes to the devices only (no update): what the update adds shows against it.
void BM_OwnShip_BytesToDevices(benchmark::State& state) { RunOwnShipCase(state, false); }
BENCHMARK(BM_OwnShip_BytesToDevices)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();

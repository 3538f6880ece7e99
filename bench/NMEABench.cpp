// NMEABench.cpp: NMEA 0183 sentences per second through the receiver, the
// protocol's dispatch and the parser of each sentence type, on the public
// receiver and instrument logs of tests/fixtures/nmea (comment and blank lines dropped)
// repeated to about a million sentences, fed in blocks of 256 bytes as the
// serial port delivers them. The "sentences" column is sentences per second,
// "bytes" the byte rate; the reference line is a plain memchr scan for line
// ends over the same bytes, and "vs_memchr" the pipeline's time over a memchr
// scan measured in the same iteration. A receiver-only line shows what the
// byte-wise assembly costs without dispatch and parsing.
#include "QvLibC/NavMsg/NMEA/QvNMEAProtocol.h"
#include "bench/PublicNMEACorpus.h"
#include "tests/NavMsg/support/NMEAParseAll.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr size_t kTargetSentences = 1'000'000;
constexpr size_t kBlockBytes = 256;

const std::string& Corpus()
{
    static const std::string corpus = MakePublicNMEACorpus(kTargetSentences);
    return corpus;
}

size_t MemchrLineEnds(const std::string& text)
{
    size_t lines = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr) {
        ++lines;
        ++p;
    }
    return lines;
}

struct Sink {
    size_t sentences = 0;
    int64_t valid = 0;

    void OnSentence(CNavMsgProtocol*, const CNMEAPacket* packet)
    {
        ++sentences;
        valid += NMEAParseAll(*packet);
    }
};

size_t RunPipeline(CNMEAProtocol& protocol, Sink& sink, const std::string& text)
{
    sink.sentences = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t at = 0; at < text.size(); at += kBlockBytes) {
        const size_t n = std::min(kBlockBytes, text.size() - at);
        protocol.Receiver()->Receive(bytes + at, static_cast<int32_t>(n), static_cast<int64_t>(at));
    }
    return sink.sentences;
}

void BM_NMEA_ReceiverProtocolParsers(benchmark::State& state)
{
    const std::string& text = Corpus();
    CNMEAProtocol protocol(nullptr);
    Sink sink;
    protocol.MonitorCallback = CNavMsgPacketObserver::Bind<&Sink::OnSentence>(sink);
    size_t sentences = 0;
    double pipelineSeconds = 0;
    double memchrSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        sentences += RunPipeline(protocol, sink, text);
        const auto t1 = std::chrono::steady_clock::now();
        state.PauseTiming();
        const auto m0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(MemchrLineEnds(text));
        const auto m1 = std::chrono::steady_clock::now();
        state.ResumeTiming();
        pipelineSeconds += std::chrono::duration<double>(t1 - t0).count();
        memchrSeconds += std::chrono::duration<double>(m1 - m0).count();
    }
    benchmark::DoNotOptimize(sink.valid);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.SetItemsProcessed(static_cast<int64_t>(sentences));
    state.counters["sentences"] = benchmark::Counter(static_cast<double>(sentences), benchmark::Counter::kIsRate);
    state.counters["vs_memchr"] = memchrSeconds > 0 ? pipelineSeconds / memchrSeconds : 0;
}
BENCHMARK(BM_NMEA_ReceiverProtocolParsers)->Unit(benchmark::kMillisecond)->Iterations(5);

// The receiver alone (no protocol, no parser): what the byte-wise assembly costs.
void BM_NMEA_ReceiverOnly(benchmark::State& state)
{
    const std::string& text = Corpus();
    size_t sentences = 0;
    auto countSentence = [&sentences](CNMEAReceiver&, const CNMEAPacket&) { ++sentences; };
    CNMEAReceiver receiver(CNMEADeliveryCallback::To(countSentence));
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (auto _ : state) {
        for (size_t at = 0; at < text.size(); at += kBlockBytes)
            receiver.Receive(bytes + at, static_cast<int32_t>(std::min(kBlockBytes, text.size() - at)), 0);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["sentences"] = benchmark::Counter(static_cast<double>(sentences), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NMEA_ReceiverOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NMEA_MemchrLineEnds(benchmark::State& state)
{
    const std::string& text = Corpus();
    size_t lines = 0;
    for (auto _ : state) lines += MemchrLineEnds(text);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["lines"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NMEA_MemchrLineEnds)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();

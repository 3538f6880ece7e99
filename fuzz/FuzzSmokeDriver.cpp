// The quick form of every fuzz target, run by ctest in the ordinary build:
// each seed file of the target's corpus folder, then a fixed number of
// deterministic mutations of them (bit flips, byte changes, truncations,
// extensions), through the same LLVMFuzzerTestOneInput that libFuzzer drives.
// Bounded by a count, never by time, so a busy machine only makes it slower.
//
// Usage: <target>_smoke CORPUS_DIR [MUTATIONS]
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
    __attribute__((weak));

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<Bytes> ReadCorpus(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());   // the same order on every machine
    std::vector<Bytes> corpus;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (corpus.empty()) corpus.emplace_back();   // at least the empty input
    return corpus;
}

void Mutate(Bytes& input, std::mt19937& random)
{
    const int kinds = 5;
    switch (random() % kinds) {
    case 0:   // flip one bit
        if (!input.empty()) input[random() % input.size()] ^= uint8_t(1u << (random() % 8));
        break;
    case 1:   // replace one byte with an extreme or a random value
        if (!input.empty()) {
            static const uint8_t kExtremes[] = {0x00, 0xFF, 0x7F, 0x80, '$', '!', '*', ',', '\n'};
            input[random() % input.size()] =
                (random() % 2) ? kExtremes[random() % std::size(kExtremes)] : uint8_t(random());
        }
        break;
    case 2:   // truncate
        input.resize(input.empty() ? 0 : random() % input.size());
        break;
    case 3:   // append random bytes
        for (int n = int(random() % 64); n > 0; --n) input.push_back(uint8_t(random()));
        break;
    default:  // duplicate a slice
        if (!input.empty()) {
            size_t start = random() % input.size();
            size_t length = std::min<size_t>(random() % 256, input.size() - start);
            input.insert(input.begin() + long(random() % input.size()), input.begin() + long(start),
                         input.begin() + long(start + length));
        }
        break;
    }
}

std::mt19937 g_random(20261217);

// Tests that reach the device root get a private, empty one (removed at the
// end) unless VAERLO_DEVICE names one, as in the test suites.
class PrivateDeviceRoot {
public:
    PrivateDeviceRoot()
    {
        if (std::getenv("VAERLO_DEVICE") != nullptr) return;
        m_folder.emplace("vaerlo-fuzz-device");
        if (!m_folder->Path().empty()) setenv("VAERLO_DEVICE", m_folder->Path().c_str(), 1);
    }
    PrivateDeviceRoot(const PrivateDeviceRoot&) = delete;
    PrivateDeviceRoot& operator=(const PrivateDeviceRoot&) = delete;

private:
    std::optional<TempFolder> m_folder;
};

// One mutation through the target's own mutator (a chart's checksums framed
// again, say), which calls back into LLVMFuzzerMutate below.
void MutateThroughTarget(Bytes& input, unsigned int seed)
{
    const size_t size = input.size();
    input.resize(size + 256);
    input.resize(LLVMFuzzerCustomMutator(input.data(), size, input.size(), seed));
}

}  // namespace

// libFuzzer's mutation entry for a target's custom mutator: one of ours.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize)
{
    Bytes input(data, data + size);
    Mutate(input, g_random);
    if (input.size() > maxSize) input.resize(maxSize);
    std::copy(input.begin(), input.end(), data);
    return input.size();
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR [MUTATIONS]\n", argv[0]);
        return 2;
    }
    const PrivateDeviceRoot deviceRoot;
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    const std::vector<Bytes> corpus = ReadCorpus(argv[1]);
    const long mutations = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 2000;

    for (const Bytes& seed : corpus) LLVMFuzzerTestOneInput(seed.data(), seed.size());

    std::mt19937& random = g_random;
    for (long n = 0; n < mutations; ++n) {
        Bytes input = corpus[random() % corpus.size()];
        for (int steps = 1 + int(random() % 4); steps > 0; --steps) {
            if (LLVMFuzzerCustomMutator && n % 2 == 1) MutateThroughTarget(input, static_cast<unsigned int>(random()));
            else Mutate(input, random);
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("%zu seeds and %ld mutations ran clean\n", corpus.size(), mutations);
    return 0;
}

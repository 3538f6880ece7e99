// make-sounds: writes the program's sound files, synthesised tone sequences,
// into the folder given as the only argument:
//   "GPS lost.wav"      two falling beeps (880 Hz then 587 Hz)
//   "GPS restored.wav"  two rising beeps (587 Hz then 880 Hz)
// 16-bit PCM, mono, 22,050 samples per second; every beep has 10 ms ramps so
// that it starts and ends without a click. The files are generated at build
// time; nothing is committed but this source.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int32_t kSampleRate = 22050;
constexpr double kAmplitude = 0.5 * 32767.0;
constexpr double kRampSeconds = 0.010;

struct Tone {
    double frequencyHz;    // 0: silence
    double seconds;
};

void AppendTone(std::vector<int16_t>& samples, const Tone& tone)
{
    const auto count = static_cast<int32_t>(tone.seconds * kSampleRate);
    const auto ramp = static_cast<int32_t>(kRampSeconds * kSampleRate);
    for (int32_t i = 0; i < count; ++i) {
        double envelope = 1.0;
        if (i < ramp) envelope = static_cast<double>(i) / ramp;
        if (count - 1 - i < ramp) envelope = static_cast<double>(count - 1 - i) / ramp;
        const double phase = 2.0 * std::numbers::pi * tone.frequencyHz * i / kSampleRate;
        const double value = tone.frequencyHz > 0.0 ? kAmplitude * envelope * std::sin(phase) : 0.0;
        samples.push_back(static_cast<int16_t>(std::lround(value)));
    }
}

void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutU16(std::string& out, uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

// RIFF "WAVE": "fmt " (PCM, 1 channel, 16 bits) and "data".
std::string WaveFile(const std::vector<int16_t>& samples)
{
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    PutU32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    PutU32(out, 16);
    PutU16(out, 1);                                   // PCM
    PutU16(out, 1);                                   // channels
    PutU32(out, kSampleRate);
    PutU32(out, kSampleRate * 2);                     // bytes per second
    PutU16(out, 2);                                   // block align
    PutU16(out, 16);                                  // bits per sample
    out += "data";
    PutU32(out, dataBytes);
    for (int16_t s : samples) PutU16(out, static_cast<uint16_t>(s));
    return out;
}

bool Write(const std::string& folder, const char* name, const std::vector<Tone>& tones)
{
    std::vector<int16_t> samples;
    for (const Tone& tone : tones) AppendTone(samples, tone);
    const std::string path = folder + "/" + name;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    const std::string bytes = WaveFile(samples);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) std::fprintf(stderr, "make-sounds: cannot write %s\n", path.c_str());
    return static_cast<bool>(file);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-sounds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const bool ok = Write(folder, "GPS lost.wav", {{880.0, 0.18}, {0.0, 0.07}, {587.33, 0.30}}) &&
                    Write(folder, "GPS restored.wav", {{587.33, 0.18}, {0.0, 0.07}, {880.0, 0.30}});
    return ok ? 0 : 1;
}

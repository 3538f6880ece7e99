// Sound.cpp: sections: the RIFF reader, the SDL player, the choice of player.
#include "platform/Sound.h"

#include "platform/Display.h"
#include "platform/Log.h"

#include <SDL.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace platform {

// ---- the RIFF reader ------------------------------------------------------------------------

namespace {

constexpr std::size_t kRiffHeaderBytes = 12;     // "RIFF", size, "WAVE"
constexpr std::size_t kChunkHeaderBytes = 8;     // id, size
constexpr uint32_t kMinimumFmtBytes = 16;
constexpr uint16_t kFormatPcm = 1;
constexpr uint32_t kMaximumSampleRate = 192000;

// Builds the value lowest byte first, so neither the host's byte order nor the alignment of p
// matters. The casts come before the shifts: a top byte of 0x80 or more shifted by 24 as a plain
// int would reach the sign bit. The caller must have checked that four bytes are there.
uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

bool FormatPlayable(const WaveFormat& f)
{
    return f.formatTag == kFormatPcm && (f.channels == 1 || f.channels == 2) &&
           (f.bitsPerSample == 8 || f.bitsPerSample == 16) && f.samplesPerSecond >= 1 &&
           f.samplesPerSecond <= kMaximumSampleRate;
}

} // namespace

// Walks the chunks from byte 12 until it meets "data" and stops there, so whatever follows the
// samples is not examined. On false, format may already hold the values of a "fmt " chunk; use it
// only after true.
bool ReadWaveFormat(const uint8_t* bytes, std::size_t size, WaveFormat& format)
{
    format = {};
    if (bytes == nullptr || size < kRiffHeaderBytes) return false;
    if (std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) return false;
    bool haveFmt = false;
    std::size_t at = kRiffHeaderBytes;
    // at never exceeds size, since it starts at 12 with size at least 12 and the check before each
    // step keeps it inside. The unsigned subtraction therefore cannot wrap.
    while (size - at >= kChunkHeaderBytes) {
        const uint8_t* chunk = bytes + at;
        const uint32_t chunkBytes = ReadU32(chunk + 4);
        const std::size_t room = size - at - kChunkHeaderBytes;
        // In a 44-byte image with a 16-byte "fmt " chunk at 12, room is 44 - 12 - 8 = 24, so it
        // fits. The next chunk starts at 36 with room 0: a "data" chunk of 0 bytes passes, one
        // claiming 1 byte fails.
        if (chunkBytes > room) return false;
        const uint8_t* body = chunk + kChunkHeaderBytes;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The reads below reach body + 15, hence the minimum of 16. A longer chunk is accepted
            // and its extra bytes are stepped over.
            if (chunkBytes < kMinimumFmtBytes) return false;
            format.formatTag = ReadU16(body);
            format.channels = ReadU16(body + 2);
            format.samplesPerSecond = ReadU32(body + 4);
            format.bitsPerSample = ReadU16(body + 14);
            haveFmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFmt || !FormatPlayable(format)) return false;
            format.dataOffset = static_cast<uint32_t>(at + kChunkHeaderBytes);
            format.dataBytes = chunkBytes;
            return true;
        }
        // Chunks are padded to an even size; a missing pad byte at the very
        // end ends the walk.
        const std::size_t advance = kChunkHeaderBytes + chunkBytes + (chunkBytes & 1U);
        // A chunk of 5 bytes advances 8 + 5 + 1 = 14. With only 13 bytes left the pad is missing,
        // and as no "data" chunk can follow, the answer is false. "data" itself returned earlier,
        // so its own pad byte is never required.
        if (advance > size - at) return false;
        at += advance;
    }
    return false;
}

bool RecordingSoundPlayer::Play(const uint8_t* bytes, std::size_t size, const WaveFormat&)
{
    // Dropping the oldest before appending keeps the list at 64 at most: the 65th image pushes out
    // the first.
    if (played.size() >= kKeptSounds) played.erase(played.begin());
    played.emplace_back(bytes, bytes + size);
    return true;
}

// ---- the SDL player -------------------------------------------------------------------------

namespace {

// A sound server's socket, an ALSA playback device, or a driver the user
// chose: without any of them SDL's audio start only fills standard error
// with the sound library's complaints.
bool HostHasAudio()
{
    // A variable that is set but empty counts as unset, here and in the two tests below.
    if (const char* driver = std::getenv("SDL_AUDIODRIVER"); driver != nullptr && *driver != '\0') return true;
    if (const char* server = std::getenv("PULSE_SERVER"); server != nullptr && *server != '\0') return true;
    std::error_code error;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
        const std::filesystem::path folder(runtime);
        if (std::filesystem::exists(folder / "pulse" / "native", error) ||
            std::filesystem::exists(folder / "pipewire-0", error))
            return true;
    }
    // With the error code a missing or unreadable /dev/snd ends the loop instead of throwing.
    // rfind from position 0 is a prefix test: "pcmC0D0p" matches, "controlC0" does not.
    for (std::filesystem::directory_iterator entry("/dev/snd", error), end; !error && entry != end;
         entry.increment(error))
        if (entry->path().filename().string().rfind("pcmC", 0) == 0) return true;
    return false;
}

class SdlSoundPlayer final : public SoundPlayer {
public:
    // The device is closed; SDL's audio itself is left to the process's
    // end: its shut-down waits on the sound library's hot-plug thread for
    // up to a minute, which would hold up the program's end.
    ~SdlSoundPlayer() override
    {
        if (m_device != 0) SDL_CloseAudioDevice(m_device);
    }

    bool Play(const uint8_t* bytes, std::size_t size, const WaveFormat&) override
    {
        // SDL takes the length as an int, so larger images are refused, and before audio is
        // started for them.
        if (size > static_cast<std::size_t>(INT32_MAX) || !StartAudio()) return false;
        SDL_AudioSpec spec{};
        Uint8* samples = nullptr;
        Uint32 sampleBytes = 0;
        SDL_RWops* stream = SDL_RWFromConstMem(bytes, static_cast<int>(size));
        // The argument 1 makes SDL close the stream, also when loading fails. A failed load
        // returns before the old device is closed, so the earlier sound plays on.
        if (stream == nullptr || SDL_LoadWAV_RW(stream, 1, &spec, &samples, &sampleBytes) == nullptr) {
            Log(LogLevel::Warning, std::string("sound: SDL cannot read the wave image: ") + SDL_GetError());
            return false;
        }
        // A new sound replaces the one still playing.
        if (m_device != 0) SDL_CloseAudioDevice(m_device);
        // Without a callback the device takes its samples from SDL_QueueAudio, which refuses a
        // device that has one.
        spec.callback = nullptr;
        m_device = SDL_OpenAudioDevice(nullptr, 0, &spec, nullptr, 0);
        bool played = false;
        if (m_device == 0) {
            Log(LogLevel::Warning, std::string("sound: no audio device: ") + SDL_GetError());
        } else if (SDL_QueueAudio(m_device, samples, sampleBytes) != 0) {
            Log(LogLevel::Warning, std::string("sound: cannot queue the samples: ") + SDL_GetError());
        } else {
            // SDL opens a device paused; it starts only now that the samples are queued. If
            // queuing failed, the device stays open and silent until the next Play or the
            // destructor closes it.
            SDL_PauseAudioDevice(m_device, 0);
            played = true;
        }
        // SDL_QueueAudio copied the samples, so they are freed on every path, played or not.
        SDL_FreeWAV(samples);
        return played;
    }

private:
    // At the first sound, once: a host without audio is said in one line
    // and never asked again (the program runs silent).
    bool StartAudio()
    {
        // Both flags are false only before the first attempt, which sets exactly one of them for
        // the life of this player.
        if (m_audioStarted || m_audioUnavailable) return m_audioStarted;
        if (!HostHasAudio()) {
            m_audioUnavailable = true;
            Log(LogLevel::Warning, "sound: no audio device on this host, the program runs silent");
            return false;
        }
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            m_audioUnavailable = true;
            Log(LogLevel::Warning, std::string("sound: SDL audio unavailable, the program runs silent: ") +
                                       SDL_GetError());
            return false;
        }
        m_audioStarted = true;
        return true;
    }

    bool m_audioStarted = false;
    bool m_audioUnavailable = false;
    SDL_AudioDeviceID m_device = 0;
};

// ---- the choice of player ------------------------------------------------------------------

std::mutex g_playerMutex;
// Borrowed, not owned; read and written under g_playerMutex.
SoundPlayer* g_testPlayer = nullptr;

// Call with g_playerMutex held: it guards the creation of sdlPlayer. The display kind is asked at
// each sound, while the SDL player, once made, is kept with its device and flags.
SoundPlayer& DefaultPlayer()
{
    static RecordingSoundPlayer nullPlayer;
    static std::unique_ptr<SdlSoundPlayer> sdlPlayer;
    if (CurrentDisplayKind() != DisplayKind::Sdl) return nullPlayer;
    if (!sdlPlayer) sdlPlayer = std::make_unique<SdlSoundPlayer>();
    return *sdlPlayer;
}

} // namespace

bool PlaySoundFromMemory(const uint8_t* bytes, std::size_t size)
{
    WaveFormat format;
    if (!ReadWaveFormat(bytes, size, format)) {
        Log(LogLevel::Warning, "sound: not a playable wave image (" + std::to_string(size) + " bytes)");
        return false;
    }
    // Held through Play, because the players have no lock of their own: sounds from several
    // threads start one after another.
    std::lock_guard lock(g_playerMutex);
    SoundPlayer& player = g_testPlayer != nullptr ? *g_testPlayer : DefaultPlayer();
    return player.Play(bytes, size, format);
}

std::unique_ptr<SoundPlayer> MakeSdlSoundPlayer()
{
    return std::make_unique<SdlSoundPlayer>();
}

bool SdlLoaderReadsWave(const uint8_t* bytes, std::size_t size)
{
    if (size > static_cast<std::size_t>(INT32_MAX)) return false;
    SDL_RWops* stream = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    if (stream == nullptr) return false;
    SDL_AudioSpec spec{};
    Uint8* samples = nullptr;
    Uint32 sampleBytes = 0;
    if (SDL_LoadWAV_RW(stream, 1, &spec, &samples, &sampleBytes) == nullptr) return false;
    SDL_FreeWAV(samples);
    return true;
}

void SetSoundPlayer(SoundPlayer* player)
{
    // Waits for a PlaySoundFromMemory in progress, so once this returns that function no longer
    // uses the previous test player and its owner may destroy it.
    std::lock_guard lock(g_playerMutex);
    g_testPlayer = player;
}

} // namespace platform

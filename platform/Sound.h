// Sound.h: the handheld's sound player (PlaySound of a .wav image held in
// memory, asynchronously, with no default sound).
//
// Two players behind one call:
//   - SDL2 audio, when the SDL display backend runs: SDL's own WAV loader
//     reads the image from memory, the samples are queued on an audio device
//     opened in the file's format and the call returns at once. A new sound
//     stops the one still playing, as on the device.
//   - the null player otherwise (headless display, tests): plays nothing and
//     records what it was asked to play.
// Before either sees the bytes, ReadWaveFormat checks the RIFF structure; a
// malformed image plays nothing, is logged (Warning) and gives false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// What ReadWaveFormat found: the "fmt " chunk's values and where the "data"
// chunk's samples lie in the image (bytes from its start).
struct WaveFormat {
    uint16_t formatTag = 0;            // 1: PCM
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint16_t bitsPerSample = 0;
    uint32_t dataOffset = 0;
    uint32_t dataBytes = 0;
};

// A RIFF "WAVE" image: 12-byte header, then chunks {4-byte id, 32-bit
// little-endian size, data padded to an even size}. Needs a "fmt " chunk of
// at least 16 bytes before the "data" chunk, PCM with 1 or 2 channels of 8
// or 16 bits, 1 to 192,000 samples per second, and every chunk inside the
// image (the RIFF size may claim less or more than the image holds; the
// image's own size bounds the walk). False for anything else.
bool ReadWaveFormat(const uint8_t* bytes, std::size_t size, WaveFormat& format);

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // A checked image; returns without waiting for the sound to end. The
    // bytes belong to the caller and may be freed once this returns.
    virtual bool Play(const uint8_t* bytes, std::size_t size, const WaveFormat& format) = 0;
};

// The null player: keeps a copy of the last kKeptSounds images it was given
// (oldest first), so a long headless run does not grow without end.
class RecordingSoundPlayer final : public SoundPlayer {
public:
    static constexpr std::size_t kKeptSounds = 64;
    bool Play(const uint8_t* bytes, std::size_t size, const WaveFormat& format) override;
    std::vector<std::vector<uint8_t>> played;
};

// The SDL2 audio player on its own (tests run it on SDL's "dummy" audio
// driver, SDL_AUDIODRIVER=dummy).
std::unique_ptr<SoundPlayer> MakeSdlSoundPlayer();

// Plays the image with the player in force: false when it is malformed or
// the player could not play it (both logged).
bool PlaySoundFromMemory(const uint8_t* bytes, std::size_t size);

// Whether SDL's own WAV loader reads the image (the SDL player's first
// step); for checking the program's sound files without an audio device.
bool SdlLoaderReadsWave(const uint8_t* bytes, std::size_t size);

// Test seam: every sound goes to `player` while it is set (null: back to the
// default choice above). The caller keeps ownership.
void SetSoundPlayer(SoundPlayer* player);

} // namespace platform

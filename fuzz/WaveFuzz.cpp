// Fuzz target of the wave reader in front of the sound player: any bytes go
// through ReadWaveFormat and, as a CWaveSound, to the recording player. An
// accepted image must have its samples inside the bytes given.
#include "QvLibC/Base/QvWaveSound.h"
#include "platform/Sound.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static platform::RecordingSoundPlayer player;
    platform::SetSoundPlayer(&player);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::WaveFormat format;
    if (platform::ReadWaveFormat(data, size, format) &&
        (format.dataOffset > size || format.dataBytes > size - format.dataOffset))
        std::abort();
    CWaveSound sound;
    sound.SetData(data, static_cast<int32_t>(std::min<size_t>(size, 1 << 20)));
    sound.Play();
    return 0;
}

// QvWaveSound.h: a sound file held in memory with its enabled flag.
//
// The shell loads its sounds ("GPS lost.wav", "GPS restored.wav", the AIS
// alarm) from the program's "Sounds\" folder once; the GPS device and the
// AIS target list play them. The whole RIFF wave file is kept and handed to
// the platform's sound player from memory, asynchronously, with no default
// sound (platform/Sound.h).
#pragma once

#include "QvLibC/Base/QvByteBuffer.h"
#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStr.h"

#include <cstdint>

class CWaveSound : public CObject {
public:
    CWaveSound() = default;
    CWaveSound(const CWaveSound&) = delete;
    CWaveSound& operator=(const CWaveSound&) = delete;

    // The whole file at the device path (LoadFileToBuffer); error: its code,
    // and the sound is left without data.
    void Load(const CStr& path, int32_t& error);
    // A copy of an image already in memory (tests, generated sounds).
    void SetData(const uint8_t* bytes, int32_t size);

    bool HasData() const { return m_file.data != nullptr && m_file.size > 0; }
    const uint8_t* Data() const { return m_file.data; }
    int32_t Size() const { return m_file.size; }

    // Plays when it holds data and is enabled; false when nothing was handed
    // to the player or the player refused the image (logged there).
    bool Play() const;

    bool Enabled = true;

private:
    CByteBuffer m_file;
};

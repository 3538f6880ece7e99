/*
 * Holds one sound file in an owned buffer, filled from a path or from copied bytes, and plays it
 * from memory.
 */
#include "QvLibC/Base/QvWaveSound.h"

#include "QvLibC/Base/QvLoadFileToBuffer.h"
#include "platform/Sound.h"

#include <cstring>

void CWaveSound::Load(const CStr& path, int32_t& error)
{
    LoadFileToBuffer(m_file, path, error);
}

void CWaveSound::SetData(const uint8_t* bytes, int32_t size)
{
    // The fields are reset before allocating, so a throw leaves an empty sound, not a dangling
    // pointer.
    MemFree(m_file.data);
    m_file.data = nullptr;
    m_file.size = 0;
    if (bytes == nullptr || size <= 0) return;
    auto* copy = static_cast<uint8_t*>(AllocOrThrow(size));
    std::memcpy(copy, bytes, static_cast<std::size_t>(size));
    m_file.data = copy;
    m_file.size = size;
}

bool CWaveSound::Play() const
{
    if (!Enabled || !HasData()) return false;
    return platform::PlaySoundFromMemory(m_file.data, static_cast<std::size_t>(m_file.size));
}

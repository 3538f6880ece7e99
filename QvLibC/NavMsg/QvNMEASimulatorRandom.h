// QvNMEASimulatorRandom.h: the simulator's pseudo-random numbers.
//
// A linear congruential generator of the handheld runtime's kind (x = x *
// 214013 + 2531011, the 15 bits 16..30 of x per draw), so that a seed gives
// one fixed sequence: tests seed it and get the same GPS drift and the same
// spoiled checksums on every run. Not for anything that needs secrecy.
#pragma once

#include <cstdint>

class CNMEASimulatorRandom {
public:
    static constexpr uint32_t kDefaultSeed = 1;

    explicit CNMEASimulatorRandom(uint32_t seed = kDefaultSeed) : m_state(seed) {}

    void Seed(uint32_t seed) { m_state = seed; }

    // 0 .. 32767.
    uint32_t Next15()
    {
        m_state = m_state * 214013U + 2531011U;
        return (m_state >> 16) & 0x7FFFU;
    }
    // 0 .. 2^31 - 1, from three draws.
    uint32_t Next31()
    {
        const uint32_t high = Next15();
        const uint32_t middle = Next15();
        const uint32_t low = Next15();
        return high << 16 | middle << 1 | (low & 1U);
    }
    // Uniform in [0, 1): (first << 15 | second) / 2^30, cut to the 24 bits a
    // float holds exactly (rounding 30 bits could give 1.0).
    float Uniform()
    {
        const uint32_t first = Next15();
        const uint32_t second = Next15();
        return static_cast<float>((first << 15 | second) >> 6) / 16777216.0F;
    }
    // -1 or +1, evenly.
    float Sign() { return (Next15() & 0x4000U) != 0 ? 1.0F : -1.0F; }

private:
    uint32_t m_state;
};

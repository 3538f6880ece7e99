// Faulting.h: real processor faults for tests of the fault handling. The
// address goes through a volatile read so that the compiler neither warns
// about nor removes an access it can see is invalid.
#pragma once

#include <cstdint>

// The address the fault tests touch: below every mapping, so any access faults.
inline constexpr uintptr_t kFaultAddress = 0x10;

inline void WriteAt(uintptr_t address)
{
    volatile uintptr_t opaque = address;
    *reinterpret_cast<volatile int*>(opaque) = 1;
}

inline int ReadAt(uintptr_t address)
{
    volatile uintptr_t opaque = address;
    return *reinterpret_cast<volatile int*>(opaque);
}

// The undefined-behaviour sanitizer would report the division itself; the
// processor must see it.
__attribute__((no_sanitize_undefined)) inline int DivideByZero()
{
    volatile int zero = 0;
    volatile int result = 7 / zero;
    return result;
}

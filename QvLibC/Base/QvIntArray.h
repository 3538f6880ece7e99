// QvIntArray.h: a growable array of unsigned 32-bit integers (port numbers,
// baud rates).
#pragma once

#include "QvLibC/Base/QvGrowableArray.h"

#include <cstdint>

class CIntArray : public CGrowableArray<uint32_t> {
public:
    // Count 0, array released, capacity 0.
    void Free() { SetCapacity(0); }
};

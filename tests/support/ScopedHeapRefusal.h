// ScopedHeapRefusal.h: makes the system heap refuse the next N requests for
// as long as the object lives, to drive out-of-memory paths.
#pragma once

#include "platform/Memory.h"

#include <cstddef>

class ScopedHeapRefusal {
public:
    explicit ScopedHeapRefusal(int refusals) : m_remaining(refusals)
    {
        platform::SetAllocationRefusal(&Refuse, this);
    }
    ~ScopedHeapRefusal() { platform::SetAllocationRefusal(nullptr, nullptr); }
    ScopedHeapRefusal(const ScopedHeapRefusal&) = delete;
    ScopedHeapRefusal& operator=(const ScopedHeapRefusal&) = delete;

    void RefuseMore(int refusals) { m_remaining += refusals; }
    int Refused() const { return m_refused; }

private:
    static bool Refuse(void* context, std::size_t)
    {
        auto* self = static_cast<ScopedHeapRefusal*>(context);
        if (self->m_remaining == 0) return false;
        --self->m_remaining;
        ++self->m_refused;
        return true;
    }

    int m_remaining;
    int m_refused = 0;
};

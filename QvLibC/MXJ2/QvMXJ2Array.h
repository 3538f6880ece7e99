// QvMXJ2Array.h: the owning arrays {count, items} of the chart information
// (levels, tile index entries, working tile records).
//
// Items are plain records on the private heap. Resizing to another count
// frees the old items and allocates the new count, uninitialised (no storage
// for a count of 0); resizing to the same count keeps the storage and the
// items. A count whose bytes pass what the private heap can give (2^31 - 1)
// is refused with ErrOutOfMemory and leaves the array empty, as does a
// refused allocation: a chart file's counts are outside input.
#pragma once

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvHeap.h"
#include "QvLibC/Base/QvObject.h"

#include <cstdint>
#include <limits>
#include <type_traits>

template <typename T>
class CMXJ2Array : public CObject {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    CMXJ2Array() = default;
    CMXJ2Array(const CMXJ2Array&) = delete;
    CMXJ2Array& operator=(const CMXJ2Array&) = delete;
    ~CMXJ2Array() override { MemFree(m_items); }

    uint32_t Count() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    // Index access is not checked: 0..Count()-1 is the caller's contract.
    T& operator[](uint32_t index) { return m_items[index]; }
    const T& operator[](uint32_t index) const { return m_items[index]; }
    T* begin() { return m_items; }
    T* end() { return m_items + m_count; }
    const T* begin() const { return m_items; }
    const T* end() const { return m_items + m_count; }

    // True when the array now holds `count` items; false with ErrOutOfMemory
    // (the array then is empty).
    bool Resize(uint32_t count, int32_t& error)
    {
        error = ErrNone;
        if (count == m_count) return true;
        Free();
        if (count == 0) return true;
        if (count > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) / sizeof(T)) {
            error = ErrOutOfMemory;
            return false;
        }
        void* block = CHeap::Alloc(GlobalHeap, static_cast<int32_t>(count * sizeof(T)));
        if (block == nullptr) {
            error = ErrOutOfMemory;
            return false;
        }
        m_items = static_cast<T*>(block);
        m_count = count;
        return true;
    }

    void Free()
    {
        MemFree(m_items);
        m_items = nullptr;
        m_count = 0;
    }

private:
    uint32_t m_count = 0;
    T* m_items = nullptr;
};

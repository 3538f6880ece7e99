// QvScreenItemArray.h: a growable array of screen items, the places where a
// layer drew something that the hit tests look for again. The AIS layer
// appends one record per target it draws (x, y of its symbol, the target's
// identifier) and empties the array before each paint of the layer.
//
// Capacity and count are kept apart: capacity grows by 4 below 9 records, by
// 16 up to 64, then by a quarter (100 -> 125), as every list of the library.
// Records gained by a growth, and records between an old and a larger new
// count, are zero.
//
// x, y: view pixels, centres at whole numbers, y down. User-interface thread
// only.
#pragma once

#include "QvLibC/Base/QvObject.h"

#include <cstdint>
#include <vector>

struct CScreenItem {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t identifier = 0;   // AIS targets: the target's identifier
};

class CScreenItemArray : public CObject {
public:
    static constexpr int32_t kInitialCapacity = 100;

    CScreenItemArray() { SetCapacity(kInitialCapacity); }
    ~CScreenItemArray() override { Free(); }
    CScreenItemArray(const CScreenItemArray&) = delete;
    CScreenItemArray& operator=(const CScreenItemArray&) = delete;

    int32_t Capacity() const { return int32_t(m_items.size()); }
    int32_t Count() const { return m_count; }
    // 0 <= index < Capacity().
    const CScreenItem& operator[](int32_t index) const { return m_items[size_t(index)]; }
    CScreenItem& operator[](int32_t index) { return m_items[size_t(index)]; }

    // Storage for n records (n below 0 counts as 0); the count is cut to n.
    // Nothing happens when n is the capacity already.
    void SetCapacity(int32_t n);
    // One growth step (see above).
    void Grow();
    // Beyond the capacity the capacity becomes n first; records between the
    // old and the new count are zeroed.
    void SetCount(int32_t n);
    // Count 0, storage kept.
    void Clear() { m_count = 0; }
    // Grows when full, then writes the record at Count() and counts it.
    void Append(const CScreenItem& item);
    // Count 0, storage released, capacity 0.
    void Free();

    // The capacity after one growth step from `capacity`.
    static int32_t NextCapacity(int32_t capacity);

private:
    std::vector<CScreenItem> m_items;   // size() is the capacity
    int32_t m_count = 0;
};

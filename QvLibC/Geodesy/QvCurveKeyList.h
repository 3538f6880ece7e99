// QvCurveKeyList.h: the keys of an interpolated curve, in ascending x with no
// two keys of equal x. The list owns and deletes its keys. It is a sorted
// list keyed by x, so the binary search that finds a key is the same one
// that places a new key.
#pragma once

#include "QvLibC/Base/QvPtrList.h"
#include "QvLibC/Geodesy/QvCurveKey.h"

class CCurveKeyList : public CPtrList<CCurveKey> {
public:
    CCurveKeyList()
        : CPtrList(ListOrder::Sorted, CompareX, 1, ListOwnership::Owns, ListDuplicates::Refuse)
    {
    }

    // Deletes every key and releases the array.
    void Free() { SetCapacity(0); }

private:
    // Orders by x; `key` is a CCurveKey too (the one being added, or a probe
    // holding the x searched for). A NaN x is never equal and sorts before
    // every key.
    static int32_t CompareX(const CCurveKey* item, const void* key)
    {
        const double x = static_cast<const CCurveKey*>(key)->x;
        if (item->x < x) return -1;
        return item->x == x ? 0 : 1;
    }
};

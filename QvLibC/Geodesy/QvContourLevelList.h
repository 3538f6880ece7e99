// QvContourLevelList.h: the levels a contour builder has built, in the order
// they were built. The list owns and deletes them.
#pragma once

#include "QvLibC/Base/QvPtrList.h"
#include "QvLibC/Geodesy/QvContourLevel.h"

class CContourLevelList : public CPtrList<CContourLevel> {
public:
    CContourLevelList()
        : CPtrList(ListOrder::Unsorted, nullptr, 1, ListOwnership::Owns, ListDuplicates::Allow)
    {
    }

    // Deletes every level and releases the array.
    void Free() { SetCapacity(0); }
};

// QvAisAtoN.h: an aid to navigation (kind 2) with its extent circle.
#pragma once

#include "QvLibC/Nav/QvAisTarget.h"

class CAisAtoN : public CAisTarget {
public:
    CAisAtoN(CAisTargetList* list, uint32_t mmsi);
    void ApplyReport(const CAisAtoNReport& r, int64_t t);
    void SetDimensions(const CAisDimensions& d);

    int32_t aidType = 0;
    CPoint2F offset;                     // across (to starboard), along (to the stern), metres
    float halfSize = 0.0f;               // metres
    int32_t offPosition = 2;             // 0 on position, 1 off, 2 not applicable
    int32_t virtualAid = 2;              // 0, 1; 2 until reported
};

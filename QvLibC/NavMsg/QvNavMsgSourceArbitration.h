// QvNavMsgSourceArbitration.h: the rule by which an input device takes a
// value from one of several sentences that carry the same quantity.
//
// The tracker records the reception; a source that is not the current one
// must be clearly faster (its smoothed interval below `factor` times the
// current source's effective interval, which grows while that one is silent).
// When the value is taken, the source becomes current. Stamps: counter ticks.
#pragma once

#include "QvLibC/NavMsg/QvNavMsgDataAge.h"

#include <cstdint>

// What a measured value holds while it is not valid.
constexpr float kNavMsgNoValue = -9999.0F;

inline bool NavMsgTakeFromSource(CNavMsgDataAge& tracker, int32_t source, int64_t stamp, float factor)
{
    int64_t interval = -1;
    int64_t currentInterval = -1;
    bool isCurrent = false;
    tracker.Update(source, stamp, interval, currentInterval, isCurrent);
    if (!isCurrent && !CNavMsgDataAge::IsFasterSource(interval, currentInterval, factor)) return false;
    tracker.SetCurrentSource(source);
    return true;
}

// The setter rule of every measured value: a change of validity is stored (an
// invalid value holds kNavMsgNoValue); while valid the stamp is stored and a
// different value replaces the held one. True when the value or its validity
// changed (the device then sets its change bit). Angles come wrapped.
inline bool NavMsgSetMeasured(float& held, bool& heldValid, int64_t& heldStamp, float value, bool valid,
                              int64_t stamp)
{
    bool changed = false;
    if (heldValid != valid) {
        heldValid = valid;
        if (!valid) held = kNavMsgNoValue;
        changed = true;
    }
    if (!valid) return changed;
    heldStamp = stamp;
    if (value != held) {
        held = value;
        changed = true;
    }
    return changed;
}

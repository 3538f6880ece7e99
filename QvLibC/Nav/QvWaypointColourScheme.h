// QvWaypointColourScheme.h: what the waypoint model needs of the display's
// colour scheme (day and night mode), as a narrow seam.
//
// The toolkit's colour scheme keeps a list of registered colours (each a
// 0xAARRGGBB word that it dims while night mode is on and restores when it
// is unregistered) and calls mode-change callbacks on the user-interface
// thread. The waypoint manager and its types talk to it only through this
// interface, so the model works (in day mode) without a display and tests
// can switch modes. The toolkit's scheme plugs in with an adapter.
#pragma once

#include "QvLibC/Base/QvCallback.h"

#include <cstdint>

class CBmp32;

class CWaypointColourScheme {
public:
    using ModeCallback = CCallback<void()>;

    virtual ~CWaypointColourScheme() = default;

    virtual bool IsNightMode() const = 0;
    // Night mode: R, G and B of every pixel times the dim factor / 256,
    // alpha kept. Day mode: nothing.
    virtual void DimBitmap(CBmp32& bitmap) const = 0;
    // The colour is remembered with its value now and, in night mode, dimmed
    // at once; unregistering writes the remembered value back.
    virtual void RegisterColour(uint32_t& colour) = 0;
    virtual void UnregisterColour(uint32_t& colour) = 0;
    // Called after every change between day and night mode.
    virtual void AddModeCallback(ModeCallback callback) = 0;
    // Removes a callback equal to this one (the same object and member).
    virtual void RemoveModeCallback(ModeCallback callback) = 0;
};

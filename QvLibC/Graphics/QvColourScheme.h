// QvColourScheme.h: the day and night colours of the whole program.
//
// Night mode darkens every colour of the user interface to a fraction of its
// day value: the system colours, colour variables registered here, colour
// entries with a fixed day value, and whatever the registered mode callbacks
// recolour themselves (the tile manager, the chart viewer). The scheme keeps
// the day values so that day mode puts them back.
//
// Dimming rule, factor f out of 256 (128 = half brightness): each of the
// three low bytes b of a colour becomes (b x f) / 256, truncated. Colour
// variables and bitmap pixels keep their top (alpha) byte; system colours
// and colour entries get top byte 0.
//
// The program runs in day mode from start to end; the registrations are
// still made and the dimming applies whenever the night flag is set. One
// global instance (ColourScheme), made by InitColourScheme at library
// start-up. User-interface thread only; DimBitmap reads only the flag and the
// factor.
#pragma once

#include "QvLibC/Base/QvCallback.h"
#include "QvLibC/Base/QvGrowableArray.h"
#include "QvLibC/Base/QvObject.h"
#include "platform/SystemColours.h"

#include <cstdint>

class CBmp32;

class CColourScheme : public CObject {
public:
    // Called with the scheme and the mode after every SetMode.
    using ModeListener = CCallback<void(CColourScheme& scheme, int32_t mode)>;
    static constexpr int32_t kModeDay = 1;
    static constexpr int32_t kModeNight = 2;
    static constexpr uint32_t kDefaultDimFactor = 128;

    // Enters every system colour the platform has (indices 0..28) in
    // increasing order.
    CColourScheme();
    // In night mode: back to day first.
    ~CColourScheme() override;
    CColourScheme(const CColourScheme&) = delete;
    CColourScheme& operator=(const CColourScheme&) = delete;

    // A colour variable (0xAARRGGBB or 0x00BBGGRR) whose day value the scheme
    // saves; dimmed at once in night mode.
    void RegisterColour(uint32_t* address);
    // Restores and forgets the latest registration of the address; nothing
    // when there is none.
    void UnregisterColour(uint32_t* address);
    // A variable whose current value is its day value; not dimmed at once.
    void AddColourEntry(uint32_t* address);
    void UnregisterColourEntry(uint32_t* address);
    void AddCallback(ModeListener listener);
    // Removes the latest listener equal to this one (the same object and
    // member); nothing when none.
    void RemoveCallback(ModeListener listener);

    // In night mode every pixel of the bitmap dimmed (alpha kept); nothing in
    // day mode.
    void DimBitmap(CBmp32& bitmap) const;
    // Recolours for mode 2 (night) or 1 (day), then calls every callback in
    // order. The night flag is the caller's: set it, then SetMode(2); clear
    // it, then SetMode(1). Other modes recolour nothing.
    void SetMode(int32_t mode);

    bool NightMode() const { return m_nightMode; }
    void SetNightMode(bool night) { m_nightMode = night; }
    uint32_t DimFactor() const { return m_dimFactor; }
    void SetDimFactor(uint32_t factor) { m_dimFactor = factor; }

    // The three low bytes of `value` scaled by factor / 256; the top byte kept.
    static uint32_t Dim(uint32_t value, uint32_t factor);

    int32_t ColourCount() const { return m_colours.Count(); }
    int32_t CallbackCount() const { return m_callbacks.Count(); }
    int32_t SystemColourCount() const { return m_systemColourCount; }

private:
    struct SavedColour {
        uint32_t* address;
        uint32_t dayValue;
    };

    void SetNight();
    void SetDay();

    CGrowableArray<SavedColour> m_colours;
    CGrowableArray<SavedColour> m_entries;
    bool m_nightMode = false;
    uint32_t m_dimFactor = kDefaultDimFactor;
    CGrowableArray<ModeListener> m_callbacks;
    int32_t m_systemColourCount = 0;
    int32_t m_systemIndices[platform::kSystemColourCount] = {};
    uint32_t m_systemSaved[platform::kSystemColourCount] = {};
};

// The one scheme, between InitColourScheme and the library shut-down.
extern CColourScheme* ColourScheme;

// Start-up slot InitColourScheme: registers the teardown, makes the scheme.
void InitColourScheme();

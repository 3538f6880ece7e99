/*
 * Switches the program between day and night colours by writing through registered pointers.
 * Registration pairs an address with the value it holds at that moment; a night switch writes the
 * dimmed saved value there, a day switch writes the saved value back, and the listeners run after
 * either. A variable must therefore outlive its registration, since unregistering writes through
 * the pointer too.
 */
#include "QvLibC/Graphics/QvColourScheme.h"

#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Graphics/QvBmp32.h"


CColourScheme* ColourScheme = nullptr;

namespace {

void ReleaseColourScheme()
{
    // The destructor may call SetMode and so the listeners, which still find the global pointer
    // set; it is cleared only afterwards.
    delete ColourScheme;
    ColourScheme = nullptr;
}

} // namespace

void InitColourScheme()
{
    RegisterExitProcedure(&ReleaseColourScheme);
    ColourScheme = new CColourScheme();
}

CColourScheme::CColourScheme()
{
    for (int32_t index = 0; index < platform::kSystemColourCount; ++index) {
        uint32_t colour = 0;
        if (!platform::GetSystemColour(index, colour)) continue;
        // Packs the colours that could be read: if index 1 fails, slot 1 holds index 2, and both
        // arrays stay parallel.
        m_systemIndices[m_systemColourCount] = index;
        m_systemSaved[m_systemColourCount] = colour;
        ++m_systemColourCount;
    }
}

CColourScheme::~CColourScheme()
{
    if (m_nightMode) {
        // Cleared first, so that listeners called by SetMode already see day mode.
        m_nightMode = false;
        SetMode(kModeDay);
    }
}

uint32_t CColourScheme::Dim(uint32_t value, uint32_t factor)
{
    // With factor 128, 0xFF804020 becomes 0xFF402010. Factors up to 256 keep each product within
    // its byte.
    const uint32_t b0 = (value & 0xFF) * factor / 256;
    const uint32_t b1 = ((value >> 8) & 0xFF) * factor / 256;
    const uint32_t b2 = ((value >> 16) & 0xFF) * factor / 256;
    return (value & 0xFF000000u) | (b2 << 16) | (b1 << 8) | b0;
}

void CColourScheme::RegisterColour(uint32_t* address)
{
    // The day value must be saved before the next line darkens the variable.
    m_colours.Add({address, *address});
    if (m_nightMode) *address = Dim(*address, m_dimFactor);
}

void CColourScheme::UnregisterColour(uint32_t* address)
{
    for (int32_t i = m_colours.Count() - 1; i >= 0; --i) {
        if (m_colours[i].address != address) continue;
        *address = m_colours[i].dayValue;
        m_colours.RemoveAt(i);
        return;
    }
}

void CColourScheme::AddColourEntry(uint32_t* address)
{
    m_entries.Add({address, *address});
}

void CColourScheme::UnregisterColourEntry(uint32_t* address)
{
    for (int32_t i = m_entries.Count() - 1; i >= 0; --i) {
        if (m_entries[i].address != address) continue;
        *address = m_entries[i].dayValue;
        m_entries.RemoveAt(i);
        return;
    }
}

void CColourScheme::AddCallback(ModeListener listener)
{
    m_callbacks.Add(listener);
}

void CColourScheme::RemoveCallback(ModeListener listener)
{
    for (int32_t i = m_callbacks.Count() - 1; i >= 0; --i) {
        if (m_callbacks[i] == listener) {
            m_callbacks.RemoveAt(i);
            return;
        }
    }
}

void CColourScheme::DimBitmap(CBmp32& bitmap) const
{
    // Works in place on the current pixels, so a second call darkens again: 200, 100, 50.
    if (!m_nightMode) return;
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        uint32_t* row = bitmap.Row(y);
        for (int32_t x = 0; x < bitmap.Width(); ++x) row[x] = Dim(row[x], m_dimFactor);
    }
}

void CColourScheme::SetMode(int32_t mode)
{
    if (mode == kModeNight) SetNight();
    else if (mode == kModeDay) SetDay();
    // A listener may remove itself: walk by index against the live count,
    // calling a copy.
    for (int32_t i = 0; i < m_callbacks.Count(); ++i) {
        const ModeListener listener = m_callbacks[i];
        listener(*this, mode);
    }
}

void CColourScheme::SetNight()
{
    uint32_t dimmed[platform::kSystemColourCount];
    for (int32_t i = m_systemColourCount - 1; i >= 0; --i) {
        // Read again at each switch, so day mode restores the system colours as they stood just
        // before dimming, not as they were at construction.
        platform::GetSystemColour(m_systemIndices[i], m_systemSaved[i]);
        dimmed[i] = Dim(m_systemSaved[i], m_dimFactor) & 0x00FFFFFFu;
    }
    platform::SetSystemColours(m_systemColourCount, m_systemIndices, dimmed);
    // Starts from the day value, not the current one, so repeating night mode leaves 200 at 100.
    for (int32_t i = m_colours.Count() - 1; i >= 0; --i) {
        *m_colours[i].address = Dim(m_colours[i].dayValue, m_dimFactor);
    }
    for (int32_t i = m_entries.Count() - 1; i >= 0; --i) {
        *m_entries[i].address = Dim(m_entries[i].dayValue, m_dimFactor) & 0x00FFFFFFu;
    }
}

void CColourScheme::SetDay()
{
    platform::SetSystemColours(m_systemColourCount, m_systemIndices, m_systemSaved);
    // Where an address is registered twice, the backward walk writes the oldest saved value last,
    // and that one stands.
    for (int32_t i = m_colours.Count() - 1; i >= 0; --i) *m_colours[i].address = m_colours[i].dayValue;
    for (int32_t i = m_entries.Count() - 1; i >= 0; --i) *m_entries[i].address = m_entries[i].dayValue;
}

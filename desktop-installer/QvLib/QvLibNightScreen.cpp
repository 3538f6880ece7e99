/*
 * Darkens bitmap pixels in place and keeps the night-mode switch with its list of listeners. The
 * two conversions share DimRows and differ in the format they accept and the bytes per pixel. They
 * do not look at the switch, so the caller decides when to convert.
 */
#include "desktop-installer/QvLib/QvLibNightScreen.h"

#include <algorithm>

namespace qvlib {
namespace {

struct FormatBits {
    int32_t code;
    int32_t bits;
};
constexpr FormatBits kFormatBits[] = {{0, 1}, {2, 4}, {3, 8}, {4, 15}, {6, 16}, {7, 24}, {8, 32}};

// Truncates, so 255 becomes 127 and 1 becomes 0. Converting the same pixels twice dims them twice:
// 200, 100, 50.
uint8_t Dim(uint8_t value)
{
    return static_cast<uint8_t>(value * NightScreen::kNightDimFactor / 256);
}

// Dims the first three bytes of every pixel of `bytesPerPixel` bytes.
void DimRows(uint8_t* firstRow, const BitmapDescription& description, int32_t bytesPerPixel)
{
    if (firstRow == nullptr || description.width <= 0 || description.height <= 0) return;
    for (int32_t y = 0; y < description.height; ++y) {
        // Widened before multiplying, so the offset of a late row in a large bitmap does not
        // overflow 32 bits.
        uint8_t* pixel = firstRow + static_cast<std::ptrdiff_t>(y) * description.pitch;
        for (int32_t x = 0; x < description.width; ++x, pixel += bytesPerPixel) {
            pixel[0] = Dim(pixel[0]);
            pixel[1] = Dim(pixel[1]);
            pixel[2] = Dim(pixel[2]);
        }
    }
}

} // namespace

int32_t CalcPitch(int32_t width, int32_t bitCount, int32_t alignBits)
{
    const int64_t bits = static_cast<int64_t>(width) * bitCount;
    // Rounds up to whole units: 5 pixels of 24 bits are 120 bits, padded to 128 for an alignment
    // of 32, which is 16 bytes.
    return static_cast<int32_t>((bits + alignBits - 1) / alignBits * alignBits / 8);
}

int32_t PixelGetBitCount(int32_t formatCode)
{
    for (const FormatBits& row : kFormatBits)
        if (row.code == formatCode) return row.bits;
    return 0;
}

void NightScreen::ConvertPixels32(uint8_t* firstRow, const BitmapDescription& description) const
{
    if (description.formatCode == kFormatCode32) DimRows(firstRow, description, 4);
}

void NightScreen::ConvertPixels24(uint8_t* firstRow, const BitmapDescription& description) const
{
    if (description.formatCode == kFormatCode24) DimRows(firstRow, description, 3);
}

void NightScreen::RegisterChangeCallback(ChangeCallback callback, void* context)
{
    m_listeners.push_back({callback, context});
}

// Removes one matching registration, so a pair registered twice has to be removed twice. An
// unknown pair changes nothing.
void NightScreen::UnregisterChangeCallback(ChangeCallback callback, void* context)
{
    const auto found = std::find_if(m_listeners.begin(), m_listeners.end(), [&](const Listener& listener) {
        return listener.callback == callback && listener.context == context;
    });
    if (found != m_listeners.end()) m_listeners.erase(found);
}

void NightScreen::SetNightModeActive(bool active)
{
    if (active == m_active) return;
    // Set before the calls, so a callback that asks NightModeActive gets the new state.
    m_active = active;
    // A copy lets callbacks register or unregister without disturbing the loop; one removed during
    // the round is still called in it.
    const std::vector<Listener> listeners = m_listeners;
    for (const Listener& listener : listeners) listener.callback(listener.context, active ? kMakeNightCopies : kRestore);
}

NightScreen* GetNightScreen()
{
    static NightScreen screen;
    return &screen;
}

} // namespace qvlib

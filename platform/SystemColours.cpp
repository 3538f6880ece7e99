#include "platform/SystemColours.h"

#include <array>
#include <mutex>

namespace platform {
namespace {

// The device's default scheme, by index: scroll bar, background, active and
// inactive caption, menu, window, frame, menu text, window text, caption
// text, borders, application workspace, highlight and its text, button face
// and shadow, grey text, button text, inactive caption text, 3-D highlight,
// dark shadow and light, tooltip text and background, and the rest.
constexpr std::array<uint32_t, kSystemColourCount> kDefaults = {
    0x00C8D0D4, 0x00A56E3A, 0x00800000, 0x00808080, 0x00FFFFFF, 0x00FFFFFF, 0x00000000, 0x00000000,
    0x00000000, 0x00FFFFFF, 0x00C8D0D4, 0x00C8D0D4, 0x00808080, 0x00800000, 0x00FFFFFF, 0x00C8D0D4,
    0x00808080, 0x00808080, 0x00000000, 0x00C8D0D4, 0x00FFFFFF, 0x00404040, 0x00C8D0D4, 0x00000000,
    0x00E1FFFF, 0x00C0C0C0, 0x00800000, 0x00FFFFFF, 0x00C8D0D4};

std::mutex g_mutex;
std::array<uint32_t, kSystemColourCount> g_colours = kDefaults;

} // namespace

bool GetSystemColour(int32_t index, uint32_t& colour)
{
    if (index < 0 || index >= kSystemColourCount) return false;
    std::lock_guard<std::mutex> lock(g_mutex);
    colour = g_colours[size_t(index)];
    return true;
}

void SetSystemColours(int32_t count, const int32_t* indices, const uint32_t* colours)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    for (int32_t i = 0; i < count; ++i) {
        if (indices[i] >= 0 && indices[i] < kSystemColourCount) g_colours[size_t(indices[i])] = colours[i];
    }
}

void ResetSystemColours()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_colours = kDefaults;
}

} // namespace platform

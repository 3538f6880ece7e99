// SystemColours.h: the handheld's system colours (window, text, highlight,
// ...), indices 0 to 28, as colour values 0x00BBGGRR.
//
// The colour scheme reads them all at start and sets them all at once when
// it dims the screen for the night; the toolkit's drawing reads them. The
// values live in the process (the device keeps them in its window system);
// they start as the device's defaults on every run.
#pragma once

#include <cstdint>

namespace platform {

constexpr int32_t kSystemColourCount = 29;

// False for an index the system does not have (outside 0..28).
bool GetSystemColour(int32_t index, uint32_t& colour);
// Sets `count` colours at once; indices the system lacks are skipped.
void SetSystemColours(int32_t count, const int32_t* indices, const uint32_t* colours);
// Puts every colour back to its default (tests).
void ResetSystemColours();

} // namespace platform

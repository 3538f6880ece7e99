// QvLibNightScreen.h: the runtime layer's night-screen object, which
// recolours pixels for a dark display and tells its listeners when night
// mode changes.
//
// Night mode follows the program settings file (ProgramSettingsPath,
// QvLibApplication.h): [Display] NightScreen=1 turns it on, anything else
// or no file leaves it off (the default). InitApplication reads it.
//
// The conversion is the handheld's dimming rule: each of blue, green and
// red becomes (value x kNightDimFactor) / 256, truncated; alpha is kept.
// Pixels are in the desktop's bitmap byte order (blue, green, red, and
// alpha for 32 bits); rows follow each other at the description's pitch
// from the first row in memory.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace qvlib {

// A bitmap as the conversions see it.
struct BitmapDescription {
    int32_t formatCode = 0;        // 1-bit 0, 4-bit 2, 8-bit 3, 15-bit 4, 16-bit 6, 24-bit 7, 32-bit 8
    int32_t pitch = 0;             // bytes from one row to the next
    int32_t width = 0;
    int32_t height = 0;
    int32_t reserved = -1;
};

constexpr int32_t kFormatCode24 = 7;
constexpr int32_t kFormatCode32 = 8;

// Bytes of a row of `width` pixels of `bitCount` bits, padded to a multiple
// of `alignBits` bits.
int32_t CalcPitch(int32_t width, int32_t bitCount, int32_t alignBits);
// Bits of a pixel of the format code (0 for an unknown code).
int32_t PixelGetBitCount(int32_t formatCode);

class NightScreen {
public:
    static constexpr uint32_t kNightDimFactor = 128;
    // What a change callback is told.
    enum ChangeKind : int32_t { kConvertAgain = 0, kRestore = 1, kMakeNightCopies = 2 };
    using ChangeCallback = void (*)(void* context, int32_t kind);

    // In place; a description that is not 32-bit (or 24-bit) changes
    // nothing.
    void ConvertPixels32(uint8_t* firstRow, const BitmapDescription& description) const;
    void ConvertPixels24(uint8_t* firstRow, const BitmapDescription& description) const;
    bool NightModeActive() const { return m_active; }
    void RegisterChangeCallback(ChangeCallback callback, void* context);
    void UnregisterChangeCallback(ChangeCallback callback, void* context);

    // Switches night mode; on a change every callback is told
    // kMakeNightCopies (on) or kRestore (off), in registration order.
    void SetNightModeActive(bool active);

private:
    struct Listener {
        ChangeCallback callback;
        void* context;
    };
    bool m_active = false;
    std::vector<Listener> m_listeners;
};

// The process's night-screen object (never null).
NightScreen* GetNightScreen();

} // namespace qvlib

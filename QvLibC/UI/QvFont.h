// QvFont.h: the toolkit's font: a face name, a size in points and style
// bits, made into a platform font whose cell height follows the screen's
// vertical dots per inch, so a 9-point font has the same physical size on
// every handheld: cell pixels = (points x dpi + 36) / 72, to the nearest
// whole pixel (10 pt: 13 px at 96 dpi, 27 px at 192 dpi).
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "platform/Fonts.h"

#include <cstdint>
#include <memory>

// Style bits.
constexpr int32_t kFontBold = 0x1;
constexpr int32_t kFontItalic = 0x2;
constexpr int32_t kFontUnderline = 0x4;
constexpr int32_t kFontStrikeOut = 0x8;

class CFont {
public:
    // Takes the dots per inch from the screen metrics (96 before they exist).
    CFont(const CStr& faceName, int32_t points, int32_t style);
    ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // Copies face, size and style (not the dots per inch) and makes a new
    // handle, unless all three are equal already.
    void Assign(const CFont& other);
    // Deletes the handle and makes a new one from the members.
    void CreateHandle();

    // The platform font; null when none could be made.
    platform::Font* Handle() const { return m_handle.get(); }
    const CStr& FaceName() const { return m_faceName; }
    int32_t DotsPerInch() const { return m_dotsPerInch; }
    int32_t Points() const { return m_points; }
    int32_t Style() const { return m_style; }
    // (points x dpi + 36) / 72.
    int32_t CellHeight() const;

private:
    std::unique_ptr<platform::Font> m_handle;
    CStr m_faceName;
    int32_t m_dotsPerInch = 96;
    int32_t m_points = 0;
    int32_t m_style = 0;
};

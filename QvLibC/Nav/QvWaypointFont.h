// QvWaypointFont.h: a label font of a waypoint type: face name, size in
// points and style bits, with the platform font made from them.
//
// Style bits: 1 bold, 2 italic, 4 underline, 8 strike-out. The font's em
// height is (points x dpi + 36) / 72 pixels at the screen's vertical dots
// per inch.
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "platform/Fonts.h"

#include <cstdint>
#include <memory>

class CWaypointFont {
public:
    CWaypointFont(const CStr& face, int32_t sizePt, uint32_t style);

    const CStr& Face() const { return m_face; }
    int32_t SizePt() const { return m_sizePt; }
    uint32_t Style() const { return m_style; }
    // Null when no font could be made (then text uses the stock font).
    platform::Font* Handle() const { return m_handle.get(); }

    // Takes face, size and style; makes the handle again only when one differs.
    void Assign(const CWaypointFont& source);
    int64_t GetMemorySize() const;

private:
    void CreateHandle();

    CStr m_face;
    int32_t m_sizePt = 0;
    uint32_t m_style = 0;
    std::unique_ptr<platform::Font> m_handle;
};

/*
 * Keeps a font description and the platform font made from it in step: the constructor and Assign
 * store face, size and style, then CreateHandle builds a handle from the stored values.
 */
#include "QvLibC/Nav/QvWaypointFont.h"

#include "QvLibC/Base/QvScreenMetrics.h"
#include "platform/CodePage.h"
#include "platform/Screen.h"

namespace {

constexpr uint32_t kStyleBold = 1;
constexpr uint32_t kStyleItalic = 2;
constexpr uint32_t kStyleUnderline = 4;
constexpr uint32_t kStyleStrikeOut = 8;

int32_t ScreenDpi()
{
    // The toolkit's metrics are used when they exist and hold a positive value; otherwise the
    // platform is asked.
    if (GlobalScreenMetrics != nullptr && GlobalScreenMetrics->DpiY > 0) return GlobalScreenMetrics->DpiY;
    return platform::GetScreenMetrics().dotsPerInchY;
}

} // namespace

CWaypointFont::CWaypointFont(const CStr& face, int32_t sizePt, uint32_t style)
    : m_face(face), m_sizePt(sizePt), m_style(style)
{
    CreateHandle();
}

void CWaypointFont::CreateHandle()
{
    platform::LogicalFont record;
    // Adding 36, half of 72, rounds to the nearest pixel: 7 points at 96 dpi give (672 + 36) / 72
    // = 9, stored as -9.
    record.height = -((m_sizePt * ScreenDpi() + 36) / 72);   // em height
    record.weight = (m_style & kStyleBold) != 0 ? platform::kFontWeightBold : platform::kFontWeightNormal;
    record.italic = (m_style & kStyleItalic) != 0;
    record.underline = (m_style & kStyleUnderline) != 0;
    record.strikeOut = (m_style & kStyleStrikeOut) != 0;
    record.faceName = platform::Cp1252ToUtf16(m_face.View());
    m_handle = platform::CreateFontFromRecord(record);
}

void CWaypointFont::Assign(const CWaypointFont& source)
{
    if (&source == this) return;
    // An equal description keeps the present handle, so a pointer got from Handle stays valid.
    if (source.m_face.Equals(m_face) && source.m_sizePt == m_sizePt && source.m_style == m_style) return;
    m_face = source.m_face;
    m_sizePt = source.m_sizePt;
    m_style = source.m_style;
    CreateHandle();
}

int64_t CWaypointFont::GetMemorySize() const
{
    return static_cast<int64_t>(sizeof(*this)) + m_face.Length() + 1;
}

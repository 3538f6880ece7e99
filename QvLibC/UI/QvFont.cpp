/*
 * Keeps a platform font in step with a face name, a point size and style bits. The constructor
 * settles the dots per inch once. Construction and Assign both end in CreateHandle, which fills a
 * logical-font record from the members and takes its height from CellHeight.
 */
#include "QvLibC/UI/QvFont.h"

#include "QvLibC/Base/QvScreenMetrics.h"

#include <cstring>

namespace {

constexpr int32_t kFaceNameLimit = 31;      // UTF-16 units of the logical-font record
constexpr int32_t kWeightBold = 700;
constexpr int32_t kWeightNormal = 400;
constexpr uint8_t kQualityClearType = 5;

bool SameText(const CStr& a, const CStr& b)
{
    // The lengths are compared first, so memcmp reads no further than either text goes.
    return a.Length() == b.Length() && std::memcmp(a.Text(), b.Text(), static_cast<std::size_t>(a.Length())) == 0;
}

} // namespace

CFont::CFont(const CStr& faceName, int32_t points, int32_t style)
    : m_faceName(faceName), m_points(points), m_style(style)
{
    if (GlobalScreenMetrics != nullptr && GlobalScreenMetrics->DpiY > 0) m_dotsPerInch = GlobalScreenMetrics->DpiY;
    CreateHandle();
}

CFont::~CFont() = default;

void CFont::Assign(const CFont& other)
{
    // Assigning a font to itself also ends here. Past this line the old handle is deleted, so
    // pointers taken earlier from Handle() dangle.
    if (SameText(m_faceName, other.m_faceName) && m_points == other.m_points && m_style == other.m_style) return;
    m_faceName = other.m_faceName;
    m_points = other.m_points;
    m_style = other.m_style;
    CreateHandle();
}

int32_t CFont::CellHeight() const
{
    // The product is 64-bit so that it cannot overflow; 8 points at 96 dpi give (768 + 36) / 72 =
    // 11.
    return static_cast<int32_t>((int64_t{m_points} * m_dotsPerInch + 36) / 72);
}

void CFont::CreateHandle()
{
    m_handle.reset();
    platform::LogicalFont record;
    record.height = CellHeight();
    record.weight = (m_style & kFontBold) != 0 ? kWeightBold : kWeightNormal;
    record.italic = (m_style & kFontItalic) != 0;
    record.underline = (m_style & kFontUnderline) != 0;
    record.strikeOut = (m_style & kFontStrikeOut) != 0;
    record.quality = kQualityClearType;
    const char16_t* wide = m_faceName.WideText();
    record.faceName = wide != nullptr ? std::u16string(wide) : std::u16string();
    if (record.faceName.size() > kFaceNameLimit) record.faceName.resize(kFaceNameLimit);
    m_handle = platform::CreateFontFromRecord(record);
}

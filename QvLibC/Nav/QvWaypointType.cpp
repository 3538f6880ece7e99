// QvWaypointType.cpp. Sections: size factors and image helpers; life;
// symbol checks and SetSymbol; size index; prepared symbols; fonts; the
// waypoint-object operations.
#include "QvLibC/Nav/QvWaypointType.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Graphics/QvBlendMode.h"
#include "QvLibC/Graphics/QvResampleBitmap32.h"
#include "QvLibC/Nav/QvWaypointColourScheme.h"
#include "QvLibC/Nav/QvWaypointDatabase.h"
#include "QvLibC/Nav/QvWaypointManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace {

// sqrt(2) as the float with bits 0x3FB504F4 (one unit above the nearest).
const float kSizeStep = std::bit_cast<float>(0x3FB504F4u);

std::array<float, CWaypointType::kMaxSteps> MakeSizeFactors()
{
    std::array<float, CWaypointType::kMaxSteps> factors{};
    factors[0] = 1.0f;
    for (std::size_t k = 1; k < factors.size(); ++k) factors[k] = factors[k - 1] / kSizeStep;
    return factors;
}

// Packs the rows without gaps, the layout in which RebuildSymbols hands pixels to ResampleBitmap32
// and SetPixels reads them back.
std::vector<uint32_t> PixelsOf(const CBmp32& bitmap)
{
    std::vector<uint32_t> pixels(static_cast<std::size_t>(bitmap.Width()) * static_cast<std::size_t>(bitmap.Height()));
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        std::copy_n(bitmap.Row(y), bitmap.Width(), pixels.begin() + static_cast<std::ptrdiff_t>(y) * bitmap.Width());
    return pixels;
}

void SetPixels(CBmp32& bitmap, const std::vector<uint32_t>& pixels)
{
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * bitmap.Width(), bitmap.Width(), bitmap.Row(y));
}

bool SameImage(const CBmp32& a, const CBmp32& b)
{
    // Sizes must match first, since the row comparison reads a.Width() pixels from both images.
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int32_t y = 0; y < a.Height(); ++y)
        if (!std::equal(a.Row(y), a.Row(y) + a.Width(), b.Row(y))) return false;
    return true;
}

std::unique_ptr<CBmp32> CopyOf(const CBmp32& source)
{
    auto copy = std::make_unique<CBmp32>(0, 0);
    copy->Assign(source);
    return copy;
}

// Rounding up keeps every scaled side of a non-empty image at 1 pixel or more.
int32_t CeilToInt(float value)
{
    return static_cast<int32_t>(std::ceil(value));
}

} // namespace

// Only the full-size font of each family is made here; CreateFonts derives the smaller ones from
// it. The images must be in place before RebuildSymbols, which draws from them, and before
// CreateFonts, which measures text on m_symbolImage. CheckSymbol is not called, so the caller
// answers for the image sizes and the hot spot.
CWaypointType::CWaypointType(const GUID& guid, uint16_t flags, const CStr& name, uint32_t created, uint32_t modified,
                             const CBmp32& symbol, const CBmp32& mark, bool drawMark, float hotSpotX, float hotSpotY,
                             const std::array<CWaypointFontSpec, 3>& families, CWaypointDatabase* database,
                             CWaypointManager& manager)
    : CWaypointObject(guid, flags, name, created, modified, database, manager), m_drawMark(drawMark),
      m_hotSpotX(hotSpotX), m_hotSpotY(hotSpotY), m_sizeFactors(MakeSizeFactors())
{
    for (std::size_t i = 0; i < m_families.size(); ++i) {
        CWaypointFontFamily& family = m_families[i];
        family.fonts[0] = std::make_unique<CWaypointFont>(manager.LabelFontFace(), families[i].sizePt, families[i].style);
        family.colour = families[i].colour;
        family.colourDay = families[i].colour;
        family.fontCount = 1;
    }
    m_symbolImage.Assign(symbol);
    m_markImage.Assign(mark);
    RebuildSymbols();
    // The scheme receives references to the colour members themselves, so they must stay at the
    // same address until the destructor unregisters them. colourDay is not registered and keeps
    // the colour as given.
    if (CWaypointColourScheme* scheme = manager.ColourScheme())
        for (CWaypointFontFamily& family : m_families) scheme->RegisterColour(family.colour);
    CreateFonts();
}

CWaypointType::~CWaypointType()
{
    // Ends the registrations made in the constructor; otherwise the scheme would keep references
    // to destroyed members.
    if (CWaypointColourScheme* scheme = Manager().ColourScheme())
        for (CWaypointFontFamily& family : m_families) scheme->UnregisterColour(family.colour);
}

// Whole coordinates are pixel centres, so an image covers -0.5 to side - 0.5. A symbol 16 pixels
// wide accepts a horizontal hot spot from -0.5 to 15.5, both ends included.
bool CWaypointType::CheckSymbol(int32_t width, int32_t height, float hotSpotX, float hotSpotY, int32_t& error)
{
    error = ErrNone;
    if (width < 1 || height < 1) error = ErrWptIconTooSmall;
    else if (width > kMaxSymbolSide || height > kMaxSymbolSide) error = ErrWptIconTooLarge;
    // Written so that a NaN hot spot fails too.
    else if (!(hotSpotX >= -0.5f && hotSpotX <= static_cast<float>(width) - 0.5f) ||
             !(hotSpotY >= -0.5f && hotSpotY <= static_cast<float>(height) - 0.5f))
        error = ErrWptIconOrigin;
    return error == ErrNone;
}

// The cheap comparisons come first; the pixels are read only when hot spot and mark flag already
// agree.
bool CWaypointType::SameSymbol(const CBmp32& symbol, const CBmp32& mark, bool drawMark, float hotSpotX,
                               float hotSpotY) const
{
    return hotSpotX == m_hotSpotX && hotSpotY == m_hotSpotY && drawMark == m_drawMark &&
           SameImage(symbol, m_symbolImage) && SameImage(mark, m_markImage);
}

void CWaypointType::SetSymbol(const CBmp32& symbol, const CBmp32& mark, bool drawMark, float hotSpotX,
                              float hotSpotY, int32_t& error)
{
    // All checks run before the first member is stored, so a refused call leaves the type as it
    // was.
    if (RefuseWhenReadOnly(error)) return;
    if (!CheckSymbol(symbol.Width(), symbol.Height(), hotSpotX, hotSpotY, error)) return;
    // The mark has its own size limit and needs no hot spot test, because ComposeSymbol centres it
    // on the symbol's hot spot.
    if (mark.Width() < 1 || mark.Height() < 1) {
        error = ErrWptIconTooSmall;
        return;
    }
    if (mark.Width() > kMaxMarkSide || mark.Height() > kMaxMarkSide) {
        error = ErrWptIconTooLarge;
        return;
    }
    if (SameSymbol(symbol, mark, drawMark, hotSpotX, hotSpotY)) return;
    // A caller may pass the type's own image back, for instance to change only the hot spot; that
    // image needs no copy.
    if (&symbol != &m_symbolImage) m_symbolImage.Assign(symbol);
    if (&mark != &m_markImage) m_markImage.Assign(mark);
    m_hotSpotX = hotSpotX;
    m_hotSpotY = hotSpotY;
    m_drawMark = drawMark;
    // Reads the images, hot spot and mark flag, so it has to follow all the stores above.
    RebuildSymbols();
    Touch();
}

// Finds the prepared symbol whose reduction is nearest to the scale ratio, counted in steps of the
// square root of 2. With chartScale 40000 and fullSizeScale 20000 the ratio is 2, which is 2
// steps, so index 2 (half size) is returned. A ratio of 3 is about 3.17 steps and gives 3. The
// result is -1 when that step was not prepared.
int32_t CWaypointType::GetSymbolSizeIndex(float chartScale, float fullSizeScale) const
{
    if (fullSizeScale == 0.0f || chartScale < fullSizeScale) return 0;
    const float quotient = chartScale / fullSizeScale;
    const float steps = static_cast<float>(std::log(static_cast<double>(quotient))) /
                        static_cast<float>(std::log(static_cast<double>(kSizeStep)));
    const float k = std::floor(steps + 0.5f);
    // The negated test also catches a NaN, and both limits are checked while k is still a float,
    // because casting an out-of-range float to an integer is undefined.
    if (!(k >= 0.0f) || k >= static_cast<float>(m_symbolCount)) return -1;
    return static_cast<int32_t>(k);
}

std::unique_ptr<CBmp32> CWaypointType::ComposeSymbol() const
{
    const double markHalfW = m_markImage.Width() / 2.0;
    const double markHalfH = m_markImage.Height() / 2.0;
    CRectD symbolRect = m_symbolImage.GetPixelRect();
    // Centres the mark on the hot spot: a mark 5 pixels wide at hot spot 7 spans 4.5 to 9.5, which
    // is pixels 5 to 9.
    CRectD markRect{m_hotSpotX - markHalfW, m_hotSpotY - markHalfH, m_hotSpotX + markHalfW, m_hotSpotY + markHalfH};
    double right = std::max(symbolRect.right, markRect.right);
    double bottom = std::max(symbolRect.bottom, markRect.bottom);
    // A mark reaching left of (or above) the symbol shifts both so that the
    // result starts at -0.5; the stored hot spot stays as it is.
    if (markRect.left < -0.5) {
        // A mark 8 pixels wide at hot spot 0 starts at -4, so the shift is 3.5. A right edge at
        // 15.5 then moves to 19.
        const double shift = -0.5 - markRect.left;
        symbolRect.left += shift;
        symbolRect.right += shift;
        markRect.left += shift;
        markRect.right += shift;
        right += shift;
    }
    if (markRect.top < -0.5) {
        const double shift = -0.5 - markRect.top;
        symbolRect.top += shift;
        symbolRect.bottom += shift;
        markRect.top += shift;
        markRect.bottom += shift;
        bottom += shift;
    }
    // The canvas starts at -0.5, so its width is right + 0.5, rounded here to the nearest pixel:
    // 15.5 gives 16, and 19 gives 20.
    auto result = std::make_unique<CBmp32>(static_cast<int32_t>(std::floor(right + 1.0)),
                                           static_cast<int32_t>(std::floor(bottom + 1.0)));
    result->Fill(0);
    // The symbol goes first because it is drawn without blending and would overwrite the mark
    // where the two overlap.
    m_symbolImage.Draw(*result, symbolRect, m_symbolImage.GetPixelRect(), bmBlendNone, 0);
    m_markImage.Draw(*result, markRect, m_markImage.GetPixelRect(), bmBlendMaxAlpha, 0);
    return result;
}

// Prepares the symbol at full size and at each smaller step, replacing the previous set. Every
// step is resampled from the full-size pixels, not from the step before, so losses do not add up.
// The first m_symbolCount slots are filled and the rest are null.
void CWaypointType::RebuildSymbols()
{
    for (auto& symbol : m_symbols) symbol.reset();
    m_symbolCount = 0;
    const CWaypointColourScheme* scheme = Manager().ColourScheme();
    const bool night = scheme != nullptr && scheme->IsNightMode();
    std::unique_ptr<CBmp32> full = m_drawMark ? ComposeSymbol() : CopyOf(m_symbolImage);
    // Dims the working copy before its pixels are taken, so the smaller steps are dimmed too,
    // while m_symbolImage keeps its day colours for the next rebuild.
    if (night) scheme->DimBitmap(*full);
    const int32_t width0 = full->Width();
    const int32_t height0 = full->Height();
    const std::vector<uint32_t> pixels0 = PixelsOf(*full);
    m_symbols[0] = std::move(full);
    m_symbolCount = 1;
    // A 0 x 0 image (possible only through the constructor) prepares nothing more.
    if (width0 < 1 || height0 < 1) return;
    for (int32_t k = 1; k < kMaxSteps; ++k) {
        const float factor = m_sizeFactors[static_cast<std::size_t>(k)];
        // A 32-pixel side gives 23, 16, 12 and so on.
        const int32_t width = CeilToInt(static_cast<float>(width0) * factor);
        const int32_t height = CeilToInt(static_cast<float>(height0) * factor);
        std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        ResampleBitmap32(pixels.data(), width, height, pixels0.data(), width0, height0);
        auto step = std::make_unique<CBmp32>(width, height);
        SetPixels(*step, pixels);
        m_symbols[static_cast<std::size_t>(k)] = std::move(step);
        m_symbolCount = k + 1;
        // The first step whose longer side is small enough is kept and ends the series. The
        // full-size image is not tested, so even a small symbol gets a reduced step.
        if (std::max(width, height) <= kLastSymbolSide) break;
    }
}

// Rebuilds the smaller fonts of each family from fonts[0], which must exist and is left alone. A
// 12 pt base gives 9, 6 and 5 pt, as long as the size is not below kSmallestFontPt. textHeight is
// that of the full-size font.
void CWaypointType::CreateFonts()
{
    for (CWaypointFontFamily& family : m_families) {
        platform::TextMetrics metrics;
        m_symbolImage.GetTextMetrics(family.fonts[0]->Handle(), metrics);
        family.textHeight = metrics.height;
        for (int32_t k = 1; k < CWaypointFontFamily::kMaxFonts; ++k) family.fonts[static_cast<std::size_t>(k)].reset();
        family.fontCount = 1;
        const CWaypointFont& base = *family.fonts[0];
        for (int32_t k = 1; k < CWaypointFontFamily::kMaxFonts; ++k) {
            const int32_t size = CeilToInt(static_cast<float>(base.SizePt()) * m_sizeFactors[static_cast<std::size_t>(k)]);
            // Sizes never grow with k, so the first one that is too small ends the series and
            // leaves the filled slots contiguous.
            if (size < kSmallestFontPt) break;
            family.fonts[static_cast<std::size_t>(k)] = std::make_unique<CWaypointFont>(base.Face(), size, base.Style());
            family.fontCount = k + 1;
        }
    }
}

const CStr& CWaypointType::GetName() const
{
    // The default type's text lives in a string of the manager that the next call replaces, so
    // copy the result to keep it.
    return (Flags() & FlagDefaultType) != 0 ? Manager().GetDefaultTypeText() : Name();
}

// Writes the colours in place, which keeps the scheme's reference to family.colour valid. The
// smaller fonts are made anew because each family owns its own, and a null slot in the source
// clears the one here. Count and text height come along, so CreateFonts need not run again.
void CWaypointType::AssignFamily(CWaypointFontFamily& family, const CWaypointFontFamily& source)
{
    family.fonts[0]->Assign(*source.fonts[0]);
    family.colour = source.colour;
    family.colourDay = source.colourDay;
    family.fontCount = source.fontCount;
    family.textHeight = source.textHeight;
    for (std::size_t k = 1; k < family.fonts.size(); ++k) {
        const CWaypointFont* step = source.fonts[k].get();
        family.fonts[k] = step != nullptr ? std::make_unique<CWaypointFont>(step->Face(), step->SizePt(), step->Style())
                                          : nullptr;
    }
}

void CWaypointType::Assign(const CWaypointObject& sourceObject, WithReferences references, int32_t& error)
{
    const auto& source = AssignSourceAs<CWaypointType>(sourceObject, "CWaypointType::Assign");
    // The base call does the read-only check and the Touch, so the new fonts count as a change
    // even when SetSymbol finds the same symbol and returns early.
    CWaypointObject::Assign(source, references, error);
    if (error != ErrNone || &source == this) return;
    for (std::size_t i = 0; i < m_families.size(); ++i) AssignFamily(m_families[i], source.m_families[i]);
    SetSymbol(source.m_symbolImage, source.m_markImage, source.m_drawMark, source.m_hotSpotX, source.m_hotSpotY,
              error);
}

int64_t CWaypointType::GetMemorySize(IncludeObject include) const
{
    // Asks the base without the object itself, since sizeof(*this) below already includes the base
    // part and would count it twice.
    int64_t size = CWaypointObject::GetMemorySize(IncludeObject::No);
    size += m_symbolImage.GetMemorySize(IncludeObject::No) + m_markImage.GetMemorySize(IncludeObject::No);
    for (const CWaypointFontFamily& family : m_families)
        for (const auto& font : family.fonts)
            if (font != nullptr) size += font->GetMemorySize();
    // The prepared symbols are separate heap objects and count in full, unlike the two member
    // images, whose own size is part of sizeof(*this).
    for (int32_t k = 0; k < m_symbolCount; ++k)
        size += m_symbols[static_cast<std::size_t>(k)]->GetMemorySize(IncludeObject::Yes);
    if (include == IncludeObject::Yes) size += static_cast<int64_t>(sizeof(*this));
    return size;
}

void CWaypointType::Delete(int32_t& error)
{
    if (RefuseWhenReadOnly(error)) return;
    // Must stay the last statement, as the object is gone once its deletion has succeeded.
    if (Database() != nullptr) Database()->DeleteType(*this);
}

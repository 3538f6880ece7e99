// QvWaypointType.h: how waypoints of a type are drawn: a symbol image with a
// hot spot (the pixel centre that sits on the waypoint's position), an
// optional small mark drawn centred on the hot spot, and three label font
// families with colours (1: the name, 2: the label text, 3: the subname).
//
// Because waypoints shrink when the chart is zoomed out, the type prepares
// the symbol and every label font in steps of 1/1.4142137 (about 2^-k/2 at
// step k, 15 steps at most). Pixel coordinates: pixel centres, (0, 0) the
// top-left pixel, y down. Colours 0xAARRGGBB; dimmed in night mode.
#pragma once

#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/Nav/QvWaypointFont.h"
#include "QvLibC/Nav/QvWaypointObject.h"

#include <array>
#include <memory>

// One font family as given to a new type.
struct CWaypointFontSpec {
    int32_t sizePt = 7;
    uint32_t style = 0;
    uint32_t colour = 0xFF000000;
};

// A family as the type holds it.
struct CWaypointFontFamily {
    static constexpr int32_t kMaxFonts = 15;
    std::array<std::unique_ptr<CWaypointFont>, kMaxFonts> fonts;   // 0: base, k: step k
    uint32_t colour = 0;        // registered with the colour scheme (dimmed at night)
    uint32_t colourDay = 0;     // as it was given
    int32_t fontCount = 0;
    int32_t textHeight = 0;     // pixels, cell height of the base font
};

class CWaypointType : public CWaypointObject {
public:
    static constexpr int32_t kMaxSteps = 15;
    static constexpr int32_t kMaxSymbolSide = 64;    // pixels
    static constexpr int32_t kMaxMarkSide = 16;      // pixels
    static constexpr int32_t kSmallestFontPt = 6;    // a smaller step font is not made
    static constexpr int32_t kLastSymbolSide = 5;    // the last prepared symbol is this large or smaller
    enum class Family { Name = 0, Label = 1, SubName = 2 };

    // Copies both images without checking their limits, prepares the
    // symbols and fonts and registers the three colours.
    CWaypointType(const GUID& guid, uint16_t flags, const CStr& name, uint32_t created, uint32_t modified,
                  const CBmp32& symbol, const CBmp32& mark, bool drawMark, float hotSpotX, float hotSpotY,
                  const std::array<CWaypointFontSpec, 3>& families, CWaypointDatabase* database,
                  CWaypointManager& manager);
    ~CWaypointType() override;

    bool DrawMark() const { return m_drawMark; }
    float HotSpotX() const { return m_hotSpotX; }
    float HotSpotY() const { return m_hotSpotY; }
    const CBmp32& SymbolImage() const { return m_symbolImage; }
    const CBmp32& MarkImage() const { return m_markImage; }
    int32_t SymbolCount() const { return m_symbolCount; }
    const CBmp32& Symbol(int32_t step) const { return *m_symbols[static_cast<std::size_t>(step)]; }
    float SizeFactor(int32_t step) const { return m_sizeFactors[static_cast<std::size_t>(step)]; }
    const CWaypointFontFamily& FontFamily(Family family) const { return m_families[static_cast<std::size_t>(family)]; }

    // Checks both images and the hot spot (symbol 1..64, mark 1..16 pixels a
    // side; hot spot within -0.5..side - 0.5); all equal: nothing.
    void SetSymbol(const CBmp32& symbol, const CBmp32& mark, bool drawMark, float hotSpotX, float hotSpotY,
                   int32_t& error);
    static bool CheckSymbol(int32_t width, int32_t height, float hotSpotX, float hotSpotY, int32_t& error);
    // The prepared step for a chart scale: 0 at or below the full-size
    // scale (or with full-size scale 0), -1 beyond the prepared steps.
    int32_t GetSymbolSizeIndex(float chartScale, float fullSizeScale) const;
    // Prepares the symbols again (after SetSymbol and day/night changes).
    void RebuildSymbols();

    // "Default type" in the current language for the manager's default type.
    const CStr& GetName() const override;
    void Assign(const CWaypointObject& source, WithReferences references, int32_t& error) override;
    int64_t GetMemorySize(IncludeObject include) const override;
    void Delete(int32_t& error) override;

private:
    void CreateFonts();
    std::unique_ptr<CBmp32> ComposeSymbol() const;
    void AssignFamily(CWaypointFontFamily& family, const CWaypointFontFamily& source);
    bool SameSymbol(const CBmp32& symbol, const CBmp32& mark, bool drawMark, float hotSpotX, float hotSpotY) const;

    bool m_drawMark = false;
    std::array<CWaypointFontFamily, 3> m_families;
    std::array<std::unique_ptr<CBmp32>, kMaxSteps> m_symbols;
    CBmp32 m_symbolImage{0, 0};
    float m_hotSpotX = 0.0f;
    float m_hotSpotY = 0.0f;
    CBmp32 m_markImage{0, 0};
    int32_t m_symbolCount = 0;
    std::array<float, kMaxSteps> m_sizeFactors{};
};

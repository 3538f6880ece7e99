// Fonts.h: the handheld's fonts, made from a logical-font record.
//
// The program names a face ("Tahoma", "Arial"), a height in pixels and a
// style. Here one fixed table maps the face name to a DejaVu face (Debian
// fonts-dejavu-core and fonts-dejavu-extra, which the package depends on):
// "Tahoma" and "Arial" to DejaVu Sans, "Courier New" to DejaVu Sans Mono,
// "Times New Roman" to DejaVu Serif, any other name to DejaVu Sans. Its
// regular, bold, oblique or bold oblique file, found through fontconfig or
// in Debian's folder, is rendered by FreeType (a missing oblique file is
// replaced by the upright one slanted). No other installed font is ever
// chosen, so the screens look the same on every machine. DejaVu Sans also
// draws single characters the chosen face lacks.
//
// Heights follow the device's rule: a positive height is the character cell
// (ascent + descent, the line height of text), a negative one the em height
// (cell minus internal leading), 0 the stock cell of 16 pixels. Ascent and
// descent come from the font's Windows metrics (OS/2 usWinAscent and
// usWinDescent), the values the device's font engine used, so the cell of a
// height-13 font is exactly 13 pixels.
//
// Escapement, orientation, width, character set, precisions, quality and
// pitch are carried in the record but not used: the toolkit asks for none of
// them. Glyphs are anti-aliased with 256 grey levels.
//
// Fonts are created and used on the user-interface thread; a font may still
// be measured from another thread (its glyph cache is locked).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

constexpr int32_t kFontWeightNormal = 400;
constexpr int32_t kFontWeightBold = 700;
constexpr int32_t kMaxFaceNameUnits = 31;        // the record's limit, without terminator
constexpr int32_t kMaxFontCellHeight = 2048;     // pixels; larger records make no font

struct LogicalFont {
    int32_t height = 0;              // pixels: > 0 cell, < 0 em, 0 stock size
    int32_t width = 0;
    int32_t escapement = 0;          // tenths of a degree
    int32_t orientation = 0;
    int32_t weight = kFontWeightNormal;  // 0 counts as normal; 600 and above are bold
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    uint8_t charSet = 0;
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;
    std::u16string faceName;         // UTF-16; units beyond 31 are ignored
};

// Pixels; what the device's text-metrics call reports.
struct TextMetrics {
    int32_t height = 0;              // cell: ascent + descent
    int32_t ascent = 0;              // baseline to the top of the cell
    int32_t descent = 0;
    int32_t internalLeading = 0;     // cell minus em height
    int32_t externalLeading = 0;
    int32_t averageCharWidth = 0;
    int32_t maxCharWidth = 0;
    int32_t weight = kFontWeightNormal;
    bool italic = false;
    bool underlined = false;
    bool struckOut = false;
};

// One rendered character. The bitmap's top-left corner lies `left` pixels
// right of the pen and `top` pixels above the baseline; coverage is row by
// row, 0 (none) to 255 (full), width x height bytes.
struct GlyphImage {
    int32_t advance = 0;             // whole pixels to the next pen position
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> coverage;
};

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const LogicalFont& Record() const;
    const TextMetrics& Metrics() const;
    // The DejaVu face chosen for the face name: family and host file.
    const std::string& FamilyName() const;
    const std::string& FaceFile() const;

    // The glyph of a Unicode code point, rendered on first use and cached.
    // Control characters are empty and zero wide; a character no installed
    // font has is the chosen font's missing-glyph box.
    const GlyphImage& Glyph(char32_t codePoint) const;

    // Underline and strike-out bars: top row relative to the baseline
    // (positive below it) and thickness, pixels.
    int32_t UnderlineOffset() const;
    int32_t UnderlineThickness() const;
    int32_t StrikeOutOffset() const;
    int32_t StrikeOutThickness() const;

    struct Impl;

private:
    friend std::unique_ptr<Font> CreateFontFromRecord(const LogicalFont& record);
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// The font the device would make of the record, or null when no font can be
// made at all (height beyond kMaxFontCellHeight, not even the fallback face
// loadable).
std::unique_ptr<Font> CreateFontFromRecord(const LogicalFont& record);

// The font of a device context that has none selected: "Tahoma", cell 16,
// made on first use and kept for the life of the process. Null only when
// no font can be made.
Font* StockFont();

} // namespace platform

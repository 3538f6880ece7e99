// Fonts.cpp: face names through a fixed table of DejaVu faces, glyphs through
// FreeType.
//
// Sections: the FreeType library and fontconfig; choosing a face file;
// sizing by the device's height rule; glyph rendering; the Font object.
#include "platform/Fonts.h"

#include "platform/Log.h"
#include "platform/Utf16.h"
#include "platform/Utf8.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include <unistd.h>

namespace platform {
namespace {

constexpr int32_t kStockCellHeight = 16;
constexpr const char* kFallbackFamily = "DejaVu Sans";
constexpr int32_t kBoldThreshold = 600;
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP;

// ---- the FreeType library and fontconfig -----------------------------------

// One open face per font file for the process. Opening a face parses the
// file, and the light autohinter analyses the face again on its first glyph:
// about 0.35 ms a face, and the program makes some thirty fonts at start
// from a handful of files. Each Font has a size object of its own on the
// shared face; `lock` serialises the face's users (a new size, activating
// a size, loading a glyph into the face's one glyph slot).
struct SharedFace {
    FT_Face face = nullptr;          // null when the file cannot be opened as a scalable face
    std::mutex lock;
};

// One FreeType library and one fontconfig configuration for the process.
// FreeType wants face creation and destruction serialised per library;
// fontconfig lookups and the tables of found files and open faces share the
// same lock. Faces stay open until the process ends. fontconfig is loaded
// only when a file is not in the Debian folder: loading its configuration
// and caches was a third of the main window's start.
struct FontEngine {
    FT_Library library = nullptr;
    FcConfig* config = nullptr;
    bool configTried = false;
    std::mutex lock;
    std::unordered_map<std::string, std::string> locatedFiles;     // family + '/' + file name -> host path
    std::unordered_map<std::string, std::unique_ptr<SharedFace>> faces;     // host path -> its face

    FontEngine()
    {
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            Log(LogLevel::Error, "FreeType: the library cannot be initialised");
        }
    }
    ~FontEngine()
    {
        for (auto& [path, shared] : faces)
            if (shared->face != nullptr) FT_Done_Face(shared->face);
        if (config != nullptr) FcConfigDestroy(config);
        if (library != nullptr) FT_Done_FreeType(library);
    }

    // Lock held.
    FcConfig* Config()
    {
        if (!configTried) {
            configTried = true;
            config = FcInitLoadConfigAndFonts();
            if (config == nullptr) Log(LogLevel::Warning, "fontconfig: no configuration; using the fallback font file");
        }
        return config;
    }
};

FontEngine& Engine()
{
    static FontEngine engine;
    return engine;
}

std::string FaceNameUtf8(const std::u16string& faceName)
{
    std::string utf8;
    for (const char32_t c : DecodeUtf16(faceName)) AppendUtf8(utf8, c);
    return utf8;
}

// ---- choosing a face file --------------------------------------------------

// The program's face names and the DejaVu face that stands in for each, so
// that the screens look the same on every machine whatever else is
// installed (fontconfig would give "Arial" to any font that claims it).
// Each face has four files: upright and slanted, regular and bold
// (fonts-dejavu-core has the upright ones, fonts-dejavu-extra the slanted);
// no other weight or width is ever chosen. Names compare without regard to
// case, as the device's did; any other name gets the first row.
struct StandIn {
    const char* faceName;
    const char* family;
    const char* files[2][2];         // [bold][slanted]
};

constexpr StandIn kStandIns[] = {
    {"DejaVu Sans", "DejaVu Sans",
     {{"DejaVuSans.ttf", "DejaVuSans-Oblique.ttf"}, {"DejaVuSans-Bold.ttf", "DejaVuSans-BoldOblique.ttf"}}},
    {"Tahoma", "DejaVu Sans",
     {{"DejaVuSans.ttf", "DejaVuSans-Oblique.ttf"}, {"DejaVuSans-Bold.ttf", "DejaVuSans-BoldOblique.ttf"}}},
    {"Arial", "DejaVu Sans",
     {{"DejaVuSans.ttf", "DejaVuSans-Oblique.ttf"}, {"DejaVuSans-Bold.ttf", "DejaVuSans-BoldOblique.ttf"}}},
    {"Courier New", "DejaVu Sans Mono",
     {{"DejaVuSansMono.ttf", "DejaVuSansMono-Oblique.ttf"},
      {"DejaVuSansMono-Bold.ttf", "DejaVuSansMono-BoldOblique.ttf"}}},
    {"Times New Roman", "DejaVu Serif",
     {{"DejaVuSerif.ttf", "DejaVuSerif-Italic.ttf"}, {"DejaVuSerif-Bold.ttf", "DejaVuSerif-BoldItalic.ttf"}}},
};

// Where Debian's fonts-dejavu-core puts the files, for a fontconfig that
// does not list them.
constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";

bool SameFaceName(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

const StandIn& StandInFor(std::string_view faceName)
{
    for (const StandIn& row : kStandIns)
        if (SameFaceName(row.faceName, faceName)) return row;
    return kStandIns[0];
}

struct FaceChoice {
    std::string file;
    std::string family;
    bool isBold = false;             // the file itself is bold
    bool isSlanted = false;          // the file itself is oblique or italic
};

std::string_view FileNameOf(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The host path of one of the stand-in files: where fontconfig lists it,
// else the Debian folder. Lock held.
std::string ListedFile(FcConfig* config, const char* family, std::string_view fileName)
{
    std::string found;
    FcPattern* pattern = config != nullptr ? FcPatternCreate() : nullptr;
    FcObjectSet* objects = pattern != nullptr ? FcObjectSetBuild(FC_FILE, nullptr) : nullptr;
    if (objects != nullptr) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        if (FcFontSet* fonts = FcFontList(config, pattern, objects)) {
            for (int i = 0; i < fonts->nfont && found.empty(); ++i) {
                FcChar8* file = nullptr;
                if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file != nullptr &&
                    FileNameOf(reinterpret_cast<const char*>(file)) == fileName)
                    found = reinterpret_cast<const char*>(file);
            }
            FcFontSetDestroy(fonts);
        }
        FcObjectSetDestroy(objects);
    }
    if (pattern != nullptr) FcPatternDestroy(pattern);
    return found.empty() ? kDejaVuFolder + std::string(fileName) : found;
}

// The file in the Debian folder where it is there, else where fontconfig
// lists it; once per file for the process (fontconfig lists the family's
// every face for each question). Lock held.
const std::string& LocateFile(FontEngine& engine, const char* family, std::string_view fileName)
{
    const std::string key = family + std::string("/") + std::string(fileName);
    auto found = engine.locatedFiles.find(key);
    if (found == engine.locatedFiles.end()) {
        std::string path = kDejaVuFolder + std::string(fileName);
        if (access(path.c_str(), R_OK) != 0) path = ListedFile(engine.Config(), family, fileName);
        found = engine.locatedFiles.emplace(key, std::move(path)).first;
    }
    return found->second;
}

FaceChoice ChooseFace(FontEngine& engine, std::string_view faceName, bool bold, bool slanted)
{
    const StandIn& standIn = StandInFor(faceName);
    const char* fileName = standIn.files[bold ? 1 : 0][slanted ? 1 : 0];
    return FaceChoice{LocateFile(engine, standIn.family, fileName), standIn.family, bold, slanted};
}

// The shared face of the chosen file, opened on first use; null when
// FreeType cannot open it as a scalable face. Lock held.
SharedFace* OpenFace(FontEngine& engine, const FaceChoice& choice)
{
    if (engine.library == nullptr) return nullptr;
    auto found = engine.faces.find(choice.file);
    if (found == engine.faces.end()) {
        auto shared = std::make_unique<SharedFace>();
        if (FT_New_Face(engine.library, choice.file.c_str(), 0, &shared->face) != 0) {
            shared->face = nullptr;
        } else if (!FT_IS_SCALABLE(shared->face) || shared->face->units_per_EM == 0) {
            FT_Done_Face(shared->face);
            shared->face = nullptr;
        }
        found = engine.faces.emplace(choice.file, std::move(shared)).first;
    }
    return found->second->face != nullptr ? found->second.get() : nullptr;
}

// The stand-in's file for the style, its upright file (slanted by
// synthesis then), DejaVu Sans in the same two ways, DejaVu Sans regular.
// Lock held.
SharedFace* OpenBestFace(std::string_view faceName, bool bold, bool italic, FaceChoice& chosen)
{
    struct Candidate {
        std::string_view faceName;
        bool bold;
        bool slanted;
    };
    const Candidate candidates[] = {{faceName, bold, italic},
                                    {faceName, bold, false},
                                    {kFallbackFamily, bold, italic},
                                    {kFallbackFamily, bold, false},
                                    {kFallbackFamily, false, false}};
    FontEngine& engine = Engine();
    FaceChoice choice;
    for (const Candidate& candidate : candidates) {
        choice = ChooseFace(engine, candidate.faceName, candidate.bold, candidate.slanted);
        if (SharedFace* shared = OpenFace(engine, choice)) {
            chosen = choice;
            return shared;
        }
    }
    Log(LogLevel::Error, "no font can be opened, not even " + choice.file);
    return nullptr;
}

// A size object of the font's own on a shared face, set to the em size; null
// when FreeType refuses either.
FT_Size NewSize(SharedFace& shared, double emPixels)
{
    std::lock_guard<std::mutex> guard(shared.lock);
    FT_Size size = nullptr;
    if (FT_New_Size(shared.face, &size) != 0) return nullptr;
    const auto size26Dot6 = static_cast<FT_F26Dot6>(std::lround(emPixels * 64.0));
    if (FT_Activate_Size(size) != 0 ||
        FT_Set_Char_Size(shared.face, 0, std::max<FT_F26Dot6>(size26Dot6, 1), 72, 72) != 0) {
        FT_Done_Size(size);
        return nullptr;
    }
    return size;
}

void DoneSize(SharedFace* shared, FT_Size size)
{
    if (shared == nullptr || size == nullptr) return;
    std::lock_guard<std::mutex> guard(shared->lock);
    FT_Done_Size(size);
}

FT_UInt CharIndex(SharedFace& shared, char32_t codePoint)
{
    std::lock_guard<std::mutex> guard(shared.lock);
    return FT_Get_Char_Index(shared.face, codePoint);
}

// ---- sizing by the device's height rule --------------------------------------

// Font units of the cell: the Windows ascent and descent when the font has
// them, else the font's own.
struct CellUnits {
    double ascent = 0.0;
    double descent = 0.0;
};

CellUnits CellUnitsOf(FT_Face face)
{
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0)
        return CellUnits{static_cast<double>(os2->usWinAscent), static_cast<double>(os2->usWinDescent)};
    const double ascent = face->ascender;
    const double descent = -static_cast<double>(face->descender);
    if (ascent + descent > 0) return CellUnits{ascent, descent};
    return CellUnits{face->units_per_EM * 0.8, face->units_per_EM * 0.2};
}

int32_t RoundToPixels(double v)
{
    return static_cast<int32_t>(std::lround(v));
}

} // namespace

// ---- the Font object ---------------------------------------------------------

struct Font::Impl {
    LogicalFont record;
    TextMetrics metrics;
    FaceChoice choice;
    SharedFace* face = nullptr;          // owned by the engine
    FT_Size size = nullptr;              // this font's size on `face`
    double emPixels = 0.0;
    double pixelsPerUnit = 0.0;
    bool synthesiseBold = false;
    bool synthesiseItalic = false;
    int32_t underlineOffset = 1;
    int32_t underlineThickness = 1;
    int32_t strikeOutOffset = 0;
    int32_t strikeOutThickness = 1;
    // DejaVu Sans at the same em size for characters `face` lacks; opened
    // on first need, and not at all when `face` is DejaVu Sans itself.
    SharedFace* fallback = nullptr;
    FT_Size fallbackSize = nullptr;
    bool fallbackTried = false;
    mutable std::mutex cacheLock;
    mutable std::unordered_map<char32_t, GlyphImage> glyphs;

    ~Impl()
    {
        DoneSize(fallback, fallbackSize);
        DoneSize(face, size);
    }

    bool HasFallback()
    {
        if (fallbackTried) return fallbackSize != nullptr;
        fallbackTried = true;
        if (choice.family == kFallbackFamily) return false;
        FaceChoice fallbackChoice;
        {
            std::lock_guard<std::mutex> guard(Engine().lock);
            fallback = OpenBestFace(kFallbackFamily, metrics.weight == kFontWeightBold, record.italic, fallbackChoice);
        }
        if (fallback != nullptr) fallbackSize = NewSize(*fallback, emPixels);
        return fallbackSize != nullptr;
    }

    GlyphImage Render(char32_t codePoint)
    {
        GlyphImage image;
        if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F)) return image;
        SharedFace* use = face;
        FT_Size useSize = size;
        FT_UInt index = CharIndex(*face, codePoint);
        if (index == 0 && HasFallback()) {
            if (FT_UInt fallbackIndex = CharIndex(*fallback, codePoint); fallbackIndex != 0) {
                use = fallback;
                useSize = fallbackSize;
                index = fallbackIndex;
            }
        }
        std::lock_guard<std::mutex> guard(use->lock);
        if (FT_Activate_Size(useSize) != 0 || FT_Load_Glyph(use->face, index, kLoadFlags) != 0) return image;
        FT_GlyphSlot slot = use->face->glyph;
        if (synthesiseBold) FT_GlyphSlot_Embolden(slot);
        if (synthesiseItalic) FT_GlyphSlot_Oblique(slot);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return image;
        image.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return image;
        image.left = slot->bitmap_left;
        image.top = slot->bitmap_top;
        image.width = static_cast<int32_t>(bitmap.width);
        image.height = static_cast<int32_t>(bitmap.rows);
        image.coverage.resize(static_cast<std::size_t>(image.width) * image.height);
        const int levels = std::max<int>(bitmap.num_grays - 1, 1);
        for (int32_t y = 0; y < image.height; ++y) {
            const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
            for (int32_t x = 0; x < image.width; ++x)
                image.coverage[static_cast<std::size_t>(y) * image.width + x] =
                    static_cast<uint8_t>(row[x] * 255 / levels);
        }
        return image;
    }
};

Font::Font(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Font::~Font() = default;

const LogicalFont& Font::Record() const { return m_impl->record; }
const TextMetrics& Font::Metrics() const { return m_impl->metrics; }
const std::string& Font::FamilyName() const { return m_impl->choice.family; }
const std::string& Font::FaceFile() const { return m_impl->choice.file; }
int32_t Font::UnderlineOffset() const { return m_impl->underlineOffset; }
int32_t Font::UnderlineThickness() const { return m_impl->underlineThickness; }
int32_t Font::StrikeOutOffset() const { return m_impl->strikeOutOffset; }
int32_t Font::StrikeOutThickness() const { return m_impl->strikeOutThickness; }

const GlyphImage& Font::Glyph(char32_t codePoint) const
{
    std::lock_guard<std::mutex> guard(m_impl->cacheLock);
    auto found = m_impl->glyphs.find(codePoint);
    if (found != m_impl->glyphs.end()) return found->second;
    return m_impl->glyphs.emplace(codePoint, m_impl->Render(codePoint)).first->second;
}

std::unique_ptr<Font> CreateFontFromRecord(const LogicalFont& record)
{
    if (record.height > kMaxFontCellHeight || record.height < -kMaxFontCellHeight) return nullptr;
    auto impl = std::make_unique<Font::Impl>();
    impl->record = record;
    if (impl->record.faceName.size() > kMaxFaceNameUnits) impl->record.faceName.resize(kMaxFaceNameUnits);
    const int32_t weight = record.weight <= 0 ? kFontWeightNormal : std::min(record.weight, 1000);
    {
        std::lock_guard<std::mutex> guard(Engine().lock);
        impl->face =
            OpenBestFace(FaceNameUtf8(impl->record.faceName), weight >= kBoldThreshold, record.italic, impl->choice);
    }
    if (impl->face == nullptr) return nullptr;
    const FT_Face face = impl->face->face;

    const CellUnits cell = CellUnitsOf(face);
    const double cellUnits = cell.ascent + cell.descent;
    int32_t cellPixels = record.height > 0 ? record.height : kStockCellHeight;
    if (record.height < 0) {
        impl->emPixels = -record.height;
        impl->pixelsPerUnit = impl->emPixels / face->units_per_EM;
        cellPixels = std::max(1, RoundToPixels(cellUnits * impl->pixelsPerUnit));
    } else {
        impl->pixelsPerUnit = cellPixels / cellUnits;
        impl->emPixels = face->units_per_EM * impl->pixelsPerUnit;
    }
    impl->size = NewSize(*impl->face, impl->emPixels);
    if (impl->size == nullptr) return nullptr;

    const double scale = impl->pixelsPerUnit;
    TextMetrics& m = impl->metrics;
    m.height = cellPixels;
    m.ascent = std::clamp(RoundToPixels(cell.ascent * scale), 0, cellPixels);
    m.descent = cellPixels - m.ascent;
    m.internalLeading = std::max(0, cellPixels - RoundToPixels(impl->emPixels));
    const double lineUnits = static_cast<double>(face->height);     // ascender - descender + line gap
    m.externalLeading = std::max(0, RoundToPixels((lineUnits - cellUnits) * scale));
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    m.averageCharWidth = os2 != nullptr && os2->xAvgCharWidth > 0
                             ? RoundToPixels(os2->xAvgCharWidth * scale)
                             : RoundToPixels(face->max_advance_width * scale / 2.0);
    m.maxCharWidth = RoundToPixels(face->max_advance_width * scale);
    const bool bold = weight >= kBoldThreshold;
    m.weight = bold ? kFontWeightBold : kFontWeightNormal;
    m.italic = record.italic;
    m.underlined = record.underline;
    m.struckOut = record.strikeOut;
    impl->synthesiseBold = bold && !impl->choice.isBold;
    impl->synthesiseItalic = record.italic && !impl->choice.isSlanted;

    impl->underlineOffset = std::max(1, RoundToPixels(-face->underline_position * scale));
    impl->underlineThickness = std::max(1, RoundToPixels(face->underline_thickness * scale));
    if (os2 != nullptr && os2->yStrikeoutSize > 0) {
        impl->strikeOutOffset = -RoundToPixels(os2->yStrikeoutPosition * scale);
        impl->strikeOutThickness = std::max(1, RoundToPixels(os2->yStrikeoutSize * scale));
    } else {
        impl->strikeOutOffset = -m.ascent / 3;
        impl->strikeOutThickness = impl->underlineThickness;
    }
    return std::unique_ptr<Font>(new Font(std::move(impl)));
}

Font* StockFont()
{
    static const std::unique_ptr<Font> stock = [] {
        LogicalFont record;
        record.height = kStockCellHeight;
        record.faceName = u"Tahoma";
        return CreateFontFromRecord(record);
    }();
    return stock.get();
}

} // namespace platform

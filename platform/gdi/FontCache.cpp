#include "platform/gdi/FontCache.h"

#include "platform/gdi/FontFallback.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <map>
#include <strings.h>
#include <string>
#include <tuple>

namespace platform::gdi {

namespace {

// An 8-point dialog font at 96 dpi: 8 * 96 / 72 = 10.67, rounded up.
constexpr int kDefaultEmSize = 11;
// Beyond this a single glyph bitmap would run to megabytes; nothing in a dialog needs it.
constexpr int kMaxEmSize = 1000;
// Enough faces for every size and style a program shows at once; more means sizes churn.
constexpr std::size_t kMaxCachedFaces = 32;
constexpr int kBoldThreshold = 600;
// Text running through all of Unicode must not grow a face without bound.
constexpr std::size_t kMaxCachedGlyphs = 4096;

struct FaceKey {
    std::string m_face;
    int m_height; // the Font's height, with 0 already taken as the default
    int m_weight;
    bool m_italic;
    bool operator<(const FaceKey& other) const
    {
        return std::tie(m_face, m_height, m_weight, m_italic) <
               std::tie(other.m_face, other.m_height, other.m_weight, other.m_italic);
    }
};

struct MatchKey {
    std::string m_face;
    bool m_bold;
    bool m_italic;
    bool operator<(const MatchKey& other) const
    {
        return std::tie(m_face, m_bold, m_italic) < std::tie(other.m_face, other.m_bold, other.m_italic);
    }
};

struct Match {
    bool m_found = false;
    std::string m_file;
    int m_index = 0;
    bool m_embolden = false; // the file is lighter than asked for
    bool m_slant = false;    // the file is upright but italic was asked for
};

std::mutex s_mutex; // constant-initialised, so usable by any other static's constructor
FT_Library s_library = nullptr;
bool s_libraryFailed = false;
FcConfig* s_config = nullptr;
std::map<MatchKey, Match> s_matches;
std::map<FaceKey, std::unique_ptr<FontFace>> s_faces; // null entries remember a failure

// The classic 8-point dialog font is narrower than a regular sans at its size: "Step  ( flame
// size ):" needs 94 of its 90 pixels in Liberation Sans, 83 in the narrow cut.
constexpr const char* kDialogFace = "Liberation Sans Narrow";
constexpr const char* kDialogFaceWide = "Liberation Sans"; // where the narrow cut is not installed
constexpr FT_UShort kLargestCrispEm = 13;

bool IsDialogFace(const std::string& face)
{
    for (const char* name : {"MS Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2", "Microsoft Sans Serif", "Tahoma"})
        if (strcasecmp(face.c_str(), name) == 0)
            return true;
    return false;
}

// Frees everything at exit, before the tables above go: fontconfig keeps its pointers encoded,
// so a configuration still alive then reads as a leak to the sanitizers.
struct ReleaseAtExit {
    ~ReleaseAtExit() { ResetFontCache(); }
} s_releaseAtExit;

FT_Library Library()
{
    if (!s_library && !s_libraryFailed && FT_Init_FreeType(&s_library) != 0) {
        s_library = nullptr;
        s_libraryFailed = true;
    }
    return s_library;
}

FcConfig* Config()
{
    // A configuration of our own, so that ResetFontCache can free it and pick up a changed setup.
    if (!s_config)
        s_config = FcInitLoadConfigAndFonts();
    return s_config;
}

FT_Face OpenFace(const std::string& file, int index)
{
    FT_Library library = Library();
    if (!library)
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), index, &face) != 0)
        return nullptr;
    // Only outlines scale to any size; a Unicode map is what decoded UTF-8 needs.
    if (!FT_IS_SCALABLE(face) || FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 || face->units_per_EM == 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

Match FindFont(const MatchKey& key)
{
    Match match;
    FcConfig* config = Config();
    if (!config)
        return match;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return match;
    if (!key.m_face.empty() && !IsDialogFace(key.m_face))
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(key.m_face.c_str()));
    // The dialog font (and the default) is set in a face with the classic dialog font's
    // narrow widths, so that captions laid out in dialog units fit their controls.
    if (key.m_face.empty() || IsDialogFace(key.m_face)) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kDialogFace));
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kDialogFaceWide));
    }
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pattern, FC_WEIGHT, key.m_bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, key.m_italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    // A sorted list rather than the one best match, so that an unloadable first choice is passed over.
    FcResult result = FcResultNoMatch;
    FcFontSet* fonts = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    if (!fonts)
        return match;
    for (int i = 0; i < fonts->nfont && !match.m_found; ++i) {
        FcPattern* font = fonts->fonts[i];
        FcChar8* file = nullptr;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file)
            continue;
        int index = 0;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        FT_Face face = OpenFace(reinterpret_cast<const char*>(file), index);
        if (!face)
            continue;
        FT_Done_Face(face);
        int weight = FC_WEIGHT_REGULAR;
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        match.m_found = true;
        match.m_file = reinterpret_cast<const char*>(file);
        match.m_index = index;
        match.m_embolden = key.m_bold && weight < FC_WEIGHT_DEMIBOLD;
        match.m_slant = key.m_italic && slant == FC_SLANT_ROMAN;
    }
    FcFontSetDestroy(fonts);
    return match;
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }
std::int64_t RoundDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b); }

// Ascent and descent in font units: the Windows metrics of the OS/2 table, as Windows uses them,
// since they are meant to enclose every glyph; the horizontal header otherwise.
void UnitExtents(FT_Face face, std::int64_t& ascent, std::int64_t& descent)
{
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
    } else {
        ascent = face->ascender;
        descent = -static_cast<std::int64_t>(face->descender);
    }
    if (ascent + descent <= 0) {
        ascent = face->units_per_EM * 4 / 5;
        descent = face->units_per_EM - ascent;
    }
}

FaceMetrics SizeMetrics(FT_Face face, int height, int weight, bool italic)
{
    std::int64_t unitAscent = 0;
    std::int64_t unitDescent = 0;
    UnitExtents(face, unitAscent, unitDescent);
    const std::int64_t upem = face->units_per_EM;
    auto ascentAt = [&](std::int64_t em) { return CeilDiv(unitAscent * em, upem); };
    auto descentAt = [&](std::int64_t em) { return CeilDiv(unitDescent * em, upem); };

    FaceMetrics metrics;
    std::int64_t em = kDefaultEmSize;
    std::int64_t extra = 0;
    if (height < 0) {
        em = std::clamp<std::int64_t>(-static_cast<std::int64_t>(height), 1, kMaxEmSize);
    } else if (height > 0) {
        // A cell height: the largest em whose cell fits, the remainder spread as leading, so that
        // tmHeight comes out as asked.
        const std::int64_t cell = std::min<std::int64_t>(height, kMaxEmSize * 4);
        em = std::clamp<std::int64_t>(cell * upem / (unitAscent + unitDescent) + 1, 1, kMaxEmSize);
        while (em > 1 && ascentAt(em) + descentAt(em) > cell)
            --em;
        extra = std::max<std::int64_t>(0, cell - ascentAt(em) - descentAt(em));
    }
    metrics.m_emSize = static_cast<int>(em);
    metrics.m_ascent = static_cast<int>(ascentAt(em) + extra - extra / 2);
    metrics.m_descent = static_cast<int>(descentAt(em) + extra / 2);
    metrics.m_height = metrics.m_ascent + metrics.m_descent;
    metrics.m_maxCharWidth = static_cast<int>(std::max<std::int64_t>(1, CeilDiv(face->max_advance_width * em, upem)));
    metrics.m_weight = weight;
    metrics.m_italic = italic;
    metrics.m_fixedPitch = FT_IS_FIXED_WIDTH(face);

    metrics.m_underlineThickness =
        static_cast<int>(std::max<std::int64_t>(1, RoundDiv(face->underline_thickness * em, upem)));
    std::int64_t offset = RoundDiv(-static_cast<std::int64_t>(face->underline_position) * em, upem) -
                          metrics.m_underlineThickness / 2;
    // Keep the line inside the cell and off the baseline.
    offset = std::min<std::int64_t>(offset, metrics.m_descent - metrics.m_underlineThickness);
    metrics.m_underlineOffset = static_cast<int>(std::max<std::int64_t>(offset, 1));
    return metrics;
}

std::unique_ptr<FontFace> CreateFace(const FaceKey& key)
{
    const MatchKey matchKey{key.m_face, key.m_weight >= kBoldThreshold, key.m_italic};
    auto found = s_matches.find(matchKey);
    if (found == s_matches.end())
        found = s_matches.emplace(matchKey, FindFont(matchKey)).first;
    const Match& match = found->second;
    if (!match.m_found)
        return nullptr;
    FT_Face face = OpenFace(match.m_file, match.m_index);
    if (!face)
        return nullptr;
    const FaceMetrics metrics = SizeMetrics(face, key.m_height, key.m_weight, key.m_italic);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(metrics.m_emSize)) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    return std::make_unique<FontFace>(face, metrics, match.m_embolden, match.m_slant);
}

} // namespace

FcConfig* FontConfig() { return Config(); }

FT_Face OpenScalableFace(const std::string& file, int index) { return OpenFace(file, index); }

FontFace::FontFace(FT_FaceRec_* face, const FaceMetrics& metrics, bool embolden, bool slant)
    : m_face(face), m_embolden(embolden), m_slant(slant), m_metrics(metrics)
{
    const Glyph& x = GetGlyph(U'x');
    if (x.m_advance > 0) {
        m_metrics.m_aveCharWidth = x.m_advance;
    } else {
        int sum = 0;
        for (char32_t c = U'a'; c <= U'z'; ++c)
            sum += GetGlyph(c).m_advance;
        m_metrics.m_aveCharWidth = std::max(1, (sum + 13) / 26);
    }
    // Hinting and emboldening can widen a glyph past the font's own maximum.
    for (char32_t c = U'A'; c <= U'Z'; ++c)
        m_metrics.m_maxCharWidth = std::max(m_metrics.m_maxCharWidth, GetGlyph(c).m_advance);
    m_metrics.m_maxCharWidth = std::max(m_metrics.m_maxCharWidth, GetGlyph(U'W').m_advance);
    m_metrics.m_maxCharWidth = std::max(m_metrics.m_maxCharWidth, m_metrics.m_aveCharWidth);
}

FontFace::~FontFace() { FT_Done_Face(m_face); }

const Glyph& FontFace::GetGlyph(char32_t codepoint)
{
    if (codepoint < 128) {
        if (!m_asciiReady[codepoint]) {
            RenderGlyph(codepoint, m_ascii[codepoint]);
            m_asciiReady[codepoint] = true;
        }
        return m_ascii[codepoint];
    }
    auto found = m_others.find(codepoint);
    if (found != m_others.end())
        return found->second;
    // Safe to drop: callers use a glyph before asking for the next one.
    if (m_others.size() >= kMaxCachedGlyphs)
        m_others.clear();
    Glyph& glyph = m_others[codepoint];
    RenderGlyph(codepoint, glyph);
    return glyph;
}

void FontFace::RenderGlyph(char32_t codepoint, Glyph& glyph)
{
    const FT_UInt index = FT_Get_Char_Index(m_face, codepoint);
    // A character the face lacks comes from another face that has it (a file name in Chinese
    // in the dialog font); one that no face has is the missing-glyph box (index 0).
    if (index == 0 && codepoint >= 0x80 && RenderFallback(codepoint, glyph))
        return;
    RenderFrom(m_face, index, m_embolden, m_slant, glyph);
}

bool FontFace::RenderFallback(char32_t codepoint, Glyph& glyph)
{
    const bool bold = m_metrics.m_weight >= kBoldThreshold;
    FT_Face face = FallbackFace(codepoint, m_metrics.m_emSize, bold, m_metrics.m_italic);
    if (!face)
        return false;
    const bool embolden = bold && !(face->style_flags & FT_STYLE_FLAG_BOLD);
    const bool slant = m_metrics.m_italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
    RenderFrom(face, FT_Get_Char_Index(face, codepoint), embolden, slant, glyph);
    return true;
}

void FontFace::RenderFrom(FT_FaceRec_* face, unsigned index, bool embolden, bool slant, Glyph& glyph)
{
    // Dialog-sized text is drawn crisp, fully hinted and without grey edges, as the classic
    // dialog font is; larger text is smoothed.
    const bool crisp = face->size && face->size->metrics.y_ppem <= kLargestCrispEm;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | (crisp ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL)) != 0)
        return;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (slant)
            FT_GlyphSlot_Oblique(slot);
        if (embolden)
            FT_GlyphSlot_Embolden(slot);
    }
    glyph.m_advance = static_cast<int>(std::max<FT_Pos>(0, (slot->advance.x + 32) >> 6));
    if (FT_Render_Glyph(slot, crisp ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
        return;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width == 0 || bitmap.rows == 0 || !bitmap.buffer)
        return;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
        return;
    const int width = static_cast<int>(bitmap.width);
    const int rows = static_cast<int>(bitmap.rows);
    const int pitch = bitmap.pitch;
    const int maxGray = std::max(1, static_cast<int>(bitmap.num_grays) - 1);
    glyph.m_coverage.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows), 0);
    for (int y = 0; y < rows; ++y) {
        // A negative pitch means the rows are stored bottom-up.
        const unsigned char* src =
            bitmap.buffer + static_cast<std::ptrdiff_t>(pitch >= 0 ? y : rows - 1 - y) * (pitch >= 0 ? pitch : -pitch);
        std::uint8_t* dst = glyph.m_coverage.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) {
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            else
                dst[x] = static_cast<std::uint8_t>(src[x] * 255 / maxGray);
        }
    }
    glyph.m_left = slot->bitmap_left;
    glyph.m_top = slot->bitmap_top;
    // Full hinting can push a narrow face's ink a pixel past its advance; in proportional
    // dialog-sized text the advance covers the ink, so that measured text holds all it draws.
    if (crisp && !FT_IS_FIXED_WIDTH(face))
        glyph.m_advance = std::max(glyph.m_advance, glyph.m_left + width);
    glyph.m_width = width;
    glyph.m_rows = rows;
}

std::mutex& FontCacheMutex() { return s_mutex; }

FontFace* AcquireFace(const Font* font)
{
    static const Font s_defaultFont;
    if (!font)
        font = &s_defaultFont;
    const int weight = font->m_weight <= 0 ? FW_NORMAL : std::min(font->m_weight, 1000);
    const FaceKey key{font->m_face, font->m_height == 0 ? s_defaultFont.m_height : font->m_height, weight,
                      font->m_italic};
    auto found = s_faces.find(key);
    if (found != s_faces.end())
        return found->second.get();
    // Dropping every face is safe here: nothing holds one between calls.
    if (s_faces.size() >= kMaxCachedFaces)
        s_faces.clear();
    return s_faces.emplace(key, CreateFace(key)).first->second.get();
}

void ResetFontCache()
{
    std::lock_guard lock(FontCacheMutex());
    s_faces.clear();
    s_matches.clear();
    ForgetFallbacks();
    if (s_library) {
        FT_Done_FreeType(s_library);
        s_library = nullptr;
    }
    s_libraryFailed = false;
    if (s_config) {
        FcConfigDestroy(s_config);
        s_config = nullptr;
    }
}

} // namespace platform::gdi

#include "platform/gdi/FontFallback.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <tuple>

namespace platform::gdi {

namespace {

// Text running through all of Unicode must not grow the tables without bound.
constexpr std::size_t kMaxRemembered = 4096;
constexpr std::size_t kMaxOpenFaces = 32;

struct Lender {
    bool m_found = false;
    std::string m_file;
    int m_index = 0;
};

struct FaceKey {
    std::string m_file;
    int m_index;
    int m_em;
    bool operator<(const FaceKey& other) const
    {
        return std::tie(m_file, m_index, m_em) < std::tie(other.m_file, other.m_index, other.m_em);
    }
};

// Which face has which character (fontconfig's sort is slow next to drawing a glyph), and
// the lending faces open at their sizes. Never destroyed, so that the cache's reset at exit
// finds them whatever the order of destruction.
struct Lenders {
    std::map<std::tuple<char32_t, bool, bool>, Lender> m_byCharacter;
    std::map<FaceKey, FT_Face> m_faces; // null entries remember a failure
};

Lenders& TheLenders()
{
    static Lenders* s_lenders = new Lenders;
    return *s_lenders;
}

void CloseFaces()
{
    for (auto& [key, face] : TheLenders().m_faces)
        if (face)
            FT_Done_Face(face);
    TheLenders().m_faces.clear();
}

// The first installed outline face, in fontconfig's order for a sans face of the style, whose
// character set holds the character.
Lender FindLender(char32_t codepoint, bool bold, bool italic)
{
    Lender lender;
    FcConfig* config = FontConfig();
    FcPattern* pattern = config ? FcPatternCreate() : nullptr;
    FcCharSet* wanted = pattern ? FcCharSetCreate() : nullptr;
    if (!wanted) {
        if (pattern)
            FcPatternDestroy(pattern);
        return lender;
    }
    FcCharSetAddChar(wanted, codepoint);
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* fonts = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    FcCharSetDestroy(wanted);
    if (!fonts)
        return lender;
    for (int i = 0; i < fonts->nfont && !lender.m_found; ++i) {
        FcPattern* font = fonts->fonts[i];
        FcCharSet* has = nullptr;
        FcChar8* file = nullptr;
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, codepoint) ||
            FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file)
            continue;
        int index = 0;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        FT_Face face = OpenScalableFace(reinterpret_cast<const char*>(file), index);
        if (!face)
            continue;
        const bool usable = FT_Get_Char_Index(face, codepoint) != 0;
        FT_Done_Face(face);
        if (!usable)
            continue;
        lender.m_found = true;
        lender.m_file = reinterpret_cast<const char*>(file);
        lender.m_index = index;
    }
    FcFontSetDestroy(fonts);
    return lender;
}

} // namespace

FT_Face FallbackFace(char32_t codepoint, int em, bool bold, bool italic)
{
    Lenders& lenders = TheLenders();
    if (lenders.m_byCharacter.size() >= kMaxRemembered)
        lenders.m_byCharacter.clear();
    const auto character = std::make_tuple(codepoint, bold, italic);
    auto found = lenders.m_byCharacter.find(character);
    if (found == lenders.m_byCharacter.end())
        found = lenders.m_byCharacter.emplace(character, FindLender(codepoint, bold, italic)).first;
    const Lender& lender = found->second;
    if (!lender.m_found)
        return nullptr;
    const FaceKey key{lender.m_file, lender.m_index, em};
    auto open = lenders.m_faces.find(key);
    if (open == lenders.m_faces.end()) {
        // Safe to close them all here: glyphs are copied out of a face as it renders them.
        if (lenders.m_faces.size() >= kMaxOpenFaces)
            CloseFaces();
        FT_Face face = OpenScalableFace(lender.m_file, lender.m_index);
        if (face && FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) != 0) {
            FT_Done_Face(face);
            face = nullptr;
        }
        open = lenders.m_faces.emplace(key, face).first;
    }
    return open->second;
}

void ForgetFallbacks()
{
    CloseFaces();
    TheLenders().m_byCharacter.clear();
}

} // namespace platform::gdi

#pragma once
// The text renderer's FreeType faces, found through fontconfig, with their rendered glyphs.
// Every call into the cache, and every use of what it hands out, happens under FontCacheMutex().

#include "platform/gdi/GdiObjects.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

struct FT_FaceRec_;

namespace platform::gdi {

// One rendered glyph: coverage 0..255, placed relative to the pen on the baseline.
struct Glyph {
    int m_advance = 0; // whole pixels, so that measuring and drawing agree exactly
    int m_left = 0;    // columns from the pen to the bitmap's left edge
    int m_top = 0;     // rows from the bitmap's top edge up to the baseline
    int m_width = 0;
    int m_rows = 0;
    std::vector<std::uint8_t> m_coverage; // m_width × m_rows, top row first
};

struct FaceMetrics {
    int m_emSize = 0;
    int m_ascent = 0;
    int m_descent = 0;
    int m_height = 0; // ascent + descent: the line height
    int m_aveCharWidth = 0;
    int m_maxCharWidth = 0;
    int m_weight = FW_NORMAL;
    bool m_italic = false;
    bool m_fixedPitch = false;
    int m_underlineOffset = 0; // rows from the baseline down to the underline's top
    int m_underlineThickness = 1;
};

class FontFace {
public:
    // Takes ownership of a face already set to its pixel size; fills in the glyph-derived metrics.
    FontFace(FT_FaceRec_* face, const FaceMetrics& metrics, bool embolden, bool slant);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const FaceMetrics& Metrics() const { return m_metrics; }
    const Glyph& GetGlyph(char32_t codepoint);

private:
    void RenderGlyph(char32_t codepoint, Glyph& glyph);
    // From another installed face that has the character, at the same size; false when none has.
    bool RenderFallback(char32_t codepoint, Glyph& glyph);
    void RenderFrom(FT_FaceRec_* face, unsigned index, bool embolden, bool slant, Glyph& glyph);

    FT_FaceRec_* m_face;
    bool m_embolden;
    bool m_slant;
    FaceMetrics m_metrics;
    Glyph m_ascii[128];
    bool m_asciiReady[128] = {};
    std::unordered_map<char32_t, Glyph> m_others;
};

std::mutex& FontCacheMutex();

// The face that draws a font (null: the default font); null when no usable font is installed.
FontFace* AcquireFace(const Font* font);

} // namespace platform::gdi

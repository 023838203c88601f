// The text renderer: FreeType glyphs, anti-aliased in the text colour, clipped to the context.

#include "platform/gdi/FontCache.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Utf8.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace platform::gdi {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
// Distance between tab stops, in average character widths: a face averaging 7 pixels has a stop
// every 56.
constexpr int kTabColumns = 8;
constexpr BYTE kAnsiCharset = 0;
// tmPitchAndFamily bits: set "fixed pitch" means variable pitch, as Windows defines it.
constexpr BYTE kPitchVariable = 0x01;
constexpr BYTE kPitchVector = 0x02;
constexpr BYTE kPitchTrueType = 0x04;
constexpr BYTE kFamilySwiss = 0x20;
constexpr BYTE kFamilyModern = 0x30;

// A device rectangle wide enough that no coordinate sum overflows.
struct Box {
    std::int64_t m_left = 0;
    std::int64_t m_top = 0;
    std::int64_t m_right = 0;
    std::int64_t m_bottom = 0;

    bool Empty() const { return m_right <= m_left || m_bottom <= m_top; }
    // Boxes that do not meet give a reversed box, not a zero one, so test the result with Empty
    // before using its sides.
    Box Intersect(const Box& other) const
    {
        return {std::max(m_left, other.m_left), std::max(m_top, other.m_top), std::min(m_right, other.m_right),
                std::min(m_bottom, other.m_bottom)};
    }
};

Box ToBox(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// Decodes UTF-8; each ill-formed part (the longest prefix of a valid sequence, or one stray
// byte) becomes one U+FFFD, as Unicode recommends.
std::u32string DecodeUtf8(const char* text, std::size_t size)
{
    std::u32string out;
    // Each character takes at least one byte, so the byte count is an upper bound and the string
    // need not grow.
    out.reserve(size);
    for (std::string_view rest(text, size); !rest.empty();) {
        const utf8::Decoded decoded = utf8::DecodeFirst(rest);
        out.push_back(decoded.m_valid ? decoded.m_code : kReplacement);
        // This is the loop's only progress, so DecodeFirst must report at least one byte for
        // ill-formed input too.
        rest.remove_prefix(decoded.m_size);
    }
    return out;
}

// The text a call names: -1 means up to the terminating zero; other negative lengths are refused.
bool TextOf(LPCSTR text, int length, std::u32string& out)
{
    // Null text is accepted with length 0 only, and gives an empty string. With -1 it is refused,
    // because strlen would read through it.
    if (length < -1 || (length != 0 && !text)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // An explicit length counts bytes, not characters, and may take in embedded zeros.
    const std::size_t size = length == -1 ? std::strlen(text) : static_cast<std::size_t>(length);
    out = DecodeUtf8(text, size);
    return true;
}

// The context and the face of its selected font; the font cache lock must be held.
bool Resolve(HDC hdc, DeviceContext*& dc, FontFace*& face)
{
    dc = LookupDc(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // A context without a font passes null on, leaving the choice of face to AcquireFace.
    face = AcquireFace(dc->m_font ? LookupFont(dc->m_font) : nullptr);
    if (!face) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    return true;
}

// Tabs expand only in DrawTextA's DT_EXPANDTABS; elsewhere they are ordinary characters.
std::int64_t AdvanceOf(FontFace& face, char32_t cp, std::int64_t pen, bool expandTabs)
{
    if (expandTabs && cp == U'\t') {
        const std::int64_t stop = std::int64_t{kTabColumns} * face.Metrics().m_aveCharWidth;
        // Pen is measured from the start of the line. With a stop every 56 pixels, a tab at 60
        // advances 52 to reach 112, and a tab already on a stop at 56 advances a full 56.
        return stop - pen % stop;
    }
    return face.GetGlyph(cp).m_advance;
}

// Starts at pen 0, and DrawLine passes its pen relative to the line's left edge, so tabs come out
// equally wide when measured and when drawn.
std::int64_t Measure(FontFace& face, std::u32string_view text, bool expandTabs)
{
    std::int64_t pen = 0;
    for (char32_t cp : text)
        pen += AdvanceOf(face, cp, pen, expandTabs);
    return pen;
}

// Draws lines of text into one bitmap, with both colours converted once to the bitmap's word form.
// The clip must lie within the bitmap's bounds, since Fill and DrawGlyph check writes against
// nothing else; DrawableArea provides that. The bitmap is held by reference and must outlive the
// painter.
class Painter {
public:
    Painter(const DeviceContext& dc, Bitmap& target, const Box& clip)
        : m_target(target), m_clip(clip), m_mono(target.m_monochrome),
          m_textWord(m_mono ? ColorToMonoWord(dc.m_textColor) : ColorToWord(dc.m_textColor)),
          m_bkWord(m_mono ? ColorToMonoWord(dc.m_bkColor) : ColorToWord(dc.m_bkColor)),
          m_opaque(dc.m_bkMode == OPAQUE)
    {
    }

    // Draws one line whose cell has its top-left corner at (left, top), in device coordinates.
    void DrawLine(FontFace& face, std::u32string_view text, std::int64_t left, std::int64_t top, bool expandTabs,
                  bool underline)
    {
        const FaceMetrics& metrics = face.Metrics();
        const std::int64_t width = Measure(face, text, expandTabs);
        const Box cell{left, top, left + width, top + metrics.m_height};
        // The background goes down first, because partly covered glyph pixels blend with whatever
        // is already in the row.
        if (m_opaque)
            Fill(cell, m_bkWord);
        // Glyphs reach past their cell by little more than an em (italic overhang, bearings).
        const Box reach{cell.m_left - metrics.m_emSize, cell.m_top - metrics.m_emSize,
                        cell.m_right + metrics.m_emSize, cell.m_bottom + metrics.m_emSize};
        if (reach.Intersect(m_clip).Empty())
            return;
        const std::int64_t baseline = top + metrics.m_ascent;
        std::int64_t pen = left;
        for (char32_t cp : text) {
            // The pen moves rightwards, so once even an em of overhang to the left cannot reach
            // the clip, the rest of the line is skipped.
            if (pen - metrics.m_emSize >= m_clip.m_right)
                break;
            const std::int64_t advance = AdvanceOf(face, cp, pen - left, expandTabs);
            // A character too far left is not drawn, but its advance still counts below. With the
            // clip at 100, an em of 16 and advances of 9, a pen at 70 gives 95 and is skipped; at
            // 79 it gives 104 and is drawn.
            if (!(expandTabs && cp == U'\t') && pen + advance + metrics.m_emSize > m_clip.m_left) {
                const Glyph& glyph = face.GetGlyph(cp);
                // m_top counts upwards from the baseline while rows count downwards, hence the
                // subtraction: baseline 20 and m_top 12 put the first row at 8.
                DrawGlyph(glyph, pen + glyph.m_left, baseline - glyph.m_top);
            }
            pen += advance;
        }
        // Spans the measured width instead of the glyphs, so spaces and tabs are underlined as
        // well.
        if (underline) {
            const std::int64_t y = baseline + metrics.m_underlineOffset;
            Fill({left, y, left + width, y + metrics.m_underlineThickness}, m_textWord);
        }
    }

private:
    void Fill(const Box& box, std::uint32_t word)
    {
        // Clipping comes before the casts and pointer offsets below: only coordinates inside the
        // bitmap fit an int and a row.
        const Box area = box.Intersect(m_clip);
        if (area.Empty())
            return;
        for (std::int64_t y = area.m_top; y < area.m_bottom; ++y) {
            std::uint32_t* row = m_target.Row(static_cast<int>(y));
            std::fill(row + area.m_left, row + area.m_right, word);
        }
    }

    void DrawGlyph(const Glyph& glyph, std::int64_t left, std::int64_t top)
    {
        const Box area = Box{left, top, left + glyph.m_width, top + glyph.m_rows}.Intersect(m_clip);
        if (area.Empty())
            return;
        for (std::int64_t y = area.m_top; y < area.m_bottom; ++y) {
            std::uint32_t* row = m_target.Row(static_cast<int>(y));
            // Coverage is one byte per pixel, m_width bytes per row without padding. Offsets are
            // taken from the unclipped corner, so a glyph starting at -3 with the clip at 0 begins
            // with its column 3.
            const std::uint8_t* coverage = glyph.m_coverage.data() + (y - top) * glyph.m_width;
            for (std::int64_t x = area.m_left; x < area.m_right; ++x) {
                const unsigned a = coverage[x - left];
                if (a == 0)
                    continue;
                // A monochrome bitmap has no shades in between, so a pixel takes the text colour
                // from about half coverage and is otherwise left alone.
                if (m_mono)
                    row[x] = a >= 128 ? m_textWord : row[x];
                else
                    row[x] = Blend(row[x], a);
            }
        }
    }

    // Mixes the three colour bytes separately, weighted by coverage. Adding 127 before dividing by
    // 255 rounds to nearest: white text over black at coverage 128 gives (255 * 128 + 127) / 255 =
    // 128. The top byte of a mixed word stays 0.
    std::uint32_t Blend(std::uint32_t dst, unsigned a) const
    {
        if (a == 255)
            return m_textWord;
        const unsigned keep = 255 - a;
        std::uint32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const unsigned s = (m_textWord >> shift) & 0xFF;
            const unsigned d = (dst >> shift) & 0xFF;
            out |= ((s * a + d * keep + 127) / 255) << shift;
        }
        return out;
    }

    Bitmap& m_target;
    Box m_clip;
    // Has to stay declared before the two words: members are initialised in declaration order, and
    // the initialisers of both words read it.
    bool m_mono;
    std::uint32_t m_textWord;
    std::uint32_t m_bkWord;
    bool m_opaque;
};

// Where a context may draw, in device coordinates: its clip within its target's bounds.
Box DrawableArea(const DeviceContext& dc)
{
    // Without a target the box is empty, which callers take as nothing to draw rather than as an
    // error.
    if (!dc.Target())
        return {};
    return ToBox(dc.DeviceClip()).Intersect({0, 0, dc.Target()->m_width, dc.Target()->m_height});
}

bool IsBreak(char32_t cp) { return cp == U'\r' || cp == U'\n'; }

// DrawTextA's lines: split at CR, LF and CR LF (a final break opens no new line), then wrapped
// at spaces when asked. A word wider than the rectangle keeps a line of its own.
std::vector<std::u32string> LayOut(FontFace& face, const std::u32string& text, UINT format, std::int64_t width)
{
    const bool expandTabs = (format & DT_EXPANDTABS) != 0;
    std::vector<std::u32string> paragraphs;
    // Returns before wrapping is considered, so DT_SINGLELINE wins over DT_WORDBREAK.
    if (format & DT_SINGLELINE) {
        // Breaks do not break a single line, and drawing them would show missing-glyph boxes.
        std::u32string line;
        for (char32_t cp : text)
            if (!IsBreak(cp))
                line.push_back(cp);
        // Text made only of breaks still yields one empty line, which has a height; empty text
        // yields none.
        if (!text.empty())
            paragraphs.push_back(std::move(line));
        return paragraphs;
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsBreak(text[i]))
            continue;
        paragraphs.push_back(text.substr(start, i - start));
        // CR LF counts as one break: "a\r\nb" gives "a" and "b", whereas "a\n\nb" gives an empty
        // line between them.
        if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        paragraphs.push_back(text.substr(start));
    if (!(format & DT_WORDBREAK))
        return paragraphs;

    std::vector<std::u32string> lines;
    for (const std::u32string& paragraph : paragraphs) {
        const std::size_t n = paragraph.size();
        std::size_t begin = 0;
        // Runs at least once, so an empty paragraph keeps its blank line after wrapping.
        do {
            std::size_t end = begin;
            std::int64_t pen = 0;
            while (end < n) {
                // One step takes the spaces before a word together with the word. If "aa bb cc"
                // has room for "aa bb", the steps "aa" and " bb" are accepted, " cc" is not, and
                // the next line starts at "cc".
                std::size_t next = end;
                while (next < n && paragraph[next] == U' ')
                    ++next;
                while (next < n && paragraph[next] != U' ')
                    ++next;
                std::int64_t grown = pen;
                // Continues from the pen reached so far, so tabs keep their place in the line and
                // accepted text is not measured again.
                for (std::size_t k = end; k < next; ++k)
                    grown += AdvanceOf(face, paragraph[k], grown, expandTabs);
                // The second condition accepts the first step however wide it is; without it an
                // overlong word would leave end at begin and the loop would not finish.
                if (grown > width && end > begin)
                    break;
                pen = grown;
                end = next;
            }
            lines.push_back(paragraph.substr(begin, end - begin));
            // The spaces where a line wraps belong to neither line.
            begin = end;
            while (begin < n && paragraph[begin] == U' ')
                ++begin;
        } while (begin < n);
    }
    return lines;
}

// Shortens a line that is too wide to what fits followed by "...".
std::u32string WithEllipsis(FontFace& face, const std::u32string& line, std::int64_t width, bool expandTabs)
{
    if (Measure(face, line, expandTabs) <= width)
        return line;
    const std::u32string dots = U"...";
    // Goes negative when the dots alone are too wide; then no character is kept and the result is
    // just "...", still wider than asked. With width 50, dots of 12 and characters of 10, room is
    // 38 and three characters stay.
    const std::int64_t room = width - Measure(face, dots, false);
    std::size_t keep = 0;
    std::int64_t pen = 0;
    while (keep < line.size()) {
        const std::int64_t next = pen + AdvanceOf(face, line[keep], pen, expandTabs);
        if (next > room)
            break;
        pen = next;
        ++keep;
    }
    return line.substr(0, keep) + dots;
}

LONG ClampLong(std::int64_t v) { return static_cast<LONG>(std::clamp<std::int64_t>(v, LONG_MIN, LONG_MAX)); }

} // namespace

} // namespace platform::gdi

using namespace platform::gdi;

// Only records the request; a face is looked for when a text call runs Resolve. The parameters
// with commented-out names have no effect.
HFONT CreateFontA(int height, int /*width*/, int /*escapement*/, int /*orientation*/, int weight, DWORD italic,
                  DWORD underline, DWORD /*strikeOut*/, DWORD /*charSet*/, DWORD /*outPrecision*/,
                  DWORD /*clipPrecision*/, DWORD /*quality*/, DWORD /*pitchAndFamily*/, LPCSTR faceName)
{
    auto font = std::make_unique<Font>();
    font->m_height = height;
    font->m_weight = weight;
    font->m_italic = italic != 0;
    font->m_underline = underline != 0;
    font->m_face = faceName ? faceName : "";
    return static_cast<HFONT>(AddObject(ObjectKind::Font, std::move(font)));
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int length)
{
    std::u32string decoded;
    if (!TextOf(text, length, decoded))
        return FALSE;
    // Held until the call returns, because the face and its glyphs come from the shared font
    // cache.
    std::lock_guard lock(FontCacheMutex());
    DeviceContext* dc = nullptr;
    FontFace* face = nullptr;
    if (!Resolve(hdc, dc, face))
        return FALSE;
    const Box area = DrawableArea(*dc);
    // Having nothing visible to draw counts as success.
    if (area.Empty())
        return TRUE;
    const Font* font = dc->m_font ? LookupFont(dc->m_font) : nullptr;
    Painter painter(*dc, dc->DrawingTarget(), area);
    // The caller's position is relative to the context's origin, while Painter works in device
    // coordinates. Widening before the addition avoids int overflow.
    painter.DrawLine(*face, decoded, std::int64_t{x} + dc->m_origin.x, std::int64_t{y} + dc->m_origin.y, false,
                     font && font->m_underline);
    return TRUE;
}

// Decodes the text, lays it out into lines, then either reports the size (DT_CALCRECT) or aligns
// and paints each line. Failures and text without lines both return 0, but only failures set an
// error code.
int DrawTextA(HDC hdc, LPCSTR text, int length, RECT* rect, UINT format)
{
    std::u32string decoded;
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!TextOf(text, length, decoded))
        return 0;
    std::lock_guard lock(FontCacheMutex());
    DeviceContext* dc = nullptr;
    FontFace* face = nullptr;
    if (!Resolve(hdc, dc, face))
        return 0;
    const FaceMetrics& metrics = face->Metrics();
    const bool expandTabs = (format & DT_EXPANDTABS) != 0;
    const std::int64_t rectWidth = std::int64_t{rect->right} - rect->left;
    const std::vector<std::u32string> lines = LayOut(*face, decoded, format, rectWidth);
    const std::int64_t textHeight = static_cast<std::int64_t>(lines.size()) * metrics.m_height;

    if (lines.empty()) {
        if (format & DT_CALCRECT) {
            rect->right = rect->left;
            rect->bottom = rect->top;
        }
        return 0;
    }
    // Measuring returns before anything is painted and moves only right and bottom. Right follows
    // the widest line, so a word too long to wrap can make the rectangle wider than it was.
    // Ellipses are not taken into account.
    if (format & DT_CALCRECT) {
        std::int64_t widest = 0;
        for (const std::u32string& line : lines)
            widest = std::max(widest, Measure(*face, line, expandTabs));
        rect->right = ClampLong(rect->left + widest);
        rect->bottom = ClampLong(rect->top + textHeight);
        return static_cast<int>(std::min<std::int64_t>(textHeight, INT_MAX));
    }

    std::int64_t top = rect->top;
    // Only a single line is aligned vertically. A 16 pixel line centred in a rectangle from 0 to
    // 40 starts at 12; one taller than the rectangle starts above it.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (std::int64_t{rect->bottom} - rect->top - textHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - textHeight;
    }

    Box area = DrawableArea(*dc);
    const POINT origin = dc->m_origin;
    // DT_NOCLIP lifts only the caller's rectangle; the context's clip and the bitmap's bounds
    // still apply.
    if (!(format & DT_NOCLIP))
        area = area.Intersect({std::int64_t{rect->left} + origin.x, std::int64_t{rect->top} + origin.y,
                               std::int64_t{rect->right} + origin.x, std::int64_t{rect->bottom} + origin.y});
    if (!area.Empty()) {
        const Font* font = dc->m_font ? LookupFont(dc->m_font) : nullptr;
        Painter painter(*dc, dc->DrawingTarget(), area);
        std::int64_t lineTop = top;
        for (const std::u32string& whole : lines) {
            // Each line is shortened on its own, and before measuring, so centring and right
            // alignment use the width actually drawn.
            const std::u32string line =
                (format & DT_END_ELLIPSIS) ? WithEllipsis(*face, whole, rectWidth, expandTabs) : whole;
            const std::int64_t width = Measure(*face, line, expandTabs);
            std::int64_t left = rect->left;
            if (format & DT_CENTER)
                left = rect->left + (rectWidth - width) / 2;
            else if (format & DT_RIGHT)
                left = rect->right - width;
            painter.DrawLine(*face, line, left + origin.x, lineTop + origin.y, expandTabs, font && font->m_underline);
            lineTop += metrics.m_height;
        }
    }
    // As documented: with DT_VCENTER or DT_BOTTOM, the offset from the rectangle's top to the
    // bottom of the text.
    const std::int64_t result = top + textHeight - rect->top;
    // A rectangle from 10 to 50 with a centred 16 pixel line has top 22, so the result is 22 + 16
    // - 10 = 28. A reversed rectangle can push the sum below zero, which is clamped to 0. The
    // value is the same when clipping hid the text.
    return static_cast<int>(std::clamp<std::int64_t>(result, 0, INT_MAX));
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int length, SIZE* size)
{
    std::u32string decoded;
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!TextOf(text, length, decoded))
        return FALSE;
    std::lock_guard lock(FontCacheMutex());
    DeviceContext* dc = nullptr;
    FontFace* face = nullptr;
    if (!Resolve(hdc, dc, face))
        return FALSE;
    // Breaks and tabs are measured as ordinary characters, so the text counts as one line and
    // empty text still has that line's height.
    size->cx = ClampLong(Measure(*face, decoded, false));
    size->cy = face->Metrics().m_height;
    return TRUE;
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* metrics)
{
    if (!metrics) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(FontCacheMutex());
    DeviceContext* dc = nullptr;
    FontFace* face = nullptr;
    if (!Resolve(hdc, dc, face))
        return FALSE;
    const FaceMetrics& m = face->Metrics();
    const Font* font = dc->m_font ? LookupFont(dc->m_font) : nullptr;
    *metrics = TEXTMETRICA{};
    metrics->tmHeight = m.m_height;
    metrics->tmAscent = m.m_ascent;
    metrics->tmDescent = m.m_descent;
    // The part of the cell height beyond the em size.
    metrics->tmInternalLeading = m.m_height - m.m_emSize;
    metrics->tmExternalLeading = 0;
    metrics->tmAveCharWidth = m.m_aveCharWidth;
    metrics->tmMaxCharWidth = m.m_maxCharWidth;
    metrics->tmWeight = m.m_weight;
    metrics->tmOverhang = 0;
    metrics->tmDigitizedAspectX = 96;
    metrics->tmDigitizedAspectY = 96;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFF;
    metrics->tmDefaultChar = 0x1F;
    metrics->tmBreakChar = 0x20;
    metrics->tmItalic = m.m_italic ? 1 : 0;
    // Underlining comes from the selected font and not from the face, because DrawLine paints it
    // separately from the glyphs.
    metrics->tmUnderlined = font && font->m_underline ? 1 : 0;
    metrics->tmStruckOut = 0;
    // A fixed-pitch face gives 0x02 | 0x04 | 0x30 = 0x36, a variable one 0x02 | 0x04 | 0x01 | 0x20
    // = 0x27.
    metrics->tmPitchAndFamily = static_cast<BYTE>(kPitchVector | kPitchTrueType |
                                                  (m.m_fixedPitch ? kFamilyModern : kPitchVariable | kFamilySwiss));
    metrics->tmCharSet = kAnsiCharset;
    return TRUE;
}

/*
 * Turns the text of an EditBuffer into pixels and back. Measure builds a table with the x of each
 * byte offset, and scrolling, hit testing and painting read that table, so it has to run again
 * after a change of text or font before they are used. ScrollToCaret then settles the horizontal
 * scroll, which converts between text and client coordinates. Paint draws from the table and the
 * scroll without changing either.
 */
#include "platform/controls/EditView.h"

#include <algorithm>
#include <cstdlib>

namespace platform::controls {

void EditView::Measure(const EditBuffer& buffer)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = m_font ? SelectObject(dc, m_font) : nullptr;
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    m_lineHeight = metrics.tmHeight;
    // Advances add up without kerning, so character widths sum to the width of the prefix.
    const std::string& text = buffer.Text();
    // The extra entry holds the total width, and an empty text still gets its single 0.
    m_offsets.assign(text.size() + 1, 0);
    int x = 0;
    for (std::size_t position = 0; position < text.size();) {
        const std::size_t next = buffer.NextChar(position);
        SIZE size{};
        GetTextExtentPoint32A(dc, text.data() + position, int(next - position), &size);
        // Bytes inside a character take the x of its start, so the table never decreases and can
        // be binary searched. A one-byte character 7 pixels wide and then a two-byte one 8 wide
        // give 0, 7, 7, 15.
        std::fill(m_offsets.begin() + std::ptrdiff_t(position) + 1, m_offsets.begin() + std::ptrdiff_t(next), x);
        x += size.cx;
        m_offsets[next] = x;
        position = next;
    }
    if (old)
        SelectObject(dc, old);
    DeleteDC(dc);
}

void EditView::ScrollToCaret(HWND hwnd, const EditBuffer& buffer)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    const int width = std::max(1, int(client.right) - 2 * kEditMargin);
    // The first offset at or after x: offsets inside a character repeat its start, so this is a boundary's.
    auto boundaryFrom = [&](int x) { return *std::lower_bound(m_offsets.begin(), m_offsets.end() - 1, x); };
    const int total = m_offsets.back(), caret = m_offsets[buffer.Caret()];
    // With 100 pixels of room, a text 250 wide scrolled by 200 fills only 50, so the scroll goes
    // back to the first boundary at or after 151. The one pixel held back is the column for a
    // caret at the end of the text.
    if (m_scroll > 0 && total - m_scroll < width - 1)
        m_scroll = boundaryFrom(std::max(0, total - width + 1)); // no blank on the right while scrolled
    if (caret < m_scroll)
        m_scroll = caret;
    else if (caret > m_scroll + width - 1)
        m_scroll = boundaryFrom(caret - width + 1);
}

int EditView::TextTop(HWND hwnd) const
{
    RECT client{};
    GetClientRect(hwnd, &client);
    // A line of 14 in a height of 20 starts at 3; a line taller than the window starts at 0, so
    // its top stays visible.
    return std::max(0, (int(client.bottom) - m_lineHeight) / 2);
}

std::size_t EditView::HitTest(const EditBuffer& buffer, int x) const
{
    const int textX = x - kEditMargin + m_scroll;
    std::size_t best = 0;
    for (std::size_t position = 0; position <= buffer.Size(); position = buffer.NextChar(position)) {
        // Strictly nearer, so a tie keeps the earlier boundary: between boundaries at 7 and 15, a
        // text x of 11 gives the one at 7.
        if (std::abs(m_offsets[position] - textX) < std::abs(m_offsets[best] - textX))
            best = position;
        // The loop condition admits the end of the text as a candidate, so the loop is left here.
        if (position == buffer.Size())
            break;
    }
    return best;
}

std::size_t EditView::CharAt(const EditBuffer& buffer, int x) const
{
    const int textX = x - kEditMargin + m_scroll;
    std::size_t position = 0;
    // A character's right edge belongs to the next one. On a first character 7 wide, a text x of 6
    // still gives that character, where HitTest would give the boundary after it. Beyond the last
    // character the result is the size of the text.
    while (position < buffer.Size() && m_offsets[buffer.NextChar(position)] <= textX)
        position = buffer.NextChar(position);
    return position;
}

void EditView::Paint(HWND hwnd, const EditBuffer& buffer, Look look) const
{
    PAINTSTRUCT paint;
    HDC hdc = BeginPaint(hwnd, &paint);
    RECT client{};
    GetClientRect(hwnd, &client);
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    const bool field = enabled && !look.m_readOnly;
    HGDIOBJ oldFont = m_font ? SelectObject(hdc, m_font) : nullptr;
    // The parent may choose the colours; a field asks as an edit, a read-only or disabled one as a static.
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    // The defaults are set before the parent is asked, so that what it sets on the DC wins.
    SetBkColor(hdc, GetSysColor(field ? COLOR_WINDOW : COLOR_BTNFACE));
    HWND parent = GetParent(hwnd);
    auto brush = parent ? reinterpret_cast<HBRUSH>(SendMessageA(parent, field ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC,
                                                                reinterpret_cast<WPARAM>(hdc),
                                                                reinterpret_cast<LPARAM>(hwnd)))
                        : nullptr;
    // This brush belongs to the parent or the system and is not deleted here, unlike the caret's
    // brush below.
    if (!brush)
        brush = GetSysColorBrush(field ? COLOR_WINDOW : COLOR_BTNFACE);
    // Comes after the parent's answer, so disabled text is grey whatever colour the parent chose.
    if (!enabled)
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    const COLORREF textColor = GetTextColor(hdc);
    FillRect(hdc, &client, brush);
    PaintText(hwnd, hdc, buffer, textColor, look.m_focused);
    // The margins stay clear of text scrolled into them.
    const RECT left{0, 0, kEditMargin, client.bottom}, right{client.right - kEditMargin, 0, client.right, client.bottom};
    FillRect(hdc, &left, brush);
    FillRect(hdc, &right, brush);
    if (look.m_focused && look.m_caretOn) {
        const int x = kEditMargin + m_offsets[buffer.Caret()] - m_scroll, top = TextTop(hwnd);
        const RECT caret{x, top, x + 1, std::min<LONG>(client.bottom, top + m_lineHeight)};
        HBRUSH caretBrush = CreateSolidBrush(textColor);
        FillRect(hdc, &caret, caretBrush);
        DeleteObject(caretBrush);
    }
    if (oldFont)
        SelectObject(hdc, oldFont);
    EndPaint(hwnd, &paint);
}

void EditView::PaintText(HWND hwnd, HDC hdc, const EditBuffer& buffer, COLORREF text, bool focused) const
{
    const std::string& all = buffer.Text();
    const int x = kEditMargin - m_scroll, top = TextTop(hwnd);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, text);
    TextOutA(hdc, x, top, all.data(), int(all.size()));
    if (!focused || !buffer.HasSelection())
        return; // the selection shows only while focused
    const std::size_t start = buffer.SelStart(), end = buffer.SelEnd();
    // The selected part is drawn a second time over the plain text. The opaque background hides
    // the first drawing, and the table puts the part at the same x.
    SetBkMode(hdc, OPAQUE);
    SetBkColor(hdc, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    TextOutA(hdc, x + m_offsets[start], top, all.data() + start, int(end - start));
}

} // namespace platform::controls

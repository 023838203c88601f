#include "platform/controls/Edit.h"

#include "platform/controls/Controls.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace platform::controls {

namespace {

constexpr UINT_PTR kCaretTimer = 1;

bool KeyHeld(int key) { return (GetKeyState(key) & 0x8000) != 0; }

int ClientX(LPARAM lParam) { return SHORT(LOWORD(DWORD(lParam))); } // negative while captured left of us

// Bytes of a UTF-8 character from its first byte; 0 for a byte that cannot start one.
std::size_t SequenceSize(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Positions arrive as WPARAM/LPARAM; -1 may come in either width.
int PositionOf(std::uintptr_t value) { return int(std::int32_t(std::uint32_t(value))); }

} // namespace

Edit::Edit(HWND hwnd, const char* text) : m_hwnd(hwnd)
{
    m_buffer.SetText(text ? text : "");
    Measure();
}

LRESULT Edit::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* edit = reinterpret_cast<Edit*>(GetWindowLongA(hwnd, 0));
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        edit = new (std::nothrow) Edit(hwnd, create ? create->lpszName : nullptr);
        if (!edit)
            return FALSE;
        SetWindowLongA(hwnd, 0, reinterpret_cast<LONG_PTR>(edit));
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    if (!edit)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongA(hwnd, 0, 0);
        delete edit;
        return 0;
    }
    return edit->OnMessage(message, wParam, lParam);
}

LRESULT Edit::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETTEXT: // stores the text, then sends EN_CHANGE even when it is the same; TRUE
        SetText(reinterpret_cast<const char*>(lParam));
        return TRUE;
    case WM_GETTEXT: // the bytes copied, without the terminating zero
        return GetText(wParam, reinterpret_cast<char*>(lParam));
    case WM_GETTEXTLENGTH:
        return LRESULT(m_buffer.Size());
    case EM_GETSEL: // MAKELONG(start, end); fills the two DWORDs when given
        return GetSel(reinterpret_cast<DWORD*>(wParam), reinterpret_cast<DWORD*>(lParam));
    case EM_SETSEL: // start -1 removes the selection, end -1 is the end of the text
        SetSel(PositionOf(wParam), PositionOf(std::uintptr_t(lParam)));
        return 0;
    case EM_REPLACESEL: // within the limit; EN_CHANGE if the text changed
        ReplaceSelection(lParam ? reinterpret_cast<const char*>(lParam) : "");
        return 0;
    case EM_LIMITTEXT: // 0 is the largest limit; text already in stays
        m_buffer.SetLimit(std::size_t(wParam));
        return 0;
    case EM_SETREADONLY:
        SetWindowLongA(m_hwnd, GWL_STYLE, wParam ? GetWindowLongA(m_hwnd, GWL_STYLE) | ES_READONLY
                                                 : GetWindowLongA(m_hwnd, GWL_STYLE) & ~LONG_PTR(ES_READONLY));
        Invalidate();
        return TRUE;
    case WM_COPY:
        Copy();
        return 0;
    case WM_CUT:
        Cut();
        return 0;
    case WM_PASTE: // line breaks of the clipboard text are dropped
        Paste();
        return 0;
    case WM_CLEAR:
        if (!ReadOnly() && m_buffer.HasSelection())
            Changed(m_buffer.Replace({}));
        return 0;
    case WM_SETFONT:
        m_font = reinterpret_cast<HFONT>(wParam);
        Measure();
        m_scroll = 0;
        ScrollToCaret();
        Invalidate();
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font);
    case WM_KEYDOWN: // arrows, Home, End, Delete, Insert; Up and Down do nothing
        OnKeyDown(int(wParam));
        return 0;
    case WM_CHAR: // printable bytes, Backspace, Ctrl+A, C, V, X
        OnChar(static_cast<unsigned char>(wParam));
        return 0;
    case WM_LBUTTONDOWN: // focus without selecting all; Shift extends; drags with capture
        OnButtonDown(ClientX(lParam), (wParam & MK_SHIFT) != 0);
        return 0;
    case WM_LBUTTONDBLCLK: // selects the word under the pointer
        OnDoubleClick(ClientX(lParam));
        return 0;
    case WM_MOUSEMOVE:
        if (m_dragging && (wParam & MK_LBUTTON))
            OnMouseMove(ClientX(lParam));
        return 0;
    case WM_LBUTTONUP:
        if (m_dragging)
            OfferSelection();
        if (m_dragging && GetCapture() == m_hwnd)
            ReleaseCapture();
        m_dragging = false;
        return 0;
    case WM_MBUTTONDOWN: // pastes the primary selection where the pointer is
        OnMiddleClick(ClientX(lParam));
        return 0;
    case WM_CAPTURECHANGED:
        m_dragging = false;
        return 0;
    case WM_SETFOCUS: // sends EN_SETFOCUS
    case WM_KILLFOCUS: // sends EN_KILLFOCUS
        OnFocus(message == WM_SETFOCUS);
        return 0;
    case WM_TIMER:
        if (wParam != kCaretTimer)
            return 0;
        m_caretOn = !m_caretOn;
        Invalidate();
        return 0;
    case WM_SIZE:
        ScrollToCaret();
        Invalidate();
        return 0;
    case WM_ENABLE:
        Invalidate();
        return 0;
    case WM_ERASEBKGND: // WM_PAINT fills the whole client area
        return 1;
    case WM_PAINT:
        Paint();
        return 0;
    default:
        return DefWindowProcA(m_hwnd, message, wParam, lParam);
    }
}

// Input.

void Edit::OnKeyDown(int key)
{
    const bool shift = KeyHeld(VK_SHIFT), control = KeyHeld(VK_CONTROL);
    const std::size_t caret = m_buffer.Caret();
    switch (key) {
    case VK_LEFT:
        m_buffer.MoveCaret(control ? m_buffer.PreviousWord(caret)
                           : !shift && m_buffer.HasSelection() ? m_buffer.SelStart()
                                                               : m_buffer.PreviousChar(caret),
                           shift);
        break;
    case VK_RIGHT:
        m_buffer.MoveCaret(control ? m_buffer.NextWord(caret)
                           : !shift && m_buffer.HasSelection() ? m_buffer.SelEnd()
                                                               : m_buffer.NextChar(caret),
                           shift);
        break;
    case VK_HOME:
        m_buffer.MoveCaret(0, shift);
        break;
    case VK_END:
        m_buffer.MoveCaret(m_buffer.Size(), shift);
        break;
    case VK_DELETE:
        if (shift)
            return Cut();
        if (!ReadOnly())
            return Changed(m_buffer.DeleteForward());
        return;
    case VK_INSERT:
        if (control)
            Copy();
        else if (shift)
            Paste();
        return;
    default:
        return;
    }
    if (shift)
        OfferSelection();
    Changed(false);
}

void Edit::OnChar(unsigned char byte)
{
    switch (byte) {
    case 1: // Ctrl+A
        m_buffer.Select(0, m_buffer.Size());
        OfferSelection();
        return Changed(false);
    case 3: // Ctrl+C
        return Copy();
    case 22: // Ctrl+V
        return Paste();
    case 24: // Ctrl+X
        return Cut();
    case '\b':
        m_pending.clear();
        if (!ReadOnly())
            Changed(m_buffer.DeleteBackward());
        return;
    default:
        break;
    }
    if (byte < 0x20 || byte == 0x7F)
        return; // Tab, Enter, Escape and other controls belong to the dialog
    if (byte < 0x80) {
        m_pending.clear();
        return Type(std::string(1, char(byte)));
    }
    if (const std::size_t size = SequenceSize(byte)) {
        m_pending.assign(1, char(byte));
        m_pendingSize = size;
        return;
    }
    if (m_pending.empty() || (byte & 0xC0) != 0x80)
        return; // a stray continuation byte
    m_pending.push_back(char(byte));
    if (m_pending.size() == m_pendingSize)
        Type(std::exchange(m_pending, {}));
}

void Edit::Type(const std::string& text)
{
    const bool digit = text.size() == 1 && text[0] >= '0' && text[0] <= '9';
    if (ReadOnly() || ((GetWindowLongA(m_hwnd, GWL_STYLE) & ES_NUMBER) && !digit)) {
        MessageBeep(0);
        return;
    }
    const std::size_t before = m_buffer.Caret();
    const bool changed = m_buffer.Replace(text);
    if (!changed && m_buffer.Caret() == before)
        MessageBeep(0); // full
    Changed(changed);
}

void Edit::OnButtonDown(int x, bool extend)
{
    if (GetFocus() != m_hwnd)
        SetFocus(m_hwnd);
    m_buffer.MoveCaret(HitTest(x), extend);
    m_dragging = true;
    SetCapture(m_hwnd);
    Changed(false);
}

void Edit::OnMouseMove(int x)
{
    const std::size_t caret = HitTest(x);
    if (caret == m_buffer.Caret())
        return;
    m_buffer.MoveCaret(caret, true);
    Changed(false);
}

void Edit::OnDoubleClick(int x)
{
    if (GetFocus() != m_hwnd)
        SetFocus(m_hwnd);
    const auto [start, end] = m_buffer.WordAt(CharAt(x));
    m_buffer.Select(start, end);
    OfferSelection();
    Changed(false);
}

void Edit::OfferSelection() const
{
    if (m_buffer.HasSelection())
        SetPrimarySelectionTextA(m_buffer.Selected().c_str());
}

void Edit::OnMiddleClick(int x)
{
    if (GetFocus() != m_hwnd)
        SetFocus(m_hwnd);
    m_buffer.MoveCaret(HitTest(x), false);
    Changed(false);
    InsertLine(GetPrimarySelectionTextA());
}

void Edit::OnFocus(bool focused)
{
    m_focused = focused;
    m_dragging = m_dragging && focused;
    m_pending.clear();
    if (focused)
        RestartBlink();
    else
        KillTimer(m_hwnd, kCaretTimer);
    Invalidate();
    Notify(focused ? EN_SETFOCUS : EN_KILLFOCUS);
}

// Messages from code.

void Edit::SetText(const char* text)
{
    m_buffer.SetText(text ? text : "");
    m_pending.clear();
    m_scroll = 0;
    Measure();
    Changed(true);
}

LRESULT Edit::GetText(WPARAM size, char* buffer) const
{
    if (size == 0 || !buffer)
        return 0;
    const std::size_t n = std::min(m_buffer.Size(), std::size_t(size) - 1);
    std::memcpy(buffer, m_buffer.Text().data(), n);
    buffer[n] = 0;
    return LRESULT(n);
}

LRESULT Edit::GetSel(DWORD* start, DWORD* end) const
{
    if (start)
        *start = DWORD(m_buffer.SelStart());
    if (end)
        *end = DWORD(m_buffer.SelEnd());
    return MAKELONG(WORD(std::min<std::size_t>(m_buffer.SelStart(), 0xFFFF)),
                    WORD(std::min<std::size_t>(m_buffer.SelEnd(), 0xFFFF)));
}

void Edit::SetSel(int start, int end)
{
    if (start < 0) {
        m_buffer.MoveCaret(m_buffer.Caret(), false);
    } else {
        const std::size_t last = end < 0 ? m_buffer.Size() : std::size_t(end);
        m_buffer.Select(std::size_t(start), last); // the caret goes to the end given, even before the start
    }
    Changed(false);
}

void Edit::Copy() const
{
    if (m_buffer.HasSelection())
        SetClipboardTextA(m_buffer.Selected().c_str());
}

void Edit::Cut()
{
    if (ReadOnly() || !m_buffer.HasSelection())
        return;
    Copy();
    Changed(m_buffer.Replace({}));
}

void Edit::Paste() { InsertLine(GetClipboardTextA()); }

void Edit::InsertLine(std::string text)
{
    if (ReadOnly())
        return;
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; }); // one line
    if (!text.empty())
        Changed(m_buffer.Replace(text));
}

void Edit::ReplaceSelection(const std::string& text) { Changed(m_buffer.Replace(text)); }

void Edit::Changed(bool textChanged)
{
    if (textChanged)
        Measure();
    ScrollToCaret();
    RestartBlink();
    Invalidate();
    if (textChanged)
        Notify(EN_CHANGE);
}

void Edit::Notify(WORD code)
{
    if (HWND parent = GetParent(m_hwnd))
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(m_hwnd)), code),
                     reinterpret_cast<LPARAM>(m_hwnd));
}

// Layout and painting.

bool Edit::ReadOnly() const { return (GetWindowLongA(m_hwnd, GWL_STYLE) & ES_READONLY) != 0; }

void Edit::Measure()
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = m_font ? SelectObject(dc, m_font) : nullptr;
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    m_lineHeight = metrics.tmHeight;
    // Advances add up without kerning, so character widths sum to the width of the prefix.
    const std::string& text = m_buffer.Text();
    m_offsets.assign(text.size() + 1, 0);
    int x = 0;
    for (std::size_t position = 0; position < text.size();) {
        const std::size_t next = m_buffer.NextChar(position);
        SIZE size{};
        GetTextExtentPoint32A(dc, text.data() + position, int(next - position), &size);
        std::fill(m_offsets.begin() + std::ptrdiff_t(position) + 1, m_offsets.begin() + std::ptrdiff_t(next), x);
        x += size.cx;
        m_offsets[next] = x;
        position = next;
    }
    if (old)
        SelectObject(dc, old);
    DeleteDC(dc);
}

void Edit::ScrollToCaret()
{
    RECT client{};
    GetClientRect(m_hwnd, &client);
    const int width = std::max(1, int(client.right) - 2 * kEditMargin);
    // The first offset at or after x: offsets inside a character repeat its start, so this is a boundary's.
    auto boundaryFrom = [&](int x) { return *std::lower_bound(m_offsets.begin(), m_offsets.end() - 1, x); };
    const int total = m_offsets.back(), caret = m_offsets[m_buffer.Caret()];
    if (m_scroll > 0 && total - m_scroll < width - 1)
        m_scroll = boundaryFrom(std::max(0, total - width + 1)); // no blank on the right while scrolled
    if (caret < m_scroll)
        m_scroll = caret;
    else if (caret > m_scroll + width - 1)
        m_scroll = boundaryFrom(caret - width + 1);
}

int Edit::TextTop() const
{
    RECT client{};
    GetClientRect(m_hwnd, &client);
    return std::max(0, (int(client.bottom) - m_lineHeight) / 2);
}

std::size_t Edit::HitTest(int x) const
{
    const int textX = x - kEditMargin + m_scroll;
    std::size_t best = 0;
    for (std::size_t position = 0; position <= m_buffer.Size(); position = m_buffer.NextChar(position)) {
        if (std::abs(m_offsets[position] - textX) < std::abs(m_offsets[best] - textX))
            best = position;
        if (position == m_buffer.Size())
            break;
    }
    return best;
}

std::size_t Edit::CharAt(int x) const
{
    const int textX = x - kEditMargin + m_scroll;
    std::size_t position = 0;
    while (position < m_buffer.Size() && m_offsets[m_buffer.NextChar(position)] <= textX)
        position = m_buffer.NextChar(position);
    return position;
}

void Edit::Invalidate() { InvalidateRect(m_hwnd, nullptr, FALSE); }

void Edit::RestartBlink()
{
    m_caretOn = true;
    if (m_focused)
        SetTimer(m_hwnd, kCaretTimer, kCaretBlinkMs, nullptr);
}

void Edit::Paint()
{
    PAINTSTRUCT paint;
    HDC hdc = BeginPaint(m_hwnd, &paint);
    RECT client{};
    GetClientRect(m_hwnd, &client);
    const bool enabled = IsWindowEnabled(m_hwnd) != FALSE;
    const bool field = enabled && !ReadOnly();
    HGDIOBJ oldFont = m_font ? SelectObject(hdc, m_font) : nullptr;
    // The parent may choose the colours; a field asks as an edit, a read-only or disabled one as a static.
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(hdc, GetSysColor(field ? COLOR_WINDOW : COLOR_BTNFACE));
    HWND parent = GetParent(m_hwnd);
    auto brush = parent ? reinterpret_cast<HBRUSH>(SendMessageA(parent, field ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC,
                                                                reinterpret_cast<WPARAM>(hdc),
                                                                reinterpret_cast<LPARAM>(m_hwnd)))
                        : nullptr;
    if (!brush)
        brush = GetSysColorBrush(field ? COLOR_WINDOW : COLOR_BTNFACE);
    if (!enabled)
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    const COLORREF textColor = GetTextColor(hdc);
    FillRect(hdc, &client, brush);
    PaintText(hdc, textColor);
    // The margins stay clear of text scrolled into them.
    const RECT left{0, 0, kEditMargin, client.bottom}, right{client.right - kEditMargin, 0, client.right, client.bottom};
    FillRect(hdc, &left, brush);
    FillRect(hdc, &right, brush);
    if (m_focused && m_caretOn) {
        const int x = kEditMargin + m_offsets[m_buffer.Caret()] - m_scroll, top = TextTop();
        const RECT caret{x, top, x + 1, std::min<LONG>(client.bottom, top + m_lineHeight)};
        HBRUSH caretBrush = CreateSolidBrush(textColor);
        FillRect(hdc, &caret, caretBrush);
        DeleteObject(caretBrush);
    }
    if (oldFont)
        SelectObject(hdc, oldFont);
    EndPaint(m_hwnd, &paint);
}

void Edit::PaintText(HDC hdc, COLORREF text) const
{
    const std::string& all = m_buffer.Text();
    const int x = kEditMargin - m_scroll, top = TextTop();
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, text);
    TextOutA(hdc, x, top, all.data(), int(all.size()));
    if (!m_focused || !m_buffer.HasSelection())
        return; // the selection shows only while focused
    const std::size_t start = m_buffer.SelStart(), end = m_buffer.SelEnd();
    SetBkMode(hdc, OPAQUE);
    SetBkColor(hdc, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    TextOutA(hdc, x + m_offsets[start], top, all.data() + start, int(end - start));
}

void RegisterEditClass()
{
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = Edit::WndProc;
    wc.cbWndExtra = sizeof(Edit*);
    wc.lpszClassName = WC_EDIT;
    RegisterClassA(&wc);
}

} // namespace platform::controls

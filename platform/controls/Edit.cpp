/*
 * Turns window messages into edits of one line of UTF-8 text. OnMessage hands input and requests
 * from code to small handlers that alter m_buffer and then call Changed, which measures, scrolls,
 * repaints and finally notifies the parent. Positions are byte offsets into the buffer, and m_view
 * translates pixels into them. A character typed as several bytes gathers in m_pending until it is
 * complete. Handlers touch no member after a call that may send EN_CHANGE.
 */
#include "platform/controls/Edit.h"

#include "platform/kernel/Utf8.h"
#include "platform/user/WindowState.h"
#include "platform/controls/Controls.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace platform::controls {

namespace {

constexpr UINT_PTR kCaretTimer = 1;

// The high bit is set while the key is down, as of the message being handled rather than of this
// instant.
bool KeyHeld(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// An x of -5 arrives as the word 0xFFFB, and SHORT turns it back into -5.
int ClientX(LPARAM lParam) { return SHORT(LOWORD(DWORD(lParam))); } // negative while captured left of us

// Positions arrive as WPARAM/LPARAM; -1 may come in either width.
int PositionOf(std::uintptr_t value) { return int(std::int32_t(std::uint32_t(value))); }

} // namespace

LRESULT EditProc(HWND hwnd, Edit& edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The text is taken in during this message, so m_hwnd and the buffer are ready for the
    // creation messages that follow.
    if (message == WM_NCCREATE) { // FALSE, failing the creation, when the text cannot be held
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        if (!edit.Create(hwnd, create ? create->lpszName : nullptr))
            return FALSE;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    return edit.OnMessage(message, wParam, lParam);
}

bool Edit::Create(HWND hwnd, const char* text)
{
    m_hwnd = hwnd;
    // Running out of memory becomes a failed creation instead of an exception thrown through the
    // window procedure.
    try {
        m_buffer.SetText(text ? text : "");
        m_view.Measure(m_buffer);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

LRESULT Edit::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE:
        // Asks the dialog for characters and arrow keys, and tells it that EM_SETSEL works here;
        // Tab and Enter are not asked for.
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
        // The style bit is the sole record of this state, and ReadOnly() reads it afresh each
        // time, so no member has to be kept in step.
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
        // With nothing selected, Changed is not called at all, so the caret blink and the scroll
        // position stay as they are.
        if (!ReadOnly() && m_buffer.HasSelection())
            Changed(m_buffer.Replace({}));
        return 0;
    case WM_SETFONT:
        m_view.SetFont(reinterpret_cast<HFONT>(wParam));
        // Widths and scroll offset belong to the old font, so both are renewed before the caret is
        // brought into view.
        m_view.Measure(m_buffer);
        m_view.ResetScroll();
        m_view.ScrollToCaret(m_hwnd, m_buffer);
        Invalidate();
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_view.Font());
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
        // ReleaseCapture sends WM_CAPTURECHANGED, which clears m_dragging, so both tests of the
        // flag come before it. The selection is offered once, at the end of the drag, not on every
        // move.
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
        m_view.ScrollToCaret(m_hwnd, m_buffer);
        Invalidate();
        return 0;
    case WM_ENABLE:
        Invalidate();
        return 0;
    case WM_ERASEBKGND: // WM_PAINT fills the whole client area
        return 1;
    case WM_PAINT:
        m_view.Paint(m_hwnd, m_buffer, {ReadOnly(), m_focused, m_caretOn});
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
        // Ctrl goes by words. Without Shift an existing selection collapses to its near end: with
        // bytes 1 to 3 selected, Left puts the caret at 1 and Right at 3, wherever the caret was.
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
        // Shift+Delete, Ctrl+Insert and Shift+Insert are the older keys for cut, copy and paste.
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
    // Just the caret moves get here; the editing keys have returned, having called Changed
    // themselves where it was needed.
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
        // Drops a half-typed character, so that a later byte cannot complete it at another place.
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
    // A lead byte starts a new character and discards an unfinished one. For a two-byte character,
    // 0xC3 is stored with a size of 2, and the following 0xA9 completes it.
    if (const int size = utf8::SequenceLength(byte)) {
        m_pending.assign(1, char(byte));
        m_pendingSize = std::size_t(size);
        return;
    }
    if (m_pending.empty() || !utf8::IsContinuation(byte))
        return; // a stray continuation byte
    m_pending.push_back(char(byte));
    if (m_pending.size() < m_pendingSize)
        return;
    // Only a well-formed character is typed: no overlong form, surrogate or code past U+10FFFF.
    const std::string character = std::exchange(m_pending, {});
    // m_pending is already empty here, since Type may notify the parent, whose handler may destroy
    // this control.
    if (utf8::DecodeFirst(character).m_valid)
        Type(character);
}

void Edit::Type(const std::string& text)
{
    // The digit rule covers typing; pasted text and EM_REPLACESEL go straight to Replace. A
    // multi-byte character has a size above 1 and so is no digit.
    const bool digit = text.size() == 1 && text[0] >= '0' && text[0] <= '9';
    if (ReadOnly() || ((GetWindowLongA(m_hwnd, GWL_STYLE) & ES_NUMBER) && !digit)) {
        MessageBeep(0);
        return;
    }
    const std::size_t before = m_buffer.Caret();
    const bool changed = m_buffer.Replace(text);
    // A full buffer makes Replace return false and leaves the caret and the selection where they
    // were.
    if (!changed && m_buffer.Caret() == before)
        MessageBeep(0); // full
    Changed(changed);
}

void Edit::OnButtonDown(int x, bool extend)
{
    if (GetFocus() != m_hwnd)
        SetFocus(m_hwnd);
    // Without Shift the anchor moves along with the caret; with it the anchor stays. The drag that
    // follows extends from that same anchor.
    m_buffer.MoveCaret(m_view.HitTest(m_buffer, x), extend);
    m_dragging = true;
    SetCapture(m_hwnd);
    Changed(false);
}

void Edit::OnMouseMove(int x)
{
    const std::size_t caret = m_view.HitTest(m_buffer, x);
    // Movement that gives the same caret position causes no repaint and does not restart the
    // blink.
    if (caret == m_buffer.Caret())
        return;
    m_buffer.MoveCaret(caret, true);
    Changed(false);
}

void Edit::OnDoubleClick(int x)
{
    if (GetFocus() != m_hwnd)
        SetFocus(m_hwnd);
    // No drag is started here, so moving with the button still down leaves the word selected.
    const auto [start, end] = m_buffer.WordAt(m_view.CharAt(m_buffer, x));
    m_buffer.Select(start, end);
    OfferSelection();
    Changed(false);
}

void Edit::OfferSelection() const
{
    // An empty selection offers nothing, so a plain click does not wipe what was offered before.
    if (m_buffer.HasSelection())
        SetPrimarySelectionTextA(m_buffer.Selected().c_str());
}

void Edit::OnMiddleClick(int x)
{
    if (GetFocus() != m_hwnd)
        SetFocus(m_hwnd);
    // Moving the caret first drops the selection, so the text goes in at the pointer instead of
    // replacing what was selected. In a read-only control the caret still moves, but InsertLine
    // adds nothing.
    m_buffer.MoveCaret(m_view.HitTest(m_buffer, x), false);
    Changed(false);
    InsertLine(GetPrimarySelectionTextA());
}

void Edit::OnFocus(bool focused)
{
    // Set before RestartBlink, which starts the timer only when this flag is true.
    m_focused = focused;
    m_dragging = m_dragging && focused;
    m_pending.clear();
    if (focused)
        RestartBlink();
    else
        KillTimer(m_hwnd, kCaretTimer);
    Invalidate();
    // Goes last, because the parent's handler may destroy the control.
    Notify(focused ? EN_SETFOCUS : EN_KILLFOCUS);
}

// Messages from code.

void Edit::SetText(const char* text)
{
    // The limit is not applied to text set this way. If the text is longer, insertions are refused
    // until enough is deleted or selected to make room.
    m_buffer.SetText(text ? text : "");
    m_pending.clear();
    m_view.ResetScroll();
    m_view.Measure(m_buffer);
    Changed(true);
}

LRESULT Edit::GetText(WPARAM size, char* buffer) const
{
    if (size == 0 || !buffer)
        return 0;
    // One byte is reserved for the zero: a size of 4 with the text "hello" copies "hel" and
    // returns 3.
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
    // The result has 16 bits for each position, so larger ones are held at 65535; the DWORDs above
    // carry the full values.
    return MAKELONG(WORD(std::min<std::size_t>(m_buffer.SelStart(), 0xFFFF)),
                    WORD(std::min<std::size_t>(m_buffer.SelEnd(), 0xFFFF)));
}

void Edit::SetSel(int start, int end)
{
    // Moving the caret to where it already is, without extending, collapses the selection there.
    if (start < 0) {
        m_buffer.MoveCaret(m_buffer.Caret(), false);
    } else {
        // 0 and -1 select everything. The buffer limits positions past the end: 2 and 100 on five
        // ASCII characters select bytes 2 to 5.
        const std::size_t last = end < 0 ? m_buffer.Size() : std::size_t(end);
        m_buffer.Select(std::size_t(start), last); // the caret goes to the end given, even before the start
    }
    Changed(false);
}

void Edit::Copy() const
{
    // Works in a read-only control too; without a selection the clipboard keeps its content.
    if (m_buffer.HasSelection())
        SetClipboardTextA(m_buffer.Selected().c_str());
}

void Edit::Cut()
{
    if (ReadOnly() || !m_buffer.HasSelection())
        return;
    // Must come before Replace, which removes the selected text that is to be copied.
    Copy();
    Changed(m_buffer.Replace({}));
}

void Edit::Paste() { InsertLine(GetClipboardTextA()); }

void Edit::InsertLine(std::string text)
{
    if (ReadOnly())
        return;
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; }); // one line
    // Text made up of line breaks alone is empty by now, and passing it to Replace would delete
    // the selection.
    if (!text.empty())
        Changed(m_buffer.Replace(text));
}

// Unlike pasting, this ignores the read-only style and keeps line breaks. Empty text deletes the
// selection.
void Edit::ReplaceSelection(const std::string& text) { Changed(m_buffer.Replace(text)); }

void Edit::Changed(bool textChanged)
{
    // Scrolling to the caret relies on the measurements, so new text is measured first.
    if (textChanged)
        m_view.Measure(m_buffer);
    m_view.ScrollToCaret(m_hwnd, m_buffer);
    RestartBlink();
    Invalidate();
    if (textChanged)
        Notify(EN_CHANGE);
}

void Edit::Notify(WORD code)
{
    // The low word carries the control's id and the high word the code. SendMessageA returns only
    // after the parent has handled it.
    if (HWND parent = GetParent(m_hwnd))
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(m_hwnd)), code),
                     reinterpret_cast<LPARAM>(m_hwnd));
}

bool Edit::ReadOnly() const { return (GetWindowLongA(m_hwnd, GWL_STYLE) & ES_READONLY) != 0; }

// FALSE skips erasing, as painting covers the whole client area.
void Edit::Invalidate() { InvalidateRect(m_hwnd, nullptr, FALSE); }

void Edit::RestartBlink()
{
    m_caretOn = true;
    // Setting a timer with the same id starts its period again, so the caret stays visible during
    // steady typing.
    if (m_focused)
        SetTimer(m_hwnd, kCaretTimer, kCaretBlinkMs, nullptr);
}

void RegisterEditClass()
{
    // Without CS_DBLCLKS the second click would arrive as another WM_LBUTTONDOWN, and no word
    // would be selected.
    user::RegisterStateWindowClass<Edit, EditProc>(WC_EDIT, CS_DBLCLKS);
}

} // namespace platform::controls

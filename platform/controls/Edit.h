#pragma once
// The single-line edit control (class "Edit"): caret, selection, typing, mouse, clipboard,
// horizontal scrolling to the caret, and EN_CHANGE to the parent on every change of text.
// The text lives in the control's own buffer; WM_GETTEXT reads it from there.

#include "platform/user/User.h"
#include "platform/controls/EditBuffer.h"

#include <string>
#include <vector>

namespace platform::controls {

// Pixels between the client edge and the text, left and right.
constexpr int kEditMargin = 2;
// The caret shows for this long after every move or change, then blinks at this rate.
constexpr UINT kCaretBlinkMs = 530;

class Edit {
public:
    static LRESULT WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    Edit(HWND hwnd, const char* text);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // Input.
    void OnKeyDown(int key);
    void OnChar(unsigned char byte);
    void Type(const std::string& text);
    void OnButtonDown(int x, bool extend);
    void OnMouseMove(int x);
    void OnDoubleClick(int x);
    void OnFocus(bool focused);
    // The X primary selection: what the user selects is offered, a middle click pastes.
    void OfferSelection() const;
    void OnMiddleClick(int x);

    // Messages from code.
    void SetText(const char* text);
    LRESULT GetText(WPARAM size, char* buffer) const;
    LRESULT GetSel(DWORD* start, DWORD* end) const;
    void SetSel(int start, int end);
    void Copy() const;
    void Cut();
    void Paste();
    void InsertLine(std::string text); // at the caret, over the selection, line breaks dropped
    void ReplaceSelection(const std::string& text);

    // After the text or the caret moved: scroll, repaint, and tell the parent of a change.
    // EN_CHANGE goes last, since its handler may set the text again or destroy the control.
    void Changed(bool textChanged);
    void Notify(WORD code);

    // Layout and painting.
    bool ReadOnly() const;
    void Measure();
    void ScrollToCaret();
    int TextTop() const;
    std::size_t HitTest(int x) const;  // the character boundary nearest to a client x
    std::size_t CharAt(int x) const;   // the start of the character under a client x
    void Invalidate();
    void RestartBlink();
    void Paint();
    void PaintText(HDC hdc, COLORREF text) const;

    HWND m_hwnd;
    EditBuffer m_buffer;
    HFONT m_font = nullptr;
    std::vector<int> m_offsets; // x of each byte offset from the text's start; size + 1 of them
    int m_lineHeight = 0;
    int m_scroll = 0;           // pixels of text scrolled off to the left, at a character boundary
    bool m_focused = false;
    bool m_caretOn = false;
    bool m_dragging = false;
    std::string m_pending;      // the first bytes of a character typed one WM_CHAR per byte
    std::size_t m_pendingSize = 0;
};

} // namespace platform::controls

#pragma once
// The single-line edit control (class "Edit"): caret, selection, typing, mouse, clipboard,
// horizontal scrolling to the caret, and EN_CHANGE to the parent on every change of text.
// The text lives in the control's own buffer; WM_GETTEXT reads it from there.

#include "platform/user/User.h"
#include "platform/controls/EditBuffer.h"
#include "platform/controls/EditView.h"

#include <string>

namespace platform::controls {

// The caret shows for this long after every move or change, then blinks at this rate.
constexpr UINT kCaretBlinkMs = 530;

class Edit;

// Between creation and destruction, with the window's state (see WindowState.h).
LRESULT EditProc(HWND hwnd, Edit& edit, UINT message, WPARAM wParam, LPARAM lParam);

// The state of one edit window.
class Edit {
private:
    friend LRESULT EditProc(HWND hwnd, Edit& edit, UINT message, WPARAM wParam, LPARAM lParam);

    // WM_NCCREATE: the window's text; false when it cannot be held.
    bool Create(HWND hwnd, const char* text);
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

    bool ReadOnly() const;
    void Invalidate();
    void RestartBlink();

    HWND m_hwnd = nullptr;
    EditBuffer m_buffer;
    EditView m_view;
    bool m_focused = false;
    bool m_caretOn = false;
    bool m_dragging = false;
    std::string m_pending;      // the first bytes of a character typed one WM_CHAR per byte
    std::size_t m_pendingSize = 0;
};

} // namespace platform::controls

#pragma once
// Where a single-line edit's text stands in its window: the x of every byte offset in the
// edit's font, the line height and the horizontal scroll; and the painting of the text, the
// selection and the caret.

#include "platform/user/User.h"
#include "platform/controls/EditBuffer.h"

#include <cstddef>
#include <vector>

namespace platform::controls {

// Pixels between the client edge and the text, left and right.
constexpr int kEditMargin = 2;

class EditView {
public:
    HFONT Font() const { return m_font; }
    void SetFont(HFONT font) { m_font = font; }
    void ResetScroll() { m_scroll = 0; }

    // After a change of text or font.
    void Measure(const EditBuffer& buffer);
    // Scrolls by whole characters until the caret shows, with no blank on the right while scrolled.
    void ScrollToCaret(HWND hwnd, const EditBuffer& buffer);
    std::size_t HitTest(const EditBuffer& buffer, int x) const; // the boundary nearest to a client x
    std::size_t CharAt(const EditBuffer& buffer, int x) const;  // the start of the character under a client x

    // What the edit's state adds to its picture: a field or grey, the selection and the caret.
    struct Look {
        bool m_readOnly = false;
        bool m_focused = false;
        bool m_caretOn = false;
    };
    void Paint(HWND hwnd, const EditBuffer& buffer, Look look) const;

private:
    int TextTop(HWND hwnd) const;
    void PaintText(HWND hwnd, HDC hdc, const EditBuffer& buffer, COLORREF text, bool focused) const;

    HFONT m_font = nullptr;
    std::vector<int> m_offsets; // x of each byte offset from the text's start; size + 1 of them
    int m_lineHeight = 0;
    int m_scroll = 0;           // pixels of text scrolled off to the left, at a character boundary
};

} // namespace platform::controls

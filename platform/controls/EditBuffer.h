#pragma once
// The text of a single-line edit with its selection, apart from any window: UTF-8 bytes,
// positions are byte offsets that always sit on a character boundary.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace platform::controls {

class EditBuffer {
public:
    static constexpr std::size_t kDefaultLimit = 0x7FFFFFFE;

    const std::string& Text() const { return m_text; }
    std::size_t Size() const { return m_text.size(); }
    // The selection runs from the anchor to the caret; the caret is the end that moves.
    std::size_t Anchor() const { return m_anchor; }
    std::size_t Caret() const { return m_caret; }
    std::size_t SelStart() const { return std::min(m_anchor, m_caret); }
    std::size_t SelEnd() const { return std::max(m_anchor, m_caret); }
    bool HasSelection() const { return m_anchor != m_caret; }
    std::string Selected() const { return m_text.substr(SelStart(), SelEnd() - SelStart()); }

    // Replaces the whole text, ignoring the limit; the caret goes to the start.
    void SetText(std::string_view text);
    void SetLimit(std::size_t limit) { m_limit = limit ? limit : kDefaultLimit; }
    std::size_t Limit() const { return m_limit; }

    // Both ends are clamped to the text and moved back onto a character boundary.
    void Select(std::size_t anchor, std::size_t caret);
    // Moves the caret; the anchor follows unless the selection is extended.
    void MoveCaret(std::size_t position, bool extend);

    // Replaces the selection with as much of `text` as the limit lets in, whole characters
    // only; the caret ends after the inserted text. Returns whether the text changed.
    bool Replace(std::string_view text);
    // Remove the selection, or else the character before (after) the caret.
    bool DeleteBackward();
    bool DeleteForward();

    bool IsBoundary(std::size_t position) const;
    std::size_t Snap(std::size_t position) const; // the boundary at or before, within the text
    std::size_t PreviousChar(std::size_t position) const;
    std::size_t NextChar(std::size_t position) const;
    // Word moves: to the start of the previous word, to the start of the next one.
    std::size_t PreviousWord(std::size_t position) const;
    std::size_t NextWord(std::size_t position) const;
    // The run of word characters, punctuation or blanks at (or, at the end, before) a position.
    std::pair<std::size_t, std::size_t> WordAt(std::size_t position) const;

private:
    enum class CharClass { Blank, Word, Punctuation };
    CharClass ClassAt(std::size_t position) const;

    std::string m_text;
    std::size_t m_anchor = 0;
    std::size_t m_caret = 0;
    std::size_t m_limit = kDefaultLimit;
};

} // namespace platform::controls

/*
 * Holds a line of UTF-8 text and the selection between two byte offsets, m_anchor and m_caret,
 * which are equal when nothing is selected. Positions given to the moving and searching functions
 * pass through Snap, so these step over whole characters. Apart from SetText, edits go through
 * Replace; the delete functions widen an empty selection by one character and replace it with
 * nothing. Their results tell the caller whether the text changed.
 */
#include "platform/controls/EditBuffer.h"

#include "platform/kernel/Utf8.h"

namespace platform::controls {

namespace {

bool IsContinuation(char byte) { return utf8::IsContinuation(static_cast<unsigned char>(byte)); }

} // namespace

void EditBuffer::SetText(std::string_view text)
{
    m_text = text;
    m_anchor = m_caret = 0;
}

bool EditBuffer::IsBoundary(std::size_t position) const
{
    // Continuation bytes and positions past the end are no boundaries; the size is tested before
    // the byte is read.
    return position == 0 || position == m_text.size() || (position < m_text.size() && !IsContinuation(m_text[position]));
}

std::size_t EditBuffer::Snap(std::size_t position) const
{
    position = std::min(position, m_text.size());
    // Goes back to the start of the character. With a two-byte character at bytes 1 and 2,
    // position 2 becomes 1.
    while (!IsBoundary(position))
        --position;
    return position;
}

void EditBuffer::Select(std::size_t anchor, std::size_t caret)
{
    m_anchor = Snap(anchor);
    m_caret = Snap(caret);
}

void EditBuffer::MoveCaret(std::size_t position, bool extend)
{
    m_caret = Snap(position);
    if (!extend)
        m_anchor = m_caret;
}

bool EditBuffer::Replace(std::string_view text)
{
    const std::size_t start = SelStart(), end = SelEnd();
    const std::size_t kept = m_text.size() - (end - start);
    // The limit counts bytes. With a limit of 5 and "bc" selected in "abcd", 2 bytes are kept and
    // 3 fit, so "vwxyz" gives "avwxd". The comparison keeps the unsigned subtraction from wrapping
    // when the text is already over the limit.
    std::size_t take = std::min(text.size(), m_limit > kept ? m_limit - kept : 0);
    while (take > 0 && take < text.size() && IsContinuation(text[take]))
        --take; // never a part of a character
    // An empty replacement passes this test, since deleting needs no room.
    if (take == 0 && !text.empty())
        return false; // full: the selection stays too
    std::string result = m_text.substr(0, start);
    result.append(text.substr(0, take));
    result.append(m_text, end);
    const bool changed = result != m_text;
    m_text = std::move(result);
    m_anchor = m_caret = start + take;
    return changed;
}

bool EditBuffer::DeleteBackward()
{
    if (!HasSelection()) {
        if (m_caret == 0)
            return false;
        // Selects the one character before the caret, so that Replace removes exactly that.
        m_anchor = PreviousChar(m_caret);
    }
    return Replace({});
}

bool EditBuffer::DeleteForward()
{
    if (!HasSelection()) {
        if (m_caret == m_text.size())
            return false;
        m_anchor = NextChar(m_caret);
    }
    return Replace({});
}

std::size_t EditBuffer::PreviousChar(std::size_t position) const
{
    position = Snap(position);
    return position == 0 ? 0 : Snap(position - 1);
}

std::size_t EditBuffer::NextChar(std::size_t position) const
{
    position = Snap(position);
    if (position == m_text.size())
        return position;
    // Steps off the current boundary first, or the loop would stop at once.
    ++position;
    while (!IsBoundary(position))
        ++position;
    return position;
}

EditBuffer::CharClass EditBuffer::ClassAt(std::size_t position) const
{
    const auto c = static_cast<unsigned char>(m_text[position]);
    if (c == ' ' || c == '\t')
        return CharClass::Blank;
    // OR with 0x20 folds capital letters to small ones, so one range covers both.
    if (c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'))
        return CharClass::Word; // letters of other scripts count as word characters
    return CharClass::Punctuation;
}

std::size_t EditBuffer::PreviousWord(std::size_t position) const
{
    position = Snap(position);
    // Blanks before the position are skipped, then one run: from the end of "foo bar  " the result
    // is 4.
    while (position > 0 && ClassAt(PreviousChar(position)) == CharClass::Blank)
        position = PreviousChar(position);
    if (position == 0)
        return 0;
    const CharClass run = ClassAt(PreviousChar(position));
    while (position > 0 && ClassAt(PreviousChar(position)) == run)
        position = PreviousChar(position);
    return position;
}

std::size_t EditBuffer::NextWord(std::size_t position) const
{
    position = Snap(position);
    // Punctuation is a run of its own: in "foo, bar" the stops from 0 are 3, then 5.
    if (position < m_text.size() && ClassAt(position) != CharClass::Blank) {
        const CharClass run = ClassAt(position);
        while (position < m_text.size() && ClassAt(position) == run)
            position = NextChar(position);
    }
    while (position < m_text.size() && ClassAt(position) == CharClass::Blank)
        position = NextChar(position);
    return position;
}

std::pair<std::size_t, std::size_t> EditBuffer::WordAt(std::size_t position) const
{
    if (m_text.empty())
        return {0, 0};
    position = Snap(position);
    // Past the last character there is nothing to classify, so the last one decides. In "foo, bar"
    // position 1 gives 0 to 3, and a blank selects its run of blanks.
    if (position == m_text.size())
        position = PreviousChar(position);
    const CharClass run = ClassAt(position);
    std::size_t start = position, end = position;
    while (start > 0 && ClassAt(PreviousChar(start)) == run)
        start = PreviousChar(start);
    while (end < m_text.size() && ClassAt(end) == run)
        end = NextChar(end);
    return {start, end};
}

} // namespace platform::controls

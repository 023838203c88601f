/*
 * Answers the list box's item messages by changing or reading the item vector in ListBoxState.
 * Changes to the items keep the selection and the caret on the same items where possible and end
 * in ItemsChanged, which clamps the positions and updates the scroll bar and the picture. Indexes
 * from the caller are checked before they are used, and a bad one gives LB_ERR. None of these
 * messages notifies the parent.
 */
#include "platform/controls/ListBoxItems.h"

#include "platform/controls/ListBoxText.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace platform::controls::listbox {

namespace {

// The text is copied into the item, and a null pointer counts as empty text.
LRESULT Insert(HWND hwnd, ListBoxState& s, LONG_PTR index, LPARAM text)
{
    if (index < -1 || index > Count(s))
        return LB_ERR;
    if (index == -1)
        index = Count(s);
    s.m_items.insert(s.m_items.begin() + index, Item{text ? reinterpret_cast<const char*>(text) : "", 0});
    // Keeps the selection on its item: with item 2 selected, an insertion at 1 makes it 3. No
    // selection is -1 and stays so, since the index is at least 0 by now.
    if (s.m_selection >= index)
        ++s.m_selection;
    // The count already includes the new item, so the first item of an empty list leaves the caret
    // at 0.
    if (s.m_caret >= index && Count(s) > 1)
        ++s.m_caret;
    ItemsChanged(hwnd, s);
    return index;
}

LRESULT Add(HWND hwnd, ListBoxState& s, LPARAM text)
{
    if (!(StyleOf(hwnd) & LBS_SORT))
        return Insert(hwnd, s, -1, text);
    // The binary search relies on the items being in LessIgnoringCase order already, an order
    // LB_INSERTSTRING does not keep. Adding "PEAR" to "apple", "Pear", "pear" gives index 3.
    const std::string value = text ? reinterpret_cast<const char*>(text) : "";
    // After any equal items, so that equal texts keep the order they came in.
    const auto at = std::upper_bound(
        s.m_items.begin(), s.m_items.end(), value,
        [](const std::string& v, const Item& item) { return LessIgnoringCase(v, item.m_text); });
    return Insert(hwnd, s, at - s.m_items.begin(), text);
}

LRESULT Delete(HWND hwnd, ListBoxState& s, WPARAM wParam)
{
    if (!Valid(s, wParam))
        return LB_ERR;
    const int index = int(wParam);
    s.m_items.erase(s.m_items.begin() + index);
    // Deleting the selected item leaves nothing selected, while later selections move up by one.
    if (s.m_selection == index)
        s.m_selection = -1;
    else if (s.m_selection > index)
        --s.m_selection;
    // A caret on the deleted item stays put and so lands on the next one. If that was the last of
    // three items, ItemsChanged brings the caret from 2 back to 1.
    if (s.m_caret > index)
        --s.m_caret;
    ItemsChanged(hwnd, s);
    return Count(s);
}

void Reset(HWND hwnd, ListBoxState& s)
{
    s.m_items.clear();
    s.m_selection = -1;
    s.m_caret = 0;
    s.m_top = 0;
    ItemsChanged(hwnd, s);
}

LRESULT GetText(const ListBoxState& s, WPARAM index, LPARAM buffer)
{
    if (!Valid(s, index))
        return LB_ERR;
    const std::string& text = s.m_items[index].m_text;
    // Copies the terminating NUL too, so the buffer needs one byte more than the length returned.
    // Without a buffer only the length is given, which is how LB_GETTEXTLEN uses this.
    if (buffer)
        std::memcpy(reinterpret_cast<char*>(buffer), text.c_str(), text.size() + 1);
    return LRESULT(text.size());
}

LRESULT GetItemRect(HWND hwnd, const ListBoxState& s, WPARAM index, LPARAM rect)
{
    if (!Valid(s, index) || !rect)
        return LB_ERR;
    *reinterpret_cast<RECT*>(rect) = ItemRect(hwnd, s, int(index));
    return 1;
}

} // namespace

LRESULT OnListMessage(HWND hwnd, ListBoxState& s, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case LB_ADDSTRING: // returns the new item's index (its sorted place with LBS_SORT)
        return Add(hwnd, s, lParam);
    case LB_INSERTSTRING: // at wParam, -1 for the end; never sorts
        return Insert(hwnd, s, LONG_PTR(wParam), lParam);
    case LB_DELETESTRING: // returns the items left
        return Delete(hwnd, s, wParam);
    case LB_RESETCONTENT:
        Reset(hwnd, s);
        return 0;
    case LB_GETCOUNT:
        return Count(s);
    case LB_GETTEXT: // lParam: a buffer big enough; returns the length without the NUL
        return GetText(s, wParam, lParam);
    case LB_GETTEXTLEN:
        return GetText(s, wParam, 0);
    case LB_SETITEMDATA:
        if (!Valid(s, wParam))
            return LB_ERR;
        s.m_items[wParam].m_data = lParam;
        return TRUE;
    case LB_GETITEMDATA:
        return Valid(s, wParam) ? s.m_items[wParam].m_data : LB_ERR;
    case LB_SETCURSEL: // no notification; -1 clears and answers LB_ERR, as documented
        // Tested before Valid, so that clearing the selection is told apart from a bad index; both
        // answer LB_ERR.
        if (LONG_PTR(wParam) == -1) {
            Select(hwnd, s, -1);
            return LB_ERR;
        }
        if (!Valid(s, wParam))
            return LB_ERR;
        // Also scrolls the item into view, even if it was selected already.
        Select(hwnd, s, int(wParam));
        return LRESULT(wParam);
    case LB_GETCURSEL:
        return s.m_selection >= 0 ? s.m_selection : LB_ERR;
    case LB_GETTOPINDEX:
        return s.m_top;
    case LB_SETTOPINDEX: // clamped so that the last page stays full
        if (!Valid(s, wParam))
            return LB_ERR;
        SetTop(hwnd, s, int(wParam));
        return 0;
    case LB_GETITEMHEIGHT:
        return s.m_itemHeight;
    case LB_FINDSTRING: // prefix, ignoring case, after item wParam and wrapping
        return lParam ? FindPrefix(s, int(LONG_PTR(wParam)), reinterpret_cast<const char*>(lParam)) : LB_ERR;
    case LB_GETITEMRECT:
        return GetItemRect(hwnd, s, wParam, lParam);
    default:
        return 0;
    }
}

} // namespace platform::controls::listbox

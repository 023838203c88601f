#pragma once
// The state of one list box window, its geometry (the items' rows, the page, the scroll bar
// at the right edge) and the changes every message shares: scrolling, selecting,
// notifying, and bringing the scroll bar and the picture up to date.

#include "platform/user/User.h"

#include <string>
#include <vector>

namespace platform::controls::listbox {

struct Item {
    std::string m_text;
    LONG_PTR m_data = 0;
};

struct ListBoxState {
    std::vector<Item> m_items;
    int m_selection = -1;
    int m_caret = 0; // the item with the focus rectangle
    int m_top = 0;
    int m_itemHeight = 14;
    HFONT m_font = nullptr;
    HWND m_scrollBar = nullptr;
    bool m_focused = false;
    bool m_redraw = true;
    bool m_dragging = false; // the left button went down on the items and is held
    bool m_fitting = false;  // inside our own integral-height resize
    int m_wheel = 0;         // wheel delta not yet scrolled
    std::string m_typed;
    DWORD m_typedAt = 0;
};

ListBoxState* StateOf(HWND hwnd);
DWORD StyleOf(HWND hwnd);
inline int Count(const ListBoxState& s) { return int(s.m_items.size()); }
inline bool Valid(const ListBoxState& s, WPARAM index) { return LONG_PTR(index) >= 0 && LONG_PTR(index) < Count(s); }

// The first item after `start` (wrapping; -1: from the top) that begins with `prefix`.
int FindPrefix(const ListBoxState& s, int start, const std::string& prefix);

// Geometry.
int LineHeight(HFONT font);
RECT ItemsArea(HWND hwnd, const ListBoxState& s); // the client area less the scroll bar
int PageItems(HWND hwnd, const ListBoxState& s);  // items that fit whole; at least one
int MaxTop(HWND hwnd, const ListBoxState& s);
RECT ItemRect(HWND hwnd, const ListBoxState& s, int index);
int ItemAt(HWND hwnd, const ListBoxState& s, int y); // the item at a height of the client area, or -1

// State changes.
void Redraw(HWND hwnd, const ListBoxState& s);
// Shows the scroll bar while the items do not fit, and keeps its range, page and position.
void SyncScrollBar(HWND hwnd, ListBoxState& s);
void SetTop(HWND hwnd, ListBoxState& s, int top);
// Selects an item (-1: none) and scrolls it into view; says whether the selection changed.
bool Select(HWND hwnd, ListBoxState& s, int index);
// WM_COMMAND to the parent, for LBS_NOTIFY lists.
void Notify(HWND hwnd, WORD code);
// Selects as the user does: clamped to the items, LBN_SELCHANGE on a change.
void SelectByUser(HWND hwnd, ListBoxState& s, int index);
// After the items changed: the top, the scroll bar and the picture follow.
void ItemsChanged(HWND hwnd, ListBoxState& s);
// Without LBS_NOINTEGRALHEIGHT the list shrinks to show whole items only.
void FitToItems(HWND hwnd, ListBoxState& s);
void OnSize(HWND hwnd, ListBoxState& s);

} // namespace platform::controls::listbox

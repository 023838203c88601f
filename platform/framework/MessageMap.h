#pragma once
// Message maps: static tables of typed entries, each table linked to its base class's.
// An entry binds a message (and, for WM_COMMAND, a notification code and control id) to
// a member function through a small generated thunk, so no casts of handlers are needed.

#include "platform/user/User.h"

#include <cstddef>

class CCmdTarget;
class CScrollBar;
class CWnd;

struct MessageMapEntry {
    UINT m_message;
    UINT m_code; // WM_COMMAND: notification code
    UINT m_id;   // WM_COMMAND: control id
    bool (*m_invoke)(CCmdTarget* target, WPARAM wParam, LPARAM lParam, LRESULT& result);
};

struct MessageMap {
    const MessageMap* (*m_base)();
    const MessageMapEntry* m_entries;
    std::size_t m_count;
};

namespace message_map_detail {

template <class Member>
struct ClassOf;
template <class C, class R, class... A>
struct ClassOf<R (C::*)(A...)> {
    using Type = C;
};

template <auto Handler>
using Owner = typename ClassOf<decltype(Handler)>::Type;

CScrollBar* ScrollBarFrom(LPARAM lParam);

} // namespace message_map_detail

// WM_TIMER → void OnTimer(UINT_PTR id)
template <auto Handler>
constexpr MessageMapEntry OnTimerEntry()
{
    return {WM_TIMER, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM, LRESULT& r) {
                (static_cast<message_map_detail::Owner<Handler>*>(t)->*Handler)(UINT_PTR(w));
                r = 0;
                return true;
            }};
}

// WM_PAINT → void OnPaint()
template <auto Handler>
constexpr MessageMapEntry OnPaintEntry()
{
    return {WM_PAINT, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM, LRESULT& r) {
                (static_cast<message_map_detail::Owner<Handler>*>(t)->*Handler)();
                r = 0;
                return true;
            }};
}

// WM_HSCROLL → void OnHScroll(UINT code, UINT position, CScrollBar* bar)
template <auto Handler>
constexpr MessageMapEntry OnHScrollEntry()
{
    return {WM_HSCROLL, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l, LRESULT& r) {
                (static_cast<message_map_detail::Owner<Handler>*>(t)->*Handler)(
                    UINT(LOWORD(w)), UINT(HIWORD(w)), message_map_detail::ScrollBarFrom(l));
                r = 0;
                return true;
            }};
}

// WM_COMMAND with a notification code from control id → void Handler()
template <auto Handler>
constexpr MessageMapEntry OnCommandEntry(WORD code, UINT id)
{
    return {WM_COMMAND, code, id, [](CCmdTarget* t, WPARAM, LPARAM, LRESULT& r) {
                (static_cast<message_map_detail::Owner<Handler>*>(t)->*Handler)();
                r = 0;
                return true;
            }};
}

// WM_DROPFILES → void OnDropFiles(HDROP drop); the handler frees the drop with DragFinish.
template <auto Handler>
constexpr MessageMapEntry OnDropFilesEntry()
{
    return {WM_DROPFILES, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM, LRESULT& r) {
                (static_cast<message_map_detail::Owner<Handler>*>(t)->*Handler)(reinterpret_cast<HDROP>(w));
                r = 0;
                return true;
            }};
}

// A class with a map declares, in its public part:
//     static const MessageMap* GetThisMessageMap();
//     const MessageMap* GetMessageMap() const override;
// and defines GetThisMessageMap with a static table linked to its base class's map.
class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;
    static const MessageMap* GetThisMessageMap();
    virtual const MessageMap* GetMessageMap() const;

    // Looks the message up through the chain of maps; true when a handler took it.
    bool Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
};

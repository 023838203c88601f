#pragma once
// The parent side of the control tests: a dialog procedure that records what the
// dialog hears, and a readable form of it for failure messages.

#include "platform/user/User.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

// What the parent dialog hears: WM_COMMAND (id, code, control) and clicks that reach it.
struct Heard {
    UINT message;
    int id;
    WORD code;
    HWND from;
    bool operator==(const Heard&) const = default;
};
std::vector<Heard> s_heard;

std::string Describe(const std::vector<Heard>& list)
{
    std::ostringstream out;
    for (const Heard& h : list)
        out << (h.message == WM_COMMAND ? "WM_COMMAND(" : "WM_LBUTTONDOWN(") << h.id << ", code " << h.code << ") ";
    return list.empty() ? "(nothing)" : out.str();
}

LONG_PTR RecordingDialogProc(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        s_heard.push_back({message, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
        return TRUE;
    }
    if (message == WM_LBUTTONDOWN)
        s_heard.push_back({message, 0, 0, nullptr});
    return FALSE; // WM_INITDIALOG: no initial focus
}

} // namespace

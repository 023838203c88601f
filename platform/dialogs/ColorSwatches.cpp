#include "platform/dialogs/ColorSwatches.h"

#include "platform/user/ClassicStyle.h"
#include "platform/dialogs/CustomWindow.h"

#include <vector>

namespace platform::dialogs {

namespace {

namespace classic = platform::user::classic;

constexpr int kMaxSwatches = 64;

struct SwatchState {
    std::vector<COLORREF> m_colors;
    int m_selected = -1;
    bool m_focused = false;
};

int Rows(const SwatchState& state) { return (int(state.m_colors.size()) + kSwatchColumns - 1) / kSwatchColumns; }

// The client area shared out evenly, so the grid fills it whatever its size.
RECT CellRect(HWND hwnd, const SwatchState& state, int index)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    const int rows = std::max(1, Rows(state));
    const int col = index % kSwatchColumns, row = index / kSwatchColumns;
    return {col * client.right / kSwatchColumns, row * client.bottom / rows,
            (col + 1) * client.right / kSwatchColumns, (row + 1) * client.bottom / rows};
}

bool IsIndex(const SwatchState& state, WPARAM index) { return index < state.m_colors.size(); }

int IndexAt(HWND hwnd, const SwatchState& state, POINT point)
{
    for (int i = 0; i < int(state.m_colors.size()); ++i) {
        const RECT cell = CellRect(hwnd, state, i);
        if (PtInRect(&cell, point))
            return i;
    }
    return -1;
}

void InvalidateCell(HWND hwnd, const SwatchState& state, int index)
{
    if (index < 0 || index >= int(state.m_colors.size()))
        return;
    const RECT cell = CellRect(hwnd, state, index);
    InvalidateRect(hwnd, &cell, TRUE);
}

void Select(HWND hwnd, SwatchState& state, int index)
{
    if (index == state.m_selected)
        return;
    // With nothing selected the focus rectangle is on the first swatch: it moves as well.
    InvalidateCell(hwnd, state, std::max(0, state.m_selected));
    state.m_selected = index;
    InvalidateCell(hwnd, state, index);
}

// A swatch: the colour in a sunken well, three pixels in from its cell; the selected
// one framed in black just outside the well, the focus rectangle round the whole cell.
void PaintCell(HDC hdc, const RECT& cell, COLORREF color, bool selected, bool focused)
{
    classic::FillSolid(hdc, cell, GetSysColor(COLOR_BTNFACE));
    RECT well = cell;
    InflateRect(&well, -3, -3);
    const RECT inside = classic::DrawEdge(hdc, well, classic::Edge::Sunken);
    classic::FillSolid(hdc, inside, color);
    if (selected) {
        RECT frame = cell;
        InflateRect(&frame, -1, -1);
        HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        FrameRect(hdc, &frame, black);
        InflateRect(&frame, -1, -1);
        FrameRect(hdc, &frame, black);
    }
    if (focused)
        classic::DrawFocusRect(hdc, cell);
}

void Paint(HWND hwnd, SwatchState& state)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    // With nothing selected the focus rectangle marks the first swatch, where the arrows start.
    const int focusIndex = state.m_focused ? std::max(0, state.m_selected) : -1;
    for (int i = 0; i < int(state.m_colors.size()); ++i)
        PaintCell(hdc, CellRect(hwnd, state, i), state.m_colors[std::size_t(i)], i == state.m_selected,
                  i == focusIndex);
    EndPaint(hwnd, &ps);
}

// Left and right run through the swatches in reading order; up and down stay in the column.
void OnArrow(HWND hwnd, SwatchState& state, int key)
{
    const int count = int(state.m_colors.size());
    if (count == 0)
        return;
    int index = state.m_selected;
    if (index < 0) {
        index = 0;
    } else {
        switch (key) {
        case VK_LEFT: index = (index + count - 1) % count; break;
        case VK_RIGHT: index = (index + 1) % count; break;
        case VK_UP: index = index >= kSwatchColumns ? index - kSwatchColumns : index; break;
        case VK_DOWN: index = index + kSwatchColumns < count ? index + kSwatchColumns : index; break;
        default: return;
        }
    }
    Select(hwnd, state, index);
    NotifyParent(hwnd, kSwatchSelected);
}

LRESULT ColorSwatchesProc(HWND hwnd, SwatchState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        Paint(hwnd, state);
        return 0;
    // Arrows move the selection; the dialog keeps Tab, Enter and Escape.
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        state.m_focused = message == WM_SETFOCUS;
        InvalidateCell(hwnd, state, std::max(0, state.m_selected));
        return 0;
    // Selects the swatch under the mouse and sends kSwatchSelected.
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        const int index = IndexAt(hwnd, state, {LONG(SHORT(LOWORD(lParam))), LONG(SHORT(HIWORD(lParam)))});
        if (index >= 0) {
            Select(hwnd, state, index);
            NotifyParent(hwnd, kSwatchSelected);
        }
        return 0;
    }
    case WM_KEYDOWN:
        OnArrow(hwnd, state, int(wParam));
        return 0;
    case kSwatchSetColors: {
        const auto* colors = reinterpret_cast<const COLORREF*>(lParam);
        const int count = colors ? std::min(int(wParam), kMaxSwatches) : 0;
        state.m_colors.assign(colors, colors + count);
        for (COLORREF& color : state.m_colors)
            color &= 0x00FFFFFF; // the caller's array may carry anything in the top byte
        if (state.m_selected >= count)
            state.m_selected = -1;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case kSwatchSetColor:
        if (IsIndex(state, wParam)) {
            state.m_colors[wParam] = COLORREF(lParam) & 0x00FFFFFF;
            InvalidateCell(hwnd, state, int(wParam));
        }
        return 0;
    case kSwatchGetColor:
        return IsIndex(state, wParam) ? LRESULT(state.m_colors[wParam]) : LRESULT(CLR_INVALID);
    case kSwatchSetSel:
        Select(hwnd, state, IsIndex(state, wParam) ? int(wParam) : -1);
        return 0;
    case kSwatchGetSel:
        return state.m_selected;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

} // namespace

void RegisterColorSwatchesClass()
{
    const auto face = reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_BTNFACE + 1));
    RegisterCustomWindowClass<SwatchState, ColorSwatchesProc>(kColorSwatchesClass, face);
}

} // namespace platform::dialogs

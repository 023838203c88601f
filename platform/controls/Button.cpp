#include "platform/controls/Button.h"

#include "platform/user/WindowState.h"

#include "platform/user/ClassicStyle.h"
#include "platform/user/Dialog.h"
#include "platform/controls/Controls.h"

#include <algorithm>
#include <string>
#include <utility>

namespace platform::controls {

namespace {

namespace classic = platform::user::classic;

enum class Kind { Push, Check, Radio, GroupBox };

struct ButtonState {
    HFONT m_font = nullptr;
    WPARAM m_check = BST_UNCHECKED;
    bool m_pushed = false;    // drawn pressed: held by the mouse or Space, or BM_SETSTATE
    bool m_focus = false;
    bool m_mouseDown = false; // the left button went down on us; we hold the capture
    bool m_spaceDown = false;
};

constexpr int kCheckBoxSize = 13;
constexpr int kRadioSize = 12;
constexpr int kMarkGap = 4;       // between the box or dot and its caption
constexpr int kGroupCaptionX = 8; // where a group box's caption starts

ButtonState* StateOf(HWND hwnd) { return user::StateOf<ButtonState>(hwnd); }
DWORD StyleOf(HWND hwnd) { return DWORD(GetWindowLongA(hwnd, GWL_STYLE)); }

Kind KindOf(DWORD style)
{
    switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: return Kind::Check;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return Kind::Radio;
    case BS_GROUPBOX: return Kind::GroupBox;
    default: return Kind::Push;
    }
}

bool IsThreeState(DWORD style)
{
    return (style & BS_TYPEMASK) == BS_3STATE || (style & BS_TYPEMASK) == BS_AUTO3STATE;
}

std::string TextOf(HWND hwnd)
{
    std::string text(std::size_t(GetWindowTextLengthA(hwnd)) + 1, '\0');
    text.resize(std::size_t(GetWindowTextA(hwnd, text.data(), int(text.size()))));
    return text;
}

void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

void SetPushed(HWND hwnd, ButtonState& state, bool pushed)
{
    if (state.m_pushed == pushed)
        return;
    state.m_pushed = pushed;
    Redraw(hwnd);
}

bool InClient(HWND hwnd, LPARAM lParam)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    return PtInRect(&client, POINT{SHORT(LOWORD(DWORD(lParam))), SHORT(HIWORD(DWORD(lParam)))});
}

// The other radio buttons of hwnd's group lose their check. A group runs from the nearest
// WS_GROUP sibling at or before hwnd up to the next WS_GROUP sibling; disabled and hidden
// members count too.
void UncheckRestOfGroup(HWND hwnd)
{
    if (!(StyleOf(hwnd) & WS_CHILD))
        return;
    HWND first = hwnd;
    for (HWND previous; !(StyleOf(first) & WS_GROUP) && (previous = GetWindow(first, GW_HWNDPREV));)
        first = previous;
    for (HWND sibling = first; sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
        if (sibling != first && (StyleOf(sibling) & WS_GROUP))
            break;
        if (sibling != hwnd && (SendMessageA(sibling, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) &&
            SendMessageA(sibling, BM_GETCHECK, 0, 0) != LRESULT(BST_UNCHECKED))
            SendMessageA(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// What a click does: automatic types change their check first, then the parent hears of it.
void Click(HWND hwnd)
{
    const WPARAM check = StateOf(hwnd)->m_check;
    switch (StyleOf(hwnd) & BS_TYPEMASK) {
    case BS_AUTOCHECKBOX: SendMessageA(hwnd, BM_SETCHECK, check ? BST_UNCHECKED : BST_CHECKED, 0); break;
    case BS_AUTO3STATE: SendMessageA(hwnd, BM_SETCHECK, (check + 1) % 3, 0); break;
    case BS_AUTORADIOBUTTON:
        SendMessageA(hwnd, BM_SETCHECK, BST_CHECKED, 0);
        UncheckRestOfGroup(hwnd);
        break;
    default: break;
    }
    user::NotifyParent(hwnd, BN_CLICKED);
}

HBRUSH BackgroundBrush(HWND hwnd, HDC hdc)
{
    const LRESULT answer = SendMessageA(GetParent(hwnd), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc),
                                        reinterpret_cast<LPARAM>(hwnd));
    auto brush = reinterpret_cast<HBRUSH>(answer);
    return brush ? brush : GetSysColorBrush(COLOR_BTNFACE);
}

UINT LineFormat(DWORD style) { return DT_NOPREFIX | ((style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE); }

// Draws a caption centred vertically in `area` (DT_VCENTER holds for single lines only, so
// it is done here) and returns the rectangle its text covers.
RECT DrawCaption(HDC hdc, const std::string& text, const RECT& area, UINT format, bool enabled)
{
    RECT need = area;
    DrawTextA(hdc, text.c_str(), -1, &need, format | DT_CALCRECT);
    const int width = std::min(need.right - need.left, area.right - area.left);
    const int height = need.bottom - need.top;
    const int top = area.top + ((area.bottom - area.top) - height) / 2;
    int left = area.left;
    if (format & DT_CENTER)
        left += (area.right - area.left - width) / 2;
    else if (format & DT_RIGHT)
        left = area.right - width;
    if (!text.empty())
        classic::DrawLabel(hdc, text.c_str(), {area.left, top, area.right, top + height}, format, enabled);
    return {left, top, left + width, top + height};
}

void PaintPush(HDC hdc, const ButtonState& state, DWORD style, const RECT& client, const std::string& text,
               bool enabled)
{
    const bool isDefault = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    const bool flat = (style & BS_FLAT) != 0;
    // Push-like check boxes and radio buttons stay down while checked.
    const bool lockedDown = KindOf(style) != Kind::Push && state.m_check != BST_UNCHECKED;
    const RECT face = lockedDown && !state.m_pushed
                          ? classic::DrawCheckedButtonFace(hdc, client, isDefault, flat)
                          : classic::DrawButtonFace(hdc, client, state.m_pushed, isDefault, flat);
    // The caption is centred on the whole button, so a default frame does not move it.
    RECT area = client;
    InflateRect(&area, -4, -4);
    if (state.m_pushed || lockedDown)
        OffsetRect(&area, 1, 1);
    DrawCaption(hdc, text, area, DT_CENTER | LineFormat(style), enabled);
    if (state.m_focus) {
        RECT focus = face;
        InflateRect(&focus, -1, -1);
        classic::DrawFocusRect(hdc, focus);
    }
}

void PaintMark(HWND hwnd, HDC hdc, const ButtonState& state, DWORD style, const RECT& client,
               const std::string& text, bool enabled)
{
    FillRect(hdc, &client, BackgroundBrush(hwnd, hdc));
    const bool radio = KindOf(style) == Kind::Radio;
    const int size = radio ? kRadioSize : kCheckBoxSize;
    const bool leftText = (style & BS_LEFTTEXT) != 0;
    const int x = leftText ? client.right - size : 0;
    const int y = (client.bottom - size) / 2;
    if (radio)
        classic::DrawRadioButton(hdc, x, y, state.m_check != BST_UNCHECKED, enabled, state.m_pushed);
    else if (state.m_check == BST_INDETERMINATE)
        classic::DrawCheckBox(hdc, x, y, true, false, state.m_pushed); // a greyed check
    else
        classic::DrawCheckBox(hdc, x, y, state.m_check == BST_CHECKED, enabled, state.m_pushed);
    const RECT area = leftText ? RECT{0, 0, client.right - size - kMarkGap, client.bottom}
                               : RECT{size + kMarkGap, 0, client.right, client.bottom};
    RECT covered = DrawCaption(hdc, text, area, DT_LEFT | LineFormat(style), enabled);
    if (state.m_focus && !text.empty()) {
        InflateRect(&covered, 1, 1);
        IntersectRect(&covered, &covered, &client);
        classic::DrawFocusRect(hdc, covered);
    }
}

// The caption's line height: the frame's top line runs through its middle.
int CaptionHeight(HDC hdc, const RECT& client)
{
    TEXTMETRICA metrics{};
    GetTextMetricsA(hdc, &metrics);
    return std::min<int>(client.bottom, metrics.tmHeight ? metrics.tmHeight : client.bottom);
}

// Only what lies above the frame and behind the caption is filled: the interior shows the
// controls inside, which may have painted before the box.
void PaintGroupBox(HWND hwnd, HDC hdc, const RECT& client, const std::string& text, bool enabled)
{
    const int band = CaptionHeight(hdc, client);
    HBRUSH background = BackgroundBrush(hwnd, hdc);
    const RECT above{0, 0, client.right, band / 2};
    FillRect(hdc, &above, background);
    classic::DrawEdge(hdc, {0, band / 2, client.right, client.bottom}, classic::Edge::Etched);
    if (text.empty())
        return;
    SIZE extent{};
    GetTextExtentPoint32A(hdc, text.c_str(), int(text.size()), &extent);
    const RECT gap{kGroupCaptionX - 2, 0, std::min<int>(client.right - 2, kGroupCaptionX + extent.cx + 2), band};
    FillRect(hdc, &gap, background);
    classic::DrawLabel(hdc, text.c_str(), {kGroupCaptionX, 0, client.right - 2, band},
                       DT_LEFT | DT_SINGLELINE | DT_NOPREFIX, enabled);
}

void Paint(HWND hwnd, const ButtonState& state)
{
    PAINTSTRUCT paint;
    HDC hdc = BeginPaint(hwnd, &paint);
    if (!hdc)
        return;
    HGDIOBJ oldFont = state.m_font ? SelectObject(hdc, state.m_font) : nullptr;
    RECT client{};
    GetClientRect(hwnd, &client);
    const DWORD style = StyleOf(hwnd);
    const std::string text = TextOf(hwnd);
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    const Kind kind = KindOf(style);
    if (kind == Kind::GroupBox)
        PaintGroupBox(hwnd, hdc, client, text, enabled);
    else if (kind == Kind::Push || (style & BS_PUSHLIKE))
        PaintPush(hdc, state, style, client, text, enabled);
    else
        PaintMark(hwnd, hdc, state, style, client, text, enabled);
    if (oldFont)
        SelectObject(hdc, oldFont);
    EndPaint(hwnd, &paint);
}

// A group box does not erase its interior, so a new caption has the parent erase what the
// old one covered: the caption band across the box.
void EraseGroupCaption(HWND hwnd, const ButtonState& state)
{
    HWND parent = GetParent(hwnd);
    HDC hdc = GetDC(hwnd);
    if (!parent || !hdc) {
        if (hdc)
            ReleaseDC(hwnd, hdc);
        return;
    }
    HGDIOBJ oldFont = state.m_font ? SelectObject(hdc, state.m_font) : nullptr;
    RECT band{};
    GetClientRect(hwnd, &band);
    band.bottom = CaptionHeight(hdc, band);
    if (oldFont)
        SelectObject(hdc, oldFont);
    ReleaseDC(hwnd, hdc);
    POINT corners[2] = {{band.left, band.top}, {band.right, band.bottom}};
    MapWindowPoints(hwnd, parent, corners, 2);
    const RECT area{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    InvalidateRect(parent, &area, TRUE);
}

LRESULT DialogCode(DWORD style)
{
    switch (KindOf(style)) {
    case Kind::Push:
        return DLGC_BUTTON | ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case Kind::Radio: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case Kind::Check: return DLGC_BUTTON;
    case Kind::GroupBox: return DLGC_STATIC;
    }
    return 0;
}

void SetCheck(HWND hwnd, ButtonState& state, WPARAM check)
{
    const DWORD style = StyleOf(hwnd);
    const Kind kind = KindOf(style);
    if (kind != Kind::Check && kind != Kind::Radio)
        return;
    check = IsThreeState(style) ? std::min<WPARAM>(check, BST_INDETERMINATE) : (check ? BST_CHECKED : BST_UNCHECKED);
    // Only the checked radio button of a group is a tab stop.
    if (kind == Kind::Radio)
        SetWindowLongA(hwnd, GWL_STYLE, LONG_PTR(check ? style | WS_TABSTOP : style & ~WS_TABSTOP));
    if (state.m_check == check)
        return;
    state.m_check = check;
    Redraw(hwnd);
}

// Mouse and keyboard: the button is pressed while the left button or Space is held on it,
// and clicks when released over it.
LRESULT OnInput(HWND hwnd, ButtonState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    const DWORD style = StyleOf(hwnd);
    switch (message) {
    case WM_LBUTTONDBLCLK:
        // BS_NOTIFY buttons and radio buttons report a double click; the rest take it as a press.
        if ((style & BS_NOTIFY) || KindOf(style) == Kind::Radio) {
            user::NotifyParent(hwnd, BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        if (!IsWindow(hwnd))
            return 0;
        SetCapture(hwnd);
        state.m_mouseDown = true;
        SetPushed(hwnd, state, true);
        return 0;
    case WM_MOUSEMOVE:
        if (state.m_mouseDown)
            SetPushed(hwnd, state, InClient(hwnd, lParam));
        return 0;
    case WM_LBUTTONUP: {
        if (!state.m_mouseDown)
            return 0;
        state.m_mouseDown = false; // first, so WM_CAPTURECHANGED finds nothing to undo
        ReleaseCapture();
        const bool inside = InClient(hwnd, lParam);
        SetPushed(hwnd, state, false);
        if (inside)
            Click(hwnd);
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (state.m_mouseDown) {
            state.m_mouseDown = false;
            SetPushed(hwnd, state, false);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == WPARAM(VK_SPACE) && !state.m_mouseDown && !(lParam & (1 << 30))) {
            state.m_spaceDown = true;
            SetPushed(hwnd, state, true);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == WPARAM(VK_SPACE) && state.m_spaceDown) {
            state.m_spaceDown = false;
            SetPushed(hwnd, state, false);
            Click(hwnd);
        }
        return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

LRESULT OnFocus(HWND hwnd, ButtonState& state, bool gained)
{
    state.m_focus = gained;
    if (!gained) {
        state.m_spaceDown = false;
        if (std::exchange(state.m_mouseDown, false))
            ReleaseCapture();
        state.m_pushed = false;
    }
    Redraw(hwnd);
    if (KindOf(StyleOf(hwnd)) == Kind::Push)
        platform::user::ShowDefaultButton(GetParent(hwnd));
    return 0;
}

} // namespace

// Between creation and destruction, with the window's state (see WindowState.h).
LRESULT ButtonProc(HWND hwnd, ButtonState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool groupBox = KindOf(StyleOf(hwnd)) == Kind::GroupBox;
    switch (message) {
    case WM_ERASEBKGND: return 1; // painting covers the button; a group box keeps its interior
    case WM_PAINT: Paint(hwnd, state); return 0;
    case WM_NCHITTEST: return groupBox ? HTTRANSPARENT : HTCLIENT; // clicks on a group box reach what is inside
    case WM_GETDLGCODE: return DialogCode(StyleOf(hwnd));
    case WM_SETFONT:
        state.m_font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(DWORD(lParam)))
            Redraw(hwnd);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(state.m_font);
    case WM_SETTEXT: {
        const LRESULT result = DefWindowProcA(hwnd, message, wParam, lParam);
        if (groupBox)
            EraseGroupCaption(hwnd, state);
        Redraw(hwnd);
        return result;
    }
    case WM_ENABLE: Redraw(hwnd); return 0;
    case WM_SETFOCUS: return OnFocus(hwnd, state, true);
    case WM_KILLFOCUS: return OnFocus(hwnd, state, false);
    case BM_GETCHECK: return LRESULT(state.m_check); // always BST_UNCHECKED for push buttons and group boxes
    case BM_SETCHECK: SetCheck(hwnd, state, wParam); return 0; // no BN_CLICKED; radio siblings untouched
    case BM_GETSTATE:
        return LRESULT(state.m_check) | (state.m_pushed ? BST_PUSHED : 0) | (state.m_focus ? BST_FOCUS : 0);
    case BM_SETSTATE: SetPushed(hwnd, state, wParam != 0); return 0;
    case BM_SETSTYLE: {
        // The type changes (default or not, say); the other style bits stay.
        const DWORD style = StyleOf(hwnd);
        SetWindowLongA(hwnd, GWL_STYLE, LONG_PTR((style & ~BS_TYPEMASK) | (DWORD(wParam) & BS_TYPEMASK)));
        if (LOWORD(DWORD(lParam)))
            Redraw(hwnd);
        return 0;
    }
    case BM_CLICK: // as a click by the user: BN_CLICKED, after an automatic check change
        if (!groupBox && IsWindowEnabled(hwnd))
            Click(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_CAPTURECHANGED:
    case WM_KEYDOWN:
    case WM_KEYUP:
        return groupBox ? 0 : OnInput(hwnd, state, message, wParam, lParam);
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

void RegisterButtonClass()
{
    user::RegisterStateWindowClass<ButtonState, ButtonProc>(WC_BUTTON, CS_DBLCLKS); // for BN_DOUBLECLICKED; other buttons take a double click as a press
}

} // namespace platform::controls

#include "platform/dialogs/ColorDialog.h"

#include "platform/user/Dialog.h"
#include "platform/controls/Controls.h"
#include "platform/dialogs/ColorField.h"
#include "platform/dialogs/ColorModel.h"
#include "platform/dialogs/ColorPreview.h"
#include "platform/dialogs/ColorSwatches.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/LuminanceBar.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace platform::dialogs {

namespace {

constexpr int kCustomCount = 16;
constexpr WORD kNoId = 0xFFFF;
// The state pointer lives in the dialog's third extra word; the first holds DWL_MSGRESULT.
constexpr int kStateWord = 16;

// Dialog units: the left pane ends before x 150, the whole dialog is 300 wide.
constexpr short kNarrowWidth = 150;
constexpr short kFullWidth = 300;
constexpr short kHeight = 184;

// The classic 48 basic colours, row by row: light, pure, deep, dark and darkest tones of
// red, yellow, green, cyan, blue and purple, then black, olives, greys and white.
constexpr COLORREF kBasicColors[48] = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),
    RGB(128, 255, 255), RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255),
    RGB(255, 0, 0),     RGB(255, 255, 0),   RGB(128, 255, 0),   RGB(0, 255, 64),
    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192), RGB(255, 0, 255),
    RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 255, 0),     RGB(0, 128, 128),
    RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),
    RGB(128, 0, 0),     RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),
    RGB(0, 0, 255),     RGB(0, 0, 160),     RGB(128, 0, 128),   RGB(128, 0, 255),
    RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),      RGB(0, 64, 64),
    RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
    RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128),
    RGB(64, 128, 128),  RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255),
};

struct EditField {
    int m_id;
    int m_max;
};
constexpr EditField kEdits[] = {{kColorHue, kHueMax}, {kColorSat, kHlsMax}, {kColorLum, kHlsMax},
                                {kColorRed, kRgbMax}, {kColorGreen, kRgbMax}, {kColorBlue, kRgbMax}};

struct ColorDialogState {
    CHOOSECOLORA* m_request = nullptr;
    COLORREF m_color = 0;
    // Kept beside the colour, not derived from it each time: a luminance of 0 or 240 or a
    // saturation of 0 loses the hue in RGB, and the field and bar must keep it.
    Hls m_hls;
    // Where "Add to Custom Colors" writes next: the custom swatch last selected, or the one
    // after the last written, cycling through the 16.
    int m_customTarget = 0;
    // Set while the dialog writes its own edits, so their EN_CHANGE is not taken as typing.
    bool m_updating = false;
};

ColorDialogState* StateOf(HWND dialog)
{
    return reinterpret_cast<ColorDialogState*>(GetWindowLongA(dialog, kStateWord));
}

DialogItemTemplate Item(DWORD style, short x, short y, short cx, short cy, WORD id, const char* className,
                        const char* text, DWORD exStyle = 0)
{
    return {style | WS_VISIBLE, exStyle, x, y, cx, cy, id, className, text};
}

DialogTemplate ColorTemplate()
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.cx = kFullWidth;
    t.cy = kHeight;
    t.title = "Color";
    t.fontName = "MS Sans Serif";
    t.pointSize = 8;
    const DWORD button = BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP;
    const DWORD edit = WS_BORDER | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL;
    t.items = {
        // The left pane; its tab order runs on to OK and Cancel before the right pane.
        Item(SS_LEFT, 4, 4, 140, 9, kNoId, WC_STATIC, "Basic colors:"),
        Item(WS_TABSTOP | WS_GROUP, 4, 14, 140, 84, kColorBasic, kColorSwatchesClass, ""),
        Item(SS_LEFT, 4, 102, 140, 9, kNoId, WC_STATIC, "Custom colors:"),
        Item(WS_TABSTOP | WS_GROUP, 4, 112, 140, 28, kColorCustom, kColorSwatchesClass, ""),
        Item(button, 4, 146, 140, 14, kColorDefine, WC_BUTTON, "Define Custom Colors >>"),
        Item(BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 4, 166, 44, 14, IDOK, WC_BUTTON, "OK"),
        Item(button, 52, 166, 44, 14, IDCANCEL, WC_BUTTON, "Cancel"),
        // The right pane, from x 152 on.
        Item(WS_GROUP, 152, 4, 118, 116, kColorField, kColorFieldClass, "", WS_EX_CLIENTEDGE),
        Item(0, 276, 4, 20, 116, kColorLumBar, kLuminanceBarClass, ""),
        Item(0, 152, 124, 40, 28, kColorPreview, kColorPreviewClass, "", WS_EX_CLIENTEDGE),
        Item(SS_CENTER, 151, 154, 42, 9, kNoId, WC_STATIC, "Color|Solid"),
        Item(SS_RIGHT, 194, 126, 22, 9, kNoId, WC_STATIC, "Hue:"),
        Item(edit, 218, 124, 20, 12, kColorHue, WC_EDIT, ""),
        Item(SS_RIGHT, 194, 140, 22, 9, kNoId, WC_STATIC, "Sat:"),
        Item(edit, 218, 138, 20, 12, kColorSat, WC_EDIT, ""),
        Item(SS_RIGHT, 194, 154, 22, 9, kNoId, WC_STATIC, "Lum:"),
        Item(edit, 218, 152, 20, 12, kColorLum, WC_EDIT, ""),
        Item(SS_RIGHT, 242, 126, 30, 9, kNoId, WC_STATIC, "Red:"),
        Item(edit, 274, 124, 20, 12, kColorRed, WC_EDIT, ""),
        Item(SS_RIGHT, 242, 140, 30, 9, kNoId, WC_STATIC, "Green:"),
        Item(edit, 274, 138, 20, 12, kColorGreen, WC_EDIT, ""),
        Item(SS_RIGHT, 242, 154, 30, 9, kNoId, WC_STATIC, "Blue:"),
        Item(edit, 274, 152, 20, 12, kColorBlue, WC_EDIT, ""),
        Item(button, 152, 166, 144, 14, kColorAdd, WC_BUTTON, "Add to Custom Colors"),
    };
    return t;
}

LRESULT SendItem(HWND dialog, int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return SendDlgItemMessageA(dialog, id, message, wParam, lParam);
}

// The value an edit stands for, taken from the state.
int ValueOf(const ColorDialogState& state, int id)
{
    switch (id) {
    case kColorHue: return state.m_hls.m_hue;
    case kColorSat: return state.m_hls.m_sat;
    case kColorLum: return state.m_hls.m_lum;
    case kColorRed: return GetRValue(state.m_color);
    case kColorGreen: return GetGValue(state.m_color);
    default: return GetBValue(state.m_color);
    }
}

// The number an edit holds, or -1 when it holds none (empty, or not all digits).
int ReadNumber(HWND dialog, int id)
{
    char text[16] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    if (!*text)
        return -1;
    int value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9')
            return -1;
        value = std::min(value * 10 + (*p - '0'), 9999);
    }
    return value;
}

// Writes a number into an edit unless it already shows it, without reacting to its EN_CHANGE.
void WriteNumber(HWND dialog, ColorDialogState& state, int id, int value)
{
    const std::string text = std::to_string(value);
    char current[16] = {};
    GetDlgItemTextA(dialog, id, current, sizeof current);
    if (text == current)
        return;
    state.m_updating = true;
    SetDlgItemTextA(dialog, id, text.c_str());
    state.m_updating = false;
}

// A swatch stays framed only while it holds the current colour.
void DropStaleSelection(HWND dialog, const ColorDialogState& state, int grid)
{
    const LRESULT index = SendItem(dialog, grid, kSwatchGetSel);
    if (index >= 0 && COLORREF(SendItem(dialog, grid, kSwatchGetColor, WPARAM(index))) != state.m_color)
        SendItem(dialog, grid, kSwatchSetSel, WPARAM(-1));
}

// Shows the state everywhere but in the edit the user is typing in.
void ShowColor(HWND dialog, ColorDialogState& state, int typingIn)
{
    DropStaleSelection(dialog, state, kColorBasic);
    DropStaleSelection(dialog, state, kColorCustom);
    for (const EditField& edit : kEdits)
        if (edit.m_id != typingIn)
            WriteNumber(dialog, state, edit.m_id, ValueOf(state, edit.m_id));
    SendItem(dialog, kColorField, kFieldSetHueSat, WPARAM(state.m_hls.m_hue), state.m_hls.m_sat);
    SendItem(dialog, kColorLumBar, kLumSetHls, MAKEWPARAM(WORD(state.m_hls.m_hue), WORD(state.m_hls.m_sat)),
             state.m_hls.m_lum);
    SendItem(dialog, kColorPreview, kPreviewSetColor, state.m_color);
}

void SetHls(HWND dialog, ColorDialogState& state, Hls hls, int typingIn = 0)
{
    state.m_hls = hls;
    state.m_color = HlsToRgb(hls);
    ShowColor(dialog, state, typingIn);
}

void SetRgb(HWND dialog, ColorDialogState& state, COLORREF color, int typingIn = 0)
{
    state.m_color = color & 0x00FFFFFF;
    state.m_hls = RgbToHls(state.m_color);
    ShowColor(dialog, state, typingIn);
}

// A number typed into one of the six edits: a value above the edit's range is cut to it
// (and the edit shows that), anything that is not a number is left for the user to finish.
void OnEditChange(HWND dialog, ColorDialogState& state, int id)
{
    const EditField* edit =
        std::find_if(std::begin(kEdits), std::end(kEdits), [id](const EditField& e) { return e.m_id == id; });
    int value = ReadNumber(dialog, id);
    if (value < 0)
        return;
    if (value > edit->m_max) {
        value = edit->m_max;
        WriteNumber(dialog, state, id, value);
        const int length = GetWindowTextLengthA(GetDlgItem(dialog, id));
        SendItem(dialog, id, EM_SETSEL, WPARAM(length), length);
    }
    Hls hls = state.m_hls;
    BYTE r = GetRValue(state.m_color), g = GetGValue(state.m_color), b = GetBValue(state.m_color);
    switch (id) {
    case kColorHue: hls.m_hue = value; break;
    case kColorSat: hls.m_sat = value; break;
    case kColorLum: hls.m_lum = value; break;
    case kColorRed: r = BYTE(value); break;
    case kColorGreen: g = BYTE(value); break;
    default: b = BYTE(value); break;
    }
    if (id == kColorHue || id == kColorSat || id == kColorLum)
        SetHls(dialog, state, hls, id);
    else
        SetRgb(dialog, state, RGB(r, g, b), id);
}

void SelectSwatch(HWND dialog, int grid, int index)
{
    SendItem(dialog, grid, kSwatchSetSel, WPARAM(index));
    SendItem(dialog, grid == kColorBasic ? kColorCustom : kColorBasic, kSwatchSetSel, WPARAM(-1));
}

// A swatch the user picked becomes the current colour; one selection across both grids.
void OnSwatch(HWND dialog, ColorDialogState& state, int grid)
{
    const int index = int(SendItem(dialog, grid, kSwatchGetSel));
    if (index < 0)
        return;
    SelectSwatch(dialog, grid, index);
    if (grid == kColorCustom)
        state.m_customTarget = index;
    SetRgb(dialog, state, COLORREF(SendItem(dialog, grid, kSwatchGetColor, WPARAM(index))));
}

// Writes the current colour into the caller's array at once, so it stays even after Cancel.
void AddCustom(HWND dialog, ColorDialogState& state)
{
    const int slot = state.m_customTarget;
    state.m_request->lpCustColors[slot] = state.m_color;
    SendItem(dialog, kColorCustom, kSwatchSetColor, WPARAM(slot), LPARAM(state.m_color));
    SelectSwatch(dialog, kColorCustom, slot);
    state.m_customTarget = (slot + 1) % kCustomCount;
}

SIZE PixelSize(HWND dialog, short cx, short cy)
{
    RECT rect{0, 0, cx, cy};
    MapDialogRect(dialog, &rect);
    return {rect.right, rect.bottom};
}

// Shows or hides every control right of the left pane.
void ShowRightPane(HWND dialog, bool show)
{
    const int edge = PixelSize(dialog, kNarrowWidth, 0).cx;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT rect{};
        GetWindowRect(child, &rect);
        POINT origin{rect.left, rect.top};
        ScreenToClient(dialog, &origin);
        if (origin.x >= edge)
            ShowWindow(child, show ? SW_SHOWNA : SW_HIDE);
    }
}

void Resize(HWND dialog, short cx)
{
    const SIZE size = PixelSize(dialog, cx, kHeight);
    SetWindowPos(dialog, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// "Define Custom Colors >>": the dialog widens to show the right pane, the button goes grey.
void OpenFully(HWND dialog)
{
    Resize(dialog, kFullWidth);
    ShowRightPane(dialog, true);
    EnableWindow(GetDlgItem(dialog, kColorDefine), FALSE);
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kColorHue)), TRUE);
}

// The first basic swatch of the colour, else the first custom one, is selected.
void SelectMatching(HWND dialog, ColorDialogState& state)
{
    const COLORREF* basic = std::find(std::begin(kBasicColors), std::end(kBasicColors), state.m_color);
    if (basic != std::end(kBasicColors)) {
        SelectSwatch(dialog, kColorBasic, int(basic - std::begin(kBasicColors)));
        return;
    }
    const COLORREF* custom = state.m_request->lpCustColors;
    for (int i = 0; i < kCustomCount; ++i)
        if ((custom[i] & 0x00FFFFFF) == state.m_color) {
            SelectSwatch(dialog, kColorCustom, i);
            state.m_customTarget = i;
            return;
        }
}

void OnInitDialog(HWND dialog, ColorDialogState& state)
{
    SetWindowLongA(dialog, kStateWord, reinterpret_cast<LONG_PTR>(&state));
    const DWORD flags = state.m_request->Flags;
    SendItem(dialog, kColorBasic, kSwatchSetColors, std::size(kBasicColors), reinterpret_cast<LPARAM>(kBasicColors));
    SendItem(dialog, kColorCustom, kSwatchSetColors, kCustomCount,
             reinterpret_cast<LPARAM>(state.m_request->lpCustColors));
    for (const EditField& edit : kEdits)
        SendItem(dialog, edit.m_id, EM_LIMITTEXT, 3);
    SetRgb(dialog, state, (flags & CC_RGBINIT) ? state.m_request->rgbResult : RGB(0, 0, 0));
    SelectMatching(dialog, state);
    if (flags & (CC_FULLOPEN | CC_PREVENTFULLOPEN))
        EnableWindow(GetDlgItem(dialog, kColorDefine), FALSE);
    if (!(flags & CC_FULLOPEN)) {
        ShowRightPane(dialog, false);
        Resize(dialog, kNarrowWidth);
    }
}

void OnCommand(HWND dialog, ColorDialogState& state, int id, WORD code)
{
    switch (id) {
    case IDOK:
        state.m_request->rgbResult = state.m_color;
        EndDialog(dialog, IDOK);
        return;
    case IDCANCEL:
        EndDialog(dialog, IDCANCEL);
        return;
    case kColorBasic:
    case kColorCustom:
        if (code == kSwatchSelected)
            OnSwatch(dialog, state, id);
        return;
    case kColorField:
        if (code == kFieldChanged) {
            const DWORD hueSat = DWORD(SendItem(dialog, kColorField, kFieldGetHueSat));
            SetHls(dialog, state, {LOWORD(hueSat), HIWORD(hueSat), state.m_hls.m_lum});
        }
        return;
    case kColorLumBar:
        if (code == kLumChanged) {
            const int lum = int(SendItem(dialog, kColorLumBar, kLumGetLum));
            SetHls(dialog, state, {state.m_hls.m_hue, state.m_hls.m_sat, lum});
        }
        return;
    case kColorDefine:
        if (code == BN_CLICKED)
            OpenFully(dialog);
        return;
    case kColorAdd:
        if (code == BN_CLICKED)
            AddCustom(dialog, state);
        return;
    default:
        if (id >= kColorHue && id <= kColorBlue && !state.m_updating) {
            if (code == EN_CHANGE)
                OnEditChange(dialog, state, id);
            else if (code == EN_KILLFOCUS) // an edit left empty or half typed shows the value again
                WriteNumber(dialog, state, id, ValueOf(state, id));
        }
        return;
    }
}

// WM_INITDIALOG: lParam is the state; TRUE, so the first tab stop (the basic swatches) gets
// the focus. WM_COMMAND: TRUE. Everything else goes to the dialog manager.
LONG_PTR ColorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        OnInitDialog(dialog, *reinterpret_cast<ColorDialogState*>(lParam));
        return TRUE;
    }
    ColorDialogState* state = StateOf(dialog);
    if (message == WM_COMMAND && state) {
        OnCommand(dialog, *state, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

} // namespace

void RegisterColorDialogClasses()
{
    // The controls it is made of, so that ChooseColorA works whether or not the caller
    // registered them (each registration is a no-op the second time).
    platform::controls::RegisterButtonClass();
    platform::controls::RegisterStaticClass();
    platform::controls::RegisterEditClass();
    RegisterColorSwatchesClass();
    RegisterColorFieldClass();
    RegisterLuminanceBarClass();
    RegisterColorPreviewClass();
}

} // namespace platform::dialogs

BOOL ChooseColorA(CHOOSECOLORA* request)
{
    using namespace platform::dialogs;
    if (request && request->lStructSize != kChooseColorSizeOriginal && request->lStructSize != sizeof(CHOOSECOLORA)) {
        SetCommonDialogError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if (!request || !request->lpCustColors) {
        SetCommonDialogError(CDERR_INITIALIZATION);
        return FALSE;
    }
    RegisterColorDialogClasses();
    SetCommonDialogError(0);
    ColorDialogState state;
    state.m_request = request;
    const DialogTemplate dialogTemplate = ColorTemplate();
    const LONG_PTR result = DialogBoxIndirectParamA(nullptr, &dialogTemplate, request->hwndOwner, ColorDialogProc,
                                                    reinterpret_cast<LPARAM>(&state));
    if (result == -1) {
        SetCommonDialogError(CDERR_DIALOGFAILURE);
        return FALSE;
    }
    return result == IDOK ? TRUE : FALSE;
}

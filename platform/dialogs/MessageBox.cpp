#include "platform/dialogs/MessageBox.h"

#include "platform/controls/Controls.h"

#include <algorithm>
#include <string>

namespace platform::dialogs {

namespace {

constexpr int kMargin = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kMaxWidth = 800; // a word longer than a line still shows, up to here
constexpr const char* kFontName = "MS Sans Serif";
constexpr int kPointSize = 8;

// Where the parts go, in client pixels.
struct MessageLayout {
    RECT m_text{};
    RECT m_button{};
    SIZE m_client{};
};

// Measures with the font the dialog manager gives the controls, so the static wraps where
// the measurement did.
MessageLayout Measure(const char* text, const char* caption)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontA(-(kPointSize * 96 + 36) / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0, 1, 0, 0, 0, 0, kFontName);
    HGDIOBJ old = SelectObject(dc, font);
    RECT bounds{0, 0, kMessageTextWidth, 0};
    DrawTextA(dc, text, -1, &bounds, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SIZE title{};
    GetTextExtentPoint32A(dc, caption, -1, &title);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);

    const int textWidth = std::min<int>(kMaxWidth, bounds.right - bounds.left);
    const int textHeight = std::max<int>(metrics.tmHeight, bounds.bottom - bounds.top);
    // Wide enough for the button, and for the caption the frame shows above.
    const int width = std::max({textWidth + 2 * kMargin, kButtonWidth + 2 * kMargin, int(title.cx) + 48});
    MessageLayout layout;
    layout.m_text = {kMargin, kMargin, kMargin + textWidth, kMargin + textHeight};
    const int buttonLeft = (width - kButtonWidth) / 2, buttonTop = layout.m_text.bottom + kMargin;
    layout.m_button = {buttonLeft, buttonTop, buttonLeft + kButtonWidth, buttonTop + kButtonHeight};
    layout.m_client = {width, buttonTop + kButtonHeight + kMargin};
    return layout;
}

void Place(HWND control, const RECT& r)
{
    MoveWindow(control, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

LONG_PTR MessageBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        // Exact pixels: dialog units would round the measured size.
        const auto& layout = *reinterpret_cast<const MessageLayout*>(lParam);
        SetWindowPos(dialog, nullptr, 0, 0, layout.m_client.cx, layout.m_client.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Place(GetDlgItem(dialog, kMessageTextId), layout.m_text);
        Place(GetDlgItem(dialog, IDOK), layout.m_button);
        return TRUE; // focus to OK, the only tab stop
    }
    case WM_COMMAND:
        // OK, Enter, Escape and the close box (IDCANCEL) all end it with IDOK.
        if (LOWORD(DWORD(wParam)) == IDOK || LOWORD(DWORD(wParam)) == IDCANCEL)
            EndDialog(dialog, IDOK);
        return TRUE;
    default:
        return FALSE;
    }
}

short Units(int pixels, int baseUnit, int per) { return short((pixels * per + baseUnit - 1) / baseUnit); }

} // namespace

} // namespace platform::dialogs

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT)
{
    using namespace platform::dialogs;
    // The classes the box is made of; naming them here also links them into the program.
    platform::controls::RegisterButtonClass();
    platform::controls::RegisterStaticClass();
    const char* body = text ? text : "";
    const char* title = caption ? caption : "Error";
    MessageLayout layout = Measure(body, title);
    auto unitsX = [](int px) { return Units(px, kDialogBaseUnitX, 4); };
    auto unitsY = [](int px) { return Units(px, kDialogBaseUnitY, 8); };
    auto item = [&](DWORD style, const RECT& r, int id, const char* className, const char* itemText) {
        return DialogItemTemplate{style | WS_CHILD | WS_VISIBLE, 0, unitsX(r.left), unitsY(r.top),
                                  unitsX(r.right - r.left), unitsY(r.bottom - r.top), WORD(id), className, itemText};
    };
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE;
    t.cx = unitsX(layout.m_client.cx);
    t.cy = unitsY(layout.m_client.cy);
    t.title = title;
    t.fontName = kFontName;
    t.pointSize = WORD(kPointSize);
    t.items = {item(SS_LEFT | SS_NOPREFIX, layout.m_text, kMessageTextId, WC_STATIC, body),
               item(BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, layout.m_button, IDOK, WC_BUTTON, "OK")};
    const LONG_PTR result =
        DialogBoxIndirectParamA(nullptr, &t, owner, MessageBoxProc, reinterpret_cast<LPARAM>(&layout));
    return result == IDOK ? IDOK : 0;
}

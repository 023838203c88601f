/*
 * Creates dialogs from templates, runs them modally and gives them their keyboard behaviour.
 * Creation records a DialogState under the window handle; messages then pass from DefDlgProcA to
 * the dialog's procedure and, if that declines, to DialogDefault and finally DefWindowProcA.
 * RunModalLoop offers every message to IsDialogMessageA first, which turns Tab, arrows, Enter and
 * Escape into focus moves and commands. EndDialog only marks the state as ended and wakes the
 * loop, and DialogBoxIndirectParamA then reads the result and destroys the window. WM_NCDESTROY
 * erases the state, so code that sends messages has to look it up again afterwards.
 */
#include "platform/user/Dialog.h"

#include "platform/user/Window.h"

#include <map>
#include <strings.h>
#include <utility>

namespace platform::user {

namespace {

constexpr const char* kDialogClass = "#32770";

// Lives in a std::map, so pointers to it survive the opening of other dialogs but not the
// WM_NCDESTROY of its own.
struct DialogState {
    DLGPROC m_proc = nullptr;
    bool m_ended = false;
    LONG_PTR m_result = 0;
    HFONT m_font = nullptr;
    // Zero means that the dialog has no default button.
    int m_defId = 0;
    // The control that gets the focus back on activation. It may have been destroyed since, so
    // WM_ACTIVATE checks it before use.
    HWND m_savedFocus = nullptr;
};

std::map<HWND, DialogState>& States()
{
    static std::map<HWND, DialogState> s_states;
    return s_states;
}

DialogState* StateOf(HWND dialog)
{
    auto& states = States();
    const auto found = states.find(dialog);
    return found == states.end() ? nullptr : &found->second;
}

// Rounds to the nearest integer, with halves going away from zero: 8 * 96 / 72 is 10.67 and gives
// 11, and -3 * 1 / 2 gives -2. The product is 64 bits wide so that it cannot overflow. The
// rounding expects a positive divisor.
int MulDiv(int value, int multiplier, int divisor)
{
    const long long product = (long long)value * multiplier;
    return int(product >= 0 ? (product + divisor / 2) / divisor : -((-product + divisor / 2) / divisor));
}

// Converts dialog units, which are quarters of the base width and eighths of the base height. The
// size is scaled apart from the position, so controls of equal size stay equal in pixels wherever
// they stand.
RECT PixelRect(short x, short y, short cx, short cy)
{
    const int left = MulDiv(x, kDialogBaseUnitX, 4);
    const int top = MulDiv(y, kDialogBaseUnitY, 8);
    return {left, top, left + MulDiv(cx, kDialogBaseUnitX, 4), top + MulDiv(cy, kDialogBaseUnitY, 8)};
}

bool ClassIs(const std::string& name, const char* className)
{
    return strcasecmp(name.c_str(), className) == 0;
}

void RegisterDialogClass()
{
    static bool s_registered = false;
    if (s_registered)
        return;
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefDlgProcA;
    // Extra window bytes give room for the dialog's own values, such as the DWL_MSGRESULT slot
    // that DefDlgProcA uses.
    wc.cbWndExtra = 24;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_BTNFACE + 1));
    wc.lpszClassName = kDialogClass;
    RegisterClassA(&wc);
    s_registered = true;
}

// A control the keyboard can reach: shown and enabled itself. The dialog around it need not
// be shown yet, so that the focus is placed before a dialog first appears.
bool IsCandidate(HWND control)
{
    return (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) && IsWindowEnabled(control);
}

// Asks a control which keys it wants and what kind it is. Passing the message lets the control
// answer for that very key; null asks in general.
LRESULT DlgCode(HWND control, MSG* msg)
{
    return SendMessageA(control, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}

// The checked button of a radio group, or the control itself.
HWND CheckedInGroup(HWND dialog, HWND control)
{
    if (!(DlgCode(control, nullptr) & DLGC_RADIOBUTTON))
        return control;
    // The walk stops on coming back to the starting control. That control must itself be visible
    // and enabled, because the group step passes over those that are not; the caller's
    // GetNextDlgTabItem guarantees it.
    HWND current = control;
    do {
        if ((DlgCode(current, nullptr) & DLGC_RADIOBUTTON) && SendMessageA(current, BM_GETCHECK, 0, 0) == 1 &&
            IsCandidate(current))
            return current;
        current = GetNextDlgGroupItem(dialog, current, FALSE);
    } while (current && current != control);
    return control;
}

void FocusControl(HWND dialog, HWND control)
{
    if (!control)
        return;
    // Edit-like controls get all their text selected, so that typing replaces it.
    if (DlgCode(control, nullptr) & DLGC_HASSETSEL)
        SendMessageA(control, EM_SETSEL, 0, -1);
    SetFocus(control);
    // Looked up only now, since the messages sent above can run code that destroys the dialog.
    if (DialogState* state = StateOf(dialog))
        state->m_savedFocus = control;
}

// A disabled button blocks its command, but a missing one does not: Escape still sends IDCANCEL in
// a dialog without a Cancel button, with a null control handle.
void Command(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    if (control && !IsWindowEnabled(control))
        return;
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(WORD(id), 0), reinterpret_cast<LPARAM>(control));
}

} // namespace

// Moves the default frame to the button that Enter would press: the focused push button if it is a
// direct child of the dialog, otherwise the one DM_GETDEFID names. Windows without a dialog state
// are left alone.
void ShowDefaultButton(HWND dialog)
{
    if (!StateOf(dialog))
        return;
    constexpr LRESULT kPush = DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON;
    HWND shown = GetFocus();
    if (!shown || GetParent(shown) != dialog || !(DlgCode(shown, nullptr) & kPush)) {
        const LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
        shown = HIWORD(DWORD(def)) == DC_HASDEFID ? GetDlgItem(dialog, LOWORD(DWORD(def))) : nullptr;
    }
    // Only buttons whose frame is wrong get a new style, which avoids needless repainting. If
    // there is no default button, every default frame is removed.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const LRESULT code = DlgCode(child, nullptr);
        if ((code & DLGC_DEFPUSHBUTTON) && child != shown)
            SendMessageA(child, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        else if ((code & DLGC_UNDEFPUSHBUTTON) && child == shown)
            SendMessageA(child, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    }
}

// Pumps messages for the whole thread, not just this window, until the window is gone or done()
// says so. done() is tested before waiting, so a dialog that ended during its setup does not block
// here.
void RunModalLoop(HWND window, const std::function<bool()>& done)
{
    HWND owner = GetWindowOwner(window);
    // An owner that was already disabled, for example by an outer modal loop, is neither touched
    // now nor enabled at the end.
    const bool ownerEnabled = owner && IsWindowEnabled(owner);
    if (ownerEnabled)
        EnableWindow(owner, FALSE);
    MSG msg;
    while (IsWindow(window) && !done()) {
        if (!GetMessageA(&msg, nullptr, 0, 0)) {
            PostQuitMessage(int(msg.wParam)); // leave the quit for the outer loop
            break;
        }
        if (!IsDialogMessageA(window, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // This happens before the caller destroys the window, so that the owner can take the
    // activation back.
    if (ownerEnabled && IsWindow(owner))
        EnableWindow(owner, TRUE);
}

} // namespace platform::user

using namespace platform;
using namespace platform::user;

HWND CreateDialogIndirectParamA(HINSTANCE instance, const DialogTemplate* dialogTemplate, HWND owner, DLGPROC proc,
                                LPARAM param)
{
    if (!dialogTemplate)
        return nullptr;
    RegisterDialogClass();
    const DialogTemplate& t = *dialogTemplate;
    const RECT rect = PixelRect(t.x, t.y, t.cx, t.cy);
    // The window is always a popup and starts hidden, so that it appears only once its controls
    // exist and WM_INITDIALOG has run.
    const DWORD style = (t.style & ~WS_VISIBLE & ~WS_CHILD) | WS_POPUP;
    HWND dialog = CreateWindowExA(t.exStyle, kDialogClass, t.title.c_str(), style, rect.left, rect.top,
                                  rect.right - rect.left, rect.bottom - rect.top, owner, nullptr, instance, nullptr);
    if (!dialog)
        return nullptr;
    // The state is recorded after CreateWindowExA returns. Messages sent during creation find
    // none, so they go to DialogDefault and the dialog procedure does not see them.
    DialogState& state = States()[dialog];
    state.m_proc = proc;
    if (t.style & DS_SETFONT) {
        // A negative height asks for character height rather than cell height. The size is
        // converted from points at 96 dpi: 8 points, also used when the template says 0, becomes
        // -11.
        const int height = -MulDiv(t.pointSize ? t.pointSize : 8, 96, 72);
        state.m_font = CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, 1, 0, 0, 0, 0, t.fontName.c_str());
    }
    for (const DialogItemTemplate& item : t.items) {
        const RECT r = PixelRect(item.x, item.y, item.cx, item.cy);
        // Dialogs give bordered edits and list boxes the sunken 3-D edge.
        DWORD itemStyle = item.style, itemExStyle = item.exStyle;
        if ((itemStyle & WS_BORDER) && (ClassIs(item.className, WC_EDIT) || ClassIs(item.className, WC_LISTBOX))) {
            itemStyle &= ~WS_BORDER;
            itemExStyle |= WS_EX_CLIENTEDGE;
        }
        HWND control = CreateWindowExA(itemExStyle, item.className.c_str(), item.text.c_str(), itemStyle | WS_CHILD,
                                       r.left, r.top, r.right - r.left, r.bottom - r.top, dialog,
                                       reinterpret_cast<HMENU>(std::intptr_t(item.id)), instance, nullptr);
        if (!control) {
            // One failed control fails the whole dialog. Destroying it also drops the state and
            // font through WM_NCDESTROY.
            DestroyWindow(dialog);
            return nullptr;
        }
        if (state.m_font)
            SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.m_font), FALSE);
        // The first control that reports itself as the default push button wins.
        if (!state.m_defId && (DlgCode(control, nullptr) & DLGC_DEFPUSHBUTTON))
            state.m_defId = item.id;
    }
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    // A nonzero answer asks for the default focus; zero means the procedure placed it itself. The
    // first tab stop is searched again because the procedure may have enabled, hidden or disabled
    // controls, or even destroyed the dialog.
    if (SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && IsWindow(dialog))
        FocusControl(dialog, GetNextDlgTabItem(dialog, nullptr, FALSE));
    if (IsWindow(dialog) && (t.style & WS_VISIBLE))
        ShowWindow(dialog, SW_SHOW);
    return IsWindow(dialog) ? dialog : nullptr;
}

LONG_PTR DialogBoxIndirectParamA(HINSTANCE instance, const DialogTemplate* dialogTemplate, HWND owner, DLGPROC proc,
                                 LPARAM param)
{
    if (!dialogTemplate)
        return -1;
    // Works on a copy so that the caller's template keeps its style.
    DialogTemplate shown = *dialogTemplate;
    shown.style &= ~WS_VISIBLE; // shown once the owner is disabled
    HWND dialog = CreateDialogIndirectParamA(instance, &shown, owner, proc, param);
    if (!dialog)
        return -1;
    DialogState* state = StateOf(dialog);
    // A dialog that called EndDialog during WM_INITDIALOG is never shown.
    if (!state->m_ended)
        ShowWindow(dialog, SW_SHOW);
    RunModalLoop(dialog, [dialog] {
        // A missing state means the dialog was destroyed without EndDialog; this also ends the
        // loop, and the result is then -1.
        DialogState* s = StateOf(dialog);
        return !s || s->m_ended;
    });
    state = StateOf(dialog);
    // The result has to be read before DestroyWindow, which erases the state holding it.
    const LONG_PTR result = state ? state->m_result : -1;
    if (IsWindow(dialog)) {
        ShowWindow(dialog, SW_HIDE);
        DestroyWindow(dialog);
    }
    return result;
}

// Does not destroy anything itself, so the dialog procedure can go on using the window after
// calling it. A second call before the loop ends replaces the result.
BOOL EndDialog(HWND dialog, LONG_PTR result)
{
    DialogState* state = StateOf(dialog);
    if (!state)
        return FALSE;
    state->m_ended = true;
    state->m_result = result;
    PostMessageA(dialog, WM_NULL, 0, 0); // wakes the modal loop to see it
    return TRUE;
}

LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    DialogState* state = StateOf(dialog);
    if (state && state->m_proc) {
        // Cleared first so that an answer left by an earlier message is not returned for this one.
        SetWindowLongA(dialog, DWL_MSGRESULT, 0);
        const LONG_PTR handled = state->m_proc(dialog, message, wParam, lParam);
        if (handled) {
            // These answer in the procedure's own result; the rest through DWL_MSGRESULT.
            switch (message) {
            case WM_INITDIALOG:
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORLISTBOX:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLORDLG:
            case WM_CTLCOLORSTATIC:
            case WM_CTLCOLORSCROLLBAR:
                return handled;
            default:
                // The procedure may have destroyed the dialog while handling the message, and then
                // there is no slot left to read.
                return IsWindow(dialog) ? GetWindowLongA(dialog, DWL_MSGRESULT) : 0;
            }
        }
    }
    return platform::user::DialogDefault(dialog, message, wParam, lParam);
}

LRESULT platform::user::DialogDefault(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    DialogState* state = StateOf(dialog);
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_CLOSE:
        // Closing is only a request: it arrives as a Cancel command, and the dialog stays open
        // unless its procedure acts on that.
        Command(dialog, IDCANCEL);
        return 0;
    case WM_SETFONT:
        if (state)
            state->m_font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return state ? reinterpret_cast<LRESULT>(state->m_font) : 0;
    case DM_GETDEFID:
        // The template's default button, or the one set since: not the focused button that
        // shows the default frame meanwhile.
        if (state && state->m_defId)
            return MAKELONG(WORD(state->m_defId), DC_HASDEFID);
        return 0;
    case DM_SETDEFID:
        if (state)
            state->m_defId = int(wParam);
        return TRUE;
    case WM_ACTIVATE:
        // On activation the remembered control gets the focus if it still exists and is reachable,
        // otherwise the first tab stop does. On deactivation the current focus is remembered,
        // provided it lies inside the dialog.
        if (state && wParam) {
            HWND focus = state->m_savedFocus && IsWindow(state->m_savedFocus) && IsCandidate(state->m_savedFocus)
                             ? state->m_savedFocus
                             : GetNextDlgTabItem(dialog, nullptr, FALSE);
            if (focus)
                SetFocus(focus);
        } else if (state && GetFocus() && IsChild(dialog, GetFocus())) {
            state->m_savedFocus = GetFocus();
        }
        return 0;
    case WM_NEXTDLGCTL: {
        // With a nonzero lParam, wParam is the control to focus; otherwise wParam gives the
        // direction, nonzero meaning backwards.
        HWND next = lParam ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
        FocusControl(dialog, next);
        return 0;
    }
    case WM_NCDESTROY: {
        if (state && state->m_font)
            DeleteObject(state->m_font);
        // After this line the state pointer is dangling and StateOf returns null for the dialog.
        States().erase(dialog);
        return 0;
    }
    default:
        return DefWindowProcA(dialog, message, wParam, lParam);
    }
}

// TRUE means the message has been dealt with completely, dispatching included, so the caller must
// not dispatch it again. FALSE is returned for messages that belong to windows outside the dialog.
BOOL IsDialogMessageA(HWND dialog, MSG* msg)
{
    if (!msg || !IsWindow(dialog) || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
        return FALSE;
    if (msg->message == WM_KEYDOWN) {
        const int key = int(msg->wParam);
        const LRESULT code = DlgCode(msg->hwnd, msg);
        if (!(code & DLGC_WANTALLKEYS)) {
            if (key == VK_TAB && !(code & DLGC_WANTTAB)) {
                HWND next = GetNextDlgTabItem(dialog, GetFocus(), (GetKeyState(VK_SHIFT) & 0x8000) != 0);
                if (next)
                    FocusControl(dialog, CheckedInGroup(dialog, next));
                return TRUE;
            }
            if ((key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) && !(code & DLGC_WANTARROWS)) {
                const bool back = key == VK_LEFT || key == VK_UP;
                HWND focus = GetFocus();
                HWND next = GetNextDlgGroupItem(dialog, focus, back);
                // Labels and group boxes take no focus: the arrows pass over them.
                for (HWND start = next; next && next != focus && (DlgCode(next, nullptr) & DLGC_STATIC);) {
                    next = GetNextDlgGroupItem(dialog, next, back);
                    if (next == start)
                        next = nullptr; // nothing but labels besides the focus
                }
                if (next && next != focus) {
                    FocusControl(dialog, next);
                    // The click makes the selection follow the arrows within a radio group.
                    if (DlgCode(next, nullptr) & DLGC_RADIOBUTTON)
                        SendMessageA(next, BM_CLICK, 0, 0);
                }
                return TRUE;
            }
            if (key == VK_RETURN) {
                HWND focus = GetFocus();
                // A focused push button takes Enter for itself; from any other control it triggers
                // the default button, or IDOK if none is set.
                if (focus && (DlgCode(focus, nullptr) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
                    SendMessageA(focus, BM_CLICK, 0, 0);
                } else {
                    const LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
                    Command(dialog, HIWORD(DWORD(def)) == DC_HASDEFID ? LOWORD(DWORD(def)) : IDOK);
                }
                return TRUE;
            }
            if (key == VK_ESCAPE) {
                Command(dialog, IDCANCEL);
                return TRUE;
            }
        }
    } else if (msg->message == WM_CHAR) {
        const int ch = int(msg->wParam);
        const LRESULT code = DlgCode(msg->hwnd, msg);
        // These characters are dropped unless the control asked for them, so that it does not
        // react to a key meant for the dialog.
        if ((ch == '\t' && !(code & (DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTCHARS))) ||
            ((ch == '\r' || ch == 27) && !(code & (DLGC_WANTALLKEYS | DLGC_WANTCHARS))))
            return TRUE; // already acted on as a key
    }
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
}

BOOL MapDialogRect(HWND, RECT* rect)
{
    if (!rect)
        return FALSE;
    // Each edge is scaled on its own, in the same units as PixelRect.
    rect->left = MulDiv(rect->left, kDialogBaseUnitX, 4);
    rect->right = MulDiv(rect->right, kDialogBaseUnitX, 4);
    rect->top = MulDiv(rect->top, kDialogBaseUnitY, 8);
    rect->bottom = MulDiv(rect->bottom, kDialogBaseUnitY, 8);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    Window* window = Find(dialog);
    if (!window || window->m_children.empty())
        return nullptr;
    const std::vector<HWND>& children = window->m_children;
    const int count = int(children.size());
    int start = -1;
    for (int i = 0; i < count; ++i)
        if (children[std::size_t(i)] == control)
            start = i;
    // Without a known starting control, the start is chosen so that the first step lands on an end
    // of the list: forwards from count - 1 to 0, backwards from 0 to count - 1.
    if (start < 0)
        start = previous ? 0 : count - 1;
    for (int step = 1; step <= count; ++step) {
        // Adding count before the second modulo keeps the index from going negative: with 5
        // children, one step back from 0 is -1 and becomes 4. The last step returns to the start,
        // so a lone tab stop finds itself.
        const int index = ((previous ? start - step : start + step) % count + count) % count;
        HWND candidate = children[std::size_t(index)];
        if ((GetWindowLongA(candidate, GWL_STYLE) & WS_TABSTOP) && IsCandidate(candidate))
            return candidate;
    }
    return control && IsCandidate(control) ? control : nullptr;
}

// A group runs from a WS_GROUP control up to the next one.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    Window* window = Find(dialog);
    if (!window || !control || !IsChild(dialog, control))
        return nullptr;
    const std::vector<HWND>& children = window->m_children;
    const int count = int(children.size());
    int at = 0;
    while (at < count && children[std::size_t(at)] != control)
        ++at;
    int first = at;
    // The first child begins a group even without WS_GROUP.
    while (first > 0 && !(GetWindowLongA(children[std::size_t(first)], GWL_STYLE) & WS_GROUP))
        --first;
    int last = at + 1;
    while (last < count && !(GetWindowLongA(children[std::size_t(last)], GWL_STYLE) & WS_GROUP))
        ++last;
    const int size = last - first;
    for (int step = 1; step < size; ++step) {
        // Wraps round inside the group: for children 2 to 5, going back from child 2 gives offset
        // 3, which is child 5.
        const int offset = ((at - first + (previous ? -step : step)) % size + size) % size;
        HWND candidate = children[std::size_t(first + offset)];
        if (IsCandidate(candidate))
            return candidate;
    }
    // No other member can be reached, so the control stands as its own neighbour; callers compare
    // against it to notice this.
    return control;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND button = GetDlgItem(dialog, id);
    if (!button)
        return FALSE;
    SendMessageA(button, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) { return UINT(SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0)); }

BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    // Both ends are included, and every other button in the range is cleared explicitly. A check
    // id outside the range leaves them all unchecked.
    for (int id = first; id <= last; ++id)
        SendMessageA(GetDlgItem(dialog, id), BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

/*
 * Lays out the main dialog as data and hands it, with the icon and the version strings, to the
 * platform layer. The layout is built on first use and then kept in a single static object, whose
 * address is what gets registered under IDD_MAIN. No window is created here, and of the controls
 * only the BMP button carries WS_VISIBLE, so the others start hidden until something shows them.
 */
#include "app/res/Resource.h"
#include "app/res/Resources.h"

namespace {

constexpr DWORD kEdit = WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;
// UDS_SETBUDDYINT writes the position into the buddy's text. UDS_ALIGNRIGHT fits the arrows
// against the buddy's right edge and narrows the edit to make room.
constexpr DWORD kSpin = WS_CHILD | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS;
// Checking one auto radio button clears the others of its group. Only the first direction button
// adds WS_GROUP and WS_TABSTOP, so all nine form one group; a WS_GROUP on a later one would split
// it and allow two checked directions.
constexpr DWORD kDirection = WS_CHILD | BS_AUTORADIOBUTTON | BS_PUSHLIKE;

DialogTemplate MakeMainDialog()
{
    DialogTemplate t;
    t.style = 0x90CF0040; // popup, visible, caption, system menu, thick frame, both boxes, own font
    t.exStyle = WS_EX_APPWINDOW;
    t.x = 0;
    t.y = 0;
    // Sizes are in dialog units, a quarter of the font's average width by an eighth of its height:
    // with base units of 6 × 13 pixels, 350 × 214 gives about 525 × 348.
    t.cx = 350;
    t.cy = 214;
    t.title = "Pyrelux";
    // The own-font bit in the style makes this font count; changing it rescales every control.
    t.fontName = "MS Sans Serif";
    t.pointSize = 8;
    // Template order is tab and Z order; each up-down takes the edit before it as buddy.
    t.items = {
        {WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 4, 0, 34, 21, IDC_BMP, WC_BUTTON, "BMP"},
        {WS_CHILD | WS_DISABLED | WS_TABSTOP | BS_PUSHBUTTON | BS_FLAT | BS_MULTILINE, 0, 38, 0, 34, 21, IDC_MASKED,
         WC_BUTTON, "Masked\n(Burning)"},
        {WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 72, 0, 34, 21, IDC_MASK, WC_BUTTON, "Mask"},
        {WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 118, 5, 76, 10, IDC_RESTART, WC_BUTTON, "Restart at changes"},
        {WS_CHILD | BS_GROUPBOX, 0, 4, 22, 89, 68, IDC_GRADIENT_GROUP, WC_BUTTON, "Gradient"},
        {WS_CHILD | WS_GROUP | SS_LEFT, 0, 8, 34, 32, 8, IDC_PRECISION_LABEL, WC_STATIC, "Precision:"},
        {kEdit, 0, 46, 31, 35, 14, IDC_PRECISION_EDIT, WC_EDIT, ""},
        {kSpin, 0, 75, 30, 11, 14, IDC_PRECISION_SPIN, UPDOWN_CLASS, "Spin1"},
        {WS_CHILD | SS_GRAYRECT | SS_NOTIFY, 0, 14, 57, 67, 10, IDC_GRADIENT_STRIP, WC_STATIC, ""},
        {WS_CHILD | WS_TABSTOP | TBS_TOP | TBS_NOTICKS, 0, 6, 67, 84, 16, IDC_SPLIT_SLIDER, TRACKBAR_CLASS,
         "Slider1"},
        {WS_CHILD | BS_GROUPBOX, 0, 97, 22, 162, 68, IDC_FLAME_GROUP, WC_BUTTON, "Flame"},
        {WS_CHILD | WS_GROUP | SS_LEFT, 0, 101, 34, 60, 8, IDC_STEP_LABEL, WC_STATIC, "Step  ( flame size ):"},
        {kEdit, 0, 169, 31, 35, 14, IDC_STEP_EDIT, WC_EDIT, ""},
        {kSpin, 0, 199, 30, 11, 14, IDC_STEP_SPIN, UPDOWN_CLASS, "Spin1"},
        {WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 101, 51, 49, 10, IDC_ONLY_FLAME, WC_BUTTON, "Only flame"},
        {WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 101, 71, 67, 10, IDC_TRANSPARENT, WC_BUTTON,
         "Transparent (%):"},
        {kEdit, 0, 169, 68, 35, 14, IDC_TRANSPARENCY_EDIT, WC_EDIT, ""},
        {kSpin, 0, 198, 69, 11, 14, IDC_TRANSPARENCY_SPIN, UPDOWN_CLASS, "Spin1"},
        {kDirection | WS_GROUP | WS_TABSTOP, 0, 223, 39, 8, 8, IDC_DIR_UP_LEFT, WC_BUTTON, ""},
        {kDirection, 0, 232, 39, 8, 8, IDC_DIR_UP, WC_BUTTON, ""},
        {kDirection, 0, 240, 39, 8, 8, IDC_DIR_UP_RIGHT, WC_BUTTON, ""},
        {kDirection, 0, 223, 47, 8, 8, IDC_DIR_LEFT, WC_BUTTON, ""},
        {kDirection, 0, 232, 47, 8, 8, IDC_DIR_CENTER, WC_BUTTON, ""},
        {kDirection, 0, 240, 47, 8, 8, IDC_DIR_RIGHT, WC_BUTTON, ""},
        {kDirection, 0, 223, 55, 8, 8, IDC_DIR_DOWN_LEFT, WC_BUTTON, ""},
        {kDirection, 0, 232, 55, 8, 8, IDC_DIR_DOWN, WC_BUTTON, ""},
        {kDirection, 0, 240, 55, 8, 8, IDC_DIR_DOWN_RIGHT, WC_BUTTON, ""},
        {WS_CHILD | BS_GROUPBOX, 0, 217, 29, 38, 56, IDC_DIRECTION_GROUP, WC_BUTTON, "Direction"},
        {kEdit, 0, 220, 68, 33, 14, IDC_STRENGTH_EDIT, WC_EDIT, ""},
        {kSpin, 0, 253, 69, 10, 14, IDC_STRENGTH_SPIN, UPDOWN_CLASS, "Spin1"},
    };
    return t;
}

} // namespace

const DialogTemplate& MainDialogTemplate()
{
    // Built once, at the first call; being static, it outlives every caller that keeps its
    // address.
    static const DialogTemplate s_template = MakeMainDialog();
    return s_template;
}

void RegisterProgramResources()
{
    // Passes a pointer, so the template must not be a temporary.
    platform::framework::RegisterDialogResource(IDD_MAIN, &MainDialogTemplate());
    platform::user::RegisterIconResource(IDI_MAIN, MainIconImages());
    platform::framework::RegisterVersionInfo({"1.0.0.1", "1.0.0.1", "Pyrelux - flame demo", "Pyrelux"});
}

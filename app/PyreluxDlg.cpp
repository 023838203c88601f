/*
 * Sets up the main dialog, loads pictures into the flame model and keeps the frames coming.
 * OnInitDialog binds the controls, gives them start values, hooks the gradient strip and then
 * loads the command line's files or asks for one. The file dialog, the command line and a drop all
 * meet in LoadPicture, which fills m_flame and starts FRAME_TIMER. Each tick of that timer
 * invalidates FrameArea, and the paint that follows draws a frame. A gradient count above 0 is the
 * shared sign that a picture is loaded; until then Rebuild does nothing.
 */
#include "app/PyreluxDlg.h"

#include "app/WindowUtilities.h"
#include "app/res/Resource.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/framework/Entry.h"
#include "platform/gdi/ImageLoad.h"

#include <algorithm>

// A COLORREF holds blue, green, red from high byte to low, so 0x000000FF is red and 0x00FF0000 is
// blue.
COLORREF s_customColors[16] = {
    0x00000000, 0x000000FF, 0x0000FF00, 0x0000FFFF, 0x00FF0000, 0x00FF00FF, 0x00FFFF00, 0x00FFFFFF,
    0x00FFF000, 0x0000007F, 0x00007F00, 0x00007F7F, 0x007F0000, 0x007F007F, 0x007F7F00, 0x007F7F7F,
};

CPyreluxDlg::CPyreluxDlg(CWnd* parent)
    : CDialog(IDD_MAIN, parent)
    , m_hIcon(LoadIcon(nullptr, MAKEINTRESOURCEA(IDI_MAIN)))
    , m_oldStripProc(nullptr)
{
}

const MessageMap* CPyreluxDlg::GetThisMessageMap()
{
    static const MessageMapEntry s_entries[] = {
        OnTimerEntry<&CPyreluxDlg::OnTimer>(),
        OnCommandEntry<&CPyreluxDlg::OnBnClickedBmp>(BN_CLICKED, IDC_BMP),
        OnPaintEntry<&CPyreluxDlg::OnPaint>(),
        OnHScrollEntry<&CPyreluxDlg::OnHScroll>(),
        OnCommandEntry<&CPyreluxDlg::OnEnChangePrecision>(EN_CHANGE, IDC_PRECISION_EDIT),
        OnCommandEntry<&CPyreluxDlg::OnStnClickedGradientStrip>(STN_CLICKED, IDC_GRADIENT_STRIP),
        OnCommandEntry<&CPyreluxDlg::OnBnClickedMask>(BN_CLICKED, IDC_MASK),
        OnCommandEntry<&CPyreluxDlg::OnBnClickedRestart>(BN_CLICKED, IDC_RESTART),
        OnCommandEntry<&CPyreluxDlg::OnEnChangeStep>(EN_CHANGE, IDC_STEP_EDIT),
        OnCommandEntry<&CPyreluxDlg::OnEnChangeTransparency>(EN_CHANGE, IDC_TRANSPARENCY_EDIT),
        OnCommandEntry<&CPyreluxDlg::OnBnClickedOnlyFlame>(BN_CLICKED, IDC_ONLY_FLAME),
        OnCommandEntry<&CPyreluxDlg::OnBnClickedTransparent>(BN_CLICKED, IDC_TRANSPARENT),
        OnCommandEntry<&CPyreluxDlg::OnEnChangeStrength>(EN_CHANGE, IDC_STRENGTH_EDIT),
        OnDropFilesEntry<&CPyreluxDlg::OnDropFiles>(),
    };
    static const MessageMap s_map{&CDialog::GetThisMessageMap, s_entries, std::size(s_entries)};
    return &s_map;
}

const MessageMap* CPyreluxDlg::GetMessageMap() const { return GetThisMessageMap(); }

// Until this has run the control members have no window, which is why the edits' change handlers
// test m_hWnd first.
void CPyreluxDlg::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_STRENGTH_SPIN, m_strengthSpin);
    DDX_Control(exchange, IDC_DIR_UP_LEFT, m_directionButton);
    DDX_Control(exchange, IDC_MASKED, m_maskedButton);
    DDX_Control(exchange, IDC_MASK, m_maskButton);
    DDX_Control(exchange, IDC_BMP, m_bmpButton);
    DDX_Control(exchange, IDC_TRANSPARENT, m_transparentCheck);
    DDX_Control(exchange, IDC_TRANSPARENCY_SPIN, m_transparencySpin);
    DDX_Control(exchange, IDC_ONLY_FLAME, m_onlyFlameCheck);
    DDX_Control(exchange, IDC_STEP_SPIN, m_stepSpin);
    DDX_Control(exchange, IDC_RESTART, m_restartCheck);
    DDX_Control(exchange, IDC_PRECISION_SPIN, m_precisionSpin);
    DDX_Control(exchange, IDC_GRADIENT_STRIP, m_gradientStrip);
    DDX_Control(exchange, IDC_SPLIT_SLIDER, m_splitSlider);
}

BOOL CPyreluxDlg::OnInitDialog()
{
    // The base class runs the data exchange, so it must come before any use of the control members
    // below.
    CDialog::OnInitDialog();
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    // In COLORREF byte order this is yellow, and the cold colour below is red.
    m_hotColor = 0x0000FFFF;
    m_coldColor = 0x000000FF;
    // No background colour is known yet; LoadPicture takes it from the finished gradient.
    m_backColor = CLR_INVALID;

    // Each position rewrites its edit, whose change handler runs at once, nested.
    ::SendMessage(m_transparencySpin.m_hWnd, UDM_SETRANGE, 0, MAKELPARAM(100, 0));
    ::SendMessage(m_transparencySpin.m_hWnd, UDM_SETPOS, 0, MAKELPARAM(50, 0));
    ::SendMessage(m_precisionSpin.m_hWnd, UDM_SETRANGE, 0, MAKELPARAM(500, 10));
    ::SendMessage(m_precisionSpin.m_hWnd, UDM_SETPOS, 0, MAKELPARAM(80, 0));
    ::SendMessage(m_strengthSpin.m_hWnd, UDM_SETRANGE, 0, MAKELPARAM(100, 0));
    ::SendMessage(m_strengthSpin.m_hWnd, UDM_SETPOS, 0, MAKELPARAM(30, 0));
    // The range must match the precision's start value of 80 by hand: OnEnChangePrecision has
    // already run for it, but returns before touching the slider while there is no gradient.
    m_splitSlider.SetRange(0, 80, TRUE);
    ::SendMessage(m_splitSlider.m_hWnd, TBM_SETPOS, TRUE, 40);
    ::SendMessage(m_stepSpin.m_hWnd, UDM_SETRANGE, 0, MAKELPARAM(10, 1));
    ::SendMessage(m_stepSpin.m_hWnd, UDM_SETPOS, 0, MAKELPARAM(4, 0));
    const LRESULT position = ::SendMessage(m_splitSlider.m_hWnd, TBM_GETPOS, 0, 0);
    // The split is kept as a percentage so that it survives a change of precision: 40 of 80 gives
    // 50, and at precision 200 the slider goes to 100.
    m_splitPercent = float(double(position) * 100.0 / 80.0);

    // Called directly, as no click has come yet, so that the restart flag and the enabled controls
    // agree with the check boxes from the start.
    OnBnClickedRestart();
    OnBnClickedOnlyFlame();

    // The strip's procedure finds the dialog through this value, so it is stored before the
    // procedure is replaced.
    SetWindowLongA(m_gradientStrip.m_hWnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_oldStripProc = reinterpret_cast<WNDPROC>(
        SetWindowLongA(m_gradientStrip.m_hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&GradientStripProc)));

    // Taken before a frame rate is added; PaintFrameArea builds each title from this text, so the
    // rates do not pile up.
    m_baseTitle = GetWindowTextOf(m_hWnd);
    ::SendMessage(::GetDlgItem(m_hWnd, IDC_DIR_UP), BM_SETCHECK, BST_CHECKED, 0);
    DragAcceptFiles(m_hWnd, TRUE);
    // A picture named on the command line stands for the first choice in "Open Image".
    const std::vector<std::string>& operands = platform::framework::CommandLineOperands();
    if (operands.empty()) {
        OnBnClickedBmp(); // asks for a picture before the dialog is first shown
        return TRUE;
    }
    SetNextImageFolder(operands[0].c_str());
    LoadPicture(CString(operands[0].c_str()));
    // The mask has to come second, because LoadPicture clears the mask path.
    if (operands.size() > 1)
        LoadMask(CString(operands[1].c_str()));
    return TRUE;
}

// Covers the larger of picture and mask in each direction: a 200 by 100 picture with a 150 by 120
// mask gives {8, 160, 208, 280}.
RECT CPyreluxDlg::FrameArea() const
{
    const int width = std::max(m_flame.m_image.m_width, m_flame.m_mask.m_width);
    const int height = std::max(m_flame.m_image.m_height, m_flame.m_mask.m_height);
    return {8, 160, 8 + width, 160 + height};
}

void CPyreluxDlg::OnTimer(UINT_PTR id)
{
    if (id == FRAME_TIMER) {
        const RECT area = FrameArea();
        // No erasing: the frame is painted over the old one, and clearing it first would flicker.
        InvalidateRect(&area, FALSE);
    } else if (id >= COLOR_TITLE_TIMER && id <= COLOR_TITLE_TIMER + 2) {
        // The colour dialog shows up as the foreground window owned by this one.
        HWND foreground = ::GetForegroundWindow();
        // The timer starts before the colour dialog exists, so early ticks may find another window
        // in front; they change nothing and the timer keeps running.
        if (::GetParent(foreground) == m_hWnd) {
            static const char* const kNames[3] = {"Hot", "Cold", "Background"};
            const CString title = GetWindowTextOf(foreground) + " - " + kNames[id - COLOR_TITLE_TIMER];
            ::SetWindowTextA(foreground, title);
            // Stopped after the first success, or each tick would add the name again.
            KillTimer(id);
        }
    }
    Default();
}

void CPyreluxDlg::OnBnClickedBmp()
{
    const CString path = OpenImageDialog(m_hWnd);
    if (path.IsEmpty()) {
        m_imagePath.Empty();
        return;
    }
    LoadPicture(path);
}

void CPyreluxDlg::LoadPicture(const CString& path)
{
    m_imagePath = path;
    // The old mask belonged to the old picture, so a new picture starts without one.
    m_maskPath.Empty();
    const int position = int(::SendMessage(m_splitSlider.m_hWnd, TBM_GETPOS, 0, 0));
    const int maximum = int(::SendMessage(m_splitSlider.m_hWnd, TBM_GETRANGEMAX, 0, 0));
    const int loaded = m_flame.Load(m_imagePath, m_maskPath, m_hotColor, m_coldColor, maximum, position, CLR_INVALID);
    if (loaded && m_flame.m_gradient.m_count > 0) {
        // The gradient's last entry becomes the background colour, which later restarts through
        // Rebuild pass back to Load.
        m_backColor = m_flame.m_gradient.m_colors[m_flame.m_gradient.m_count - 1];
        KillTimer(FRAME_TIMER);
        SetTimer(FRAME_TIMER, 0, nullptr);
        static const int kShown[] = {
            IDC_MASKED,      IDC_SPLIT_SLIDER,   IDC_RESTART,         IDC_GRADIENT_GROUP,    IDC_PRECISION_EDIT,
            IDC_PRECISION_LABEL, IDC_PRECISION_SPIN, IDC_GRADIENT_STRIP, IDC_MASK,             IDC_STEP_LABEL,
            IDC_STEP_EDIT,   IDC_STEP_SPIN,      IDC_FLAME_GROUP,     IDC_ONLY_FLAME,        IDC_TRANSPARENT,
            IDC_TRANSPARENCY_EDIT, IDC_TRANSPARENCY_SPIN, IDC_DIR_UP_LEFT, IDC_DIR_UP,        IDC_DIR_UP_RIGHT,
            IDC_DIR_LEFT,    IDC_DIR_CENTER,     IDC_DIR_RIGHT,       IDC_DIR_DOWN_LEFT,     IDC_DIR_DOWN,
            IDC_DIR_DOWN_RIGHT, IDC_DIRECTION_GROUP, IDC_STRENGTH_EDIT, IDC_STRENGTH_SPIN,
        };
        // Runs on every successful load; showing a control that is already visible changes
        // nothing.
        for (int id : kShown)
            ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_SHOW);
    }
    // The whole window is erased, since a smaller picture would leave the edges of the old one
    // standing.
    InvalidateRect(nullptr, TRUE);
    if (!loaded)
        ShowRefusal("picture", path);
}

void CPyreluxDlg::ShowRefusal(const char* what, const CString& path)
{
    // The last file LoadImage read was this one, so its cause is this file's.
    const std::string& reason = platform::LastImageLoadFailure().reason;
    const CString text = CString("The ") + what + " \"" + path + "\" cannot be read: " +
                         (reason.empty() ? "not enough memory" : reason.c_str()) + ".";
    ::MessageBoxA(m_hWnd, text, m_baseTitle, MB_OK | MB_ICONWARNING);
}

void CPyreluxDlg::OnDropFiles(HDROP drop)
{
    char path[kImagePathBuffer] = {};
    POINT point{};
    // The index 0xFFFFFFFF asks for the number of files. Only the first is used, and
    // DragQueryPoint fails for a drop outside the client area, which is then ignored.
    const bool any = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0) > 0 &&
                     DragQueryFileA(drop, 0, path, kImagePathBuffer) > 0 && DragQueryPoint(drop, &point);
    // Frees the drop on every path, so it stands before the early return and after the path and
    // point are copied out.
    DragFinish(drop);
    if (!any)
        return;
    // On the "Mask" button, while it is shown, the file is the mask; anywhere else the picture.
    HWND mask = ::GetDlgItem(m_hWnd, IDC_MASK);
    // The rectangle is in screen coordinates but the drop point is in client ones, so both corners
    // are converted before the test.
    RECT maskRect = GetWindowRectOf(mask);
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&maskRect.left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&maskRect.right));
    if (::IsWindowVisible(mask) && ::PtInRect(&maskRect, point))
        LoadMask(CString(path));
    else
        LoadPicture(CString(path));
}

void CPyreluxDlg::OnBnClickedRestart() { m_restartOnChange = m_restartCheck.GetCheck() != 0; }

void CPyreluxDlg::OnBnClickedOnlyFlame()
{
    // "Only flame" overrides the transparency controls: with it on, all three are disabled. With
    // it off, the check box is enabled, and the edit and spin follow its mark.
    const bool onlyFlame = m_onlyFlameCheck.GetCheck() != 0;
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_TRANSPARENT), !onlyFlame);
    // Read even while disabled: the check mark survives the disabling.
    const bool transparent = m_transparentCheck.GetCheck() != 0;
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_TRANSPARENCY_EDIT), !onlyFlame && transparent);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_TRANSPARENCY_SPIN), !onlyFlame && transparent);
}

void CPyreluxDlg::OnBnClickedTransparent() { OnBnClickedOnlyFlame(); }

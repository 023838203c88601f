// Painting of the frame area: a preview of a surface while the pointer rests on its
// button, else the next frame of the flame; the title shows the frame rate.

#include "app/PyreluxDlg.h"

#include "app/WindowUtilities.h"
#include "app/res/Resource.h"

// Drawing a frame moves the flame on, so a repaint that touches only other parts of the dialog
// draws nothing. The CPaintDC still validates the update region in that case, or WM_PAINT would
// keep coming.
void CPyreluxDlg::OnPaint()
{
    CPaintDC dc(this);
    const RECT area = FrameArea();
    RECT overlap{};
    if (IntersectRect(&overlap, &dc.m_ps.rcPaint, &area))
        PaintFrameArea(dc);
}

void CPyreluxDlg::PaintFrameArea(HDC hdc)
{
    bool pictureHover = false, maskHover = false, burningHover = false;
    if (::GetForegroundWindow() == m_hWnd) {
        POINT cursor{};
        GetCursorPos(&cursor);
        const RECT bmp = GetWindowRectOf(m_bmpButton.m_hWnd);
        const RECT mask = GetWindowRectOf(m_maskButton.m_hWnd);
        const RECT masked = GetWindowRectOf(m_maskedButton.m_hWnd);
        auto inside = [&cursor](const RECT& r) {
            return cursor.x >= r.left && cursor.x < r.right && cursor.y >= r.top && cursor.y < r.bottom;
        };
        pictureHover = inside(bmp);
        // Without a mask its surface has width 0; the hover is then ignored and the flame keeps
        // burning.
        maskHover = inside(mask) && m_flame.m_mask.m_width != 0;
        burningHover = inside(masked) && ::IsWindowVisible(m_maskedButton.m_hWnd);
    }
    CString title = m_baseTitle;
    const CDib* preview = pictureHover ? &m_flame.m_image
                          : maskHover  ? &m_flame.m_mask
                          : burningHover ? &m_flame.m_burning
                                         : nullptr;
    if (preview) {
        // The corner (8, 160) is the one FrameArea uses; the two must stay equal, or the timer
        // would invalidate the wrong rectangle.
        preview->Draw(hdc, {8, 160, 8 + preview->m_width, 160 + preview->m_height}, 0, 0, SRCCOPY);
    } else {
        // -1 tells DrawFrame that transparency is off, since 0 is a valid spin position.
        const int transparency = m_transparentCheck.GetCheck() != 0
                                     ? int(::SendMessage(m_transparencySpin.m_hWnd, UDM_GETPOS, 0, 0))
                                     : -1;
        const int strength = int(::SendMessage(m_strengthSpin.m_hWnd, UDM_GETPOS, 0, 0));
        const bool onlyFlame = m_onlyFlameCheck.GetCheck() != 0;
        const int step = int(::SendMessage(m_stepSpin.m_hWnd, UDM_GETPOS, 0, 0));
        // The checked button's id less the first id gives an index from 0, which stands for
        // up-left. OnInitDialog checks IDC_DIR_UP, so a button is checked from the start.
        const int direction = GetCheckedRadioButton(IDC_DIR_UP_LEFT, IDC_DIR_DOWN_RIGHT) - IDC_DIR_UP_LEFT;
        m_flame.DrawFrame(step, hdc, 8, 160, onlyFlame, transparency, direction, strength);
        CString rate;
        rate.Format(" - FPS(%i)", m_flame.m_fps);
        title += rate;
    }
    SetWindowText(title);
}

// The parameter controls of the main dialog and Rebuild, through which a changed
// gradient or picture setting reaches the flame model.

#include "app/PyreluxDlg.h"

#include "app/WindowUtilities.h"

int s_lastSplitPos = -1;

LRESULT CPyreluxDlg::CorrectEdit(CSpinButtonCtrl& spin, LRESULT limit)
{
    // Rejected text comes back with bit 16 set, which is above every limit; putting the
    // position back rewrites the edit, and this handler runs again, nested.
    const auto result = LRESULT(std::int32_t(::SendMessage(spin.m_hWnd, UDM_GETPOS, 0, 0)));
    if (result > limit)
        ::SendMessage(spin.m_hWnd, UDM_SETPOS, 0, LPARAM(result & 0xFFFF));
    return result;
}

void CPyreluxDlg::OnEnChangeTransparency()
{
    if (m_transparencySpin.m_hWnd)
        CorrectEdit(m_transparencySpin, 100);
}

void CPyreluxDlg::OnEnChangeStrength()
{
    if (m_strengthSpin.m_hWnd)
        CorrectEdit(m_strengthSpin, 100);
}

void CPyreluxDlg::OnEnChangeStep()
{
    if (!m_stepSpin.m_hWnd)
        return;
    CorrectEdit(m_stepSpin, 10);
    Rebuild(m_restartOnChange);
}

void CPyreluxDlg::OnEnChangePrecision()
{
    if (!m_precisionSpin.m_hWnd)
        return;
    LRESULT value = CorrectEdit(m_precisionSpin, 500);
    if (value > 500)
        value &= ~LRESULT(0x10000);
    if (m_flame.m_gradient.m_count <= 0)
        return;
    m_splitSlider.SetRange(0, int(value), FALSE);
    const LRESULT maximum = ::SendMessage(m_splitSlider.m_hWnd, TBM_GETRANGEMAX, 0, 0);
    const int position = int(double(m_splitPercent) * double(maximum) / 100.0);
    ::SendMessage(m_splitSlider.m_hWnd, TBM_SETPOS, TRUE, position);
    // The slider moved from code: a later user move onto the old position number is a
    // real move and must take effect.
    s_lastSplitPos = int(::SendMessage(m_splitSlider.m_hWnd, TBM_GETPOS, 0, 0));
    Rebuild(m_restartOnChange);
}

void CPyreluxDlg::OnHScroll(UINT code, UINT position, CScrollBar* scrollBar)
{
    if (scrollBar && scrollBar->m_hWnd == m_splitSlider.m_hWnd) {
        const int current = int(::SendMessage(m_splitSlider.m_hWnd, TBM_GETPOS, 0, 0));
        if (current != s_lastSplitPos) {
            s_lastSplitPos = current;
            const LRESULT maximum = ::SendMessage(m_splitSlider.m_hWnd, TBM_GETRANGEMAX, 0, 0);
            m_splitPercent = float(double(current) * 100.0 / double(maximum));
            Rebuild(m_restartOnChange);
        }
    }
    CDialog::OnHScroll(code, position, scrollBar);
}

void CPyreluxDlg::OnBnClickedMask()
{
    const CString path = OpenImageDialog(m_hWnd);
    if (path.IsEmpty())
        return;
    LoadMask(path);
}

void CPyreluxDlg::LoadMask(const CString& path)
{
    m_maskPath = path;
    Rebuild(true);
    InvalidateRect(nullptr, TRUE);
    // Rebuild loads only over a loaded picture; then a mask without pixels was refused.
    if (m_flame.m_gradient.m_count > 0 && m_flame.m_mask.m_width == 0)
        ShowRefusal("mask", path);
}

void CPyreluxDlg::Rebuild(bool restart)
{
    if (m_flame.m_gradient.m_count <= 0)
        return;
    const int position = int(::SendMessage(m_splitSlider.m_hWnd, TBM_GETPOS, 0, 0));
    const int maximum = int(::SendMessage(m_splitSlider.m_hWnd, TBM_GETRANGEMAX, 0, 0));
    if (restart)
        m_flame.Load(m_imagePath, m_maskPath, m_hotColor, m_coldColor, maximum, position, m_backColor);
    else
        m_flame.m_gradient.Build(m_hotColor, m_coldColor, m_flame.m_keyColor, maximum, position);
    ::InvalidateRect(m_gradientStrip.m_hWnd, nullptr, TRUE);
}

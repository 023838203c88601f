#pragma once
// The main dialog: the whole user interface. It owns the flame model, the paths of the
// picture and the mask, the three gradient colours and the frame timer.

#include "flame/Flame.h"
#include "platform/framework/Dialog.h"

constexpr UINT_PTR FRAME_TIMER = 111;
constexpr UINT_PTR COLOR_TITLE_TIMER = 220; // + 0 hot, + 1 cold, + 2 background

// The last slider position OnHScroll acted on, for the whole run.
extern int s_lastSplitPos;
// The colour dialog's custom colours, kept for the run.
extern COLORREF s_customColors[16];

LRESULT GradientStripProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

class CPyreluxDlg : public CDialog {
public:
    explicit CPyreluxDlg(CWnd* parent = nullptr);
    ~CPyreluxDlg() override = default;

    static const MessageMap* GetThisMessageMap();
    const MessageMap* GetMessageMap() const override;

    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;

    // Picture, timers, enabling rule.
    void OnTimer(UINT_PTR id);
    void OnBnClickedBmp();
    void OnBnClickedRestart();
    void OnBnClickedOnlyFlame();
    void OnBnClickedTransparent();

    // Parameter controls.
    void Rebuild(bool restart);
    void OnEnChangeTransparency();
    void OnEnChangeStrength();
    void OnEnChangePrecision();
    void OnEnChangeStep();
    void OnHScroll(UINT code, UINT position, CScrollBar* scrollBar);
    void OnBnClickedMask();

    // Loading as "BMP" and "Mask" do after their dialog: from it, the command line or a drop.
    void LoadPicture(const CString& path);
    void LoadMask(const CString& path);
    // A message box owned by the dialog: the file that could not be read, and why.
    void ShowRefusal(const char* what, const CString& path);
    void OnDropFiles(HDROP drop);

    // Gradient strip.
    void OnStnClickedGradientStrip();

    // Frame area.
    void OnPaint();
    void PaintFrameArea(HDC hdc);
    RECT FrameArea() const;

    CSpinButtonCtrl m_strengthSpin;
    CButton m_directionButton;
    CButton m_maskedButton;
    CButton m_maskButton;
    CButton m_bmpButton;
    CButton m_transparentCheck;
    CSpinButtonCtrl m_transparencySpin;
    CButton m_onlyFlameCheck;
    CSpinButtonCtrl m_stepSpin;
    CButton m_restartCheck;
    CSpinButtonCtrl m_precisionSpin;
    CStatic m_gradientStrip;
    CSliderCtrl m_splitSlider;
    HICON m_hIcon;
    CString m_imagePath;
    CString m_maskPath;
    // Given their start values in OnInitDialog; the edits' change handlers read the flag
    // while it runs, so nothing here is left undefined before that.
    float m_splitPercent = 0.0f;
    COLORREF m_hotColor = 0;
    COLORREF m_coldColor = 0;
    COLORREF m_backColor = CLR_INVALID;
    CFlame m_flame;
    bool m_restartOnChange = false;
    CString m_baseTitle;
    WNDPROC m_oldStripProc;

private:
    // Puts an edit's text back to its up-down's position when the up-down rejects it;
    // returns the position as UDM_GETPOS gave it.
    LRESULT CorrectEdit(CSpinButtonCtrl& spin, LRESULT limit);
};

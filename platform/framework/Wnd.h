#pragma once
// CWnd and the thin control wrappers: a window handle with the member forms of the window
// calls, and message routing through the class's message map.

#include "platform/framework/MessageMap.h"
#include "platform/framework/String.h"

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    static const MessageMap* GetThisMessageMap();
    const MessageMap* GetMessageMap() const override;

    HWND m_hWnd = nullptr;

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // The wrapper of a window: the one attached to it, or a temporary kept while it lives.
    static CWnd* FromHandle(HWND hwnd);
    // Only the wrapper attached to the window, or null.
    static CWnd* FromHandlePermanent(HWND hwnd);
    BOOL Attach(HWND hwnd);
    HWND Detach();

    CWnd* GetDlgItem(int id) const;
    int GetCheckedRadioButton(int firstId, int lastId) const;
    void SetWindowText(const char* text);
    void GetWindowText(CString& text) const;
    BOOL ShowWindow(int command);
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowVisible() const;
    void GetWindowRect(RECT* rect) const;
    void GetClientRect(RECT* rect) const;
    void ScreenToClient(POINT* point) const;
    void ClientToScreen(POINT* point) const;
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    void Invalidate(BOOL erase = TRUE);
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc);
    BOOL KillTimer(UINT_PTR id);
    HICON SetIcon(HICON icon, BOOL big);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // The default handling of the message being handled now.
    LRESULT Default();
    void OnHScroll(UINT code, UINT position, CScrollBar* scrollBar);
    void OnTimer(UINT_PTR id);
    void OnPaint();

    // Routes a message through the map; false when no entry took it.
    virtual bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // The handling below the map: the window's own procedure.
    virtual LRESULT DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam);

    struct CurrentMessage {
        HWND m_hwnd;
        UINT m_message;
        WPARAM m_wParam;
        LPARAM m_lParam;
    };

protected:
    // The message being routed, for Default().
    static CurrentMessage* s_current;
    friend struct MessageScope;
};

// Sets the message Default() answers for, while a handler runs.
struct MessageScope {
    MessageScope(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    ~MessageScope();
    CWnd::CurrentMessage m_message;
    CWnd::CurrentMessage* m_previous;
};

class CButton : public CWnd {
public:
    int GetCheck() const { return int(::SendMessageA(m_hWnd, BM_GETCHECK, 0, 0)); }
    void SetCheck(int check) { ::SendMessageA(m_hWnd, BM_SETCHECK, WPARAM(check), 0); }
};

class CStatic : public CWnd {};

class CScrollBar : public CWnd {};

class CSpinButtonCtrl : public CWnd {
public:
    void SetRange(int lower, int upper) { ::SendMessageA(m_hWnd, UDM_SETRANGE, 0, MAKELPARAM(WORD(upper), WORD(lower))); }
    int SetPos(int position) { return int(::SendMessageA(m_hWnd, UDM_SETPOS, 0, MAKELPARAM(WORD(position), 0))); }
    int GetPos() const { return int(::SendMessageA(m_hWnd, UDM_GETPOS, 0, 0)); }
};

class CSliderCtrl : public CWnd {
public:
    void SetRange(int minimum, int maximum, BOOL redraw = FALSE)
    {
        ::SendMessageA(m_hWnd, TBM_SETRANGEMIN, FALSE, minimum);
        ::SendMessageA(m_hWnd, TBM_SETRANGEMAX, WPARAM(redraw), maximum);
    }
    int GetPos() const { return int(::SendMessageA(m_hWnd, TBM_GETPOS, 0, 0)); }
    void SetPos(int position) { ::SendMessageA(m_hWnd, TBM_SETPOS, TRUE, position); }
    int GetRangeMax() const { return int(::SendMessageA(m_hWnd, TBM_GETRANGEMAX, 0, 0)); }
};

class CDC {
public:
    HDC m_hDC = nullptr;
    operator HDC() const { return m_hDC; }
};

// The paint's device context and rectangle, from BeginPaint to EndPaint.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* window);
    ~CPaintDC();
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    PAINTSTRUCT m_ps{};

private:
    HWND m_hWnd;
};

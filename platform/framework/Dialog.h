#pragma once
// CDialog: a modal dialog from a template resource, with data exchange binding the
// control wrappers.

#include "platform/framework/Wnd.h"

class CDialog;

class CDataExchange {
public:
    CDataExchange(CDialog* dialog, BOOL saveAndValidate)
        : m_pDlgWnd(dialog)
        , m_bSaveAndValidate(saveAndValidate)
    {
    }
    CDialog* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
};

// Binds a wrapper to the dialog's control of that id.
void DDX_Control(CDataExchange* exchange, int id, CWnd& control);

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);

    static const MessageMap* GetThisMessageMap();
    const MessageMap* GetMessageMap() const override;

    // Runs the dialog until it ends; the value given to EndDialog, or -1.
    virtual LONG_PTR DoModal();
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange* exchange);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    void EndDialog(int result);
    virtual void OnOK();
    virtual void OnCancel();

    LRESULT DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam) override;

    UINT m_nIDHelp = 0;

protected:
    UINT m_templateId;
    CWnd* m_pParentWnd;

private:
    static LONG_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

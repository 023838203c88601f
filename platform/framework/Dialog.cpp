/*
 * Runs a modal dialog from a registered template and ties its window to a CDialog object. DoModal
 * passes the object along as the creation parameter; DialogProc attaches the window to it on
 * WM_INITDIALOG, then finds it by handle and sends later messages through its map. OnInitDialog
 * and OnOK both go through UpdateData, which calls the virtual DoDataExchange.
 */
#include "platform/framework/Dialog.h"

#include "platform/framework/Resources.h"
#include "platform/user/Dialog.h"

void DDX_Control(CDataExchange* exchange, int id, CWnd& control)
{
    // The exchange runs again on OK, so a wrapper bound at the start keeps its control.
    if (!exchange || control.m_hWnd)
        return;
    control.Attach(::GetDlgItem(exchange->m_pDlgWnd->m_hWnd, id));
}

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_templateId(templateId)
    , m_pParentWnd(parent)
{
}

const MessageMap* CDialog::GetThisMessageMap()
{
    // A derived dialog's map is searched before this one, so its own entries for these two buttons
    // win.
    static const MessageMapEntry s_entries[] = {
        OnCommandEntry<&CDialog::OnOK>(BN_CLICKED, IDOK),
        OnCommandEntry<&CDialog::OnCancel>(BN_CLICKED, IDCANCEL),
    };
    static const MessageMap s_map{&CWnd::GetThisMessageMap, s_entries, std::size(s_entries)};
    return &s_map;
}

const MessageMap* CDialog::GetMessageMap() const { return GetThisMessageMap(); }

LONG_PTR CDialog::DoModal()
{
    const DialogTemplate* dialogTemplate = platform::framework::FindDialogResource(m_templateId);
    if (!dialogTemplate)
        return -1;
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    const LONG_PTR result =
        DialogBoxIndirectParamA(nullptr, dialogTemplate, owner, &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    // Clears the handle if it is still held: Attach refuses an object that has one, and the next
    // DoModal needs it to succeed.
    Detach();
    return result;
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange exchange(this, saveAndValidate);
    DoDataExchange(&exchange);
    return TRUE;
}

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

void CDialog::OnOK()
{
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

LRESULT CDialog::DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam)
{
    return platform::user::DialogDefault(m_hWnd, message, wParam, lParam);
}

// Messages of the dialog reach its map; what the map leaves goes on to the dialog's
// default handling.
LONG_PTR CDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<CDialog*>(lParam);
        dialog->Attach(hwnd);
        // OnInitDialog is called directly, not through OnWndMsg, so the message that Default reads
        // must be set here.
        MessageScope scope(hwnd, message, wParam, lParam);
        return dialog->OnInitDialog();
    }
    auto* dialog = static_cast<CDialog*>(CWnd::FromHandlePermanent(hwnd));
    if (!dialog || dialog->m_hWnd != hwnd)
        return FALSE;
    LRESULT result = 0;
    if (!dialog->OnWndMsg(message, wParam, lParam, result))
        return FALSE;
    // The return value only says whether the message was handled; the handler's own result travels
    // in DWL_MSGRESULT.
    SetWindowLongA(hwnd, DWL_MSGRESULT, result);
    return TRUE;
}

/*
 * Defines the global application object, whose message map adds the help command to CWinApp's own
 * entries.
 */
#include "app/PyreluxApp.h"

#include "app/PyreluxDlg.h"

CPyreluxApp theApp;

const MessageMap* CPyreluxApp::GetThisMessageMap()
{
    static const MessageMapEntry s_entries[] = {OnCommandEntry<&CWinApp::OnHelp>(0, ID_HELP)};
    static const MessageMap s_map{&CWinApp::GetThisMessageMap, s_entries, std::size(s_entries)};
    return &s_map;
}

const MessageMap* CPyreluxApp::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CPyreluxApp::InitInstance()
{
    CPyreluxDlg dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    // The dialog is a local, so the pointer must not outlive it.
    m_pMainWnd = nullptr;
    return FALSE;
}

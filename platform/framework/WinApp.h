#pragma once
// CWinApp: the one application object, and the entry point that runs it.

#include "platform/framework/Wnd.h"

constexpr UINT ID_HELP = 57670;

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    static const MessageMap* GetThisMessageMap();
    const MessageMap* GetMessageMap() const override;

    virtual BOOL InitInstance();
    virtual int Run();
    virtual int ExitInstance();
    void OnHelp();

    CWnd* m_pMainWnd = nullptr;
    CString m_appName;
};

CWinApp* AfxGetApp();

namespace platform::framework {

// Runs the application object: InitInstance, then its loop if it asks for one. The
// display backend and the control classes must be in place.
int RunApplication();

} // namespace platform::framework

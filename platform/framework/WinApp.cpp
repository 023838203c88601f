/*
 * Holds the application object and runs it. The CWinApp constructor records the object in a static
 * pointer, which RunApplication reads to call InitInstance and then the message loop; the object
 * must therefore exist before RunApplication is called.
 */
#include "platform/framework/WinApp.h"

namespace {

CWinApp*& TheApp()
{
    static CWinApp* s_app = nullptr;
    return s_app;
}

} // namespace

CWinApp::CWinApp(const char* appName)
    : m_appName(appName ? appName : "Pyrelux")
{
    TheApp() = this;
}

CWinApp::~CWinApp()
{
    // Only the recorded object clears the pointer, so destroying an earlier one leaves a later one
    // in place.
    if (TheApp() == this)
        TheApp() = nullptr;
}

const MessageMap* CWinApp::GetThisMessageMap()
{
    static const MessageMapEntry s_entries[] = {OnCommandEntry<&CWinApp::OnHelp>(0, ID_HELP)};
    static const MessageMap s_map{&CCmdTarget::GetThisMessageMap, s_entries, std::size(s_entries)};
    return &s_map;
}

const MessageMap* CWinApp::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::Run()
{
    MSG msg;
    // WM_QUIT makes GetMessageA return 0; the exit status then comes from ExitInstance.
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return ExitInstance();
}

int CWinApp::ExitInstance() { return 0; }

// The program has no help of its own.
void CWinApp::OnHelp() {}

CWinApp* AfxGetApp() { return TheApp(); }

namespace platform::framework {

int RunApplication()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return 1;
    // A refused start skips the loop, but ExitInstance still runs and gives the status.
    if (!app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}

} // namespace platform::framework

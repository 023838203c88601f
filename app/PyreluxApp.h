#pragma once
// The application: its one job is to run the main dialog.

#include "platform/framework/WinApp.h"

class CPyreluxApp : public CWinApp {
public:
    CPyreluxApp() = default;

    static const MessageMap* GetThisMessageMap();
    const MessageMap* GetMessageMap() const override;

    // Runs the dialog and returns FALSE, so that the program ends when it closes.
    BOOL InitInstance() override;
};

extern CPyreluxApp theApp;

#pragma once
// Windows of the tests' own classes: the owner or parent of the windows under test, or a
// stand-in control. One procedure serves every such class: it records what the window
// receives into Recorder(), then hands the message to the class's handler, which answers
// it or leaves it to DefWindowProcA.

#include "platform/user/User.h"

#include <functional>
#include <optional>

namespace testing_support {

using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

struct TestClass {
    TestClass(const char* className, Handler answer = {}, UINT classStyle = 0, int brush = COLOR_BTNFACE)
        : name(className), handler(std::move(answer)), style(classStyle), background(brush)
    {
    }
    const char* name;
    Handler handler; // none: DefWindowProcA has every message
    UINT style;
    int background; // a system colour, or -1 for no background brush
};

// Registers the class the first time; from now on its windows take this handler.
void RegisterTestClass(const TestClass& testClass);
// Takes every class's handler away, so that none outlives the test that set it.
void ForgetTestHandlers();
LRESULT TestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// A top-level window of a test class (registered here), by default a visible popup: the
// owner or parent of the windows under test.
HWND CreateOwnerWindow(const TestClass& testClass, const char* title, int x, int y, int width, int height,
                       HWND owner = nullptr, DWORD style = WS_POPUP | WS_VISIBLE);

} // namespace testing_support

/*
 * Lets a test script the behaviour of its own windows. A handler is stored under its class name,
 * and TestWindowProc looks it up again for each message, so a handler replaced or cleared later
 * also governs windows that already exist.
 */
#include "tests/support/TestWindow.h"

#include "tests/support/MessageRecorder.h"

#include <map>
#include <string>

namespace testing_support {

namespace {

std::map<std::string, Handler>& Handlers()
{
    static std::map<std::string, Handler> s_handlers;
    return s_handlers;
}

} // namespace

void RegisterTestClass(const TestClass& testClass)
{
    WNDCLASSA wc{};
    // A class name is registered once per process. A later call with the same name changes only
    // the handler; style and background stay as first given.
    if (!GetClassInfoA(nullptr, testClass.name, &wc)) {
        wc = {};
        wc.style = testClass.style;
        wc.lpfnWndProc = TestWindowProc;
        // Windows takes a system colour here as its index plus one, which keeps colour 0 apart
        // from a null brush.
        if (testClass.background >= 0)
            wc.hbrBackground = reinterpret_cast<HBRUSH>(std::uintptr_t(testClass.background + 1));
        wc.lpszClassName = testClass.name;
        RegisterClassA(&wc);
    }
    Handlers()[testClass.name] = testClass.handler;
}

void ForgetTestHandlers()
{
    // The entries stay, with empty handlers, so a window still alive falls through to
    // DefWindowProcA.
    for (auto& [name, handler] : Handlers())
        handler = nullptr;
}

LRESULT TestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Recorder().Record(hwnd, message, wParam, lParam);
    char name[64] = {};
    GetClassNameA(hwnd, name, sizeof name);
    const auto it = Handlers().find(name);
    if (it != Handlers().end() && it->second) {
        // A copy: the handler may register its class again, or destroy its window.
        const Handler handler = it->second;
        if (const std::optional<LRESULT> answer = handler(hwnd, message, wParam, lParam))
            return *answer;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND CreateOwnerWindow(const TestClass& testClass, const char* title, int x, int y, int width, int height, HWND owner,
                       DWORD style)
{
    RegisterTestClass(testClass);
    return CreateWindowExA(0, testClass.name, title, style, x, y, width, height, owner, nullptr, nullptr, nullptr);
}

} // namespace testing_support

#pragma once
// A fixture for tests through the headless display: one virtual screen for the whole
// program, helpers to click, type and run the message loop, and a check that every test
// leaves no window and no GDI object behind. Each test starts with an empty message
// recorder and leaves no test class's handler behind.

#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/user/Dialog.h"
#include "platform/user/User.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

class HeadlessTest : public ::testing::Test {
protected:
    static platform::display::HeadlessDisplay& Display();

    void SetUp() override;
    void TearDown() override;

    // Screen position of a point of a window's client area (default: its centre).
    static POINT ScreenPoint(HWND hwnd, int x = -1, int y = -1);
    static void Click(HWND hwnd, int x = -1, int y = -1);
    static void DoubleClick(HWND hwnd, int x = -1, int y = -1);
    static void Hover(HWND hwnd, int x = -1, int y = -1);

    // Runs the message loop until `ms` of virtual time have passed.
    static void RunFor(DWORD ms);
    // Runs the message loop until nothing is left to do but wait for a timer.
    static void Settle();
    // Hands out a message taken from the queue, marked as posted for the recorder; through
    // the dialog's keyboard first when a dialog is given.
    static void Dispatch(MSG msg, HWND dialog = nullptr);

    // Steps run one at a time whenever the program would wait (also inside modal loops).
    void Script(std::function<void()> step) { m_steps.push_back({std::move(step), 0}); }
    // A step that lets `ms` of virtual time pass (timers keep running) before the next one.
    void ScriptWait(DWORD ms) { m_steps.push_back({nullptr, ms}); }
    bool ScriptDone() const { return m_steps.empty(); }

    // Writes what the screen shows of a top-level window to a PNG beside the test output.
    static std::string SaveScreenshot(HWND topLevel, const std::string& name);
    // A pixel as the screen last showed it, in a window's client coordinates.
    static COLORREF ScreenPixel(HWND hwnd, int x, int y);

private:
    struct Step {
        std::function<void()> m_action;
        DWORD m_wait;
        bool m_started = false;
        DWORD m_until = 0;
    };
    bool RunStep(std::optional<DWORD> deadline);
    std::deque<Step> m_steps;
    int m_liveAtStart = 0;
};

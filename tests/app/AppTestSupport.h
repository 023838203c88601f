#pragma once
// Driving the main dialog through the headless display: sample pictures, the "Open Image"
// dialog, and the controls by id.

#include "app/PyreluxDlg.h"
#include "tests/support/HeadlessTest.h"

#include <string>

class AppTest : public HeadlessTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // 40 × 30: a dark ground (key colour 0x00101010) with a bright block that burns.
    std::string m_picture;
    // 50 × 20: another ground colour, so a new background is taken from it.
    std::string m_secondPicture;
    // 40 × 30: black (does not burn) with a white square.
    std::string m_mask;
    std::string m_dir;

    static HWND Foreground() { return GetForegroundWindow(); }
    static HWND FindChild(HWND parent, const char* className);
    static std::string TitleOf(HWND hwnd);
    // In the "Open Image" dialog in front: type a full path into its file name and press Enter.
    static void ChooseFile(const std::string& path);
    static void PressKey(int key) { Display().Key(key); }
    HWND Item(int id) const { return GetDlgItem(m_dialog->m_hWnd, id); }

    CPyreluxDlg* m_dialog = nullptr;
};

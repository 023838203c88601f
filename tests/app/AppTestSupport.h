#pragma once
// Driving the main dialog through the headless display: sample pictures, the "Open Image"
// dialog, typing into edits, the split slider, and the controls by id.

#include "app/PyreluxDlg.h"
#include "app/res/Resource.h"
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
    static void CtrlKey(int key);
    // Clicks an edit and selects its whole text with Ctrl+A.
    static void SelectAllIn(HWND edit);
    // Replaces an edit's text by typing it over the selection; "" clears it with Backspace.
    static void TypeOver(HWND edit, const std::string& text);
    // The centre of the slider's thumb, in its client coordinates (the trackbar's geometry).
    static POINT ThumbCentre(HWND slider);
    HWND Item(int id) const { return GetDlgItem(m_dialog->m_hWnd, id); }
    LRESULT Slider(UINT message) const { return SendMessageA(Item(IDC_SPLIT_SLIDER), message, 0, 0); }
    // Moves the pointer away from the dialog: hovering "BMP", "Mask" or "Masked" stops the flame.
    static void PointerAway() { Display().MoveMouse(5, 5); }

    CPyreluxDlg* m_dialog = nullptr;
};

// Counts what reaches the flame model while it is watched: a build writes the whole
// gradient anew, a load reads the picture from its file again. Every build and every load
// of the dialog comes after it has asked the slider for its position, so whenever the
// slider is asked (TBM_GETPOS) the watch checks two marks and sets them again: the first
// gradient entry (a value with a top byte, which no colour has) and the picture's top-left
// pixel (a colour the sample pictures do not have). A mark that is gone was overwritten by
// a build or a load since; one that is still there is taken away again before the program
// can draw with it. Stop checks a last time.
class ModelWatch {
public:
    ModelWatch() = default;
    ModelWatch(const ModelWatch&) = delete;
    ModelWatch& operator=(const ModelWatch&) = delete;
    ~ModelWatch() { Stop(); }

    void Start(CPyreluxDlg& dialog);
    void Stop();
    int Builds() const { return m_builds; }
    int Loads() const { return m_loads; }

private:
    static LRESULT SliderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void CheckMarks();
    void SetMarks();

    static ModelWatch* s_active;
    CPyreluxDlg* m_dialog = nullptr;
    HWND m_slider = nullptr;
    WNDPROC m_oldProc = nullptr;
    bool m_marked = false;
    COLORREF m_entryUnderMark = 0;
    COLORREF m_pixelUnderMark = 0;
    int m_builds = 0;
    int m_loads = 0;
};

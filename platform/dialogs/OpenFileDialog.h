#pragma once
// The "Open" dialog behind GetOpenFileNameA: a path line, the list of the folder's
// sub-folders and matching files, a file-name edit, the filters in a drop-down list, and
// Open and Cancel. Resizable; the list takes the room.

#include "platform/user/Dialog.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/FolderListing.h"

#include <filesystem>
#include <string>
#include <vector>

namespace platform::dialogs {

// Control ids; Open and Cancel are IDOK and IDCANCEL.
constexpr int kOpenPathId = 1100;
constexpr int kOpenNameLabelId = 1101;
constexpr int kOpenNameId = 1102;
constexpr int kOpenListId = 1103;
constexpr int kOpenTypeId = 1104; // the drop-down list of filters
constexpr int kOpenTypeLabelId = 1105;

class OpenFileDialog {
public:
    explicit OpenFileDialog(OPENFILENAMEA& request);
    // Runs the dialog and answers the request as GetOpenFileNameA does.
    BOOL Run();

private:
    static LONG_PTR DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    static DialogTemplate MakeTemplate(const std::string& title);

    void OnInitDialog(HWND dialog);
    void OnCommand(WORD id, WORD code);
    void OnOpen();
    bool ListTyped(const std::string& typed);
    void OnSelectionChanged();
    void OnFilterChosen();
    void Layout() const;

    void EnterFolder(const std::filesystem::path& folder);
    void ShowFolder() const;
    void Activate(const FolderEntry& entry);
    void TryChoose(const Resolved& target);
    void Complain(const std::string& message);
    void ComplainNoFolder(const std::filesystem::path& folder);
    const FolderEntry* SelectedEntry() const;
    void SetName(const std::string& name);
    BOOL Answer();

    OPENFILENAMEA& m_request;
    std::vector<FileFilter> m_filters;
    std::size_t m_filter = 0;
    std::vector<std::string> m_typedPatterns; // typed in place of the filter's, once typed
    HWND m_dialog = nullptr;
    FolderListing m_listing;
    std::string m_chosen;       // the full path once the person has chosen
    bool m_fromList = false;    // the person's last act was a pick in the list, not typing
    bool m_settingName = false; // the edit's text changes from here, not from the person
};

} // namespace platform::dialogs

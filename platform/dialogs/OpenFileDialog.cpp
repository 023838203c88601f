#include "platform/dialogs/OpenFileDialog.h"

#include "platform/kernel/Kernel.h"
#include "platform/controls/Controls.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform::dialogs {

namespace fs = std::filesystem;

namespace {

// The dialog's user word (DWLP_USER): the OpenFileDialog that runs it.
constexpr int kStateWord = 16;

// Layout in pixels.
constexpr int kMargin = 8;
constexpr int kGap = 6;
constexpr int kLineHeight = 16;
constexpr int kEditHeight = 21;
constexpr int kLabelWidth = 62;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;

OpenFileDialog* Of(HWND dialog) { return reinterpret_cast<OpenFileDialog*>(GetWindowLongA(dialog, kStateWord)); }

std::string TextOf(HWND control)
{
    std::string text(std::size_t(std::max(0, GetWindowTextLengthA(control))) + 1, '\0');
    text.resize(std::size_t(std::max(0, GetWindowTextA(control, text.data(), int(text.size())))));
    return text;
}

std::string Home()
{
    const char* home = std::getenv("HOME");
    return home ? home : "";
}

void Place(HWND dialog, int id, int left, int top, int right, int bottom)
{
    MoveWindow(GetDlgItem(dialog, id), left, top, std::max(0, right - left), std::max(0, bottom - top), TRUE);
}

} // namespace

OpenFileDialog::OpenFileDialog(OPENFILENAMEA& request)
    : m_request(request), m_filters(ParseFilter(request.lpstrFilter)),
      m_filter(FilterIndex(m_filters, request.nFilterIndex))
{
}

DialogTemplate OpenFileDialog::MakeTemplate(const std::string& title)
{
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
    constexpr DWORD kLabel = kChild | SS_LEFT | SS_NOPREFIX;
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE;
    t.cx = 300; // 450 × 325 pixels
    t.cy = 200;
    t.title = title;
    t.fontName = "MS Sans Serif";
    t.pointSize = 8;
    // Layout() places the controls; the template gives their order, which is the tab order:
    // the edit first, so typing a name needs no click.
    t.items = {
        {kLabel, 0, 0, 0, 0, 0, WORD(kOpenPathId), WC_STATIC, ""},
        {kLabel | WS_GROUP, 0, 0, 0, 0, 0, WORD(kOpenNameLabelId), WC_STATIC, "File name:"},
        {kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, 0, 0, 0, WORD(kOpenNameId), WC_EDIT, ""},
        {kChild | WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_GROUP | LBS_NOTIFY | LBS_HASSTRINGS |
             LBS_NOINTEGRALHEIGHT,
         0, 0, 0, 0, 0, WORD(kOpenListId), WC_LISTBOX, ""},
        {kLabel | WS_GROUP, 0, 0, 0, 0, 0, WORD(kOpenTypeLabelId), WC_STATIC, "Files of type:"},
        {kChild | WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 0, 0, 0, 0, WORD(kOpenTypeId),
         WC_COMBOBOX, ""},
        {kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 0, 0, 0, 0, WORD(IDOK), WC_BUTTON, "Open"},
        {kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0, 0, WORD(IDCANCEL), WC_BUTTON, "Cancel"},
    };
    return t;
}

BOOL OpenFileDialog::Run()
{
    // The classes the dialog is made of; naming them here also links them into the program.
    controls::RegisterButtonClass();
    controls::RegisterStaticClass();
    controls::RegisterEditClass();
    controls::RegisterListBoxClass();
    controls::RegisterComboBoxClass();
    const std::string title = m_request.lpstrTitle ? m_request.lpstrTitle : "Open";
    const DialogTemplate t = MakeTemplate(title);
    const LONG_PTR result = DialogBoxIndirectParamA(nullptr, &t, m_request.hwndOwner, DialogProc,
                                                    reinterpret_cast<LPARAM>(this));
    if (result == IDOK)
        return Answer();
    SetCommonDialogError(result == IDCANCEL ? 0 : CDERR_DIALOGFAILURE);
    return FALSE;
}

// Fills the request from the chosen path; a buffer too small gets the size it needs in its
// first two bytes, as the classic dialog does.
BOOL OpenFileDialog::Answer()
{
    const std::size_t needed = m_chosen.size() + 1;
    if (needed > m_request.nMaxFile) {
        if (m_request.nMaxFile >= 2) {
            const WORD size = WORD(std::min<std::size_t>(needed, 0xFFFF));
            m_request.lpstrFile[0] = char(size & 0xFF);
            m_request.lpstrFile[1] = char(size >> 8);
        }
        SetCommonDialogError(FNERR_BUFFERTOOSMALL);
        return FALSE;
    }
    std::memcpy(m_request.lpstrFile, m_chosen.c_str(), needed);
    const NameOffsets offsets = OffsetsOf(m_chosen);
    m_request.nFileOffset = WORD(std::min<std::size_t>(offsets.m_fileOffset, 0xFFFF));
    m_request.nFileExtension = WORD(std::min<std::size_t>(offsets.m_extensionOffset, 0xFFFF));
    m_request.nFilterIndex = DWORD(m_filter + 1);
    if (m_request.lpstrFileTitle && m_request.nMaxFileTitle > 0) {
        const std::string name = m_chosen.substr(offsets.m_fileOffset);
        if (name.size() < m_request.nMaxFileTitle)
            std::memcpy(m_request.lpstrFileTitle, name.c_str(), name.size() + 1);
        else
            m_request.lpstrFileTitle[0] = '\0'; // a cut name would name another file
    }
    if (!(m_request.Flags & OFN_NOCHANGEDIR))
        SetCurrentDirectoryA(fs::path(m_chosen).parent_path().c_str());
    SetCommonDialogError(0);
    return TRUE;
}

LONG_PTR OpenFileDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongA(dialog, kStateWord, lParam);
        reinterpret_cast<OpenFileDialog*>(lParam)->OnInitDialog(dialog);
        return TRUE; // focus to the first tab stop: the file-name edit
    }
    OpenFileDialog* self = Of(dialog);
    if (!self)
        return FALSE;
    switch (message) {
    case WM_SIZE: // the frame was dragged: the list takes the new room
        self->Layout();
        return TRUE;
    case WM_COMMAND: // Open, Cancel (also Escape and the close box), list and edit notifications
        self->OnCommand(LOWORD(DWORD(wParam)), HIWORD(DWORD(wParam)));
        return TRUE;
    default:
        return FALSE;
    }
}

void OpenFileDialog::OnInitDialog(HWND dialog)
{
    m_dialog = dialog;
    HWND types = GetDlgItem(dialog, kOpenTypeId);
    for (const FileFilter& filter : m_filters)
        SendMessageA(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(filter.m_description.c_str()));
    SendMessageA(types, CB_SETCURSEL, WPARAM(m_filter), 0);
    EnterFolder(StartFolder(m_request.lpstrInitialDir));
    // A name the caller put into the buffer starts the edit, as the classic dialog does.
    if (m_request.lpstrFile[0] && std::memchr(m_request.lpstrFile, 0, m_request.nMaxFile))
        SetName(m_request.lpstrFile);
    Layout();
}

void OpenFileDialog::OnCommand(WORD id, WORD code)
{
    switch (id) {
    case IDOK:
        OnOpen();
        break;
    case IDCANCEL:
        EndDialog(m_dialog, IDCANCEL);
        break;
    case kOpenListId:
        if (code == LBN_SELCHANGE)
            OnSelectionChanged();
        else if (code == LBN_DBLCLK)
            if (const FolderEntry* entry = SelectedEntry())
                Activate(*entry);
        break;
    case kOpenNameId:
        if (code == EN_CHANGE && !m_settingName)
            m_fromList = false;
        break;
    case kOpenTypeId:
        if (code == CBN_SELCHANGE)
            OnFilterChosen();
        break;
    default:
        break;
    }
}

// A filter chosen in the list replaces any typed pattern, and the folder is listed anew.
void OpenFileDialog::OnFilterChosen()
{
    const LRESULT chosen = SendDlgItemMessageA(m_dialog, kOpenTypeId, CB_GETCURSEL, 0, 0);
    if (chosen < 0 || std::size_t(chosen) >= m_filters.size())
        return;
    m_filter = std::size_t(chosen);
    m_typedPatterns.clear();
    EnterFolder(m_listing.m_folder);
}

// Open, Enter or the default button: acts on what the person did last, a pick in the list
// or a typed name.
void OpenFileDialog::OnOpen()
{
    if (m_fromList) {
        if (const FolderEntry* entry = SelectedEntry()) {
            Activate(*entry);
            return;
        }
    }
    const std::string typed = TextOf(GetDlgItem(m_dialog, kOpenNameId));
    if (ListTyped(typed))
        return;
    const Resolved target = ResolveTyped(m_listing.m_folder, typed, Home());
    if (target.m_target == Target::Nothing)
        return;
    if (target.m_target == Target::Folder) {
        EnterFolder(target.m_path);
        return;
    }
    TryChoose(target);
}

// A name with '*' or '?' in its last part lists the files it matches, in its folder, from
// then on in place of the filter's, and stays in the edit, as in the classic dialog.
bool OpenFileDialog::ListTyped(const std::string& typed)
{
    const std::size_t slash = typed.rfind('/');
    const std::string leaf = slash == std::string::npos ? typed : typed.substr(slash + 1);
    if (leaf.find_first_of("*?") == std::string::npos)
        return false;
    std::vector<std::string> patterns = SplitPatterns(leaf);
    if (patterns.empty())
        return false;
    fs::path folder = m_listing.m_folder;
    if (slash != std::string::npos) {
        const Resolved where = ResolveTyped(m_listing.m_folder, typed.substr(0, slash + 1), Home());
        if (where.m_target != Target::Folder) {
            ComplainNoFolder(where.m_path);
            return true;
        }
        folder = where.m_path;
    }
    m_typedPatterns = std::move(patterns);
    EnterFolder(folder);
    SetName(leaf);
    SendMessageA(m_dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(m_dialog, kOpenNameId)), TRUE);
    return true;
}

// A click on a file puts its name into the edit; a folder leaves the edit alone.
void OpenFileDialog::OnSelectionChanged()
{
    const FolderEntry* entry = SelectedEntry();
    if (!entry)
        return;
    if (!entry->m_isFolder)
        SetName(entry->m_name);
    m_fromList = true;
}

void OpenFileDialog::Activate(const FolderEntry& entry)
{
    const fs::path path = CleanPath(m_listing.m_folder / entry.m_name);
    if (entry.m_isFolder)
        EnterFolder(path);
    else
        TryChoose({Target::File, path});
}

void OpenFileDialog::TryChoose(const Resolved& target)
{
    const DWORD flags = m_request.Flags;
    // The file must exist implies its folder must, as for the classic dialog.
    if (target.m_target == Target::MissingFolder && (flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST))) {
        ComplainNoFolder(target.m_path.parent_path());
        return;
    }
    if (target.m_target != Target::File && (flags & OFN_FILEMUSTEXIST)) {
        Complain(target.m_path.filename().string() + "\nFile not found.\nCheck the file name and try again.");
        return;
    }
    m_chosen = target.m_path.string();
    EndDialog(m_dialog, IDOK);
}

void OpenFileDialog::ComplainNoFolder(const fs::path& folder)
{
    Complain(folder.string() + "\nPath does not exist.\nCheck the path and try again.");
}

void OpenFileDialog::Complain(const std::string& message)
{
    MessageBoxA(m_dialog, message.c_str(), m_request.lpstrTitle ? m_request.lpstrTitle : "Open",
                MB_OK | MB_ICONWARNING);
    // Back to the name, selected, so the next try overwrites it.
    SendMessageA(m_dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(m_dialog, kOpenNameId)), TRUE);
}

void OpenFileDialog::EnterFolder(const fs::path& folder)
{
    m_listing = ListFolder(folder, m_typedPatterns.empty() ? m_filters[m_filter].m_patterns : m_typedPatterns);
    ShowFolder();
    HWND list = GetDlgItem(m_dialog, kOpenListId);
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (std::size_t i = 0; i < m_listing.m_entries.size(); ++i) {
        const std::string shown = DisplayName(m_listing.m_entries[i]);
        const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
        SendMessageA(list, LB_SETITEMDATA, WPARAM(at), LPARAM(i));
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    SetName("");
    m_fromList = false;
}

// The path line keeps the end of the path, the folder's own name, when the whole is too
// wide: "…/pictures/holiday".
void OpenFileDialog::ShowFolder() const
{
    HWND line = GetDlgItem(m_dialog, kOpenPathId);
    const std::string path = m_listing.m_folder.string();
    const std::string suffix = m_listing.m_readable ? "" : "   (cannot be read)";
    RECT room{};
    GetClientRect(line, &room);
    HDC dc = GetDC(line);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(line, WM_GETFONT, 0, 0)));
    const auto fits = [&](const std::string& text) {
        SIZE size{};
        GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
        return size.cx <= room.right;
    };
    std::string shown = path + suffix;
    for (std::size_t slash = path.find('/', 1); !fits(shown) && slash != std::string::npos;
         slash = path.find('/', slash + 1))
        shown = "\xE2\x80\xA6" + path.substr(slash) + suffix;
    SelectObject(dc, old);
    ReleaseDC(line, dc);
    SetWindowTextA(line, shown.c_str());
}

const FolderEntry* OpenFileDialog::SelectedEntry() const
{
    HWND list = GetDlgItem(m_dialog, kOpenListId);
    const LRESULT selected = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (selected == LB_ERR)
        return nullptr;
    const LRESULT index = SendMessageA(list, LB_GETITEMDATA, WPARAM(selected), 0);
    if (index < 0 || std::size_t(index) >= m_listing.m_entries.size())
        return nullptr;
    return &m_listing.m_entries[std::size_t(index)];
}

void OpenFileDialog::SetName(const std::string& name)
{
    m_settingName = true;
    SetDlgItemTextA(m_dialog, kOpenNameId, name.c_str());
    m_settingName = false;
}

// The path line on top, the list taking every spare pixel, and two rows at the bottom:
// the name with Open, the filter's description with Cancel.
void OpenFileDialog::Layout() const
{
    RECT client{};
    GetClientRect(m_dialog, &client);
    const int w = client.right, h = client.bottom;
    const int buttonLeft = w - kMargin - kButtonWidth;
    const int cancelTop = h - kMargin - kButtonHeight;
    const int openTop = cancelTop - kGap - kButtonHeight;
    const int listTop = kMargin + kLineHeight + 4;
    Place(m_dialog, kOpenPathId, kMargin, kMargin, w - kMargin, kMargin + kLineHeight);
    Place(m_dialog, kOpenListId, kMargin, listTop, w - kMargin, std::max(listTop, openTop - 2 * kGap));
    const int nameTop = openTop + (kButtonHeight - kEditHeight) / 2;
    Place(m_dialog, kOpenNameLabelId, kMargin, nameTop + 3, kMargin + kLabelWidth, nameTop + 3 + kLineHeight);
    Place(m_dialog, kOpenNameId, kMargin + kLabelWidth, nameTop, buttonLeft - kGap - 4, nameTop + kEditHeight);
    Place(m_dialog, IDOK, buttonLeft, openTop, buttonLeft + kButtonWidth, openTop + kButtonHeight);
    const int typeTop = cancelTop + (kButtonHeight - kLineHeight) / 2;
    Place(m_dialog, kOpenTypeLabelId, kMargin, typeTop, kMargin + kLabelWidth + 10, typeTop + kLineHeight);
    const int comboTop = cancelTop + (kButtonHeight - kEditHeight) / 2;
    Place(m_dialog, kOpenTypeId, kMargin + kLabelWidth + 10, comboTop, buttonLeft - kGap - 4, comboTop + kEditHeight);
    Place(m_dialog, IDCANCEL, buttonLeft, cancelTop, buttonLeft + kButtonWidth, cancelTop + kButtonHeight);
    ShowFolder();
}

} // namespace platform::dialogs

BOOL GetOpenFileNameA(OPENFILENAMEA* request)
{
    using namespace platform::dialogs;
    if (!request) {
        SetCommonDialogError(CDERR_INITIALIZATION);
        return FALSE;
    }
    if (request->lStructSize != kOpenFileNameSizeOriginal && request->lStructSize != sizeof(OPENFILENAMEA)) {
        SetCommonDialogError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if (!request->lpstrFile || request->nMaxFile == 0) {
        SetCommonDialogError(CDERR_INITIALIZATION);
        return FALSE;
    }
    SetCommonDialogError(0);
    return OpenFileDialog(*request).Run();
}

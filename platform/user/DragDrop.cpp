// Files dropped from another program: WM_DROPFILES and the HDROP its receiver reads.

#include "platform/user/Window.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace platform::user {

namespace {

struct DropRecord {
    std::vector<std::string> m_files;
    // In client coordinates of the window that receives the message, not of the top-level window
    // the files fell on.
    POINT m_point{};
};

// Live drops by handle; each lives until its receiver calls DragFinish.
std::map<HDROP, DropRecord>& Drops()
{
    static std::map<HDROP, DropRecord> s_drops;
    return s_drops;
}

const DropRecord* FindDrop(HDROP drop)
{
    const auto it = Drops().find(drop);
    return it == Drops().end() ? nullptr : &it->second;
}

} // namespace

void DeliverDrop(HWND topLevel, POINT client, const std::vector<std::string>& files)
{
    if (files.empty())
        return;
    // The search starts at the innermost child under the point and climbs until a window accepts
    // files.
    HWND target = ChildWindowFromPoint(topLevel, client);
    while (target && !(Find(target)->m_exStyle & WS_EX_ACCEPTFILES))
        target = GetParent(target);
    if (!target || !IsWindowEnabled(target))
        return;
    POINT point = client;
    ClientToScreen(topLevel, &point);
    ScreenToClient(target, &point);
    // Handles are counter values used only as map keys; the increment comes first, so none is
    // null.
    static std::uintptr_t s_next = 0;
    const auto drop = reinterpret_cast<HDROP>(++s_next);
    // Recorded before posting, so the handle in the message can be looked up. If posting fails,
    // nobody would finish the drop, so it is erased.
    Drops()[drop] = {files, point};
    if (!PostMessageA(target, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0))
        Drops().erase(drop);
}

} // namespace platform::user

void DragAcceptFiles(HWND hwnd, BOOL accept)
{
    const LONG_PTR style = GetWindowLongA(hwnd, GWL_EXSTYLE);
    SetWindowLongA(hwnd, GWL_EXSTYLE, accept ? style | WS_EX_ACCEPTFILES : style & ~LONG_PTR(WS_EX_ACCEPTFILES));
}

// Index 0xFFFFFFFF asks for the count and a null buffer for a length without the terminator.
// Otherwise the name is cut to fit: ten characters into a buffer of 5 copy 4, add the null and
// return 4.
UINT DragQueryFileA(HDROP drop, UINT index, LPSTR file, UINT size)
{
    const platform::user::DropRecord* record = platform::user::FindDrop(drop);
    if (!record)
        return 0;
    if (index == 0xFFFFFFFF)
        return UINT(record->m_files.size());
    if (index >= record->m_files.size())
        return 0;
    const std::string& name = record->m_files[index];
    if (!file)
        return UINT(name.size());
    // With size 0, size - 1 below would wrap to a huge length.
    if (size == 0)
        return 0;
    const std::size_t length = std::min<std::size_t>(name.size(), size - 1);
    std::memcpy(file, name.data(), length);
    file[length] = 0;
    return UINT(length);
}

BOOL DragQueryPoint(HDROP drop, POINT* point)
{
    const platform::user::DropRecord* record = platform::user::FindDrop(drop);
    if (!record || !point)
        return FALSE;
    *point = record->m_point;
    return TRUE;
}

void DragFinish(HDROP drop) { platform::user::Drops().erase(drop); }

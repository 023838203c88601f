/*
 * Links window handles to CWnd objects and routes messages to their handlers. Attached maps a
 * handle to the wrapper bound by Attach, which it does not own; Temporaries owns the plain
 * wrappers FromHandle makes for other windows. OnWndMsg records the message in s_current through a
 * MessageScope, then Dispatch walks the message maps from the object's own class down to its
 * bases. A handler that wants the standard behaviour calls Default, which reads the message back
 * from s_current.
 */
#include "platform/framework/Wnd.h"

#include "platform/user/Dialog.h"

#include <map>
#include <memory>

namespace {

// Wrappers made for windows nobody attached, kept until their window is gone.
std::map<HWND, std::unique_ptr<CWnd>>& Temporaries()
{
    static std::map<HWND, std::unique_ptr<CWnd>> s_temporaries;
    return s_temporaries;
}

std::map<HWND, CWnd*>& Attached()
{
    static std::map<HWND, CWnd*> s_attached;
    return s_attached;
}

} // namespace

// The innermost message being handled, null outside any. It points into a live MessageScope.
CWnd::CurrentMessage* CWnd::s_current = nullptr;

// Scopes nest like a stack: when a handler sends another message, the inner scope's end brings the
// outer message back for Default.
MessageScope::MessageScope(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    : m_message{hwnd, message, wParam, lParam}
    , m_previous(CWnd::s_current)
{
    CWnd::s_current = &m_message;
}

MessageScope::~MessageScope() { CWnd::s_current = m_previous; }

namespace message_map_detail {

// The control that scrolled may be wrapped by another class (a slider's CSliderCtrl);
// casting that wrapper to CScrollBar would be undefined, so a CScrollBar of its own,
// kept while the window lives, stands for the handle then.
CScrollBar* ScrollBarFrom(LPARAM lParam)
{
    const auto hwnd = reinterpret_cast<HWND>(lParam);
    CWnd* wrapper = CWnd::FromHandle(hwnd);
    // A window's own scroll bar sends a zero handle, so the handler gets a null bar.
    if (!wrapper)
        return nullptr;
    if (auto* bar = dynamic_cast<CScrollBar*>(wrapper))
        return bar;
    static std::map<HWND, std::unique_ptr<CScrollBar>> s_views;
    // Views of destroyed windows are dropped at each pass through here, so a returned view must
    // not be kept beyond its window's life.
    for (auto it = s_views.begin(); it != s_views.end();)
        it = IsWindow(it->first) ? std::next(it) : s_views.erase(it);
    auto& view = s_views[hwnd];
    if (!view) {
        view = std::make_unique<CScrollBar>();
        view->m_hWnd = hwnd; // not attached: the window keeps its own wrapper
    }
    return view.get();
}

} // namespace message_map_detail

const MessageMap* CCmdTarget::GetThisMessageMap()
{
    static const MessageMap s_map{nullptr, nullptr, 0};
    return &s_map;
}

const MessageMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

bool CCmdTarget::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // The most derived map comes first, so its entry wins over a base's for the same message. The
    // root map's null m_base ends the walk.
    for (const MessageMap* map = GetMessageMap(); map; map = map->m_base ? map->m_base() : nullptr) {
        for (std::size_t i = 0; i < map->m_count; ++i) {
            const MessageMapEntry& entry = map->m_entries[i];
            if (entry.m_message != message)
                continue;
            // Both halves of wParam must match: a click on OK (BN_CLICKED 0, IDOK 1) arrives as
            // wParam 1 and fits only an entry with code 0 and id 1.
            if (message == WM_COMMAND && (entry.m_code != HIWORD(wParam) || entry.m_id != LOWORD(wParam)))
                continue;
            // An entry that returns false lets the search go on to later entries and base maps.
            if (entry.m_invoke(this, wParam, lParam, result))
                return true;
        }
    }
    return false;
}

const MessageMap* CWnd::GetThisMessageMap()
{
    static const MessageMap s_map{&CCmdTarget::GetThisMessageMap, nullptr, 0};
    return &s_map;
}

const MessageMap* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

CWnd::~CWnd() { Detach(); }

CWnd* CWnd::FromHandle(HWND hwnd)
{
    if (!hwnd || !IsWindow(hwnd))
        return nullptr;
    // The bound wrapper goes first, so callers get the program's own object with its real class.
    if (auto found = Attached().find(hwnd); found != Attached().end())
        return found->second;
    auto& temporaries = Temporaries();
    // Wrappers of destroyed windows are cleared out only here, at a later lookup.
    for (auto it = temporaries.begin(); it != temporaries.end();)
        it = IsWindow(it->first) ? std::next(it) : temporaries.erase(it);
    auto& temporary = temporaries[hwnd];
    if (!temporary) {
        temporary = std::make_unique<CWnd>();
        // Set directly because Attach would erase this handle's Temporaries entry, and with it
        // this very object.
        temporary->m_hWnd = hwnd;
    }
    return temporary.get();
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd)
{
    const auto found = Attached().find(hwnd);
    return found == Attached().end() ? nullptr : found->second;
}

BOOL CWnd::Attach(HWND hwnd)
{
    // An object holds one handle at a time; Detach must come before another Attach.
    if (!hwnd || m_hWnd)
        return FALSE;
    m_hWnd = hwnd;
    Attached()[hwnd] = this;
    // Destroys a temporary wrapper for this window, so pointers FromHandle gave out for it earlier
    // are no longer valid.
    Temporaries().erase(hwnd);
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND hwnd = m_hWnd;
    if (hwnd) {
        auto found = Attached().find(hwnd);
        // Removes only this object's own entry. A temporary erased by Attach also comes through
        // here, when the handle already maps to the new wrapper, which must stay.
        if (found != Attached().end() && found->second == this)
            Attached().erase(found);
    }
    m_hWnd = nullptr;
    return hwnd;
}

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }

int CWnd::GetCheckedRadioButton(int firstId, int lastId) const
{
    // Both ends of the range are included; 0 means that none is checked.
    for (int id = firstId; id <= lastId; ++id)
        if (::IsDlgButtonChecked(m_hWnd, id))
            return id;
    return 0;
}

void CWnd::SetWindowText(const char* text) { ::SetWindowTextA(m_hWnd, text); }

void CWnd::GetWindowText(CString& text) const
{
    // One byte more than the text, for the terminating zero; the resize below cuts the buffer to
    // the count really copied.
    std::string buffer(std::size_t(::GetWindowTextLengthA(m_hWnd)) + 1, '\0');
    const int n = ::GetWindowTextA(m_hWnd, buffer.data(), int(buffer.size()));
    buffer.resize(std::size_t(std::max(0, n)));
    text = CString(buffer);
}

BOOL CWnd::ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
void CWnd::GetWindowRect(RECT* rect) const { ::GetWindowRect(m_hWnd, rect); }
void CWnd::GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
void CWnd::ScreenToClient(POINT* point) const { ::ScreenToClient(m_hWnd, point); }
void CWnd::ClientToScreen(POINT* point) const { ::ClientToScreen(m_hWnd, point); }
void CWnd::InvalidateRect(const RECT* rect, BOOL erase) { ::InvalidateRect(m_hWnd, rect, erase); }
void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc) { return ::SetTimer(m_hWnd, id, elapse, proc); }
BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

HICON CWnd::SetIcon(HICON icon, BOOL big)
{
    return reinterpret_cast<HICON>(
        ::SendMessageA(m_hWnd, WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    if (!s_current)
        return 0;
    // DefaultHandling is virtual, so for a CDialog this reaches the dialog's default handling, not
    // DefWindowProcA.
    return DefaultHandling(s_current->m_message, s_current->m_wParam, s_current->m_lParam);
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnPaint() { Default(); }

bool CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    MessageScope scope(m_hWnd, message, wParam, lParam);
    return Dispatch(message, wParam, lParam, result);
}

LRESULT CWnd::DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Painting lasts as long as the object: the destructor's EndPaint needs the same handle and m_ps
// that BeginPaint used here.
CPaintDC::CPaintDC(CWnd* window)
    : m_hWnd(window ? window->m_hWnd : nullptr)
{
    m_hDC = ::BeginPaint(m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC() { ::EndPaint(m_hWnd, &m_ps); }

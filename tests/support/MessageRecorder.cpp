/*
 * Logs the messages that windows receive and compares the log with an expected sequence. A loop
 * wraps each dispatch in a QueuedMessage, which sets a file-wide mark; Record checks every arrival
 * against that mark to tell posted from sent, then lets the filter decide what to keep.
 * ExpectSequence compares whole lists and, on a mismatch, prints both through Describe, which
 * turns numbers into names. The mark and the recorder are shared by the whole program and have no
 * locking, so recording belongs on one thread.
 */
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace testing_support {

namespace {

// Points at the caller's MSG and owns nothing; null while no test loop is handing out a message.
const MSG* s_queued = nullptr;
// Set at the first match, so an identical message sent from inside the handler counts as sent.
bool s_queuedTaken = false;

// True once for the queued message a test's loop is handing out.
bool TakeQueued(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Receiver, number and both parameters must all match, so other messages sent while the queued
    // one is handled leave the mark unspent.
    if (!s_queued || s_queuedTaken || s_queued->hwnd != hwnd || s_queued->message != message ||
        s_queued->wParam != wParam || s_queued->lParam != lParam)
        return false;
    s_queuedTaken = true;
    return true;
}

std::string Hex(std::uintptr_t value)
{
    // The longest text is "0x", 16 digits and the terminator, 19 characters.
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

std::string ClassOf(HWND hwnd)
{
    char name[64] = {};
    // A handle that is no longer a window gives an empty name, which lets a log be printed after
    // its windows are destroyed.
    return IsWindow(hwnd) && GetClassNameA(hwnd, name, sizeof name) ? name : "";
}

// A window as a reader knows it: its class, and its id when it is a child.
std::string WindowName(HWND hwnd)
{
    const std::string handle = Hex(reinterpret_cast<std::uintptr_t>(hwnd));
    const std::string cls = ClassOf(hwnd);
    if (cls.empty())
        return handle;
    // A button with id 5 reads "Button#5" and its handle. For a window that is not a child the id
    // means nothing, so it is left out.
    if (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD)
        return cls + "#" + std::to_string(GetDlgCtrlID(hwnd)) + " " + handle;
    return cls + " " + handle;
}

std::string MessageName(UINT message)
{
    struct Name {
        UINT message;
        const char* name;
    };
    static const Name kNames[] = {
        {WM_CREATE, "WM_CREATE"},           {WM_DESTROY, "WM_DESTROY"},
        {WM_MOVE, "WM_MOVE"},               {WM_SIZE, "WM_SIZE"},
        {WM_ACTIVATE, "WM_ACTIVATE"},       {WM_SETFOCUS, "WM_SETFOCUS"},
        {WM_KILLFOCUS, "WM_KILLFOCUS"},     {WM_ENABLE, "WM_ENABLE"},
        {WM_SETTEXT, "WM_SETTEXT"},         {WM_GETTEXT, "WM_GETTEXT"},
        {WM_PAINT, "WM_PAINT"},             {WM_CLOSE, "WM_CLOSE"},
        {WM_ERASEBKGND, "WM_ERASEBKGND"},   {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
        {WM_SETFONT, "WM_SETFONT"},         {WM_NOTIFY, "WM_NOTIFY"},
        {WM_NCCREATE, "WM_NCCREATE"},       {WM_NCDESTROY, "WM_NCDESTROY"},
        {WM_GETDLGCODE, "WM_GETDLGCODE"},   {WM_KEYDOWN, "WM_KEYDOWN"},
        {WM_KEYUP, "WM_KEYUP"},             {WM_CHAR, "WM_CHAR"},
        {WM_INITDIALOG, "WM_INITDIALOG"},   {WM_COMMAND, "WM_COMMAND"},
        {WM_TIMER, "WM_TIMER"},             {WM_HSCROLL, "WM_HSCROLL"},
        {WM_VSCROLL, "WM_VSCROLL"},         {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
        {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"}, {WM_LBUTTONUP, "WM_LBUTTONUP"},
        {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"}, {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
        {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
    };
    for (const Name& n : kNames)
        if (n.message == message)
            return n.name;
    if (message == WM_USER)
        return "WM_USER";
    // WM_USER + 1 reads "WM_USER+1"; from WM_USER + 0x1000 upwards the plain hexadecimal number is
    // printed.
    if (message > WM_USER && message < WM_USER + 0x1000)
        return "WM_USER+" + std::to_string(message - WM_USER);
    return Hex(message);
}

// A notification code in the words of the control class that sends it.
std::string CodeName(const std::string& cls, WORD code)
{
    struct Name {
        const char* cls;
        WORD code;
        const char* name;
    };
    static const Name kNames[] = {
        {WC_BUTTON, BN_CLICKED, "BN_CLICKED"},       {WC_BUTTON, BN_DOUBLECLICKED, "BN_DOUBLECLICKED"},
        {WC_STATIC, STN_CLICKED, "STN_CLICKED"},     {WC_STATIC, STN_DBLCLK, "STN_DBLCLK"},
        {WC_EDIT, EN_SETFOCUS, "EN_SETFOCUS"},       {WC_EDIT, EN_KILLFOCUS, "EN_KILLFOCUS"},
        {WC_EDIT, EN_CHANGE, "EN_CHANGE"},           {WC_EDIT, EN_UPDATE, "EN_UPDATE"},
        {WC_LISTBOX, LBN_SELCHANGE, "LBN_SELCHANGE"}, {WC_LISTBOX, LBN_DBLCLK, "LBN_DBLCLK"},
    };
    // The class has to match as well, because codes repeat between classes: BN_CLICKED and
    // STN_CLICKED are both 0. The comparison is case-sensitive.
    for (const Name& n : kNames)
        if (cls == n.cls && code == n.code)
            return n.name;
    return "code " + std::to_string(code);
}

std::string ScrollCodeName(const std::string& cls, UINT message, WORD code)
{
    // Indexed by the scroll code itself, 0 to 8, so the order of the names must not change.
    static const char* const kScroll[] = {"LINEUP",        "LINEDOWN",   "PAGEUP", "PAGEDOWN", "THUMBPOSITION",
                                          "THUMBTRACK",    "TOP",        "BOTTOM", "ENDSCROLL"};
    static const char* const kAcross[] = {"LINELEFT", "LINERIGHT", "PAGELEFT", "PAGERIGHT"};
    // Keeps the index inside kScroll, which has nine entries.
    if (code > 8)
        return "code " + std::to_string(code);
    // Trackbars share codes 0 to 7 with scroll bars under another prefix; only 8 has a name of its
    // own, TB_ENDTRACK.
    if (cls == TRACKBAR_CLASS)
        return std::string("TB_") + (code == 8 ? "ENDTRACK" : kScroll[code]);
    // Only the first four codes are named by direction: code 2 is SB_PAGELEFT across and SB_PAGEUP
    // down.
    if (message == WM_HSCROLL && code < 4)
        return std::string("SB_") + kAcross[code];
    return std::string("SB_") + kScroll[code];
}

} // namespace

Message Sent(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::string seen)
{
    return {hwnd, message, wParam, lParam, Delivery::Sent, std::move(seen)};
}

Message Posted(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::string seen)
{
    return {hwnd, message, wParam, lParam, Delivery::Posted, std::move(seen)};
}

Message Notification(HWND parent, HWND control, WORD code, std::string seen)
{
    // The id is read from the control now, so the control must still exist when the expected table
    // is built.
    return Sent(parent, WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(control)), code), reinterpret_cast<LPARAM>(control),
                std::move(seen));
}

std::string Describe(const Message& m)
{
    std::ostringstream out;
    out << (m.delivery == Delivery::Sent ? "sent   " : "posted ") << WindowName(m.hwnd) << " <- "
        << MessageName(m.message);
    // Only a handle for the messages tested below; for the others the value is left unused.
    HWND from = reinterpret_cast<HWND>(m.lParam);
    // A zero lParam means that no control sent the command, as with a menu, so it is printed as
    // raw parameters.
    if (m.message == WM_COMMAND && m.lParam) {
        out << " id " << LOWORD(m.wParam) << " " << CodeName(ClassOf(from), HIWORD(m.wParam)) << " from "
            << WindowName(from);
    } else if ((m.message == WM_VSCROLL || m.message == WM_HSCROLL) && m.lParam) {
        // The position is a signed 16-bit value: a high word of 0xFFFB prints as -5.
        out << " " << ScrollCodeName(ClassOf(from), m.message, LOWORD(m.wParam)) << " pos "
            << SHORT(HIWORD(m.wParam)) << " from " << WindowName(from);
    } else {
        out << " wParam " << Hex(m.wParam) << " lParam " << Hex(std::uintptr_t(m.lParam));
    }
    if (!m.seen.empty())
        out << " seeing \"" << m.seen << "\"";
    return out.str();
}

namespace {

// One message a line, numbered; `mark` gets an arrow.
std::string Lines(const std::vector<Message>& messages, std::size_t mark)
{
    if (messages.empty())
        return "    (nothing)\n";
    std::string out;
    for (std::size_t i = 0; i < messages.size(); ++i)
        out += (i == mark ? "  > " : "    ") + std::to_string(i) + "  " + Describe(messages[i]) + "\n";
    return out;
}

} // namespace

// The size is one past the last index, so no line gets the arrow.
std::string Describe(const std::vector<Message>& messages) { return Lines(messages, messages.size()); }

void MessageRecorder::Watch(std::vector<UINT> messages)
{
    // The filter owns the list, and setting it replaces whatever filter was there before.
    m_filter = [messages = std::move(messages)](HWND, UINT message, WPARAM, LPARAM) {
        return std::find(messages.begin(), messages.end(), message) != messages.end() ? Keep::All : Keep::Nothing;
    };
}

void MessageRecorder::Record(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Done before the filter, so a message that is dropped still spends the mark, and before the
    // parameters are cleared, since the match needs their real values.
    const Delivery delivery = TakeQueued(hwnd, message, wParam, lParam) ? Delivery::Posted : Delivery::Sent;
    // With no filter set, nothing is recorded.
    const Keep keep = m_filter ? m_filter(hwnd, message, wParam, lParam) : Keep::Nothing;
    if (keep == Keep::Nothing)
        return;
    // Runs while the parameters are still whole and before the entry is added. If the callback
    // sends messages that are recorded too, they land in the log ahead of this one.
    std::string seen = m_readBack ? m_readBack(hwnd, message, wParam, lParam) : std::string();
    if (keep == Keep::WithoutParameters)
        wParam = 0, lParam = 0;
    m_log.push_back({hwnd, message, wParam, lParam, delivery, std::move(seen)});
}

std::vector<Message> MessageRecorder::Of(HWND hwnd) const
{
    std::vector<Message> out;
    std::copy_if(m_log.begin(), m_log.end(), std::back_inserter(out),
                 [hwnd](const Message& m) { return m.hwnd == hwnd; });
    return out;
}

std::vector<UINT> MessageRecorder::MessagesOf(HWND hwnd) const
{
    std::vector<UINT> out;
    for (const Message& m : m_log)
        if (m.hwnd == hwnd)
            out.push_back(m.message);
    return out;
}

void MessageRecorder::Reset()
{
    m_filter = nullptr;
    m_readBack = nullptr;
    m_log.clear();
}

MessageRecorder& Recorder()
{
    static MessageRecorder s_recorder;
    return s_recorder;
}

LONG_PTR RecordingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    Recorder().Record(dialog, message, wParam, lParam);
    return message == WM_COMMAND;
}

// Keeps the outer mark and its taken state, because a handler may run a loop of its own that
// dispatches further messages.
QueuedMessage::QueuedMessage(const MSG& msg) : m_previous(s_queued), m_previousTaken(s_queuedTaken)
{
    // Only the address is kept, so the message must outlive this object.
    s_queued = &msg;
    s_queuedTaken = false;
}

QueuedMessage::~QueuedMessage()
{
    // Puts the outer mark back, which requires nested objects to end in reverse order of their
    // creation, as locals do.
    s_queued = m_previous;
    s_queuedTaken = m_previousTaken;
}

bool ExpectSequence(const std::vector<Message>& actual, const std::vector<Message>& expected, const std::string& what,
                    std::source_location where)
{
    if (actual == expected)
        return true;
    std::size_t first = 0;
    // Stops at the end of the shorter list. If two messages were received and both match the first
    // two of three expected, `first` is 2: the arrow marks the missing one under "expected", and
    // the received list has none.
    while (first < actual.size() && first < expected.size() && actual[first] == expected[first])
        ++first;
    ADD_FAILURE_AT(where.file_name(), int(where.line()))
        << (what.empty() ? "" : what + ": ") << "the messages differ from number " << first << " on (>)\n  expected "
        << expected.size() << ":\n"
        << Lines(expected, first) << "  received " << actual.size() << ":\n"
        << Lines(actual, first);
    return false;
}

} // namespace testing_support

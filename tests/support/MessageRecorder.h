#pragma once
// Message contracts as sequence tables: the test's windows and dialog procedures record
// what they receive, and the whole list is compared with the expected one. On a mismatch
// both lists are printed, one message a line, with names.

#include "platform/user/User.h"

#include <functional>
#include <source_location>
#include <string>
#include <vector>

namespace testing_support {

// How a message arrived: sent straight into the procedure (SendMessage, and every call a
// handler makes), or handed out by the queue to a test's own loop (posted messages,
// input, paint, timers). A loop inside the platform (a modal dialog's) marks nothing, so
// what it hands out counts as sent.
enum class Delivery { Sent, Posted };

struct Message {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    Delivery delivery = Delivery::Sent;
    // What the receiver read back as the message arrived (a buddy's text, a position),
    // when the test reads anything back.
    std::string seen;
    bool operator==(const Message&) const = default;
};

Message Sent(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0, std::string seen = {});
Message Posted(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0, std::string seen = {});
// The WM_COMMAND a control sends its parent.
Message Notification(HWND parent, HWND control, WORD code, std::string seen = {});

// One message a line: delivery, receiver, name, parameters (decoded where the name says
// how: a notification's id and code, a scroll code and position), and what was seen.
std::string Describe(const Message& message);
std::string Describe(const std::vector<Message>& messages);

class MessageRecorder {
public:
    // What is kept of a message: nothing, the message without its parameters (a click's
    // position, which the test does not fix), or all of it.
    enum class Keep { Nothing, WithoutParameters, All };
    using Filter = std::function<Keep(HWND, UINT, WPARAM, LPARAM)>;
    using ReadBack = std::function<std::string(HWND, UINT, WPARAM, LPARAM)>;

    // Keeps these messages whole, whoever receives them, and nothing else.
    void Watch(std::vector<UINT> messages);
    void SetFilter(Filter filter) { m_filter = std::move(filter); }
    // Called as each kept message arrives; its answer becomes the message's `seen`.
    void SetReadBack(ReadBack readBack) { m_readBack = std::move(readBack); }

    void Record(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    const std::vector<Message>& Log() const { return m_log; }
    // The messages of one receiver.
    std::vector<Message> Of(HWND hwnd) const;
    std::vector<UINT> MessagesOf(HWND hwnd) const;
    void Clear() { m_log.clear(); }
    // Nothing watched, nothing read back, nothing recorded: as each test starts.
    void Reset();

private:
    Filter m_filter;
    ReadBack m_readBack;
    std::vector<Message> m_log;
};

// The recorder every test window and recording dialog procedure writes to.
MessageRecorder& Recorder();

// A parent dialog's procedure that records what the dialog hears (as the recorder's
// filter says), takes every WM_COMMAND as handled and sets no initial focus.
LONG_PTR RecordingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// For the time it lives, marks `msg` as the queued message a test's loop hands out: the
// first time a recorded window receives it, it is recorded as posted.
class QueuedMessage {
public:
    explicit QueuedMessage(const MSG& msg);
    ~QueuedMessage();
    QueuedMessage(const QueuedMessage&) = delete;
    QueuedMessage& operator=(const QueuedMessage&) = delete;

private:
    const MSG* m_previous;
    bool m_previousTaken;
};

// Compares two sequences whole; on a mismatch, fails at the caller's line and prints
// both, marking the first message that differs.
bool ExpectSequence(const std::vector<Message>& actual, const std::vector<Message>& expected,
                    const std::string& what = {}, std::source_location where = std::source_location::current());

} // namespace testing_support

#pragma once
// Kernel services: the millisecond tick count, the thread's last-error code and the
// current directory.

#include "platform/kernel/Types.h"

#include <functional>

DWORD GetTickCount();
void SetLastError(DWORD code);
DWORD GetLastError();

// Copies the current directory into buffer when it fits (nBufferLength counts the
// terminating zero) and returns its length without the zero; otherwise returns the
// size needed including the zero and leaves the buffer alone. 0 on failure.
DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
BOOL SetCurrentDirectoryA(LPCSTR lpPathName);

namespace platform {

// Replaces the source of GetTickCount; an empty function restores the monotonic clock.
using TickSource = std::function<DWORD()>;
void SetTickSource(TickSource source);

// A clock for tests and tools: starts at a given tick and moves only when told.
class FakeClock {
public:
    explicit FakeClock(DWORD start = 0);
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void Set(DWORD now) { m_now = now; }
    void Advance(DWORD ms) { m_now += ms; }
    DWORD Now() const { return m_now; }

private:
    DWORD m_now;
};

} // namespace platform

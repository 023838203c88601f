/*
 * Answers the tick, last-error and directory calls through POSIX and the C++ clock. GetTickCount
 * asks the installed tick source first and falls back to the monotonic clock, so a FakeClock
 * changes the time for the whole process, while the last error belongs to one thread.
 */
#include "platform/kernel/Kernel.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;

platform::TickSource& TickSourceSlot()
{
    static platform::TickSource s_source;
    return s_source;
}

DWORD MonotonicTicks()
{
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<DWORD>(static_cast<std::uint64_t>(ms)); // wraps at 2^32 like the real counter
}

} // namespace

DWORD GetTickCount()
{
    const auto& source = TickSourceSlot();
    return source ? source() : MonotonicTicks();
}

void SetLastError(DWORD code) { t_lastError = code; }

DWORD GetLastError() { return t_lastError; }

DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer)
{
    std::string path(256, '\0');
    // ERANGE means the path did not fit: the buffer doubles from 256 bytes, and 2 MiB is the last
    // size tried.
    while (getcwd(path.data(), path.size()) == nullptr) {
        if (errno != ERANGE || path.size() > (1u << 20)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return 0;
        }
        path.resize(path.size() * 2);
    }
    const DWORD length = static_cast<DWORD>(std::strlen(path.c_str()));
    if (lpBuffer == nullptr || nBufferLength < length + 1)
        return length + 1;
    std::memcpy(lpBuffer, path.c_str(), length + 1);
    return length;
}

BOOL SetCurrentDirectoryA(LPCSTR lpPathName)
{
    if (lpPathName == nullptr || chdir(lpPathName) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

namespace platform {

void SetTickSource(TickSource source) { TickSourceSlot() = std::move(source); }

FakeClock::FakeClock(DWORD start)
    : m_now(start)
{
    // The source holds this object's address, so the clock must not move.
    SetTickSource([this] { return m_now; });
}

// Without this the source would call into a destroyed object.
FakeClock::~FakeClock() { SetTickSource({}); }

} // namespace platform

#include "flame/Crew.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>


namespace flame {

int s_frameThreads = 0;

namespace {

// The caller's thread, one working out draws, one composing: a frame has no use for more.
constexpr int kUsefulThreads = 3;
// Unless asked for more: composing on another core costs more than it saves (FastStep).
constexpr int kDefaultThreads = 2;

} // namespace

namespace {

// PYRELUX_THREADS as a count, or 0 when it is unset or not a whole number of 1 or more.
long ThreadSetting()
{
    const char* setting = std::getenv("PYRELUX_THREADS");
    if (!setting || !*setting)
        return 0;
    char* end = nullptr;
    const long wanted = std::strtol(setting, &end, 10);
    return end && *end == '\0' && wanted >= 1 ? wanted : 0;
}

// The cores this process may run on, which a container or an affinity mask may make fewer
// than the machine's.
long Cores()
{
    // Asked once: frames ask for every frame, and a system call a frame is not worth it.
    static const long s_cores = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) == 0)
            return long(std::max(1, CPU_COUNT(&set)));
        return long(std::max(1u, std::thread::hardware_concurrency()));
    }();
    return s_cores;
}

} // namespace

int FrameThreads()
{
    if (s_frameThreads > 0)
        return s_frameThreads;
    const long cores = Cores();
    const long wanted = ThreadSetting();
    return int(std::min({wanted > 0 ? wanted : long(kDefaultThreads), cores, long(kUsefulThreads)}));
}

bool FrameThreadsForced()
{
    return s_frameThreads > 0 || ThreadSetting() > 0;
}

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
              std::atomic<std::uint32_t>::is_always_lock_free, "a futex word is the atomic itself");

void Sleep(const std::atomic<std::uint32_t>& value, std::uint32_t old)
{
    // The kernel sleeps only while the word still holds `old`, so no wake-up is lost.
    syscall(SYS_futex, reinterpret_cast<const std::uint32_t*>(&value), FUTEX_WAIT_PRIVATE, old, nullptr, nullptr, 0);
}

void Wake(std::atomic<std::uint32_t>& value)
{
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&value), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

void AwaitChange(const std::atomic<std::uint32_t>& value, std::uint32_t old)
{
    // A wait within a frame is mostly short (a batch of draws, a block of columns); sleeping
    // and being woken costs more than that, so it spins a little first, but not so long
    // that the spin costs more processor time than the work it waits for.
    for (int i = 0; i < 64; ++i) {
        if (value.load(std::memory_order_acquire) != old)
            return;
        Pause();
    }
    while (value.load(std::memory_order_acquire) == old)
        Sleep(value, old);
}

Crew::Crew(int helpers)
{
    // A thread or memory refused leaves fewer helpers; the frame does their part itself.
    try {
        m_threads.reserve(std::size_t(std::max(helpers, 0)));
        for (int i = 0; i < helpers; ++i) {
            m_threads.emplace_back([this, i] { Serve(i); });
            // A thread's name has room for 15 characters: helpers are numbered 1 to 9.
            char name[16] = "pyrelux-frame?";
            name[13] = char('1' + std::min(i, 8));
            pthread_setname_np(m_threads.back().native_handle(), name);
        }
    } catch (...) {
    }
}

Crew::~Crew()
{
    m_stop.store(true, std::memory_order_release);
    m_round.fetch_add(1, std::memory_order_acq_rel);
    Wake(m_round);
    for (std::thread& thread : m_threads)
        thread.join();
}

void Crew::Start(Job job, void* context)
{
    m_job = job;
    m_context = context;
    m_running.store(std::uint32_t(m_threads.size()), std::memory_order_relaxed);
    m_round.fetch_add(1, std::memory_order_release);
    Wake(m_round);
}

void Crew::Wait()
{
    for (std::uint32_t left = m_running.load(std::memory_order_acquire); left != 0;
         left = m_running.load(std::memory_order_acquire))
        AwaitChange(m_running, left);
}

void Crew::Serve(int helper)
{
    std::uint32_t seen = 0;
    for (;;) {
        // Between frames a helper sleeps: no spinning while the dialog waits for its timer.
        while (m_round.load(std::memory_order_acquire) == seen)
            Sleep(m_round, seen);
        seen = m_round.load(std::memory_order_acquire);
        if (m_stop.load(std::memory_order_acquire))
            return;
        m_job(m_context, helper);
        if (m_running.fetch_sub(1, std::memory_order_acq_rel) == 1)
            Wake(m_running);
    }
}

} // namespace flame

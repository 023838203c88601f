#include "flame/Crew.h"

#include <pthread.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace flame {

int s_frameThreads = 0;

namespace {

// The caller's thread, one working out draws, one composing: a frame has no use for more.
constexpr int kUsefulThreads = 3;

void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

} // namespace

int FrameThreads()
{
    if (s_frameThreads > 0)
        return s_frameThreads;
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    if (const char* setting = std::getenv("PYRELUX_THREADS"); setting && *setting) {
        char* end = nullptr;
        const long wanted = std::strtol(setting, &end, 10);
        if (end && *end == '\0' && wanted >= 1)
            return int(std::min<long>({wanted, long(cores), long(kUsefulThreads)}));
    }
    return std::min(cores, kUsefulThreads);
}

void AwaitChange(const std::atomic<std::uint32_t>& value, std::uint32_t old)
{
    // A helper's wait is mostly short (a batch of draws, a block of columns); sleeping and
    // being woken costs more than that, so it spins a little first.
    for (int i = 0; i < 2000; ++i) {
        if (value.load(std::memory_order_acquire) != old)
            return;
        Pause();
    }
    while (value.load(std::memory_order_acquire) == old)
        value.wait(old, std::memory_order_acquire);
}

Crew::Crew(int helpers)
{
    for (int i = 0; i < helpers; ++i) {
        try {
            m_threads.emplace_back([this, i] { Serve(i); });
        } catch (const std::system_error&) {
            break; // fewer helpers; the frame does their part itself
        }
        const std::string name = "pyrelux-frame" + std::to_string(i + 1);
        pthread_setname_np(m_threads.back().native_handle(), name.c_str());
    }
}

Crew::~Crew()
{
    m_stop.store(true, std::memory_order_release);
    m_round.fetch_add(1, std::memory_order_acq_rel);
    m_round.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void Crew::Start(Job job, void* context)
{
    m_job = job;
    m_context = context;
    m_running.store(std::uint32_t(m_threads.size()), std::memory_order_relaxed);
    m_round.fetch_add(1, std::memory_order_release);
    m_round.notify_all();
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
            m_round.wait(seen, std::memory_order_acquire);
        seen = m_round.load(std::memory_order_acquire);
        if (m_stop.load(std::memory_order_acquire))
            return;
        m_job(m_context, helper);
        if (m_running.fetch_sub(1, std::memory_order_acq_rel) == 1)
            m_running.notify_all();
    }
}

} // namespace flame

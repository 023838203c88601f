#pragma once
// The threads a frame may use beside the caller's: helpers started once for a model and
// kept, each given one job a frame, asleep between frames. The visit of the burn step stays
// on the caller's thread; helpers work out its draws ahead and compose behind it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace flame {

// How many threads a frame may use, the caller's included: PYRELUX_THREADS when it is set
// (1 keeps every frame on the caller's thread, 3 adds a composing helper), else two;
// never more than three, nor than the processor has cores.
int FrameThreads();
// Whether every frame uses them, as PYRELUX_THREADS asks; else only heavy frames do, as
// helpers cost more processor time in all than they save on the caller's thread.
bool FrameThreadsForced();
// Tests: when above 0, every frame uses this many, whatever the environment and the cores.
extern int s_frameThreads;

class Crew {
public:
    // What a helper runs for a frame; `helper` numbers it from 0.
    using Job = void (*)(void* context, int helper);

    // Starts up to `helpers` threads; fewer when the system refuses more.
    explicit Crew(int helpers);
    ~Crew();
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;

    int Helpers() const { return int(m_threads.size()); }
    // Every helper runs job(context, helper) while the caller goes on.
    void Start(Job job, void* context);
    // Returns when every helper has finished the job given by Start.
    void Wait();

private:
    void Serve(int helper);

    std::vector<std::thread> m_threads;
    std::atomic<std::uint32_t> m_round{0};   // one more for each job given
    std::atomic<std::uint32_t> m_running{0}; // helpers still at the job
    std::atomic<bool> m_stop{false};
    Job m_job = nullptr;
    void* m_context = nullptr;
};

// A spinning thread's pause, easing the core for its sibling.
inline void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Waits for `value` to differ from `old`: a short spin, then asleep until Wake. Whoever
// changes a value someone may sleep on calls Wake after the change.
void AwaitChange(const std::atomic<std::uint32_t>& value, std::uint32_t old);
// Asleep while `value` is `old`, or until Wake; may return early.
void Sleep(const std::atomic<std::uint32_t>& value, std::uint32_t old);
// Wakes every thread asleep on `value`: a system call, so only where one may be.
void Wake(std::atomic<std::uint32_t>& value);

} // namespace flame

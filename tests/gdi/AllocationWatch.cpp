#include "tests/gdi/AllocationWatch.h"

#include <cstdlib>
#include <new>

namespace {
thread_local bool t_watching = false;
thread_local bool t_failing = false;
thread_local std::size_t t_allocations = 0;
} // namespace

namespace testing_support {

AllocationWatch::AllocationWatch(bool fail)
{
    t_allocations = 0;
    t_failing = fail;
    t_watching = true;
}

AllocationWatch::~AllocationWatch()
{
    t_watching = false;
    t_failing = false;
}

std::size_t AllocationWatch::Count() const { return t_allocations; }

} // namespace testing_support

// Kept out of line so that the optimiser does not pair an inlined free() with the
// caller's operator new.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    if (t_watching) {
        ++t_allocations;
        if (t_failing)
            throw std::bad_alloc();
    }
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* p) noexcept
{
    std::free(p);
}

[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

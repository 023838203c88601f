#pragma once
// Allocation watch: a decoder must refuse oversized or broken files before it allocates,
// and must survive an allocation that fails. The test program replaces the global
// allocator (AllocationWatch.cpp) to see either; outside a watch it behaves like the
// default one.

#include <cstddef>

namespace testing_support {

extern thread_local bool t_watching;
extern thread_local bool t_failing;
extern thread_local std::size_t t_allocations;

// Counts allocations on this thread while alive; with `fail` every one throws bad_alloc.
class AllocationWatch {
public:
    explicit AllocationWatch(bool fail = false)
    {
        t_allocations = 0;
        t_failing = fail;
        t_watching = true;
    }
    ~AllocationWatch()
    {
        t_watching = false;
        t_failing = false;
    }
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;
    std::size_t Count() const { return t_allocations; }
};

} // namespace testing_support

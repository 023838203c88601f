#pragma once
// Allocation watch: a decoder must refuse oversized or broken files before it allocates,
// and must survive an allocation that fails. The test program replaces the global
// allocator (AllocationWatch.cpp) to see either; outside a watch it behaves like the
// default one.

#include <cstddef>

namespace testing_support {

// Counts allocations on this thread while alive; with `fail` every one throws bad_alloc.
class AllocationWatch {
public:
    explicit AllocationWatch(bool fail = false);
    ~AllocationWatch();
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;
    std::size_t Count() const;
};

} // namespace testing_support

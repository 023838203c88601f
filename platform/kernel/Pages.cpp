/*
 * Takes small requests from calloc and larger ones from an anonymous mapping, both zeroed.
 * `mapped` is zero for the first kind, and FreePages picks free or munmap by it.
 */
#include "platform/kernel/Pages.h"

#include <cstdlib>
#include <sys/mman.h>

namespace platform {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kOnHugePages = std::size_t(512) << 10; // the least mapped so

} // namespace

void* AllocatePages(std::size_t bytes, std::size_t& mapped)
{
    mapped = 0;
    if (bytes < kOnHugePages)
        return std::calloc(bytes ? bytes : 1, 1);
    const std::size_t size = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    // Rounding up wrapped past the top of size_t.
    if (size < bytes)
        return nullptr;
    void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        return nullptr;
    // Advice only: ordinary pages serve as well.
    madvise(pages, size, MADV_HUGEPAGE);
    mapped = size;
    return pages;
}

void FreePages(void* memory, std::size_t mapped)
{
    if (mapped)
        munmap(memory, mapped);
    else
        std::free(memory);
}

} // namespace platform

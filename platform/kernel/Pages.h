#pragma once
// Zeroed memory for large pixel buffers. Buffers of 512 KiB or more are mapped, rounded up
// to 2 MiB, and asked for 2 MiB pages: pictures are scanned column by column, and on large
// pages a column's rows share a few translation entries instead of one page each, which
// frames paced by a timer find gone between ticks. Where the system gives large pages, a
// buffer of 512 KiB takes 2 MiB, and its first touch clears them all; below that size the
// waste would outweigh what the translations save.

#include <cstddef>
#include <utility>

namespace platform {

// `bytes` of zeroed memory, or null; `mapped` is what FreePages needs back.
void* AllocatePages(std::size_t bytes, std::size_t& mapped);
void FreePages(void* memory, std::size_t mapped);

// An array of T in such memory, owned.
template <typename T>
class PageArray {
public:
    PageArray() = default;
    ~PageArray() { Reset(); }
    PageArray(const PageArray&) = delete;
    PageArray& operator=(const PageArray&) = delete;

    // False, leaving the array empty, when the memory cannot be had.
    bool Allocate(std::size_t count)
    {
        Reset();
        if (count > std::size_t(-1) / sizeof(T))
            return false;
        m_data = static_cast<T*>(AllocatePages(count * sizeof(T), m_mapped));
        return m_data != nullptr;
    }
    void Reset()
    {
        if (m_data)
            FreePages(m_data, m_mapped);
        m_data = nullptr;
        m_mapped = 0;
    }
    T* get() const { return m_data; }
    explicit operator bool() const { return m_data != nullptr; }

private:
    T* m_data = nullptr;
    std::size_t m_mapped = 0;
};

} // namespace platform

#pragma once
// Memory for the server's per-client view columns, laid in 2 MiB pages.
// Each client's marks (two columns of 29 fields x its room of objects) lie
// in pages of their own; with 250 clients they span some 4000 small pages,
// more than the data TLB holds, so every build's first touch of a column
// (and each prefetch of it) waits on a page walk. In huge pages they take a
// handful of entries. Blocks are carved from 2 MiB-aligned regions the
// kernel is asked to back with huge pages, and a freed block is kept for
// the next of its size; the regions live as long as the process. Under
// AddressSanitizer the blocks come from operator new, so its checks still
// see the columns.

#include <cstddef>
#include <vector>

namespace zyn::network {

// A block of at least `bytes`, 64-byte aligned; from operator new when no
// region can be mapped. Safe from any thread.
[[nodiscard]] void* allocate_huge_page_block(size_t bytes);
// Gives back a block of allocate_huge_page_block(bytes) with the same bytes.
void free_huge_page_block(void* block, size_t bytes);

template <class T>
struct HugePageAllocator {
    using value_type = T;

    HugePageAllocator() = default;
    template <class U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept  // NOLINT(google-explicit-constructor): allocators convert
    {
    }

    [[nodiscard]] T* allocate(size_t count) { return static_cast<T*>(allocate_huge_page_block(count * sizeof(T))); }
    void deallocate(T* block, size_t count) noexcept { free_huge_page_block(block, count * sizeof(T)); }

    template <class U>
    bool operator==(const HugePageAllocator<U>&) const noexcept
    {
        return true;
    }
};

template <class T>
using HugePageVector = std::vector<T, HugePageAllocator<T>>;

}  // namespace zyn::network

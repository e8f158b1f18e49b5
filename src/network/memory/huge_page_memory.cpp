#include "network/memory/huge_page_memory.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <mutex>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace zyn::network {
namespace {

constexpr size_t kHugePageBytes = size_t{2} << 20;
constexpr size_t kRegionBytes = 8 * kHugePageBytes;  // carved into blocks; more are mapped as needed
constexpr size_t kLeastBlockBytes = 64;              // a cache line: blocks never share one
constexpr size_t kSizeClasses = 64;                  // block sizes 2^k bytes
constexpr std::align_val_t kBlockAlignment{kLeastBlockBytes};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUseRegions = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUseRegions = false;
#else
constexpr bool kUseRegions = true;
#endif
#else
constexpr bool kUseRegions = true;
#endif

// A freed block, kept in its size's list inside its own bytes.
struct FreeBlock {
    FreeBlock* next;
};

struct Region {
    uintptr_t begin;
    uintptr_t end;
};

class HugePageHeap {
public:
    void* allocate(size_t bytes)
    {
        const size_t size_class = size_class_of(bytes);
        const size_t block_bytes = size_t{1} << size_class;
        std::lock_guard<std::mutex> hold(m_lock);
        if (FreeBlock* kept = m_free[size_class]; kept != nullptr) {
            m_free[size_class] = kept->next;
            return kept;
        }
        if (m_next + block_bytes > m_end && !map_region(block_bytes))
            return nullptr;
        void* block = reinterpret_cast<void*>(m_next);
        m_next += block_bytes;
        return block;
    }

    // False when the block is not from the regions (operator new's).
    bool free(void* block, size_t bytes)
    {
        const uintptr_t at = reinterpret_cast<uintptr_t>(block);
        std::lock_guard<std::mutex> hold(m_lock);
        bool ours = false;
        for (const Region& region : m_regions)
            ours = ours || (at >= region.begin && at < region.end);
        if (!ours)
            return false;
        const size_t size_class = size_class_of(bytes);
        auto* kept = static_cast<FreeBlock*>(block);
        kept->next = m_free[size_class];
        m_free[size_class] = kept;
        return true;
    }

private:
    static size_t size_class_of(size_t bytes)
    {
        return static_cast<size_t>(std::countr_zero(std::bit_ceil(std::max(bytes, kLeastBlockBytes))));
    }

    // A new region of at least `bytes`, 2 MiB-aligned, that the blocks are
    // then carved from (the old region's tail is left unused).
    bool map_region(size_t bytes)
    {
#if defined(__linux__)
        const size_t region_bytes = (std::max(bytes, kRegionBytes) + kHugePageBytes - 1) / kHugePageBytes *
                                    kHugePageBytes;
        const size_t mapped_bytes = region_bytes + kHugePageBytes;  // room to align the start
        void* mapped = mmap(nullptr, mapped_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                            -1, 0);
        if (mapped == MAP_FAILED)
            return false;
        const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
        const uintptr_t begin = (start + kHugePageBytes - 1) & ~uintptr_t{kHugePageBytes - 1};
        if (begin > start)
            munmap(mapped, begin - start);
        const uintptr_t end = begin + region_bytes;
        if (start + mapped_bytes > end)
            munmap(reinterpret_cast<void*>(end), start + mapped_bytes - end);
        // Only advice: without huge pages the blocks still work, in small pages.
        (void)madvise(reinterpret_cast<void*>(begin), region_bytes, MADV_HUGEPAGE);
        m_regions.push_back(Region{begin, end});
        m_next = begin;
        m_end = end;
        return true;
#else
        (void)bytes;
        return false;
#endif
    }

    std::mutex m_lock;
    FreeBlock* m_free[kSizeClasses] = {};
    std::vector<Region> m_regions;
    uintptr_t m_next = 0;  // the current region's first uncarved byte
    uintptr_t m_end = 0;
};

HugePageHeap& huge_page_heap()
{
    static HugePageHeap* heap = new HugePageHeap();  // never destroyed: blocks may be freed during exit
    return *heap;
}

}  // namespace

void* allocate_huge_page_block(size_t bytes)
{
    if (kUseRegions)
        if (void* block = huge_page_heap().allocate(bytes); block != nullptr)
            return block;
    return ::operator new(bytes, kBlockAlignment);
}

void free_huge_page_block(void* block, size_t bytes)
{
    if (block == nullptr)
        return;
    if (kUseRegions && huge_page_heap().free(block, bytes))
        return;
    ::operator delete(block, bytes, kBlockAlignment);
}

}  // namespace zyn::network

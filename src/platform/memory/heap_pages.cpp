#include "platform/memory/heap_pages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace zyn::platform {
namespace {

constexpr uintptr_t kHugePageBytes = uintptr_t{2} << 20;
// Address space only: the C library grows the heap by at least this much,
// and keeps it when blocks are freed, so the advised range is the heap for
// the program's whole life.
constexpr int kHeapReserveBytes = 1 << 30;
// Blocks up to this (the most the C library takes) come from the heap; its
// default maps every block above 128 KiB on its own, in small pages.
constexpr int kLargestHeapBlock = 32 << 20;
// Freed room at the heap's top is never handed back: the range that came
// back would be mapped again unadvised.
constexpr int kNeverTrim = 0x7FFFFFFF;
// A block larger than any free room the heap's top has at start, so that
// taking it grows the heap by the reserve now.
constexpr size_t kGrowingBlockBytes = size_t{16} << 20;

uintptr_t round_up(uintptr_t address) { return (address + kHugePageBytes - 1) & ~(kHugePageBytes - 1); }
uintptr_t round_down(uintptr_t address) { return address & ~(kHugePageBytes - 1); }

}  // namespace

bool back_heap_with_huge_pages()
{
    // Only the C library's allocator takes these options (a checker's answers 0).
    if (mallopt(M_TOP_PAD, kHeapReserveBytes) != 1 || mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock) != 1 ||
        mallopt(M_TRIM_THRESHOLD, kNeverTrim) != 1)
        return false;
    void* growing = std::malloc(kGrowingBlockBytes);
    if (growing == nullptr)
        return false;
    const uintptr_t start = round_up(reinterpret_cast<uintptr_t>(growing));
    void* heap_end = sbrk(0);
    const uintptr_t end = heap_end == reinterpret_cast<void*>(-1) ? 0
                                                                  : round_down(reinterpret_cast<uintptr_t>(heap_end));
    // The block is given back once the range is advised: the heap keeps it.
    // A block above the heap's end was mapped apart: the calling thread's
    // allocations do not come from the main heap, or the heap cannot grow.
    const bool advised = end > start && madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE) == 0;
    std::free(growing);
    return advised;
}

}  // namespace zyn::platform

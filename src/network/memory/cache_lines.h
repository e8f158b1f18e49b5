#pragma once
// Asking the caches for memory ahead of its use, a line at a time: the
// packet builds ask for a client's lists and columns a build or two before
// they read them.

#include <cstddef>
#include <cstdint>

namespace zyn::network {

constexpr size_t kCacheLineBytes = 64;

// Every line the bytes from data on touch, the first and the last included
// however the bytes lie across lines: a column of 250 marks (1000 bytes)
// that starts partway into a line ends partway into its seventeenth.
// kWrite 1 when the lines will be written; kLocality as __builtin_prefetch
// takes it, 3 for the nearest cache.
template <int kWrite, int kLocality>
inline void prefetch_lines(const void* data, size_t bytes)
{
    const uintptr_t start = reinterpret_cast<uintptr_t>(data);
    for (uintptr_t line = start & ~uintptr_t{kCacheLineBytes - 1}; line < start + bytes; line += kCacheLineBytes)
        __builtin_prefetch(reinterpret_cast<const void*>(line), kWrite, kLocality);
}

}  // namespace zyn::network

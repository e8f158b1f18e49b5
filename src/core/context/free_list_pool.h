#pragma once
// FreeListPool: elements of one size handed out from chunks that are never
// given back one by one. Each free element holds the address of the next free
// element in its first word. The code that uses a pool decides the element
// type; it passes the element's size, which must stay the same for the
// pool's life and hold at least one pointer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zyn::core {

class FreeListPool {
public:
    explicit FreeListPool(int32_t per_chunk) : m_per_chunk(per_chunk) {}
    FreeListPool(const FreeListPool&) = delete;
    FreeListPool& operator=(const FreeListPool&) = delete;

    // One element: the first free one; when none is free a new chunk of
    // per_chunk elements is allocated, every byte cleared, its elements
    // threaded in order. The element keeps whatever it held while free
    // except its first word.
    [[nodiscard]] void* take(size_t element_size);
    // Gives back a chain of elements (each one's first word pointing to the
    // next, the last one's ignored), spliced in front of the free list.
    void give_back(void* first, void* last);
    // Makes every element of every chunk free again, chained chunk by chunk
    // in order; `element_size` as given to take.
    void reset(size_t element_size);
    // Frees every chunk; the pool stays usable and grows again on the next take.
    void release_all();

    [[nodiscard]] int32_t chunk_count() const { return static_cast<int32_t>(m_chunks.size()); }
    [[nodiscard]] int32_t per_chunk() const { return m_per_chunk; }

private:
    void grow(size_t element_size);

    std::vector<std::unique_ptr<std::byte[]>> m_chunks;
    int32_t m_per_chunk = 0;      // elements allocated per chunk
    void* m_free_head = nullptr;  // first free element; null when none
};

}  // namespace zyn::core

/*
 * Keeps a singly linked free list inside the elements themselves. take pops the head and grows by
 * one chunk when the list is empty, give_back splices an already linked chain on top, and reset
 * relinks the list from the chunks. Element addresses are computed from the size passed in, so
 * grow and reset must see the same one.
 */
#include "core/context/free_list_pool.h"

#include <cassert>
#include <cstring>

namespace zyn::core {

namespace {

void* next_of(void* element)
{
    void* next = nullptr;
    std::memcpy(&next, element, sizeof(next));
    return next;
}

void set_next(void* element, void* next) { std::memcpy(element, &next, sizeof(next)); }

}  // namespace

// Called only while the free list is empty, because the head is overwritten. With 3 elements of 16
// bytes, offset 0 links to 16, 16 to 32, and 32 holds null.
void FreeListPool::grow(size_t element_size)
{
    assert(element_size >= sizeof(void*) && m_per_chunk > 0);
    const size_t bytes = element_size * static_cast<size_t>(m_per_chunk);
    std::unique_ptr<std::byte[]> chunk(new std::byte[bytes]());
    std::byte* first = chunk.get();
    for (int32_t i = 0; i < m_per_chunk; ++i) {
        std::byte* element = first + element_size * static_cast<size_t>(i);
        set_next(element, i + 1 < m_per_chunk ? element + element_size : nullptr);
    }
    m_chunks.push_back(std::move(chunk));
    m_free_head = first;
}

void* FreeListPool::take(size_t element_size)
{
    if (!m_free_head)
        grow(element_size);
    void* element = m_free_head;
    m_free_head = next_of(element);
    return element;
}

void FreeListPool::give_back(void* first, void* last)
{
    if (!first || !last)
        return;
    set_next(last, m_free_head);
    m_free_head = first;
}

// Elements still held by callers become free too, so pointers obtained from take must not be used
// afterwards.
void FreeListPool::reset(size_t element_size)
{
    m_free_head = nullptr;
    void* previous = nullptr;
    for (const std::unique_ptr<std::byte[]>& chunk : m_chunks) {
        for (int32_t i = 0; i < m_per_chunk; ++i) {
            std::byte* element = chunk.get() + element_size * static_cast<size_t>(i);
            if (previous)
                set_next(previous, element);
            else
                m_free_head = element;
            previous = element;
        }
    }
    if (previous)
        set_next(previous, nullptr);
}

void FreeListPool::release_all()
{
    m_chunks.clear();
    m_free_head = nullptr;
}

}  // namespace zyn::core

#pragma once
// NodePool: the fixed-size nodes of the object grid's entity links, taken
// from chunks of 1024 and handed back one by one or as a chain, so linking
// and unlinking allocate nothing once the pool is warm. A node's first
// member is its `next` pointer: the pool threads free nodes through it, and
// a chain handed back is already threaded.

#include <cstdint>

#include "core/context/free_list_pool.h"

namespace zyn::scene {

template <class Node>
class NodePool {
public:
    static constexpr int32_t kChunkSize = 1024;

    // A node whose fields the caller sets, every one of them.
    [[nodiscard]] Node* take() { return static_cast<Node*>(m_pool.take(sizeof(Node))); }
    void give_back(Node* node) { m_pool.give_back(node, node); }
    // A chain from `first` to `last` linked through `next`.
    void give_back_chain(Node* first, Node* last) { m_pool.give_back(first, last); }
    // Every node of every chunk free again; the chunks stay.
    void reset() { m_pool.reset(sizeof(Node)); }
    // Frees every chunk.
    void release() { m_pool.release_all(); }
    [[nodiscard]] int32_t chunk_count() const { return m_pool.chunk_count(); }

private:
    core::FreeListPool m_pool{kChunkSize};
};

}  // namespace zyn::scene

#pragma once
// The node pools shared by every navigation-mesh search, one per node list;
// every chunk is released at exit. Main thread only.

#include <cstdint>

#include "core/context/free_list_pool.h"

namespace zyn::scene {

struct NavNodePools {
    static constexpr int32_t kNavNodesPerChunk = 1024;
    static constexpr int32_t kPoolCount = 3;

    NavNodePools() = default;
    ~NavNodePools();
    NavNodePools(const NavNodePools&) = delete;
    NavNodePools& operator=(const NavNodePools&) = delete;

    core::FreeListPool pools[kPoolCount] = {core::FreeListPool(kNavNodesPerChunk),
                                            core::FreeListPool(kNavNodesPerChunk),
                                            core::FreeListPool(kNavNodesPerChunk)};
};

NavNodePools& nav_node_pools();

}  // namespace zyn::scene

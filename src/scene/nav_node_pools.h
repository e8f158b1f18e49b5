#pragma once
// The node pools shared by every navigation-mesh search, one per node list;
// every chunk is released at exit. Main thread only.

#include <cstdint>

#include "core/free_list_pool.h"

struct NavNodePools {
    static constexpr int32_t kNavNodesPerChunk = 1024;
    static constexpr int32_t kPoolCount = 3;

    NavNodePools() = default;
    ~NavNodePools();
    NavNodePools(const NavNodePools&) = delete;
    NavNodePools& operator=(const NavNodePools&) = delete;

    FreeListPool pools[kPoolCount] = {FreeListPool(kNavNodesPerChunk), FreeListPool(kNavNodesPerChunk),
                                      FreeListPool(kNavNodesPerChunk)};
};

NavNodePools& nav_node_pools();

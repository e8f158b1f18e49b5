/*
 * Builds the shared pools on first use and empties each at program end.
 */
#include "scene/navigation/nav_node_pools.h"

namespace zyn::scene {

NavNodePools::~NavNodePools()
{
    for (core::FreeListPool& pool : pools)
        pool.release_all();
}

NavNodePools& nav_node_pools()
{
    static NavNodePools pools;
    return pools;
}

}  // namespace zyn::scene

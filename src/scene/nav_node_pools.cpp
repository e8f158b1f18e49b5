/*
 * Builds the shared pools on the first call, inside the accessor.
 */
#include "scene/nav_node_pools.h"

NavNodePools::~NavNodePools()
{
    for (FreeListPool& pool : pools)
        pool.release_all();
}

NavNodePools& nav_node_pools()
{
    static NavNodePools pools;
    return pools;
}

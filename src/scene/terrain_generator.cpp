#include "scene/terrain_generator.h"

TerrainGenerator& terrain_generator()
{
    static TerrainGenerator generator;
    return generator;
}

// Neither the terrain nor the physics world is built yet, so there is no body to rebuild.
void TerrainGenerator::rebuild_terrain_body() {}

#pragma once
// Terrain generation and the terrain's static physics body.

class TerrainGenerator {
public:
    // Replaces the terrain's static physics body with one built from the
    // terrain mesh; used after scene editing.
    void rebuild_terrain_body();
};

TerrainGenerator& terrain_generator();

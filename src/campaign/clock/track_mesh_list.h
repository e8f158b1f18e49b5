#pragma once
// TrackMeshList: what the track entity draws of the map's tracks, rebuilt
// by Game::draw_map_tracks. Each draw is a copy of the "track" or
// "battle_track" mesh in its track's colour at the track's display frame.
// The two meshes are looked up the first time the list is drawn and kept.

#include <memory>
#include <vector>

#include "core/math/position.h"
#include "resources/meshes/mesh.h"

namespace zyn::campaign {

struct TrackDraw {
    std::unique_ptr<resources::Mesh> mesh;  // a copy, coloured by the track's age
    core::Position frame;                   // the track's display frame
};

struct TrackMeshList {
    std::vector<TrackDraw> draws;
    bool meshes_looked_up = false;
    resources::Mesh* track_mesh = nullptr;  // the resource manager's; null when it has none
    resources::Mesh* battle_track_mesh = nullptr;
};

}  // namespace zyn::campaign

#pragma once
// The world map's geometry and the campaign's map services: the map mesh
// read from "map.txt" and the map scene built over it, the ground height and
// the face under a map point, the terrain mix around the main party, the
// weather at a map point, the tracks that parties and battles leave, and
// whether it is day.
//
// The mesh is a resources::Manifold (edges, neighbours, side costs,
// regions, the straight-line walk and the path search). Read, it waits
// beside the map's cells; once the scene is built the scene owns it as its
// static collision, one face body per face in the scene's grid. Both live
// until the map is read again or the program ends. Main thread only.
//
// Files: map_mesh.cpp (reading and the scene), map_ground.cpp (height, the
// face under a point, terrain weights), map_weather.cpp (weather noise and
// the weather at a point), map_tracks.cpp, map_time.cpp.

#include <array>
#include <cstdint>

#include "core/math/vec2.h"
#include "core/math/vec3.h"

namespace zyn::resources {
class FaceBody;
class Manifold;
}  // namespace zyn::resources
namespace zyn::scene {
class Scene;
}

namespace zyn::campaign {

class Game;
struct MapTrack;

// The map mesh (the map scene's static collision once the scene is built),
// or null before a map has been read.
[[nodiscard]] resources::Manifold* map_mesh();
[[nodiscard]] scene::Scene* map_scene();

// Reads "<module_path>map.txt" into a new map mesh unless the map has been
// built in this run of the module; a missing or damaged file is fatal.
void read_world_map_file(const char* module_path);
// The map scene over the mesh's bounds with a 2^5 x 2^5 grid, side costs
// (the bridge and river codes kept apart only with strict ship paths),
// regions, and the mesh as the scene's static collision. Does nothing
// without a mesh or with one of no vertices.
void build_map_scene_grid();

// The face of the map scene whose outline holds (x, y) seen from above, or
// null outside every face (or without a map scene).
[[nodiscard]] const resources::FaceBody* find_map_face(float x, float y);
// The id (index in map_mesh()) of the face under (x, y): `hint_face` when
// it holds the point, else the first face of the point's grid cell that
// does; -1 outside every face.
[[nodiscard]] int32_t find_map_face_id(float x, float y, int32_t hint_face);
// Whether a party may step from `current_face` onto `new_face`: a region
// of one is a region of the other (a border face has two).
[[nodiscard]] bool map_faces_connect(int32_t new_face, int32_t current_face);
// The map plane's height over (x, y) on the face `face`.
[[nodiscard]] float map_face_height(int32_t face, float x, float y);
// A random point within `radius` of `center` in the region of the face
// under it (the center itself off the map).
[[nodiscard]] core::Vec2 random_point_near(float radius, const core::Vec2& center);
// A random point within `radius` of `center` on water or on land; false,
// with the last point tried, when none was found.
bool random_point_with_terrain(float radius, const core::Vec2& center, bool water, core::Vec2& point);
// The map ground's height at (x, y); false outside every face.
[[nodiscard]] bool get_map_ground_height(float x, float y, float& z);

// Per terrain code 0..15, the sum of 10 / max(d², 1) over the faces of that
// code whose centres lie within 18 units of the main party (d their
// distance); 0.2 each without a map scene. Not normalised.
[[nodiscard]] std::array<float, 16> get_terrain_weights_near_main_party(const Game& game);

// Four slowly varying values from the campaign clock alone.
[[nodiscard]] std::array<float, 4> get_weather_noise(int64_t campaign_ticks);
// The four weather values at a map point: the Game's samples weighed by
// inverse distance, plus the noise, then adjusted by the ground's height.
[[nodiscard]] std::array<float, 4> get_map_weather_at(const Game& game, float x, float y);

// Builds a track's display frame: at its position (on the ground when a face
// is under it), its up axis the face's normal, turned by its direction, and
// scaled by its size.
void init_track_frame(MapTrack& track);
// A track of the party (and its attachments) at `point`, heading `angle`.
void add_party_track(Game& game, int32_t party, const core::Vec3& point, float angle);
// A battle's track of `size` troops at `point`, heading a random way.
void add_battle_track(Game& game, const core::Vec3& point, int32_t size);

// Campaign clock ticks (100,000 an hour) since the campaign's start.
[[nodiscard]] int64_t campaign_ticks(const Game& game);
// Whether the hour of the day (ticks / 100,000 mod 24) lies in
// [fDayStartHour, fDayEndHour).
[[nodiscard]] bool is_daytime(int64_t campaign_ticks);
[[nodiscard]] bool is_daytime(const Game& game);
[[nodiscard]] bool is_night(const Game& game);

}  // namespace zyn::campaign

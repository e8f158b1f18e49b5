#pragma once
// Scene tests over the module records of the script tests (RecordTest): the
// ground specs emptied afterwards, the sites cleared, and helpers for the
// terrain generator: a scene that records what it is handed, a hash of a
// generated grid, and reading the Sample module's Data files.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math/color.h"
#include "core/math/vec3.h"
#include "resources/bodies/manifold.h"
#include "scene/scene.h"
#include "scene/terrain/terrain_grid.h"
#include "scene/terrain/terrain_scene_target.h"
#include "script/record_fixture.h"

namespace zyn::scene {

class TerrainGenerator;

// A scene that lights everything from above and keeps the last height grid
// and collision manifold; the terrain's and the flora's entities and the
// flora's bodies go into `entities`, and
// the points that widened the shadow bounds are recorded.
class RecordingScene final : public TerrainSceneTarget {
public:
    void light_at(const core::Vec3& point, core::Vec3& direction, core::Color& color) override;
    void replace_height_grid(std::unique_ptr<TerrainGrid> grid) override;
    void replace_static_collision(std::unique_ptr<resources::Manifold> manifold) override;
    Scene& scene() override { return entities; }
    void shadow_bounds_begin() override;
    void widen_shadow_bounds(const core::Vec3& point) override;
    void shadow_bounds_finish() override { ++shadow_finishes; }

    Scene entities;
    std::unique_ptr<TerrainGrid> grid;
    std::unique_ptr<resources::Manifold> manifold;
    int32_t grids_received = 0;
    int32_t light_queries = 0;
    int32_t shadow_begins = 0;
    int32_t shadow_finishes = 0;
    core::Vec3 shadow_min;  // of the points since the last begin
    core::Vec3 shadow_max;
    int32_t shadow_points = 0;
};

// FNV-1a over every vertex's height and layer weights and every cell's split.
uint64_t hash_terrain(const TerrainGenerator& generator);

class SceneTest : public script::RecordTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The Sample module's ground specs, scene props, items and flora kinds.
    void load_sample_records();
    // A file in the test's home with these bytes; its full path.
    std::string write_home_file(const std::string& relative_path, const std::vector<uint8_t>& bytes);
    [[nodiscard]] int count_logged(const std::string& text) const;
};

}  // namespace zyn::scene

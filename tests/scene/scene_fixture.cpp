#include "scene/scene_fixture.h"

#include <algorithm>

#include "core/files/current_module.h"
#include "scene/sites/site_table.h"
#include "scene/terrain/terrain_generator.h"
#include "script/loading/module_record_files.h"
#include "script/records/ground_spec.h"

namespace zyn::scene {

void RecordingScene::shadow_bounds_begin()
{
    ++shadow_begins;
    shadow_points = 0;
    // The extents start inverted so that the first point sets both: with x = 2, min(1e9, 2) and
    // max(-1e9, 2) each give 2. With no points, min stays above max.
    shadow_min = {1e9f, 1e9f, 1e9f};
    shadow_max = {-1e9f, -1e9f, -1e9f};
}

void RecordingScene::widen_shadow_bounds(const core::Vec3& point)
{
    ++shadow_points;
    shadow_min = {std::min(shadow_min.x, point.x), std::min(shadow_min.y, point.y), std::min(shadow_min.z, point.z)};
    shadow_max = {std::max(shadow_max.x, point.x), std::max(shadow_max.y, point.y), std::max(shadow_max.z, point.z)};
}

void RecordingScene::light_at(const core::Vec3& point, core::Vec3& direction, core::Color& color)
{
    ++light_queries;
    direction = {0.0f, 0.0f, -1.0f};
    color = {1.0f, 0.9f, 0.8f, 1.0f};
}

void RecordingScene::replace_height_grid(std::unique_ptr<TerrainGrid> new_grid)
{
    // Taking ownership destroys the grid held before, so pointers into it do not survive a second
    // call.
    grid = std::move(new_grid);
    ++grids_received;
}

void RecordingScene::replace_static_collision(std::unique_ptr<resources::Manifold> new_manifold)
{
    manifold = std::move(new_manifold);
}

namespace {

void hash_bytes(uint64_t& hash, const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
}

}  // namespace

uint64_t hash_terrain(const TerrainGenerator& generator)
{
    uint64_t hash = 14695981039346656037ull;
    // Vertices run one past the cells on each axis: 2 by 3 cells have 3 by 4 vertices. Visiting
    // order is part of the hash.
    for (int32_t x = 0; x <= generator.cells_x; ++x) {
        for (int32_t y = 0; y <= generator.cells_y; ++y) {
            const TerrainVertex& v = generator.vertex(x, y);
            // Fields are hashed one by one, so other vertex members or padding cannot alter the
            // result. Raw float bytes make 0.0 and -0.0 differ.
            hash_bytes(hash, &v.z, sizeof v.z);
            hash_bytes(hash, v.layer_weight.data(), sizeof(float) * v.layer_weight.size());
        }
    }
    for (int32_t x = 0; x < generator.cells_x; ++x) {
        for (int32_t y = 0; y < generator.cells_y; ++y)
            hash_bytes(hash, &generator.cell(x, y).split, sizeof(int32_t));
    }
    return hash;
}

void SceneTest::SetUp()
{
    script::RecordTest::SetUp();
    core::module_selection().module_path = (m_home.path() + "/Modules/Test/").c_str();
}

void SceneTest::TearDown()
{
    script::ground_specs() = {};
    clear_sites();
    terrain_generator().free_layers();
    core::module_selection() = core::ModuleSelection();
    script::RecordTest::TearDown();
}

void SceneTest::load_sample_records()
{
    const core::EngineString module_path = sample_module_path();
    script::load_ground_specs_file(module_path);
    script::load_flora_kinds_file(module_path);
    script::load_scene_props_file(module_path);
    script::load_item_kinds_file(module_path, core::EngineString("item_kinds1.txt"));
}

std::string SceneTest::write_home_file(const std::string& relative_path, const std::vector<uint8_t>& bytes)
{
    // The iterator range keeps zero bytes, which a C string would end at.
    return m_home.write_file(relative_path, std::string(bytes.begin(), bytes.end()));
}

int SceneTest::count_logged(const std::string& text) const
{
    const std::vector<std::string>& lines = log_lines();
    // Counts lines, not occurrences: a line holding the text twice adds one, and an empty text
    // matches every line.
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&text](const std::string& line) {
        return line.find(text) != std::string::npos;
    }));
}

}  // namespace zyn::scene

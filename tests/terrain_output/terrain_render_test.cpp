// A generated site drawn for real: the terrain of a code with a river is
// built into a Scene, the scene is drawn from straight above by the
// renderer on the OpenGL device (offscreen through EGL; Mesa's llvmpipe
// where there is no GPU), the back buffer is saved as a PNG the way the
// screenshot key saves it, and the picture read back must show the ground
// and, where the river runs, water of another colour.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>

#include "config/rendering_settings.h"
#include "core/math/light.h"
#include "core/math/vec2.h"
#include "dds_writer.h"
#include "graphics/render_device.h"
#include "platform/gfx/gl/gl_context.h"
#include "platform/gfx/gl/gl_graphics.h"
#include "platform/gfx/image_file.h"
#include "resource_fixture.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "resources/renderer/screenshot_saving.h"
#include "scene/scene.h"
#include "scene/terrain/terrain_generator.h"
#include "scene/terrain/terrain_scene_target.h"
#include "script/records/ground_spec.h"
#include "support/file_text.h"
#include "support/source_dir.h"

namespace zyn::scene {

namespace {

// A meadow of 100 x 100 two-metre cells with a river.
constexpr const char* kRiverCode = "0x00000000364a321480019064000007770005432100012345";
constexpr uint32_t kPictureSize = 256;
constexpr uint32_t kClearColor = 0xFF000000;
constexpr uint32_t kGrassArgb = 0xFF30A030;
constexpr uint32_t kWaterArgb = 0xFF2040E0;

// Every ground spec draws with the grass material; the river with the water one.
constexpr const char* kSiteResources = R"(
texture grass.dds
  flags 0
end
texture river_water.dds
  flags 0
end
shader ground_shader
  flags 0x20000000
  technique diffuse
end
shader river_shader
  flags 0x20000100
  technique water
end
material grass
  shader ground_shader
  textures grass.dds none none none none
end
material river
  shader river_shader
  textures river_water.dds none none none none
end
)";

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

class TerrainRenderTest : public resources::ResourceTest {
protected:
    void SetUp() override
    {
        resources::ResourceTest::SetUp();
        std::string reason;
        if (!platform::egl_available(reason))
            GTEST_SKIP() << "no EGL context can be made here: " << reason;
        m_saved_specs = script::ground_specs();
        for (script::GroundSpec& spec : script::ground_specs()) {
            spec = script::GroundSpec();
            spec.name = "grass";
            spec.material_name = "grass";
        }
        m_saved_reflections = config::settings::reflections;
        config::settings::reflections.iReflectionsMode = 0;  // the water draws without a reflection view
        install_gl_device(kPictureSize, kPictureSize);
        if (HasFatalFailure())
            return;
        load_site_resources();
    }
    void TearDown() override
    {
        resources::renderer().clear_render_lists();
        script::ground_specs() = m_saved_specs;
        config::settings::reflections = m_saved_reflections;
        resources::ResourceTest::TearDown();
    }

    // The textures, shaders and materials of the site, the game's main
    // effect, and the renderer's objects on the device, in the order the
    // graphics manager makes them.
    void load_site_resources()
    {
        const std::string game = test_support::source_dir() + "/game/";
        for (const char* effect : {"tv_2a.fxo", "tv_2b.fxo"})
            write_file(effect, test_support::read_file_text(game + effect));
        write_file("Textures/grass.dds",
                   write_dds(make_pattern_image(platform::PixelFormat::a8r8g8b8, 4, 4, 1, kGrassArgb, kGrassArgb, 0)));
        write_file("Textures/river_water.dds",
                   write_dds(make_pattern_image(platform::PixelFormat::a8r8g8b8, 4, 4, 1, kWaterArgb, kWaterArgb, 0)));
        ASSERT_TRUE(read_brf(brf_bytes(kSiteResources), "site.brf"));
        manager->resolve_material_shaders();
        manager->bind_mesh_materials();
        manager->bind_material_textures();
        resources::Renderer& r = resources::renderer();
        r.clear_render_lists();
        r.release_renderer_device_objects();
        r.init();
        r.init_after_create();
        r.compute_post_effect_flags();
        r.apply_post_effect_state();
        r.load_main_effect();
        r.create_vertex_declarations();
        r.load_textures();
        r.link_material_objects();
        r.resolve_shader_techniques();
        r.resolve_texture_shaders();
        r.init_after_create();
        r.restore_gpu_buffers();
    }

    std::array<script::GroundSpec, script::kGroundSpecCount> m_saved_specs;
    config::settings::ReflectionsSettings m_saved_reflections;
};

TEST_F(TerrainRenderTest, ASiteSeenFromAboveShowsGroundAndTheRiverInTheirColours)
{
    Scene scene(core::Vec2(-50.0f, -50.0f), core::Vec2(250.0f, 250.0f), 4, 4, 0);
    scene.ambient_color = {0.4f, 0.4f, 0.4f, 1.0f};
    auto sun = std::make_unique<core::Light>();
    sun->kind = core::kLightDirectional;
    sun->direction = {0.0f, 0.0f, -1.0f, 0.0f};
    sun->color = {0.6f, 0.6f, 0.6f, 1.0f};
    scene.add_light(std::move(sun));
    SceneTerrainTarget target(scene);
    TerrainGenerator generator;
    generator.site_name = "scn_render_test";
    generator.code.parse(core::EngineString(kRiverCode));
    generator.generate(target, nullptr, false);
    generator.build_flora_and_meshes(false);
    ASSERT_NE(generator.water_mesh, nullptr) << "the code has a river";

    // Straight down over the middle of the site, the whole site in view.
    resources::RenderView view;
    view.flags = resources::kViewClearColor | resources::kViewClearDepth;
    view.clear_color = kClearColor;
    view.visibility_mask = 0xFFFFFFFF;
    view.viewport = platform::Viewport{0, 0, kPictureSize, kPictureSize, 0.0f, 1.0f};
    view.camera.perspective = false;
    view.camera.frame.set_identity();
    view.camera.frame.origin = {generator.extent_x * 0.5f, generator.extent_y * 0.5f, 300.0f, 1.0f};
    const float half = std::max(generator.extent_x, generator.extent_y) * 0.5f;
    view.camera.left = view.camera.bottom = -half;
    view.camera.right = view.camera.top = half;
    view.camera.near = 1.0f;
    view.camera.far = 1000.0f;
    resources::renderer().clear_render_lists();
    scene.render_to_view(view, true);
    ASSERT_TRUE(resources::renderer().render_frame());

    // Into the test's game folder, which goes with the test.
    const std::string png = game_folder() + "/terrain_from_above.png";
    ASSERT_TRUE(resources::save_back_buffer_now(core::EngineString(png.c_str()), 1));
    const std::string bytes = test_support::read_file_text(png);
    platform::Image picture;
    std::string error;
    ASSERT_TRUE(platform::decode_image(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0, picture, error))
        << error;
    ASSERT_EQ(picture.width(), kPictureSize);
    ASSERT_EQ(picture.height(), kPictureSize);
    const std::vector<uint8_t>& pixels = picture.level(0, 0).bytes;
    auto pixel_at = [&](uint32_t x, uint32_t y) {
        const size_t at = (static_cast<size_t>(y) * kPictureSize + x) * 4;
        return Rgb{pixels[at + 2], pixels[at + 1], pixels[at]};
    };
    // Where a world point shows: the view box maps to [0, 1], the top row first.
    auto pixel_of = [&](const core::Vec3& world) {
        const core::Vec3 v = view.camera.world_to_view(world);
        const auto x = static_cast<uint32_t>(std::clamp(v.x * kPictureSize, 0.0f, kPictureSize - 1.0f));
        const auto y = static_cast<uint32_t>(std::clamp((1.0f - v.y) * kPictureSize, 0.0f, kPictureSize - 1.0f));
        return pixel_at(x, y);
    };

    // Not blank: most of the picture is drawn, and not in one colour.
    std::set<uint32_t> colours;
    int32_t cleared = 0;
    for (uint32_t y = 0; y < kPictureSize; ++y) {
        for (uint32_t x = 0; x < kPictureSize; ++x) {
            const Rgb c = pixel_at(x, y);
            colours.insert(static_cast<uint32_t>(c.r << 16 | c.g << 8 | c.b));
            cleared += c.r == 0 && c.g == 0 && c.b == 0 ? 1 : 0;
        }
    }
    EXPECT_LT(cleared, static_cast<int32_t>(kPictureSize * kPictureSize / 10));
    EXPECT_GT(colours.size(), 2u);

    // The deepest point of the river shows water; high dry ground shows grass.
    core::Vec3 deepest{0.0f, 0.0f, 1e9f};
    core::Vec3 highest{0.0f, 0.0f, -1e9f};
    for (int32_t x = 5; x < generator.cells_x - 5; ++x) {
        for (int32_t y = 5; y < generator.cells_y - 5; ++y) {
            const TerrainVertex& v = generator.vertex(x, y);
            if (v.z < deepest.z)
                deepest = {v.x, v.y, v.z};
            if (v.z > highest.z)
                highest = {v.x, v.y, v.z};
        }
    }
    ASSERT_LT(deepest.z, -0.5f);
    const Rgb water = pixel_of({deepest.x, deepest.y, -0.3f});
    const Rgb land = pixel_of(highest);
    SCOPED_TRACE(::testing::Message() << "water " << water.r << " " << water.g << " " << water.b << ", land " << land.r
                                      << " " << land.g << " " << land.b << "");
    EXPECT_GT(water.b, water.g);
    EXPECT_GT(land.g, land.b);
    EXPECT_GT(std::abs(water.b - land.b) + std::abs(water.g - land.g), 60);
}

}  // namespace

}  // namespace zyn::scene

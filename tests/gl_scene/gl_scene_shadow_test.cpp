// The sun's shadow map as the player sees it: a scene of a ground slab and
// a block under a low sun, its map prepared and its view drawn by the real
// renderer on the OpenGL device (EGL offscreen; skipped where no EGL
// context can be made), read back: the ground beside the block, on the
// side away from the sun, is darker than open ground.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/campaign_settings.h"
#include "config/rendering_settings.h"
#include "core/math/light.h"
#include "graphics/render_device.h"
#include "platform/gfx/gl/gl_context.h"
#include "resources/effects/main_effect.h"
#include "resources/materials/material.h"
#include "resources/materials/texture.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "resources/renderer/shadow_maps.h"
#include "resources/resource_fixture.h"
#include "scene/lighting/shadow_casting_scene.h"
#include "scene/scene.h"
#include "script/records/post_effect.h"

namespace zyn::scene {

namespace {

using platform::GfxResult;

constexpr uint32_t kSide = 64;

constexpr const char* kMainEffect = R"(zyn2_effect 1
technique diffuse
technique diffuse_SHDW
technique diffuse_SHDWNVIDIA
technique render_to_depth
parameter float4x4 matWorldViewProj
parameter float4x4 matWorld
parameter float4x4 matWorldView
parameter float4x4 matViewProj
parameter float4x4 matView
parameter float4 vMaterialColor
parameter float4 vAmbientColor
parameter float3 vSunDir
parameter float4 vSunColor
parameter texture diffuse_texture
parameter texture shadowmap_texture
parameter float4x4 matSunViewProj
parameter float fShadowMapSize
parameter float fShadowMapNextPixel
)";

// Sums of the three colour channels: brightness without caring for hue.
int brightness(uint32_t argb) { return static_cast<int>(((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF)); }

class GlSceneShadowTest : public resources::ResourceTest {
protected:
    void SetUp() override
    {
        resources::ResourceTest::SetUp();
        std::string reason;
        if (!platform::egl_available(reason))
            GTEST_SKIP() << "no EGL context can be made here: " << reason;
        m_saved_shadow = config::settings::shadow_map;
        m_saved_flora = config::settings::flora;
        m_saved_effect = script::current_post_effect();
        script::set_current_post_effect(script::default_post_effect());
        config::settings::shadow_map.bShadowMap = true;
        config::settings::shadow_map.iShadowMapTextureSize = 512;
        config::settings::shadow_map.iShadowMapNumPasses = 1;
        install_gl_device(kSide, kSide);
        if (HasFatalFailure())
            return;
        graphics::render_device().init_after_create();
        write_file("tv_2b.fxo", kMainEffect);
        load_meshes_for_drawing(shadow_scene_meshes("diffuse").c_str(), "shadow.brf");
        resources::load_main_effect();
        ASSERT_TRUE(resources::main_effect());
        manager->create_technique_records();
        manager->resolve_shader_techniques();
        give_stone_a_white_texture();

        m_scene = make_shadow_casting_scene(*manager);
        add_ground_and_block_collision(*m_scene);
        m_scene->ambient_color = core::Color(0.2f, 0.2f, 0.2f, 1.0f);
        // A low sun in the east: its light travels west and down, so the
        // block shades the ground west of it.
        auto sun = std::make_unique<core::Light>();
        sun->kind = core::kLightDirectional;
        sun->direction = {-1.0f, 0.0f, -1.0f, 0.0f};
        sun->color = core::Color(0.7f, 0.7f, 0.7f, 1.0f);
        m_scene->add_light(std::move(sun));

        // Seen straight from above, 20 units across: a pixel is 0.3125 units.
        core::Camera& camera = m_view.camera;
        camera.frame.set_identity();
        camera.frame.origin = core::Vec4{0.0f, 0.0f, 30.0f, 0.0f};
        camera.perspective = false;
        camera.left = camera.bottom = -10.0f;
        camera.right = camera.top = 10.0f;
        camera.near = 1.0f;
        camera.far = 100.0f;
        m_view.viewport = {0, 0, kSide, kSide, 0.0f, 1.0f};
        m_view.flags = resources::kViewClearColor | resources::kViewClearDepth;
        m_view.clear_color = 0xFF000000;
    }
    void TearDown() override
    {
        if (graphics::render_device().device) {
            resources::renderer().clear_render_lists();
            m_scene.reset();
            resources::shadow_mapper().release();
            resources::shadow_mapper().size = 0;
            resources::shadow_mapper().view.reset();
            if (resources::Material* stone = manager->find_material(core::EngineString("stone")))
                stone->textures[0] = nullptr;
            if (m_white != 0)
                graphics::render_device().device->release_texture(m_white);
            resources::renderer().release_renderer_device_objects();
            config::settings::shadow_map = m_saved_shadow;
            config::settings::flora = m_saved_flora;
            script::set_current_post_effect(m_saved_effect);
        }
        resources::ResourceTest::TearDown();
    }

    void give_stone_a_white_texture()
    {
        platform::GraphicsDevice& device = *graphics::render_device().device;
        platform::TextureDesc desc;
        desc.width = desc.height = 1;
        desc.format = platform::PixelFormat::a8r8g8b8;
        desc.pool = platform::MemoryPool::managed;
        ASSERT_EQ(device.create_texture(desc, m_white), GfxResult::ok);
        platform::LockedRect locked;
        ASSERT_EQ(device.lock_texture(m_white, 0, 0, nullptr, 0, locked), GfxResult::ok);
        *static_cast<uint32_t*>(locked.bits) = 0xFFFFFFFF;
        ASSERT_EQ(device.unlock_texture(m_white, 0, 0), GfxResult::ok);
        m_white_texture.loaded = true;
        m_white_texture.frames = {m_white};
        manager->find_material(core::EngineString("stone"))->textures[0] = &m_white_texture;
    }
    // Draws the scene's view and reads the back buffer back.
    void draw_and_read()
    {
        m_scene->render_to_view(m_view, true);
        ASSERT_TRUE(resources::renderer().render_frame());
        resources::renderer().clear_render_lists();
        m_pixels = read_back_buffer_argb();
        ASSERT_EQ(m_pixels.size(), static_cast<size_t>(kSide) * kSide);
    }
    // The pixel showing the ground at world (x, y).
    [[nodiscard]] uint32_t ground_at(float x, float y) const
    {
        const auto px = static_cast<size_t>((x + 10.0f) / 20.0f * kSide);
        const auto py = static_cast<size_t>((10.0f - y) / 20.0f * kSide);
        return m_pixels.at(py * kSide + px);
    }

    std::unique_ptr<Scene> m_scene;
    resources::RenderView m_view;
    platform::TextureId m_white = 0;
    resources::Texture m_white_texture;
    std::vector<uint32_t> m_pixels;
    config::settings::ShadowMapSettings m_saved_shadow;
    config::settings::FloraSettings m_saved_flora;
    script::PostEffect m_saved_effect;
};

TEST_F(GlSceneShadowTest, TheBlockShadesTheGroundOnTheSideAwayFromTheSun)
{
    // Before the map exists the ground is sunlit all round the block.
    draw_and_read();
    const int open_ground = brightness(ground_at(6.0f, 0.0f));
    EXPECT_GT(open_ground, 0);
    EXPECT_NEAR(brightness(ground_at(-2.0f, 0.0f)), open_ground, 6);

    // The map as a depth texture (hardware shadow maps, as this device
    // offers) and as a colour target of depths.
    for (const bool hardware : {true, false}) {
        SCOPED_TRACE(hardware ? "hardware shadow maps" : "depths in a colour target");
        resources::shadow_mapper().release();
        graphics::render_device().hardware_shadow_maps = hardware;
        m_scene->prepare_shadow_maps();
        ASSERT_TRUE(m_scene->environment.shadow_ready);
        draw_and_read();
        // West of the block (x -1 .. -3) the sun is cut off: only ambient light.
        EXPECT_LT(brightness(ground_at(-2.0f, 0.0f)), open_ground / 2);
        EXPECT_NEAR(brightness(ground_at(6.0f, 0.0f)), open_ground, 6) << "open ground stays sunlit";
        EXPECT_NEAR(brightness(ground_at(2.5f, 0.0f)), open_ground, 6) << "the sunny side stays sunlit";
        EXPECT_NEAR(brightness(ground_at(-2.0f, 5.0f)), open_ground, 6) << "beside the shadow stays sunlit";
    }
}

}  // namespace

}  // namespace zyn::scene

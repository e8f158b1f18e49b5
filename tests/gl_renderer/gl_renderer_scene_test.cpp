// The renderer itself on the OpenGL device (EGL offscreen, Mesa's llvmpipe
// here): a fixture scene of a textured quad, a lit mesh, an alpha-tested
// and a blended object and two overlapping quads for the depth test, drawn
// by Renderer::render_frame with the game folder's effects and high dynamic
// range on, so the scene goes into the float colour texture and the post
// effects' chain (convert, bright pass, blurs, the final tone-mapping pass)
// draws it into the back buffer. The back buffer's pixels are compared with
// the colours the scene's values give after tone mapping. A second scene
// runs depth of field: the renderer's depth pre-pass and the final pass
// that blurs by depth. Skipped, with the reason, where no EGL context can
// be made.

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/math/light.h"
#include "core/math/position.h"
#include "graphics/graphics_manager.h"
#include "graphics/render_device.h"
#include "platform/gfx/gl/gl_context.h"
#include "platform/gfx/gl/gl_graphics.h"
#include "gl_resource_fixture.h"
#include "resources/effects/main_effect.h"
#include "resources/effects/shader.h"
#include "resources/materials/material.h"
#include "resources/materials/texture.h"
#include "resources/meshes/mesh.h"
#include "resources/post_effects/post_effect_shaders.h"
#include "resources/post_effects/post_effects.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "resources/renderer/scene_environment.h"
#include "script/records/post_effect.h"

namespace zyn::resources {

namespace {

using platform::GfxResult;
using platform::PixelFormat;

constexpr uint32_t kSize = 128;

// A quad facing the camera (normal +z, the camera looks along -z) at depth
// z, wound as the renderer's front faces, v = 0 at its top.
std::string quad_mesh(const char* name, const char* material, float x0, float y0, float x1, float y1, float z,
                      const char* argb)
{
    std::ostringstream out;
    out << "mesh " << name << "\n  material " << material << "\n";
    out << "  position " << x0 << " " << y1 << " " << z << "\n  position " << x1 << " " << y1 << " " << z << "\n";
    out << "  position " << x1 << " " << y0 << " " << z << "\n  position " << x0 << " " << y0 << " " << z << "\n";
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        out << "  vertex " << i << " " << argb << " 0 0 1 " << uv[i][0] << " " << uv[i][1] << "\n";
    out << "  face 0 2 1\n  face 0 3 2\nend\n";
    return out.str();
}

// Material flags: 0x1 no fog; alpha test mode 2 (reference 136) in bits
// 12-13; blend block 1 (source alpha over the rest) in bits 8-10 and no
// depth write (0x8).
std::string scene_description()
{
    std::string text = R"(
shader plain
  flags 0x20000000
  technique simple_shader
end
shader lit
  flags 0x20000000
  technique diffuse
end
material picture
  flags 0x1
  shader plain
end
material paint
  flags 0x1
  shader plain
end
material stone
  flags 0x1
  shader lit
end
material cutout
  flags 0x2001
  shader plain
end
material glass
  flags 0x109
  shader plain
end
shader plain_instanced
  flags 0x20002000
  technique simple_shader
  alternatives plain
end
material tiles
  flags 0x1
  shader plain_instanced
end
)";
    // World units at depth 2 map to the picture as x, y in [-2, 2].
    text += quad_mesh("picture_quad", "picture", -2, 0, 0, 2, -2, "0xFFFFFFFF");
    text += quad_mesh("lit_quad", "stone", 0, 0, 2, 2, -2, "0xFFFFFFFF");
    text += quad_mesh("cutout_quad", "cutout", -2, -2, 0, 0, -2, "0xFFFFFFFF");
    text += quad_mesh("near_quad", "paint", 0, -2, 1, 0, -1.95f, "0xFF00FF00");
    text += quad_mesh("far_quad", "paint", 0, -2, 2, 0, -2.05f, "0xFFFF0000");
    text += quad_mesh("glass_quad", "glass", 1.25f, -2, 2, -1.25f, -1.9f, "0x80FFFFFF");
    // Placed by its frame: copies of it stand side by side.
    text += quad_mesh("tile", "tiles", -0.25f, -0.25f, 0.25f, 0.25f, 0, "0xFF00FF00");
    // Skinned: bone 0 holds nothing, bone 1 the whole quad.
    text += R"(
shader skinned
  flags 0xA0000000
  technique diffuse_skin
end
material flesh
  flags 0x1
  shader skinned
end
)";
    std::string skinned = quad_mesh("skinned_quad", "flesh", -1.5f, -0.5f, -0.5f, 0.5f, -2, "0xFF00FF00");
    skinned.insert(skinned.rfind("end\n"), "  skin 1  0 1.0  1 1.0  2 1.0  3 1.0\n");
    text += skinned;
    return text;
}

std::string read_whole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string source_game_folder()
{
    const char* variable = std::getenv("ZYN2_SOURCE_DIR");
    return std::string(variable ? variable : ZYN_SOURCE_DIR) + "/game";
}

// The final pass's tone map (Reinhard, exposure 1) of a scene value, as a byte.
uint32_t mapped(float value) { return static_cast<uint32_t>(std::lround(value / (1.0f + value) * 255.0f)); }

uint32_t rgb(float r, float g, float b) { return 0xFF000000u | mapped(r) << 16 | mapped(g) << 8 | mapped(b); }

::testing::AssertionResult colors_near(uint32_t expected, uint32_t actual, int tolerance = 4)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int e = static_cast<int>((expected >> shift) & 0xFF), a = static_cast<int>((actual >> shift) & 0xFF);
        if (std::abs(e - a) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "expected " << expected << ", got " << actual;
    }
    return ::testing::AssertionSuccess();
}

class GlRendererSceneTest : public GlResourceTest {
protected:
    void SetUp() override
    {
        GlResourceTest::SetUp();
        if (set_up_stopped())
            return;
        m_saved_post_fx = config::settings::post_fx;
        script::set_current_post_effect(script::default_post_effect());
        for (const char* name : {"PostFx.fx", "earlyZ.fxo", "tv_2a.fxo", "tv_2b.fxo"})
            write_file(name, read_whole(source_game_folder() + "/" + name));
        install_gl_device(kSize, kSize, true);
        if (HasFatalFailure())
            return;
        graphics::render_device().init_after_create();

        ASSERT_TRUE(read_brf(brf_bytes(scene_description()), "scene.brf"));
        manager->resolve_material_shaders();
        manager->bind_mesh_materials();
        load_main_effect();
        ASSERT_TRUE(main_effect());
        manager->create_technique_records();
        manager->resolve_shader_techniques();
        renew_renderer_objects();

        // Red | green; transparent red | opaque yellow; white for the rest.
        give_texture("picture", {0xFFFF0000, 0xFF00FF00});
        give_texture("cutout", {0x00FF0000, 0xFFFFFF00});
        give_texture("stone", {0xFFFFFFFF});
        give_texture("paint", {0xFFFFFFFF});
        give_texture("glass", {0xFFFFFFFF});
        give_texture("tiles", {0xFFFFFFFF});
        give_texture("flesh", {0xFFFFFFFF});
    }

    void TearDown() override
    {
        renderer().set_instancing(false);
        graphics::graphics_manager().force_reset = false;
        if (graphics::render_device().device) {
            for (Material* material : m_textured)
                material->textures[0] = nullptr;
            for (platform::TextureId id : m_texture_ids)
                graphics::render_device().device->release_texture(id);
            renderer().clear_render_lists();
            renderer().release_renderer_device_objects();
            post_effect_passes() = PostEffectPasses();
            release_post_effect_shaders();
            renderer().post_effect_restore_frames = 0;
        }
        config::settings::post_fx = m_saved_post_fx;
        script::set_current_post_effect(script::PostEffect());
        ResourceTest::TearDown();
    }

    // The post effects with these switches (their shaders loaded); a bright
    // pass threshold no colour of the scene reaches, so the bloom adds
    // nothing and the final pass with HDR gives each value v as v / (1 + v).
    void turn_on_post_effects(int32_t hdr_mode, bool depth_of_field, uint32_t expected_flags)
    {
        config::settings::post_fx.iHighDynamicRange = hdr_mode;
        config::settings::post_fx.bAutoExposure = false;
        config::settings::post_fx.bDepthEffects = depth_of_field;
        script::PostEffect post_effect = script::default_post_effect();
        post_effect.params_1 = {1024, 1, 1, 1};
        script::set_current_post_effect(post_effect);
        renderer().compute_post_effect_flags();
        ASSERT_EQ(graphics::render_device().post_effect_flags, expected_flags) << "the GL device offers float targets";
        load_post_effect_shaders();
        ASSERT_TRUE(post_effect_shaders().post_effect);
    }

    // Frames of the view with the meshes; the first builds the post effects'
    // targets and chain, the later ones draw as every frame does.
    void draw_frames(RenderView& view, std::initializer_list<const char*> meshes, int frames = 2)
    {
        for (int frame = 0; frame < frames; ++frame) {
            for (const char* name : meshes)
                mesh(name).submit_to_view(view, core::Position());
            renderer().queue_view(&view);
            ASSERT_TRUE(renderer().render_frame());
            renderer().clear_render_lists();
        }
        read_back_buffer();
    }

    // A texture of the ARGB texels in a row, as the material's diffuse texture.
    void give_texture(const char* material_name, const std::vector<uint32_t>& texels)
    {
        platform::GraphicsDevice& device = *graphics::render_device().device;
        platform::TextureDesc desc;
        desc.width = static_cast<uint32_t>(texels.size());
        desc.height = 1;
        desc.format = PixelFormat::a8r8g8b8;
        desc.pool = platform::MemoryPool::managed;
        platform::TextureId id = 0;
        ASSERT_EQ(device.create_texture(desc, id), GfxResult::ok);
        platform::LockedRect locked;
        ASSERT_EQ(device.lock_texture(id, 0, 0, nullptr, 0, locked), GfxResult::ok);
        std::memcpy(locked.bits, texels.data(), texels.size() * 4);  // B, G, R, A in memory
        ASSERT_EQ(device.unlock_texture(id, 0, 0), GfxResult::ok);
        m_texture_ids.push_back(id);
        auto texture = std::make_unique<Texture>();
        texture->loaded = true;
        texture->frames = {id};
        Material* material = manager->find_material(core::EngineString(material_name));
        ASSERT_NE(material, nullptr) << material_name;
        material->textures[0] = texture.get();
        m_textured.push_back(material);
        m_textures.push_back(std::move(texture));
    }

    Mesh& mesh(const char* name) { return *manager->find_mesh(core::EngineString(name)); }

    // A view of the whole picture without lights or post effects, cleared to blue.
    static void set_up_unlit_view(RenderView& view)
    {
        view.viewport = {0, 0, kSize, kSize, 0.0f, 1.0f};
        view.flags = kViewClearColor | kViewClearDepth;
        view.clear_color = 0xFF0000FF;
        view.camera.update_frustum();
    }

    // The back buffer's pixels as ARGB, row by row from the top.
    void read_back_buffer()
    {
        m_pixels = read_back_buffer_argb();
        ASSERT_EQ(m_pixels.size(), static_cast<size_t>(kSize) * kSize);
    }
    // The pixel where the world point (x, y, z) lands: the camera at the
    // origin, x and y in [-1, 1] at distance 1.
    [[nodiscard]] uint32_t pixel_at(float x, float y, float z) const
    {
        const float px = (x / -z + 1.0f) * 0.5f * kSize, py = (1.0f - y / -z) * 0.5f * kSize;
        return m_pixels.at(static_cast<size_t>(py) * kSize + static_cast<size_t>(px));
    }

    config::settings::PostFxSettings m_saved_post_fx;
    std::vector<platform::TextureId> m_texture_ids;
    std::vector<std::unique_ptr<Texture>> m_textures;
    std::vector<Material*> m_textured;
    std::vector<uint32_t> m_pixels;
};

TEST_F(GlRendererSceneTest, TheFixtureSceneGoesThroughTheChainIntoTheBackBuffer)
{
    core::Light sun;
    sun.kind = core::kLightDirectional;
    sun.direction = core::Vec4{0.0f, 0.0f, -1.0f, 0.0f};  // along the view, onto the quads' faces
    sun.color = core::Color(1.5f, 1.5f, 1.5f, 1.0f);
    SceneEnvironment environment;
    environment.fog_density = 0.001f;
    RenderView view;
    view.is_main_view = true;
    view.viewport = {0, 0, kSize, kSize, 0.0f, 1.0f};
    view.flags = kViewClearColor | kViewClearDepth;
    view.clear_color = 0xFF0000FF;
    view.lights = {&sun};
    view.fog = &environment;
    for (float& channel : view.ambient_color)
        channel = 0.5f;
    view.camera.update_frustum();
    mesh("near_quad").render_order_base = 100;  // drawn before the farther quad it covers
    mesh("far_quad").render_order_base = 120;
    turn_on_post_effects(1, false, graphics::kPostEffectHdr);
    draw_frames(view, {"picture_quad", "lit_quad", "cutout_quad", "near_quad", "far_quad", "glass_quad"});
    ASSERT_FALSE(view.post_effect_chain.empty());
    ASSERT_NE(view.color_target, nullptr);
    EXPECT_EQ(view.color_target->format, PixelFormat::a16b16g16r16f);
    // The textured quad, its two texels.
    EXPECT_TRUE(colors_near(rgb(1, 0, 0), pixel_at(-1.5f, 1.0f, -2.0f)));
    EXPECT_TRUE(colors_near(rgb(0, 1, 0), pixel_at(-0.5f, 1.0f, -2.0f)));
    // The lit quad: ambient 0.5 and the full sun 1.5 make 2, beyond what an
    // 8-bit picture holds; the HDR form keeps it for the tone map.
    EXPECT_TRUE(colors_near(rgb(2, 2, 2), pixel_at(1.0f, 1.0f, -2.0f)));
    // Alpha test: the transparent texel shows the cleared background.
    EXPECT_TRUE(colors_near(rgb(0, 0, 1), pixel_at(-1.5f, -1.0f, -2.0f)));
    EXPECT_TRUE(colors_near(rgb(1, 1, 0), pixel_at(-0.5f, -1.0f, -2.0f)));
    // Depth test: the nearer green quad keeps its place over the farther
    // red one drawn after it.
    EXPECT_TRUE(colors_near(rgb(0, 1, 0), pixel_at(0.5f, -1.0f, -1.95f)));
    EXPECT_TRUE(colors_near(rgb(1, 0, 0), pixel_at(1.5f, -0.5f, -2.05f)));
    // The half-transparent white glass over the red quad.
    EXPECT_TRUE(colors_near(rgb(1, 0.5f, 0.5f), pixel_at(1.6f, -1.6f, -1.9f)));
}

// Depth of field alone: the depth pre-pass writes the textured quad's
// distance (2 of the far clip's 1000) into the view's depth texture, and
// the final pass keeps the picture sharp at the focus and blurs it a range
// or more away.
TEST_F(GlRendererSceneTest, DepthOfFieldBlursWhatLiesAwayFromTheFocus)
{
    turn_on_post_effects(0, true, graphics::kPostEffectDof);
    RenderView view;
    view.is_main_view = true;
    view.viewport = {0, 0, kSize, kSize, 0.0f, 1.0f};
    view.flags = kViewClearColor | kViewClearDepth;
    view.clear_color = 0xFF000000;
    view.camera.update_frustum();
    view.dof_focus = 2.0f / view.camera.far;
    view.dof_range = 0.0005f;
    draw_frames(view, {"picture_quad"});
    ASSERT_NE(view.depth_texture, nullptr);
    // The texture's red texel lies at x = -1.5 (its neighbours wrap round to green).
    EXPECT_TRUE(colors_near(0xFFFF0000, pixel_at(-1.5f, 0.05f, -2.0f)));
    EXPECT_TRUE(colors_near(0xFFFF0000, pixel_at(-1.5f, 1.0f, -2.0f)));

    view.dof_focus = 0.5f;  // far behind the quad
    draw_frames(view, {"picture_quad"});
    const uint32_t inside = pixel_at(-1.5f, 1.0f, -2.0f);
    const uint32_t edge = pixel_at(-1.5f, 0.05f, -2.0f);
    // Blurred, the red takes in some of its green neighbours, and at the
    // edge some of the black below as well.
    EXPECT_LT((inside >> 16) & 0xFF, 0xF8u) << std::hex << inside;
    EXPECT_GT((inside >> 8) & 0xFF, 0x04u) << std::hex << inside;
    EXPECT_LT(((edge >> 16) & 0xFF) + 0x10, (inside >> 16) & 0xFF) << std::hex << edge << " " << inside;
}

// Three copies of one mesh with an instanced shader: with instancing on they
// merge into one draw of three instance records, and the picture is the
// one three separate draws make with instancing off (the shader's plain
// alternative, the same technique).
TEST_F(GlRendererSceneTest, CopiesDrawnAsOneInstancedDrawShowWhatSeparateDrawsShow)
{
    RenderView view;
    set_up_unlit_view(view);
    constexpr float kPlaces[] = {-1.2f, 0.0f, 1.2f};
    constexpr float kDepth = -2.0f;
    std::vector<std::unique_ptr<Mesh>> copies;
    for (int i = 0; i < 3; ++i)
        copies.push_back(mesh("tile").create_copy());
    const auto draw_copies = [&] {
        for (size_t i = 0; i < copies.size(); ++i) {
            core::Position at;
            at.origin = core::Vec4{kPlaces[i], 0.0f, kDepth, 1.0f};
            copies[i]->submit_to_view(view, at);
        }
        renderer().queue_view(&view);
        ASSERT_TRUE(renderer().render_frame());
        renderer().clear_render_lists();
        read_back_buffer();
    };

    renderer().set_instancing(true);
    graphics::graphics_manager().force_reset = false;
    ASSERT_EQ(mesh("tile").material->shader->name, core::EngineString("plain_instanced"));
    draw_copies();
    ASSERT_TRUE(renderer().instancing) << "the GL device keeps instancing on";
    EXPECT_EQ(renderer().instance_data_length(), 3 * Renderer::kInstanceRecordSize);
    const std::vector<uint32_t> instanced = m_pixels;

    renderer().set_instancing(false);
    graphics::graphics_manager().force_reset = false;
    ASSERT_EQ(mesh("tile").material->shader->name, core::EngineString("plain"));
    draw_copies();
    EXPECT_EQ(m_pixels, instanced);
    // Each copy at its own place, the background between them.
    for (const float x : kPlaces)
        EXPECT_TRUE(colors_near(0xFF00FF00, pixel_at(x, 0.0f, kDepth))) << x;
    EXPECT_TRUE(colors_near(0xFF0000FF, pixel_at(-0.6f, 0.0f, kDepth)));
    EXPECT_TRUE(colors_near(0xFF0000FF, pixel_at(0.6f, 0.0f, kDepth)));
}

// A skinned mesh is drawn where its bones carry it, not where it was
// modelled: the quad modelled left of the centre, held wholly by bone 1
// whose skin matrix moves it 2 to the right, shows right of the centre
// and leaves its modelled place to the background.
TEST_F(GlRendererSceneTest, ASkinnedMeshIsDrawnWhereItsBonesCarryIt)
{
    RenderView view;
    set_up_unlit_view(view);
    Mesh& quad = mesh("skinned_quad");
    ASSERT_EQ(quad.bone_count, 2);
    quad.bone_matrices = std::make_unique<core::Matrix4[]>(2);
    for (int32_t bone = 0; bone < 2; ++bone) {
        core::Matrix4& m = quad.bone_matrices[static_cast<size_t>(bone)];
        m = core::Matrix4();
        for (int i = 0; i < 4; ++i)
            m.m[i][i] = 1.0f;
    }
    quad.bone_matrices[1].m[3][0] = 2.0f;  // row vectors: the last row moves
    draw_frames(view, {"skinned_quad"}, 1);
    EXPECT_TRUE(colors_near(0xFF0000FF, pixel_at(-1.0f, 0.0f, -2.0f))) << "the quad stayed where it was modelled";
    EXPECT_TRUE(colors_near(0xFF00FF00, pixel_at(1.0f, 0.0f, -2.0f))) << "the quad is not where its bone put it";
    EXPECT_TRUE(colors_near(0xFF0000FF, pixel_at(0.0f, 0.0f, -2.0f)));
}

}  // namespace

}  // namespace zyn::resources

/*
 * Sets up an offscreen OpenGL device with the game's resources, so that UI tests can draw whole
 * frames and read back their pixels. SetUp copies the game's files into the test's folder, makes
 * the device and loads resources and fonts; TearDown undoes this with the widgets going first. A
 * test calls draw_as_the_game_does once and then draw_game_frame for each picture. The scene
 * helpers fill the fixture's scene with flat slabs, and the free functions describe coloured quads
 * as mesh text and compare colours.
 */
#include "gl_ui_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "graphics/graphics_manager.h"
#include "graphics/render_device.h"
#include "graphics/render_thread.h"
#include "graphics/renderer_hooks.h"
#include "platform/gfx/gl/gl_context.h"
#include "platform/gfx/image_file.h"
#include "resources/effects/main_effect.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/renderer.h"
#include "resources/renderer/shadow_maps.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "ui/manager/ui_manager.h"
#include "ui/text/ui_font.h"

namespace zyn::ui {

std::string ui_quads_description(std::span<const UiQuad> quads)
{
    std::ostringstream out;
    // Quads marked as blended use this material; the others use matte, which has to be loaded
    // already.
    out << "version 1\nmaterial ui_test_blended\n  flags 0x100\n  shader simple_shader\n"
        << "  textures white.dds none none none none\nend\n";
    for (const UiQuad& quad : quads) {
        out << "mesh " << quad.name << "\n  flags 0x20000\n  material " << (quad.blended ? "ui_test_blended" : "matte")
            << '\n'
            << "  position 0 0 0\n  position " << quad.width << " 0 0\n  position " << quad.width << ' ' << quad.height
            << " 0\n  position 0 " << quad.height << " 0\n";
        // The corners run from the lower left to the lower right, upper right and upper left, and
        // the second coordinate falls from 1 at the bottom to 0 at the top. The two faces share
        // the diagonal from corner 0 to corner 2.
        const char* uvs[] = {"0 1", "1 1", "1 0", "0 0"};
        for (int v = 0; v < 4; ++v)
            out << "  vertex " << v << " 0x" << std::hex << quad.argb << std::dec << " 0 0 1 " << uvs[v] << '\n';
        out << "  face 0 1 2\n  face 0 2 3\nend\n";
    }
    return out.str();
}

// The largest difference in red, green or blue, with alpha left out: 0x8A8070 against 0x606060
// differs by 42, 32 and 16, so the result is 42.
int channel_distance(uint32_t a, uint32_t b)
{
    int most = 0;
    for (int shift : {0, 8, 16}) {
        // The channels are made signed before subtracting, since an unsigned difference would wrap
        // round when b is the brighter.
        const int d = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        most = std::max(most, d);
    }
    return most;
}

GlUiTest::GlUiTest() = default;
// Defined where scene::Scene is a complete type, which deleting the owned scene requires.
GlUiTest::~GlUiTest() = default;

std::string GlUiTest::source_game_folder()
{
    const char* variable = std::getenv("ZYN2_SOURCE_DIR");
    return std::string(variable ? variable : ZYN_SOURCE_DIR) + "/game";
}

void GlUiTest::SetUp()
{
    resources::ResourceTest::SetUp();
    if (HasFatalFailure())
        return;
    std::string reason;
    // Asked before any file is copied or device made, so a skipped test leaves only the base
    // fixture to clear up.
    if (!platform::egl_available(reason))
        GTEST_SKIP() << "no EGL context can be made here: " << reason;
    const std::string game = source_game_folder();
    for (const char* part : {"CommonRes", "Textures", "Data", "PostFx.fx", "earlyZ.fxo", "tv_2a.fxo", "tv_2b.fxo"})
        std::filesystem::copy(game + "/" + part, game_folder() + "/" + part, std::filesystem::copy_options::recursive);
    install_gl_device(screen_width, screen_height, true);
    if (HasFatalFailure())
        return;
    graphics::render_device().init_after_create();
    manager->load_core_resources();
    resources::load_main_effect();
    ASSERT_TRUE(resources::main_effect());
    // Loads every texture before the test draws, so no picture depends on one still waiting to be
    // loaded.
    for (int32_t i = 0; i < manager->texture_count(); ++i)
        manager->load_texture_step(i);
    renew_renderer_objects();
    zyn::ui::load_ui_fonts();
    ui_manager().reset();
    graphics::graphics_manager().screen.set_size(static_cast<int32_t>(screen_width),
                                                 static_cast<int32_t>(screen_height));
}

void GlUiTest::TearDown()
{
    // The widgets go before the scene, because a scene view holds a plain pointer to it.
    ui_manager().reset();
    scene.reset();
    // GoogleTest calls TearDown after a skipped or failed SetUp too, so the hooks and the back
    // buffer's size are put back only if draw_as_the_game_does changed them.
    if (m_game_frames) {
        graphics::graphics_manager().back_buffer_desc = m_saved_back_buffer;
        graphics::set_renderer_hooks(nullptr);
        m_game_frames = false;
    }
    graphics::graphics_manager().screen = graphics::ScreenState();
    zyn::ui::delete_ui_fonts();
    // There is no device after a skip, and then nothing of the renderer's to release. Otherwise
    // this has to come before the base TearDown.
    if (graphics::render_device().device) {
        resources::renderer().clear_render_lists();
        // A window that prepared the sun's shadow map (the campaign map's)
        // leaves its targets to the resources that go now.
        resources::ShadowMapper& shadows = resources::shadow_mapper();
        shadows.release();
        shadows.size = 0;
        shadows.scene = nullptr;
        shadows.view.reset();
        resources::renderer().release_renderer_device_objects();
    }
    resources::ResourceTest::TearDown();
}

void GlUiTest::draw_as_the_game_does()
{
    graphics::set_renderer_hooks(&resources::renderer());
    graphics::GraphicsManager& graphics = graphics::graphics_manager();
    // Call this once per test: a second call would save the test's own size as the one to restore.
    m_saved_back_buffer = graphics.back_buffer_desc;
    graphics.back_buffer_desc.width = screen_width;
    graphics.back_buffer_desc.height = screen_height;
    m_game_frames = true;
}

std::vector<uint32_t> GlUiTest::draw_game_frame()
{
    // Submitting queues the UI's views, and executing the render calls draws them through the
    // hooks. The lists are then cleared so that nothing queued carries over into the next frame.
    ui_manager().submit();
    graphics::execute_render_calls(false);
    resources::renderer().clear_render_lists();
    return read_back_buffer_argb();
}

std::vector<uint32_t> GlUiTest::draw_ui_picture(const std::string& name)
{
    std::vector<uint32_t> pixels = draw_game_frame();
    save_ui_picture(name, pixels);
    return pixels;
}

void GlUiTest::save_ui_picture(const std::string& name, const std::vector<uint32_t>& pixels)
{
    std::vector<uint8_t> rgba;
    rgba.reserve(pixels.size() * 4);
    for (const uint32_t argb : pixels) {
        for (const int shift : {16, 8, 0, 24})
            rgba.push_back(static_cast<uint8_t>(argb >> shift));
    }
    EXPECT_TRUE(platform::save_rgba_image(game_folder() + "/" + name + ".png", platform::ImageFileFormat::png,
                                          screen_width, screen_height, rgba));
    if (const char* folder = std::getenv("ZYN2_UI_PICTURES")) {
        EXPECT_TRUE(platform::save_rgba_image(std::string(folder) + "/" + name + ".png", platform::ImageFileFormat::png,
                                              screen_width, screen_height, rgba));
    }
}

scene::Scene& GlUiTest::make_scene()
{
    // Replaces any earlier scene, so a widget still pointing at that one must not be drawn again.
    scene = std::make_unique<scene::Scene>(core::Vec2(-50.0f, -50.0f), core::Vec2(50.0f, 50.0f), 2, 2, 0);
    // Full white ambient light keeps a slab's colour close to its argb, which the tests compare
    // with.
    scene->ambient_color = core::Color(1.0f, 1.0f, 1.0f, 1.0f);
    return *scene;
}

// Needs make_scene first, as the scene is used unchecked. The entity takes over the mesh, so its
// material and bounds are set before it is handed on.
void GlUiTest::add_slab(core::Vec3 corner, core::Vec3 size, uint32_t argb)
{
    auto slab = std::make_unique<resources::Mesh>();
    const float uv_origin[2] = {0.0f, 1.0f}, uv_size[2] = {1.0f, 1.0f};
    slab->add_quad(corner, size, uv_origin, uv_size, argb);
    slab->set_material(manager->find_material(core::EngineString("matte")));
    slab->compute_bounds();
    scene->add_entity()->add_mesh(std::move(slab));
}

}  // namespace zyn::ui

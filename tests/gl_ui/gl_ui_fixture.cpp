#include "gl_ui_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "graphics/render_device.h"
#include "platform/gfx/gl_context.h"
#include "resources/main_effect.h"
#include "resources/renderer.h"
#include "ui/ui_font.h"
#include "ui/ui_manager.h"

std::string GlUiTest::source_game_folder()
{
    const char* variable = std::getenv("ZYN2_SOURCE_DIR");
    return std::string(variable ? variable : ZYN_SOURCE_DIR) + "/game";
}

void GlUiTest::SetUp()
{
    ResourceTest::SetUp();
    if (HasFatalFailure())
        return;
    std::string reason;
    if (!platform::egl_available(reason))
        GTEST_SKIP() << "no EGL context can be made here: " << reason;
    const std::string game = source_game_folder();
    for (const char* part : {"CommonRes", "Textures", "Data", "PostFx.fx", "earlyZ.fxo", "tv_2a.fxo", "tv_2b.fxo"})
        std::filesystem::copy(game + "/" + part, game_folder() + "/" + part, std::filesystem::copy_options::recursive);
    install_gl_device(kWidth, kHeight, true);
    if (HasFatalFailure())
        return;
    render_device().init_after_create();
    manager->load_core_resources();
    load_main_effect();
    ASSERT_TRUE(main_effect());
    for (int32_t i = 0; i < manager->texture_count(); ++i)
        manager->load_texture_step(i);
    renderer().clear_render_lists();
    renderer().release_renderer_device_objects();
    renderer().init();
    renderer().create_vertex_declarations();
    renderer().restore_gpu_buffers();
    zyn::ui::load_ui_fonts();
    ui_manager().reset();
    ui_manager().set_screen_size(static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight));
}

void GlUiTest::TearDown()
{
    ui_manager().reset();
    ui_manager().set_screen_size(0, 0);
    zyn::ui::delete_ui_fonts();
    if (render_device().device) {
        renderer().clear_render_lists();
        renderer().release_renderer_device_objects();
    }
    ResourceTest::TearDown();
}
